// The R monitor control's DSP pages: loading a configuration, the gain
// faders, polarity, source and fail options, and the typed delay and gain
// entries with their keys.
#include "Amp_R.h"
#include "Amp_RUpdating.h"
#include "DspEntry.h"
#include "DspPictures.h"

#include <DSPConfig.h>
#include <LocaleNumber.h>
#include <VexaSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

using namespace dspentry;

namespace {

// A gain scale in dB with the number of divisions the fader has across it. Both scales below come
// to 0.1 dB a division: 55 dB over 550 and 30 dB over 300. arrowStep relies on that step, so a
// changed limit needs a matching nDiv.
struct GainRange
{
    double minVal, maxVal;
    qint16 nDiv;
};
constexpr GainRange kChannelGain{-40.0, 15.0, 550};
constexpr GainRange kCommonGain{-20.0, 10.0, 300};

// Filters typed keys for the entry boxes. Backspace arrives as a character in the key's text, so
// it has to be let through by name.
bool allowedCharacter(QChar c)
{
    return c == QLatin1Char('\b') || platform::isNumberCharacter(c);
}

} // namespace

double Amp_R::ReverseScaleVal(double value, double minVal, double maxVal, qint16 NDiv) const
{
    // The namespace must be written out: inside the class the bare name means this member, which
    // would call itself without end.
    return dspentry::ReverseScaleVal(value, minVal, maxVal, NDiv);
}

// ------------------------------------------------------------------ faders and options

void Amp_R::gainFaderChanged(VexaSlider *fader)
{
    // The sender is told apart by pointer. Any fader that is neither the common one nor channel
    // 1's is taken as channel 2's.
    const bool common = fader == m_sldDspCommonGain;
    const GainRange r = common ? kCommonGain : kChannelGain;
    const double g = PositionToValue(fader->Value(), r.minVal, r.maxVal, r.nDiv);
    if (common) {
        m_txtDspCommonGain->setText(numberText(g));
        // The box above is rewritten even under the loading guard; the guard holds back just the
        // signal, so loaded values are not sent back to the host as commands.
        if (!m_blnUpdating)
            emit DspAes3GainChanged(g);
        return;
    }
    const int ci = fader == m_sldChGain[0] ? 0 : 1;
    m_txtChGain[static_cast<size_t>(ci)]->setText(numberText(g));
    if (!m_blnUpdating)
        emit DspGainChanged(g, static_cast<qint16>(ci + 1));
}

// Takes the channel from 1 and the option from 0, where 0 is positive polarity. The signal reads
// the radio button and not the option argument, so the button has to be checked before this runs.
void Amp_R::polarityClicked(int channel, int option)
{
    const auto ci = static_cast<size_t>(channel - 1);
    m_linePolarity[ci][0]->hide();
    m_linePolarity[ci][1]->hide();
    m_linePolarity[ci][static_cast<size_t>(option)]->show();
    if (!m_blnUpdating)
        emit DspPolarityChanged(m_optPolarity[ci][0]->isChecked(), static_cast<qint16>(channel));
}

// ------------------------------------------------------------------ host's members

void Amp_R::SetMainDelay(double dblValue)
{
    // Writes the three boxes directly instead of through confirm, so the host's value is not
    // bounded and raises no signal.
    const Family &main = family(FamMainDelay);
    main.base->setText(numberText(dblValue));
    // Read back from the box, so that metres and feet match the delay as displayed, including any
    // rounding in its text. The division by 1000 takes milliseconds to seconds.
    const double ms = ReadDecimal(main.base->text());
    main.second->setText(numberText(ms * SpeedOfSound / 1000.0));
    main.third->setText(numberText(ms * SpeedOfSound / 1000.0 * FeetPerMetre));
}

