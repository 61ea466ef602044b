// The R monitor control's settings page: amplifier settings, input route,
// idle time, presets, nickname, lock level and model.
#include "Amp_R.h"
#include "Amp_RUpdating.h"

#include <FrontPanelParts.h>
#include <LocaleNumber.h>
#include <PicToggle.h>
#include <Ui.h>
#include <VexaSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <limits>
#include <optional>

namespace {

// The shown text of a list as a 16-bit whole number, if it is one.
std::optional<qint16> shownNumber(const QComboBox *list)
{
    qint32 v = 0;
    // The range is tested on the 32-bit value before the cast, since 40000 cast to qint16 would
    // come out as -25536. Text that is no number gives no value rather than 0, which lets callers
    // tell an empty list from a shown 0.
    if (!platform::numericToInt32(list->currentText(), &v) || v < std::numeric_limits<qint16>::min() ||
        v > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(v);
}

// Shows a value the host pushes. When the list holds it, its entry becomes the
// chosen one, so that the operator's arrow key or wheel steps from the value
// shown and not from the top of the list (one step down from 150 V is 155 V,
// not 40 V).
void showText(QComboBox *list, const QString &text)
{
    const QSignalBlocker quiet(list);
    // findText gives -1 for a value the list lacks, and choosing -1 empties an editable list. The
    // text is therefore written after the index: 152 on a list of 5 V steps ends with no entry
    // chosen but 152 shown.
    list->setCurrentIndex(list->findText(text));
    list->setEditText(text);
}

} // namespace

// Levels 5 to 7 are levels 0 to 2 with the presets locked as well, so 6 gives 1. Numbers outside
// both groups, such as 3, give -1, on which SetLockLevel leaves the tabs alone.
int Amp_R::lockBase(qint32 level)
{
    switch (level) {
    case 0:
    case 5:
        return 0;
    case 1:
    case 6:
        return 1;
    case 2:
    case 7:
        return 2;
    default:
        return -1;
    }
}

// ------------------------------------------------------------------ amplifier settings

qint16 Amp_R::InputGain(qint16 intCanale, bool *ok) const { return listNumber(m_cmbInputGain, intCanale, ok); }

bool Amp_R::setInputGain(qint16 intCanale, qint16 v) { return showListNumber(m_cmbInputGain, intCanale, v); }

qint16 Amp_R::MaxOutputVoltage(qint16 intCanale, bool *ok) const
{
    return listNumber(m_cmbMaxOutputVoltage, intCanale, ok);
}

bool Amp_R::setMaxOutputVoltage(qint16 intCanale, qint16 v)
{
    return showListNumber(m_cmbMaxOutputVoltage, intCanale, v);
}

// A result of 0 can mean a shown 0, an unreadable text or a channel without a list; ok tells the
// first from the others and may be null.
qint16 Amp_R::listNumber(const std::array<QComboBox *, 2> &lists, qint16 intCanale, bool *ok)
{
    QComboBox *list = monitor::element(lists, intCanale);
    const auto v = list ? shownNumber(list) : std::nullopt;
    if (ok)
        *ok = v.has_value();
    return v.value_or(0);
}

bool Amp_R::showListNumber(const std::array<QComboBox *, 2> &lists, qint16 intCanale, qint16 v)
{
    QComboBox *list = monitor::element(lists, intCanale);
    if (list)
        showText(list, platform::localeWhole(v));
    return list != nullptr;
}

qint16 Amp_R::MaxMainsCurrent() const { return shownNumber(m_cmbMaxMainsCurrent).value_or(0); }

void Amp_R::setMaxMainsCurrent(qint16 v) { showText(m_cmbMaxMainsCurrent, platform::localeWhole(v)); }

bool Amp_R::ClipLimiter(qint16 intCanale, bool *ok) const { return boxTicked(m_chkClipLimiter, intCanale, ok); }

bool Amp_R::setClipLimiter(qint16 intCanale, bool v) { return tickBox(m_chkClipLimiter, intCanale, v); }

bool Amp_R::Gate(qint16 intCanale, bool *ok) const { return boxTicked(m_chkGate, intCanale, ok); }

bool Amp_R::setGate(qint16 intCanale, bool v) { return tickBox(m_chkGate, intCanale, v); }

bool Amp_R::boxTicked(const std::array<QCheckBox *, 2> &boxes, qint16 intCanale, bool *ok)
{
    QCheckBox *box = monitor::element(boxes, intCanale);
    if (ok)
        *ok = box != nullptr;
    return box && box->isChecked();
}

bool Amp_R::tickBox(const std::array<QCheckBox *, 2> &boxes, qint16 intCanale, bool v)
{
    QCheckBox *box = monitor::element(boxes, intCanale);
    if (box)
        box->setChecked(v);
    return box != nullptr;
}

// All ten settings leave in one event. A list that shows no number (nothing
// pushed yet, or a model without voltage entries) would send 0 to the
// amplifier for that setting, so then nothing is sent (false).
bool Amp_R::raiseRSettings()
{
    const auto gain1 = shownNumber(m_cmbInputGain[0]);
    const auto gain2 = shownNumber(m_cmbInputGain[1]);
    const auto volt1 = shownNumber(m_cmbMaxOutputVoltage[0]);
    const auto volt2 = shownNumber(m_cmbMaxOutputVoltage[1]);
    const auto mains = shownNumber(m_cmbMaxMainsCurrent);
    // The minutes sent come from the chosen entry's data, not from the shown text. If the text
    // differs from the entry the index points to, the two no longer mean the same, and nothing is
    // sent.
    const int idleEntry = m_cmbIdle->currentIndex();
    if (!gain1 || !gain2 || !volt1 || !volt2 || !mains || idleEntry < 0 ||
        m_cmbIdle->currentText() != m_cmbIdle->itemText(idleEntry))
        return false;
    emit RSettingsChange(*gain1, *gain2, *volt1, *volt2, m_chkClipLimiter[0]->isChecked(),
                         m_chkClipLimiter[1]->isChecked(), m_chkGate[0]->isChecked(), m_chkGate[1]->isChecked(), *mains,
                         static_cast<qint16>(m_cmbIdle->itemData(idleEntry).toInt()));
    return true;
}

// ------------------------------------------------------------------ idle time

qint16 Amp_R::Idle() const
{
    const int i = m_cmbIdle->currentIndex();
    return i < 0 ? 0 : static_cast<qint16>(m_cmbIdle->itemData(i).toInt());
}

void Amp_R::setIdle(qint16 minutes)
{
    const Updating quiet(this);
    int m = minutes;
    // Rounded down by integer division before the lookup: 37 becomes 35 (37 / 5 = 7) and 130
    // becomes 120 (130 / 60 = 2). 1 and 60 pass unchanged.
    if (m >= 2 && m <= 59)
        m = m / 5 * 5;
    else if (m >= 61)
        m = m / 60 * 60;
    const int entry = m_cmbIdle->findData(m);
    if (entry >= 0) {
        const QSignalBlocker block(m_cmbIdle);
        m_cmbIdle->setCurrentIndex(entry);
    }
}

// ------------------------------------------------------------------ input route

bool Amp_R::setInputSelection(qint32 v)
{
    // -1 stands for no route and is accepted. The upper limit is the present length of the list,
    // which can change, so a number valid earlier may be refused later.
    if (v < -1 || v >= m_cmbInputSelection->count())
        return false;
    const Updating quiet(this);
    const QSignalBlocker block(m_cmbInputSelection);
    m_cmbInputSelection->setCurrentIndex(v);
    if (v >= 0)
        m_cmbInputSelection->setEditText(m_cmbInputSelection->itemText(v));
    else
        m_cmbInputSelection->setEditText(QString());
    // The last accepted route, which restoreInputSelection shows again when the operator's choice
    // is refused or not confirmed.
    m_intInputSelection = v;
    return true;
}

void Amp_R::restoreInputSelection()
{
    const Updating quiet(this);
    const QSignalBlocker block(m_cmbInputSelection);
    // The list may have become shorter than the remembered route. With 5 remembered and four
    // entries left the list shows blank, and m_intInputSelection keeps its 5.
    const qint32 v = m_intInputSelection < m_cmbInputSelection->count() ? m_intInputSelection : -1;
    m_cmbInputSelection->setCurrentIndex(v);
    m_cmbInputSelection->setEditText(v >= 0 ? m_cmbInputSelection->itemText(v) : QString());
}

void Amp_R::inputSelectionChosen(int index)
{
    m_cmbInputSelection->lineEdit()->deselect();
    // A push from the host changes the list under an Updating guard; it must neither ask the
    // operator nor be reported.
    if (m_blnUpdating)
        return;
    // The choice is handled after the list reported it; a host push in
    // between may have taken the chosen entry away (the COBRANET routes).
    if (index < 0 || index >= m_cmbInputSelection->count()) {
        restoreInputSelection();
        return;
    }
    // The messages wait for the operator; the window may close meanwhile.
    QPointer<Amp_R> self(this);
    // At "Medium" only the routes through the DSP may be chosen; with the
    // presets locked as well (6) every route may.
    if (m_intLockLevel == 1 && index != 1 && index != 3 && index != 5) {
        // The list already shows the refused route, for example entry 2 at level 1, so the
        // accepted one is put back after the warning. The test uses the raw level, since lockBase
        // would treat 6 as 1.
        platform::Ui::msgBox(QStringLiteral("This is not allowed with your lock level"), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation, QStringLiteral("Warning!"));
        if (self)
            restoreInputSelection();
        return;
    }
    const QString prompt =
        QStringLiteral("You are selecting another signal source, and a potentially dangerous output power level can "
                       "be generated. ") +
        QStringLiteral(" Please confirm the following  operation: <Change Input to: ") +
        m_cmbInputSelection->itemText(index);
    const auto answer = platform::Ui::msgBox(prompt, platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                                             QString(), 2);
    if (!self)
        return;
    if (answer == platform::MsgResult::Yes) {
        // Remembered before the emit, so that a handler that pushes or restores the route meets
        // the new one. Nothing of the control is used after the emit.
        m_intInputSelection = index;
        emit InputSelectChanged(static_cast<qint16>(index));
    } else {
        restoreInputSelection();
    }
}

// ------------------------------------------------------------------ presets and nickname

QString Amp_R::PresetName() const { return m_txtSelectedPreset->text(); }

void Amp_R::setPresetName(const QString &v)
{
    // The field and the label get the same name, but PresetName reads only the field:
    // SetActivePreset called alone leaves PresetName as it was.
    m_txtSelectedPreset->setText(v);
    SetActivePreset(v);
}

void Amp_R::SetActivePreset(const QString &strPreset) { m_lblPreset->setText(strPreset); }

qint16 Amp_R::presetMode() const
{
    for (int k = 0; k < 3; ++k)
        if (m_optPresetFrom[static_cast<size_t>(k)]->isChecked())
            return static_cast<qint16>(k);
    return 0;
}

void Amp_R::presetSourceChanged()
{
    // Both buttons start disabled and each source turns back on what the level allows. At level 6
    // the amplifier's memory gives Load without Save, while the other sources give Save without
    // Load. SetLockLevel runs this again, as the answer depends on source and level.
    m_cmdSave->setEnabled(false);
    m_cmdLoadPreset->setEnabled(false);
    const qint32 v = m_intLockLevel;
    switch (presetMode()) {
    case 1: // the amplifier's own memory
        m_cmdSave->setEnabled(v == 0 || v == 1 || v == 2);
        m_cmdLoadPreset->setEnabled(v == 1 || v == 2 || v == 6 || v == 7);
        break;
    default: // a file or a smart card
        m_cmdSave->setEnabled(true);
        m_cmdLoadPreset->setEnabled(v == 2 || v == 7);
        break;
    }
}

void Amp_R::nickClicked()
{
    if (!m_blnSettingNick)
        emit ShowNickName(m_chkShowNickName->isChecked());
}

void Amp_R::setShowNick(bool v)
{
    // Set around setChecked because the box may report the change at once, and nickClicked would
    // then pass a host push on as a click.
    m_blnSettingNick = true;
    m_chkShowNickName->setChecked(v);
    m_blnSettingNick = false;
}

// ------------------------------------------------------------------ lock level

void Amp_R::requestLockLevel()
{
    const QString code = m_txtCode->text();
    if (code.isEmpty()) {
        platform::Ui::msgBox(QStringLiteral("Please insert your security code"), platform::MsgButtons::Ok,
                             platform::MsgIcon::Information, QStringLiteral("Information"));
        return;
    }
    // A code is six digits: a sign, a separator or a blank is no digit.
    bool digits = true;
    // Compared with the plain range 0 to 9, so digits of other scripts fail as well. This test
    // comes before the length test: 12a is reported as not numeric, not as too short.
    for (QChar c : code)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) {
        platform::Ui::msgBox(QStringLiteral("Code must be numeric!"), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation, QStringLiteral("Warning!"));
        return;
    }
    if (code.size() != 6) {
        platform::Ui::msgBox(QStringLiteral("Code must be six chars lenght!"), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation, QStringLiteral("Warning!"));
        return;
    }
    qint16 level = 0;
    for (int k = 0; k < 3; ++k)
        if (m_optLockLevel[static_cast<size_t>(k)]->isChecked()) {
            level = static_cast<qint16>(k);
            break;
        }
    if (m_chkLockPreset->isChecked())
        level = static_cast<qint16>(level + 5);
    // Only a request: m_intLockLevel and the pages are not changed here but in SetLockLevel. The
    // code goes out as text, which keeps leading zeros.
    emit ChangeLocklevelRequested(level, code);
}

