// The network switches (On-Line, Find amplifiers, the view options) and the
// group command panel. The panel is created hidden and nothing shows it, but
// its handlers are complete: each command leaves as an event carrying the ids
// of the amplifiers of the group the list shows.
#include "GroupAdministrator.h"

#include <LocaleNumber.h>
#include <Ui.h>
#include <VexaSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

using namespace group;

namespace {

const QColor PanelEnabled(255, 255, 255);
const QColor PanelDisabled(155, 155, 155);

} // namespace

void GroupAdministrator::resetGroupPanel()
{
    cmbVolume->clear();
    // Fills in 0, -2 and so on to -30, sixteen entries, one for each 2 dB step from 0 to 15.
    for (int db = 0; db >= -30; db -= 2)
        cmbVolume->addItem(platform::localeWhole(db));
    // Clearing the index also clears the edit text, so the -30 has to be written after it. The box
    // then shows -30 with no entry selected.
    cmbVolume->setCurrentIndex(-1);
    cmbVolume->setEditText(platform::localeWhole(-30));
    VexaSlider1->setTimeRepeat(500);
    VexaSlider1->setEnabled(false);
    setTextColour(LabelVolumeEnable[0], PanelEnabled);
    for (QLabel *l : {LabelVolumeEnable[1], lblVolume, lblPower, lblMute})
        setTextColour(l, PanelDisabled);
    for (QPushButton *b : {cmdPowerOn, cmdPowerOff, cmdMuteOn, cmdMuteOff})
        b->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Switches

bool GroupAdministrator::ViewingModeAll() const
{
    return optButtonAll->isChecked();
}

bool GroupAdministrator::OnLine() const
{
    return chkOnLine->isChecked();
}

void GroupAdministrator::setOnLine(bool value)
{
    // setChecked runs the connected handlers before it returns, so the flag is up exactly while
    // they run and tells them the switch was moved by code.
    m_blnOnLineByCode = true;
    chkOnLine->setChecked(value);
    m_blnOnLineByCode = false;
}

void GroupAdministrator::forceOffline()
{
    // Here the flag of setOnLine stays down, so handlers see this like a switch-off by the user.
    if (chkOnLine->isChecked())
        chkOnLine->setChecked(false);
}

void GroupAdministrator::setSliderEnable(bool value)
{
    cmbVolume->setEnabled(value);
}

void GroupAdministrator::setMuteEnable(bool value)
{
    cmdMuteOn->setEnabled(value);
    cmdMuteOff->setEnabled(value);
}

// ---------------------------------------------------------------------------
// Group command panel

int GroupAdministrator::targetGroup() const
{
    const GroupTree::Node *shown = tv1->nodeAt(ListView1->Tag().toInt());
    // A result of -1 means the list shows no known group; ApplyGroupAttenuation and ApplyGroupMute
    // then return without storing anything.
    return shown ? m_structure.FindIndex(GroupTree::key(shown)) : -1;
}

bool GroupAdministrator::subGroupsRule() const
{
    // Subgroups are included when the box is ticked, even partially, and also whenever the view of
    // all items is on.
    return optSubFolder->checkState() != Qt::Unchecked || optButtonAll->isChecked();
}

IdArray GroupAdministrator::commandIds(int g, bool withSubGroups) const
{
    IdArray ids;
    if (withSubGroups) {
        int fine = 0;
        m_structure.GetGroupElement(g, ids, fine);
    } else {
        m_structure.GetGroup(g, ids);
    }
    return ids;
}

void GroupAdministrator::volumeEnableClicked()
{
    const bool e = CheckBoxVolumeEnable->checkState() != Qt::Unchecked;
    const QColor colour = e ? PanelEnabled : PanelDisabled;
    VexaSlider1->setEnabled(e);
    for (QLabel *l : {lblVolume, lblPower, LabelVolumeEnable[1]})
        setTextColour(l, colour);
    if (e)
        cmbVolume->setEnabled(true);
    setTextColour(lblMute, colour);
    for (QPushButton *b : {cmdPowerOn, cmdPowerOff, cmdMuteOn, cmdMuteOff})
        b->setEnabled(e);
    if (!e)
        cmbVolume->setEnabled(false);
}

void GroupAdministrator::attenuationChosen()
{
    QPointer<GroupAdministrator> self(this);
    const platform::MsgResult answer = platform::Ui::msgBox(
        QStringLiteral("Original single device attenuation settings ") +
            QStringLiteral(" will be aligned to the group settings. Continue? "),
        platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, QStringLiteral("Warning!"), 2);
    if (answer != platform::MsgResult::Yes || !self)
        return;
    // The target and the rule are read after the answer, since the list may have moved to another
    // group while the box was open.
    const int g = targetGroup();
    const bool s = subGroupsRule();
    // The list shows 0 to -30 dB; the value is the number of 2 dB steps down.
    qint32 shown = 0;
    // Text that is no number counts as 0 dB.
    if (!platform::numericToInt32(cmbVolume->currentText(), &shown))
        shown = 0;
    // The sign is dropped and odd values are rounded to a step, halves going to the even one in
    // the default rounding mode: -30 gives 15, -5 gives 2 and -7 gives 4.
    const qint16 v = static_cast<qint16>(std::nearbyint(std::abs(double(shown)) / 2.0));
    // The record is written before the event, so a handler that reads the structure already finds
    // the new value.
    ApplyGroupAttenuation(g, v, s);
    emit VolumeChange(commandIds(g, s), v);
}

void GroupAdministrator::faderSettled()
{
    const int g = targetGroup();
    const bool s = subGroupsRule();
    ApplyGroupAttenuation(g, VexaSlider1->Value(), s);
    emit VolumeChange(commandIds(g, s), VexaSlider1->Value());
}

void GroupAdministrator::updateVolumeReadout()
{
    // Slider position 15 reads 0 dB, 10 reads -10 and 0 reads -30. Zero gets a leading space where
    // the others have their minus sign.
    const int attenuation = 2 * (15 - VexaSlider1->Value());
    lblVolume->setText(platform::inWrittenOrder(
        (attenuation > 0 ? platform::localeWhole(-attenuation) : QLatin1Char(' ') + platform::localeWhole(attenuation)) +
        QStringLiteral("db")));
}

void GroupAdministrator::groupMute(bool blnMute)
{
    const int g = targetGroup();
    const bool s = subGroupsRule();
    ApplyGroupMute(g, blnMute, s);
    const IdArray ids = commandIds(g, s);
    // On line the amplifiers' own replies bring their mute states back.
    if (!OnLine()) {
        // Counting starts at 1 because the first slot of the array is not treated as an amplifier
        // id. Without subgroups ApplyGroupMute changes the group's own record only, so it is this
        // loop that reaches the amplifiers.
        for (int k = 1; k < ids.size(); ++k) {
            const int i = m_structure.ampIndex(ids.at(k));
            if (i < 0)
                continue;
            Albero &a = m_structure.at(i);
            a.blnMute1 = a.blnMute2 = a.blnMute3 = a.blnMute4 = a.blnMute5 = a.blnMute6 = blnMute;
        }
    }
    // Sent last, with the ids collected beforehand, so handlers find the stored states and nothing
    // here depends on what they do.
    emit Mute(ids, blnMute);
}

void GroupAdministrator::groupPower(bool blnOn)
{
    // Nothing is stored: the host stores the states the amplifiers accept.
    emit PowerOn(commandIds(targetGroup(), subGroupsRule()), blnOn);
}

void GroupAdministrator::ApplyGroupAttenuation(int g, qint16 v, bool s)
{
    if (!m_structure.isItem(g))
        return;
    // The group's own block and nothing past it, whatever its place among
    // its siblings: the same amplifiers the command's ids name.
    const int last = s ? m_structure.blockEnd(g) : g;
    for (int j = g; j <= last; ++j) {
        m_structure.at(j).intVolume = v;
        m_structure.at(j).blnPresets = true;
    }
}

void GroupAdministrator::ApplyGroupMute(int g, bool m, bool s)
{
    if (!m_structure.isItem(g))
        return;
    const int last = s ? m_structure.blockEnd(g) : g;
    for (int j = g; j <= last; ++j) {
        Albero &a = m_structure.at(j);
        a.blnPresets = true;
        a.blnMute1 = a.blnMute2 = a.blnMute3 = a.blnMute4 = a.blnMute5 = a.blnMute6 = m;
    }
}

// The code is changed in place: a refused character becomes 0, which the event filter reads as the
// order to swallow it.
void GroupAdministrator::FilterAttenuationKey(int &keyAscii)
{
    switch (keyAscii) {
    case 3: case 8: case 9: case 13: case 37: case 38: case 39: case 40: case 46:
        return;
    default:
        keyAscii = 0;
    }
}

bool GroupAdministrator::eventFilter(QObject *watched, QEvent *event)
{
    // Typed characters in the attenuation box: only the list's items are values.
    if (event->type() == QEvent::KeyPress && (watched == cmbVolume || watched == cmbVolume->lineEdit())) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys without text, such as the arrows, and control characters such as Backspace (8) and
        // Delete (127) skip the filter and reach the box unchanged.
        if (!text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127) {
            int code = text.at(0).unicode();
            FilterAttenuationKey(code);
            // Returning true ends the event here, so the character never gets into the box.
            if (code == 0)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