bool Amp_R::SetDspSettings(const DSPConfig *objDsp)
{
    if (!objDsp)
        return false;
    QPointer<Amp_R> self(this);
    // Holds the loading guard until the function returns, early returns included, so the handlers
    // called below fill the boxes without raising signals.
    const Updating quiet(this);
    switch (objDsp->SourceMode()) {
    case SourceType::Stereo:
        m_optDspCommonTipoIn[0]->setChecked(true);
        break;
    case SourceType::ParallelFromCh1:
        m_optDspCommonTipoIn[1]->setChecked(true);
        break;
    case SourceType::ParallelFromCh2:
        m_optDspCommonTipoIn[2]->setChecked(true);
        break;
    // A source mode with no button of its own leaves the present choice standing.
    default:
        break;
    }
    m_sldDspCommonGain->setValue(gainPosition(objDsp->Aes3Gain(), kCommonGain.minVal, kCommonGain.maxVal,
                                              kCommonGain.nDiv));
    // Called directly so that the gain box is rewritten even if the fader already stood at this
    // position.
    gainFaderChanged(m_sldDspCommonGain);
    family(FamMainDelay).base->setText(QString::number(objDsp->MainDelay()));
    // Runs the loaded delay through the same path as a typed one: it is bounded, and the metres
    // and feet boxes are filled from the result.
    confirm(FamMainDelay);

    for (int channel = 1; channel <= 2; ++channel) {
        const auto channels = objDsp->ChannelsSettings();
        const auto item = channels ? channels->Item(channel) : nullptr;
        // What was loaded before this point stays on the pages, while the fail option, set after
        // the loop, keeps its old state.
        if (!item)
            return false;
        const auto ci = static_cast<size_t>(channel - 1);
        const int aux = channel == 1 ? FamAuxDelay1 : FamAuxDelay2;
        family(aux).base->setText(QString::number(item->AuxDelay()));
        confirm(aux);
        m_txtChDelayUs[ci]->setText(QString::number(item->Delay()));
        // A box marked onlyWhileEnabled that is closed at this moment just shows the loaded
        // figure: it is not snapped, and the millimetre and inch boxes are not recomputed.
        if (m_txtChDelayUs[ci]->isEnabled() || !m_entries.value(m_txtChDelayUs[ci]).onlyWhileEnabled)
            confirm(m_entries.value(m_txtChDelayUs[ci]).family);
        m_sldChGain[ci]->setValue(
            gainPosition(item->Gain(), kChannelGain.minVal, kChannelGain.maxVal, kChannelGain.nDiv));
        gainFaderChanged(m_sldChGain[ci]);
        const bool positive = item->PositivPolarity();
        // Button 0 stands for positive, 1 for inverted. It is checked first because
        // polarityClicked then moves the marker line to match.
        m_optPolarity[ci][positive ? 0 : 1]->setChecked(true);
        polarityClicked(channel, positive ? 0 : 1);
    }
    // Just the analog setting selects the second button; any other value falls to the first.
    const bool analog = objDsp->IfNoLink() == AES3IfNoLink::IfNoLinkAnalog;
    m_optDspCommonFails[analog ? 1 : 0]->setChecked(true);
    return true;
}

void Amp_R::setDspEnabled(bool v)
{
    m_blnDspEnabled = v;
    // Disabling the tab in view makes Qt switch to another one. The flag marks tab changes in this
    // span as the control's own.
    m_settingTabs = true;
    for (int tab : {TabDspCommon, TabDspCh1, TabDspCh2})
        m_tabs->setTabEnabled(tab, v);
    m_settingTabs = false;
    m_cmbInputSelection->setEnabled(v);
    // The count keeps a repeated call from removing more routes: a list of six shrinks to four,
    // and the next call then skips this block.
    if (m_cmbInputSelection->count() > 5) {
        // No COBRANET routes once the host knows whether the amplifier has DSP.
        const QSignalBlocker quiet(m_cmbInputSelection);
        // Removing entries can change the current one and its text, so the text is kept and put
        // back with signals blocked.
        const QString shown = m_cmbInputSelection->currentText();
        m_cmbInputSelection->removeItem(4);
        // The same index again: after the first removal the former sixth entry has moved up to
        // index 4.
        m_cmbInputSelection->removeItem(4);
        m_cmbInputSelection->setEditText(shown);
    }
    for (QRadioButton *o : m_optDspCommonFails)
        o->setEnabled(v);
    // Comes last, so that the stored lock level is applied over the enabled states just set.
    SetLockLevel(static_cast<qint16>(m_intLockLevel));
}

void Amp_R::SetEnableIfFails(bool blnValue)
{
    // Both conditions must hold. The argument is not stored, and setDspEnabled sets these buttons
    // from its own flag, so a host that wants them closed calls this after it.
    for (QRadioButton *o : m_optDspCommonFails)
        o->setEnabled(m_blnDspEnabled && blnValue);
}

// ------------------------------------------------------------------ typed entries