void Amp_R::applyTabsAndElements(int base)
{
    const bool all = base == 0, medium = base == 1;
    // Up for exactly these tab calls, since disabling the open tab makes QTabWidget change page by
    // itself and emit currentChanged.
    m_settingTabs = true;
    m_tabs->setTabEnabled(TabController, true);
    m_tabs->setTabEnabled(TabSettings, true);
    m_tabs->setTabEnabled(TabHistory, !all);
    // At base 1 the common DSP page is open whatever m_blnDspEnabled says and the channel pages
    // are closed; at base 2 all three follow m_blnDspEnabled; at base 0 all three are closed.
    m_tabs->setTabEnabled(TabDspCommon, all ? false : medium ? true : m_blnDspEnabled);
    m_tabs->setTabEnabled(TabDspCh1, all || medium ? false : m_blnDspEnabled);
    m_tabs->setTabEnabled(TabDspCh2, all || medium ? false : m_blnDspEnabled);
    m_settingTabs = false;
    for (QWidget *w : std::initializer_list<QWidget *>{m_faders[0], m_faders[1], m_chkLock12, m_cmdMute[0],
                                                      m_cmdMute[1], m_cmdMuteAll, m_cmbIdle})
        w->setEnabled(!all);
    for (QWidget *w : std::initializer_list<QWidget *>{m_chkGate[0], m_chkGate[1], m_chkClipLimiter[0],
                                                      m_chkClipLimiter[1], m_cmbInputGain[0], m_cmbInputGain[1],
                                                      m_cmbMaxOutputVoltage[0], m_cmbMaxOutputVoltage[1],
                                                      m_cmbMaxMainsCurrent, m_optDspCommonFails[0],
                                                      m_optDspCommonFails[1], m_chkShowNickName})
        w->setEnabled(base == 2);
    m_cmbInputSelection->setEnabled(!all && m_blnDspEnabled);
    for (QRadioButton *o : m_optPresetFrom)
        o->setEnabled(true);
}

void Amp_R::SetLockLevel(qint16 enValue)
{
    // Stored as given and before presetSourceChanged, which reads it. An unknown level such as 3
    // leaves the tabs and elements as they were.
    m_intLockLevel = enValue;
    const int base = lockBase(enValue);
    if (base >= 0)
        applyTabsAndElements(base);
    QString text = QStringLiteral("Current level: ") + m_optLockLevel[static_cast<size_t>(std::max(base, 0))]->text();
    if (enValue >= 5 && enValue <= 7)
        text += QStringLiteral(" - Presets locked");
    m_lblCurrentLockLevel->setText(text);
    presetSourceChanged();
}

// ------------------------------------------------------------------ model

void Amp_R::setRModel(Device_Model m)
{
    // Setting the same model again must not run on, since the lines below would empty the voltages
    // shown.
    if (m == m_intRModel)
        return;
    m_intRModel = m;
    QStringList entries;
    // Includes both ends in steps of 5: range(40, 200) gives 33 entries. A top voltage off that
    // grid, such as 169, is appended afterwards.
    auto range = [&](int from, int to) {
        for (int v = from; v <= to; v += 5)
            entries.append(platform::localeWhole(v));
    };
    switch (m) {
    case Device_Model::MODEL_R5_Amplifier:
        range(40, 200);
        break;
    case Device_Model::MODEL_R4_Amplifier:
        range(40, 165);
        entries.append(platform::localeWhole(169));
        break;
    case Device_Model::MODEL_R3_Amplifier:
        range(40, 150);
        entries.append(platform::localeWhole(153));
        break;
    case Device_Model::MODEL_R2_Amplifier:
        range(40, 125);
        break;
    case Device_Model::MODEL_R6_Amplifier:
        range(40, 225);
        break;
    case Device_Model::Model_R1_Amplifier:
        range(40, 165);
        break;
    // No entries: the voltage lists stay empty, and raiseRSettings sends nothing until voltages
    // are pushed.
    default:
        break;
    }
    for (QComboBox *list : m_cmbMaxOutputVoltage) {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(entries);
        // Filling an empty list makes Qt choose its first entry. Without this reset 40 would show
        // as if the amplifier had reported it, and raiseRSettings could send it.
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
    if (m == Device_Model::Model_R1_Amplifier) {
        const QSignalBlocker quiet(m_cmbMaxMainsCurrent);
        m_cmbMaxMainsCurrent->clear();
        for (int a = 8; a <= 16; ++a)
            m_cmbMaxMainsCurrent->addItem(platform::localeWhole(a));
        m_cmbMaxMainsCurrent->setCurrentIndex(-1);
        m_cmbMaxMainsCurrent->setEditText(QString());
    }
}