void Amp_R::confirm(int index)
{
    const Family &f = family(index);
    const QString text = f.base->text();
    const bool numeric = platform::isNumeric(text);
    switch (f.kind) {
    case EntryKind::MainDelay:
    case EntryKind::AuxDelay: {
        if (!numeric)
            return;
        // Whole milliseconds within what the amplifier takes.
        const double ms = boundedMs(ReadDecimal(text));
        f.base->setText(numberText(ms));
        f.second->setText(numberText(metresOfMs(ms)));
        f.third->setText(numberText(feetOfMs(ms)));
        // The signal comes after the boxes are written and nothing follows it, since its handler
        // may close the window and f refers to storage inside this object.
        if (m_blnUpdating)
            return;
        if (f.kind == EntryKind::MainDelay)
            emit DspMainDelayChanged(ms);
        else
            emit DspAuxDelayChanged(f.channel, ms);
        return;
    }
    case EntryKind::ChannelDelay: {
        if (!numeric)
            return;
        // Millimetres and inches are computed from the snapped time and not from the typed one, so
        // the three boxes agree with the value sent.
        const double us = snappedUs(ReadDecimal(text));
        f.base->setText(numberText(us));
        f.third->setText(numberText(inchesOfUs(us)));
        f.second->setText(numberText(mmOfUs(us)));
        if (!m_blnUpdating)
            emit DspDelayChanged(us, f.channel);
        return;
    }
    case EntryKind::ChannelGain:
    case EntryKind::CommonGain: {
        const GainRange r = f.kind == EntryKind::CommonGain ? kCommonGain : kChannelGain;
        // The typed gain goes to the fader, and the box is then rewritten from the fader's
        // position, so digits finer than its 0.1 dB division are not kept. Confirming an unchanged
        // gain raises its signal again.
        if (numeric)
            f.fader->setValue(gainPosition(ReadDecimal(text), r.minVal, r.maxVal, r.nDiv));
        else if (f.kind == EntryKind::CommonGain)
            return;
        // A channel gain box that holds no number shows its fader's gain again.
        gainFaderChanged(f.fader);
        return;
    }
    }
}

// Turns a distance into the family's base unit, puts it into the base box and lets confirm do the
// rest. Confirm rewrites this box too, so a typed distance may come back as the nearest one the
// corrected delay allows. Text that is no number changes nothing.
void Amp_R::confirmSecondary(int index, Unit unit, QLineEdit *box)
{
    const QString text = box->text();
    if (!platform::isNumeric(text))
        return;
    const double v = ReadDecimal(text);
    box->setText(numberText(v));
    double base = v;
    switch (unit) {
    case Unit::Metre:
        base = msOfMetres(v);
        break;
    case Unit::Foot:
        base = msOfFeet(v);
        break;
    case Unit::Mm:
        base = usOfMm(v);
        break;
    case Unit::Inch:
        base = usOfInches(v);
        break;
    default:
        break;
    }
    family(index).base->setText(numberText(base));
    confirm(index);
}

// The elements arrowStep takes out of the tab order. Their order has no meaning beyond pairing
// each one with its saved focus policy.
QList<QWidget *> Amp_R::dspEntryElements() const
{
    QList<QWidget *> out;
    for (int ci = 0; ci < 2; ++ci) {
        const Family &delay = family(ci == 0 ? FamDelay1 : FamDelay2);
        out << delay.base << delay.third << delay.second << m_sldChGain[static_cast<size_t>(ci)]
            << m_optPolarity[static_cast<size_t>(ci)][0] << m_optPolarity[static_cast<size_t>(ci)][1]
            << m_txtChGain[static_cast<size_t>(ci)];
    }
    const Family &main = family(FamMainDelay);
    out << main.third << main.second << main.base;
    for (QRadioButton *o : m_optDspCommonTipoIn)
        out << o;
    out << m_sldDspCommonGain << m_txtDspCommonGain;
    for (int aux : {FamAuxDelay1, FamAuxDelay2})
        out << family(aux).base << family(aux).second << family(aux).third;
    return out;
}

void Amp_R::focusLost(QLineEdit *box, const Entry &entry)
{
    // A closed box marked onlyWhileEnabled confirms nothing, which is what lets arrowStep close it
    // without a second confirmation.
    if (!entry.confirmOnFocusLoss || (entry.onlyWhileEnabled && !box->isEnabled()))
        return;
    if (family(entry.family).base == box)
        confirm(entry.family);
    else
        confirmSecondary(entry.family, entry.unit, box);
}

// Steps the base value of the family whichever of its boxes has the focus: Up in the metres box at
// a main delay of 12 ms asks for 13 ms, and confirm then recomputes the metres. The signals raised
// here may destroy the control, hence the guarded pointers.
void Amp_R::arrowStep(QLineEdit *box, const Entry &entry, bool up)
{
    QPointer<Amp_R> self(this);
    QPointer<QLineEdit> keyBox(box);
    // The box loses the focus as it closes for the step, and confirms what it
    // shows then. That is done here, before it closes: the event may end with
    // the window gone, and the platform's code that moves the focus must not
    // be running then. (The microsecond box of channel 1, being closed by
    // then, confirms nothing.)
    if (box->hasFocus() && !entry.onlyWhileEnabled) {
        focusLost(box, entry);
        if (!self)
            return;
    }
    // Out of the tab order, and the box itself closed, while the step's
    // event runs (its handler may wait on the amplifier).
    const QList<QWidget *> elements = dspEntryElements();
    // Kept at the same index as the element, because the policies may differ and are put back one
    // by one after the step.
    QList<Qt::FocusPolicy> policies;
    for (QWidget *w : elements) {
        policies.append(w->focusPolicy());
        w->setFocusPolicy(Qt::NoFocus);
    }
    // Closing a focused box sends it a FocusOut. eventFilter ignores that event for this box, so
    // the value is not confirmed twice.
    m_steppingBox = box;
    box->setEnabled(false);
    m_steppingBox = nullptr;

    const Family &f = family(entry.family);
    // One millisecond for the main and auxiliary delays, one sample for a channel delay and one
    // fader division for gains.
    double step = 1.0;
    if (f.kind == EntryKind::ChannelDelay)
        step = SampleUs;
    else if (f.kind == EntryKind::ChannelGain || f.kind == EntryKind::CommonGain)
        step = 0.1;
    double value = 0.0;
    // A base box without a number (nothing loaded yet) keeps its value.
    if (platform::numericValue(f.base->text(), &value)) {
        f.base->setText(numberText(up ? value + step : value - step));
        confirm(entry.family);
    }
    // With the control gone its child elements are gone too, so the saved pointers must not be
    // used.
    if (!self)
        return;
    // Opened again before setFocus, as Qt gives no focus to a disabled widget.
    if (keyBox)
        keyBox->setEnabled(true);
    for (int k = 0; k < elements.size(); ++k)
        elements[k]->setFocusPolicy(policies[k]);
    if (keyBox)
        keyBox->setFocus(Qt::OtherFocusReason);
}

bool Amp_R::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *label = qobject_cast<QLabel *>(watched); label && event->type() == QEvent::MouseButtonRelease) {
        // The picture labels carry their block and channel as dynamic properties. A label without
        // them falls through to the ordinary handling. Equalizer and crossover blocks raise the
        // same request.
        const QVariant block = label->property("requestBlock");
        if (block.isValid()) {
            const auto channel = static_cast<qint16>(label->property("requestChannel").toInt());
            switch (static_cast<dsppictures::Block>(block.toInt())) {
            case dsppictures::Block::Equalizer:
            case dsppictures::Block::Crossover:
                emit EqualizerRequested(channel);
                break;
            case dsppictures::Block::Limiter:
                emit LimiterRequested(channel);
                break;
            case dsppictures::Block::Output:
                emit OutputRequested(channel);
                break;
            }
            return true;
        }
    }
    if (watched == m_txtCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed here, while other keys reach the code box untouched.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            requestLockLevel();
            return true;
        }
        return false;
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || !m_entries.contains(box))
        return QWidget::eventFilter(watched, event);
    // A copy and not a reference into m_entries, because the handlers run below may destroy the
    // control while the entry is still in use.
    const Entry entry = m_entries.value(box);
    const bool isBase = family(entry.family).base == box;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            arrowStep(box, entry, key->key() == Qt::Key_Up);
            return true;
        }
        // Enter confirms directly, without focusLost, so it also works in boxes that do not
        // confirm when left.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (isBase)
                confirm(entry.family);
            else
                confirmSecondary(entry.family, entry.unit, box);
            return true;
        }
        // Tab moves on to the next element; it types nothing into the box.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        const QString text = key->text();
        // Keys that produce no text, such as the left and right arrows, pass on to the box.
        if (!text.isEmpty() && !allowedCharacter(text.at(0)))
            return true; // discarded
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving the box for another element confirms it; the window losing
        // its activation (a message box, another program) does not.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The last condition covers the box arrowStep is closing, which was dealt with before it
        // closed.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || box == m_steppingBox)
            return false;
        QPointer<Amp_R> self(this);
        focusLost(box, entry);
        // A window closed by the event's handler takes the box with it: the
        // focus change goes no further into it.
        return !self;
    }
    return false;
}
