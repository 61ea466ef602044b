// The pages of the R monitor control: elements, names, places and wiring.
#include "Amp_R.h"

#include "DspPictures.h"

#include <FrontPanelParts.h>
#include <GraduedVScale.h>
#include <HistoryPage.h>
#include <LocaleNumber.h>
#include <MonitorLook.h>
#include <PicToggle.h>
#include <TransPicBox.h>
#include <Twips.h>
#include <VexaSlider.h>
#include <vexalevmon.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <Ui.h>

#include <functional>

using namespace monitor;

namespace {

// An editable list whose typing is blocked: the host may show any number in
// it, the operator only chooses entries (mouse, arrow keys, wheel).
QComboBox *listBox(QWidget *parent, const QString &name, const QRectF &tw, int index = -1)
{
    // The parent owns the list, so callers keep the pointer without deleting it. An index of -1,
    // the default, is what callers leave in place for a control that stands alone, while paired
    // controls pass 0 or 1.
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    setIndex(c, index);
    // The platform gives lists a font of their own; the panel's is wanted.
    c->setFont(parent->font());
    // This has to come before the next lines: the inner line edit exists only once the list is
    // editable, so lineEdit() would return null earlier, and it is this call that installs the
    // default completer which is removed below.
    c->setEditable(true);
    c->lineEdit()->setReadOnly(true);
    // With this policy Enter in the edit field cannot turn the shown text into a new entry, so
    // positions in the list keep meaning what the code that filled it intended.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    // Longer lists scroll in the popup. The mains current list, with its 18 entries, is one of
    // them.
    c->setMaxVisibleItems(14);
    place(c, tw);
    return c;
}

// The same index serves as the control's index and as its id in the group, so the two cannot drift
// apart. The group makes the options exclusive but does not own them; the parent widget does.
QRadioButton *option(QWidget *parent, QButtonGroup *group, const QString &name, int index, const QString &text,
                     const QRectF &tw)
{
    auto *o = new QRadioButton(text, parent);
    o->setObjectName(name);
    setIndex(o, index);
    place(o, tw);
    group->addButton(o, index);
    return o;
}

// Auto-default is switched off because a push button in a dialog otherwise has it on, and Enter
// typed in one of the entry boxes could then press a button.
QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRectF &tw)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    place(b, tw);
    return b;
}

// Creates and places the fader but sets no range and connects nothing; the caller wires
// SliderChange itself once the pointer is stored.
VexaSlider *gainFader(QWidget *parent, const QString &name, const QRectF &tw)
{
    auto *f = new VexaSlider(parent);
    f->setObjectName(name);
    place(f, tw);
    return f;
}

// The division step is fixed at 5 for both uses; range, label step and zero mark come from the
// caller. The AES3 scale runs from -20 to 10 with labels every 10, the channel scales from -40 to
// 15 with labels every 20.
GraduedVScale *gainScale(QWidget *parent, const QString &name, const QRectF &tw, qint32 min, qint32 max,
                         qint16 labelStep, bool showZero)
{
    auto *s = new GraduedVScale(parent);
    s->setObjectName(name);
    s->setMinValue(min);
    s->setMaxValue(max);
    s->setLabelStep(labelStep);
    s->setDivStep(5);
    s->setShowZero(showZero);
    place(s, tw);
    return s;
}

// A heading is an ordinary caption marked through the dynamic property "role". Other texts on
// these pages carry "dim" or "bigreadout" in the same property, so a label holds one role at a
// time.
QLabel *heading(QWidget *parent, const QString &name, const QString &text, const QRectF &tw)
{
    QLabel *l = caption(parent, name, text, tw);
    l->setProperty("role", QStringLiteral("heading"));
    return l;
}

} // namespace

// ------------------------------------------------------------------ Controller

void Amp_R::buildController(QWidget *page)
{
    // The strip is built by a shared helper that hands back its controls in a struct; they are
    // copied into members here because the rest of the class reaches them through those.
    const TitleStrip title = buildTitleStrip(page);
    m_lblName = title.name;
    m_lblGroup = title.group;
    m_lblDevice = title.device;
    m_chkAutoClose = title.autoClose;

    // Meters.
    new PanelFrame(page, QStringLiteral("fraIn"), QString(), QRectF(225, 420, 1080, 3960));
    // Frames and their contents are all children of the page, so the rectangles are page
    // coordinates and moving a frame does not move what stands in it. The columns are 90 apart:
    // this one starts at 1395, since the one before ends at 225 + 1080 = 1305.
    new PanelFrame(page, QStringLiteral("fraOut"), QString(), QRectF(1395, 420, 1080, 3960));
    new PanelFrame(page, QStringLiteral("fraTemp"), QString(), QRectF(2565, 420, 840, 3960));
    caption(page, QStringLiteral("lblIn"), QStringLiteral("In"), QRectF(555, 480, 420, 240), Qt::AlignCenter);
    caption(page, QStringLiteral("lblOut"), QStringLiteral("Out"), QRectF(1725, 480, 420, 240), Qt::AlignCenter);
    caption(page, QStringLiteral("lblTempTitle"), QStringLiteral("Temp"), QRectF(2625, 480, 720, 240),
            Qt::AlignCenter);
    // One look is shared by the input and output meters, so a change here alters the four bars
    // together.
    const MeterLook level{12, 8, 2, 265, true};
    for (int i = 0; i < 2; ++i) {
        // Position 0 is channel 1. The bars of a pair are 420 apart, so the inputs stand at 405
        // and 825 and the outputs at 1575 and 1995.
        m_vin[static_cast<size_t>(i)] = levelMeter(page, QStringLiteral("Vin"), i, 405 + 420 * i, level);
        m_vout[static_cast<size_t>(i)] = levelMeter(page, QStringLiteral("vout"), i, 1575 + 420 * i, level);
    }
    // There is a single thermometer for both channels. The helper returns the bar and stores its
    // text label through the last argument, so both members are set by this one call.
    m_termometro = thermometer(page, 0, 2865, QStringLiteral("1+2"), &m_lblTemp);

    // Faders.
    new PanelFrame(page, QStringLiteral("fraFaders"), QString(), QRectF(3495, 420, 2115, 3960));
    caption(page, QStringLiteral("lblOutputAttenuation"), QStringLiteral("Output attenuation"),
            QRectF(3900, 480, 1300, 240), Qt::AlignCenter);
    const double faderX[2] = {3795, 4935};
    for (int i = 0; i < 2; ++i) {
        // The helper builds a whole column and returns its six controls. They are spread over
        // parallel arrays, so the same position in each array belongs to the same channel, and the
        // wiring at the end of this method relies on that.
        const FaderColumn column = buildFaderColumn(page, i, faderX[i]);
        const auto k = static_cast<size_t>(i);
        m_faders[k] = column.fader;
        m_lblVCh[k] = column.readout;
        m_ledMute[k] = column.muteLamp;
        m_cmdMute[k] = column.muteBox;
        m_ledSignal[k] = column.signal;
        m_ledProtect[k] = column.protect;
    }
    const double c = 4475; // the column between the two faders
    // The captions in this column are centred over the boxes by hand. A box is 240 wide from c, so
    // its middle is c + 120; a caption 640 wide must therefore start at c - 200. Keep that
    // relation when a width changes.
    caption(page, QStringLiteral("lblChLink"), QStringLiteral("Ch. Link"), QRectF(c - 200, 960, 640, 210),
            Qt::AlignCenter);
    m_chkLock12 = checkBox(page, QStringLiteral("chkLock12"), QString(), QRectF(c, 1200, 240, 225));
    m_ledLock12 = lamp(page, QStringLiteral("ledLock12"), LampColour::Amber, QPointF(c + 10, 1440));
    caption(page, QStringLiteral("lblMuteAll"), QStringLiteral("Mute All "), QRectF(c - 220, 1920, 680, 210),
            Qt::AlignCenter);
    m_cmdMuteAll = checkBox(page, QStringLiteral("cmdMuteAll"), QString(), QRectF(c, 2160, 240, 225));
    m_ledMuteAll = lamp(page, QStringLiteral("ledMuteAll"), LampColour::Red, QPointF(c + 10, 2400));
    caption(page, QStringLiteral("lblMuteRow"), QStringLiteral("Mute"), QRectF(c - 70, 3640, 380, 225),
            Qt::AlignCenter);
    caption(page, QStringLiteral("lblSignalRow"), QStringLiteral("Signal"), QRectF(c - 110, 3890, 460, 210),
            Qt::AlignCenter);
    caption(page, QStringLiteral("lblProtection"), QStringLiteral("Protection"), QRectF(c - 230, 4130, 700, 210),
            Qt::AlignCenter);

    // Status lamps, the active preset and the output impedances.
    new PanelFrame(page, QStringLiteral("fraStatus"), QString(), QRectF(5700, 420, 1860, 2940));
    struct LampRow
    {
        // Holds the address of the member pointer, not the lamp, because the lamp does not exist
        // yet when the table is written; the loop creates it and stores it through this address.
        PicToggle **lamp;
        const char *name;
        int index;
        LampColour colour;
        const char *text;
    };
    const LampRow rows[] = {
        {&m_ledRemote, "ledRemote", -1, LampColour::Green, "On line"},
        {&m_ledPower, "ledPower", -1, LampColour::Green, "Power"},
        {&m_ledMains, "ledMains", -1, LampColour::Green, "Mains"},
        {&m_ledSolo, "ledSolo", -1, LampColour::Amber, "Solo"},
        {&m_ledReady, "ledReady", 0, LampColour::Green, "Ch 1+2 ready"},
        {&m_ledBridged, "ledBridged", 0, LampColour::Amber, "Ch 1+2 bridged"},
    };
    // Rows are 330 apart, so the six lamps stand at 560, 890, 1220, 1550, 1880 and 2210. A seventh
    // would land at 2540 and run into the preset caption at 2580.
    double y = 560;
    for (const LampRow &r : rows) {
        *r.lamp = lamp(page, QString::fromLatin1(r.name), r.colour, QPointF(5880, y), r.index);
        // The caption's name is the lamp's with its first three letters replaced: "ledReady" gives
        // "lblReady". A name in the table must therefore start with a three-letter prefix.
        caption(page, QStringLiteral("lbl%1").arg(QString::fromLatin1(r.name).mid(3)),
                platform::captionInLocaleDigits(QString::fromLatin1(r.text)),
                QRectF(6180, y - 15, 1300, 225));
        y += 330;
    }
    caption(page, QStringLiteral("lblPresetCaption"), QStringLiteral("Preset"), QRectF(5820, 2580, 1620, 225))
        ->setProperty("role", QStringLiteral("dim"));
    m_lblPreset = readout(page, QStringLiteral("lblPreset"), QRectF(5820, 2820, 1620, 300));
    new PanelFrame(page, QStringLiteral("fraZout"), QString(), QRectF(5700, 3420, 1860, 960));
    for (int i = 0; i < 2; ++i) {
        // The two columns start at 5820 and 6660; with a width of 780 that leaves a gap of 60
        // between them.
        const double x = 5820 + 840 * i;
        caption(page, QStringLiteral("lblZoutCaption"), QStringLiteral("Z Out Ch%1").arg(i + 1),
                QRectF(x, 3480, 780, 225), Qt::AlignCenter, i);
        m_lblZout[static_cast<size_t>(i)] = readout(page, QStringLiteral("lblZout"), QRectF(x, 3750, 780, 390), i);
        m_lblZout[static_cast<size_t>(i)]->setProperty("role", QStringLiteral("bigreadout"));
    }

    // Buttons.
    new PanelFrame(page, QStringLiteral("fraButtons"), QString(), QRectF(7650, 420, 2190, 3960));
    caption(page, QStringLiteral("lblPower"), QStringLiteral("Power"), QRectF(7650, 540, 2190, 210), Qt::AlignCenter);
    m_cmdOnOff = faceButton(page, QStringLiteral("cmdOnOff"), ButtonFace::Power, QRectF(8295, 780, 900, 780), false);
    caption(page, QStringLiteral("lblSolo"), QStringLiteral("Solo"), QRectF(7650, 1800, 2190, 210), Qt::AlignCenter);
    m_check1 = faceButton(page, QStringLiteral("check1"), ButtonFace::Solo, QRectF(8295, 2040, 900, 510), false);
    caption(page, QStringLiteral("lblSafe"), QStringLiteral("Safe"), QRectF(7650, 2790, 2190, 210), Qt::AlignCenter);
    m_chkLocked = faceButton(page, QStringLiteral("chkLocked"), ButtonFace::Safe, QRectF(8505, 3030, 480, 480), true);

    // Wiring comes last because it reads the member arrays filled above. The lambdas take i by
    // value, since the loop variable is gone by the time a signal arrives.
    for (int i = 0; i < 2; ++i) {
        VexaSlider *f = m_faders[static_cast<size_t>(i)];
        // Changing and moving are reported separately and go to different handlers. Both take the
        // zero-based position, 0 for channel 1.
        connect(f, &VexaSlider::SliderChange, this, [this, i] { faderChanged(i); });
        connect(f, &VexaSlider::SliderMove, this, [this, i] { faderMoved(i); });
        // The mute handler counts channels from 1, unlike the fader handlers beside it, so the
        // first box passes 1 and the second 2.
        connect(m_cmdMute[static_cast<size_t>(i)], &QCheckBox::clicked, this, [this, i] { muteReleased(i + 1); });
    }
    // QCheckBox::clicked is raised by the operator's click and not by setChecked, so code that
    // sets a box to show a state does not come back through these handlers.
    connect(m_cmdMuteAll, &QCheckBox::clicked, this, &Amp_R::muteAllReleased);
    connect(m_chkLock12, &QCheckBox::clicked, this, &Amp_R::link12Clicked);
    connect(m_cmdOnOff, &PicToggle::click, this, &Amp_R::powerClicked);
    connect(m_check1, &PicToggle::click, this, &Amp_R::soloClicked);
    connect(m_chkLocked, &PicToggle::click, this, &Amp_R::safeClicked);
}

// ------------------------------------------------------------------ Settings

// The operator's choice in a list is handled once the list has finished
// reporting it: the handling may ask a question or raise an event during
// which the window closes, and the list reports the choice twice over
// (index, then text) without looking whether it is still there.
void Amp_R::onChoice(QComboBox *list, std::function<void(int)> handler)
{
    // The activated signal comes from the operator's choice and not from setCurrentIndex, and it
    // is raised even if the same entry is picked again. Queuing carries the index along by value,
    // and because this object is the context, a call still waiting when it is destroyed is
    // dropped.
    connect(list, &QComboBox::activated, this, std::move(handler), Qt::QueuedConnection);
}

// Controls are created first and wired in the last part, where the loops need the member arrays to
// be filled. The lock level options and the "Lock presets" box get no connection of their own
// here; it is the "Change" button that starts the request.
void Amp_R::buildSettings(QWidget *page)
{
    new PanelFrame(page, QStringLiteral("fraAmpSettings"), QString(), QRectF(120, 120, 5040, 2700));
    caption(page, QStringLiteral("lblCh1"), QStringLiteral("Ch1"), QRectF(2640, 210, 1000, 240), Qt::AlignCenter);
    caption(page, QStringLiteral("lblCh2"), QStringLiteral("Ch2"), QRectF(3840, 210, 1000, 240), Qt::AlignCenter);
    heading(page, QStringLiteral("lblInputGain"), QStringLiteral("INPUT GAIN"), QRectF(300, 540, 2280, 270));
    heading(page, QStringLiteral("lblClipLimiter"), QStringLiteral("CLIP LIMITER"), QRectF(300, 900, 2280, 270));
    heading(page, QStringLiteral("lblGate"), QStringLiteral("GATE"), QRectF(300, 1260, 2280, 270));
    heading(page, QStringLiteral("lblMaxOutputVoltage"), QStringLiteral("MAX OUTPUT VOLTAGE"),
            QRectF(300, 1620, 2280, 270));
    caption(page, QStringLiteral("lblMaxMainsCurrent"), QStringLiteral("Max Mains Current"),
            QRectF(300, 2040, 2280, 270));
    caption(page, QStringLiteral("lblIdle"), QStringLiteral("Idle (min.)"), QRectF(300, 2400, 2280, 270));
    for (int i = 0; i < 2; ++i) {
        // The two channel columns start at 2640 and 3840, and the check boxes sit 400 further in.
        // The captions Ch1 and Ch2 above use the same two positions.
        const double x = 2640 + 1200 * i;
        auto *gain = listBox(page, QStringLiteral("cmbInputGain"), QRectF(x, 525, 1000, 300), i);
        for (int db : {26, 29, 32, 35})
            gain->addItem(platform::localeWhole(db));
        // Adding the first entry to an empty list selects it. Without this reset the list would
        // show 26 as if it were the amplifier's setting before a value has been put there.
        gain->setCurrentIndex(-1);
        m_cmbInputGain[static_cast<size_t>(i)] = gain;
        m_chkClipLimiter[static_cast<size_t>(i)] =
            checkBox(page, QStringLiteral("chkClipLimiter"), QString(), QRectF(x + 400, 915, 240, 240), i);
        m_chkGate[static_cast<size_t>(i)] =
            checkBox(page, QStringLiteral("chkGate"), QString(), QRectF(x + 400, 1275, 240, 240), i);
        // Created without entries, as are the idle and input selection lists below; unlike the
        // gains, their contents are not fixed on this page.
        m_cmbMaxOutputVoltage[static_cast<size_t>(i)] =
            listBox(page, QStringLiteral("cmbMaxOutputVoltage"), QRectF(x, 1605, 1000, 300), i);
    }
    m_cmbMaxMainsCurrent = listBox(page, QStringLiteral("cmbMaxMainsCurrent"), QRectF(2640, 2025, 1000, 300));
    // Gives 18 entries, 15 to 32 without gaps, so the value of an entry is its position plus 15:
    // position 5 is 20.
    for (int a = 15; a <= 32; ++a)
        m_cmbMaxMainsCurrent->addItem(platform::localeWhole(a));
    // Undoes the automatic selection of the first entry, as for the gains, so that 15 is not shown
    // as a real setting.
    m_cmbMaxMainsCurrent->setCurrentIndex(-1);
    m_cmbIdle = listBox(page, QStringLiteral("cmbIdle"), QRectF(2640, 2385, 1000, 300));

    new PanelFrame(page, QStringLiteral("fraInputSelection"), QString(), QRectF(120, 2940, 5040, 1440));
    heading(page, QStringLiteral("lblInputSelection"), QStringLiteral("INPUT SELECTION"), QRectF(300, 3030, 3000, 270));
    m_cmbInputSelection = listBox(page, QStringLiteral("cmbInputSelection"), QRectF(300, 3330, 4680, 300));
    caption(page, QStringLiteral("lblIfFails"), QStringLiteral("If fails:"), QRectF(300, 3870, 900, 270));
    // The two options get a container of their own, and their rectangles are relative to it.
    // "Analog" at 1080 therefore stands at 1260 + 1080 = 2340 on the page, and moving the
    // container moves both.
    auto *fails = new QWidget(page);
    fails->setObjectName(QStringLiteral("picDSPCommonFails"));
    place(fails, QRectF(1260, 3840, 2400, 330));
    auto *failGroup = new QButtonGroup(fails);
    m_optDspCommonFails[0] =
        option(fails, failGroup, QStringLiteral("optDspCommonFails"), 0, QStringLiteral("Mute"), QRectF(0, 30, 1000, 270));
    m_optDspCommonFails[1] = option(fails, failGroup, QStringLiteral("optDspCommonFails"), 1, QStringLiteral("Analog"),
                                    QRectF(1080, 30, 1200, 270));
    // The group needs a starting choice, or neither option would be marked. No message goes out:
    // setChecked does not raise clicked, and the handler is connected later anyway.
    m_optDspCommonFails[0]->setChecked(true);

    // Presets and nickname.
    new PanelFrame(page, QStringLiteral("fraPreset"), QString(), QRectF(5280, 120, 4560, 1980));
    heading(page, QStringLiteral("lblPresetTitle"), QStringLiteral("PRESET"), QRectF(5460, 255, 900, 270));
    m_txtSelectedPreset = new QLineEdit(page);
    m_txtSelectedPreset->setObjectName(QStringLiteral("txtSelectedPreset"));
    place(m_txtSelectedPreset, QRectF(6360, 240, 3300, 300));
    auto *presetFrom = new QWidget(page);
    presetFrom->setObjectName(QStringLiteral("picPresetFrom"));
    place(presetFrom, QRectF(5460, 660, 4200, 300));
    auto *presetGroup = new QButtonGroup(presetFrom);
    // The order matters: the position of a text becomes the option's index and its id in the
    // group. Inserting a source in the middle would shift those after it.
    const char *sources[3] = {"File", "Int. EPROM", "Smart card"};
    for (int k = 0; k < 3; ++k)
        m_optPresetFrom[static_cast<size_t>(k)] = option(presetFrom, presetGroup, QStringLiteral("optPresetFrom"), k,
                                                         QString::fromLatin1(sources[k]), QRectF(k * 1400, 15, 1380, 270));
    // Starts on "File", so one source is marked before the operator has touched the options.
    m_optPresetFrom[0]->setChecked(true);
    m_cmdLoadPreset = button(page, QStringLiteral("cmdLoadPreset"), QStringLiteral("Load"), QRectF(5460, 1110, 1140, 345));
    m_cmdSave = button(page, QStringLiteral("cmdSave"), QStringLiteral("Save"), QRectF(6720, 1110, 1140, 345));
    m_cmdPrintSettings =
        button(page, QStringLiteral("cmdPrintSettings"), QStringLiteral("Print"), QRectF(7980, 1110, 1140, 345));
    m_chkShowNickName = checkBox(page, QStringLiteral("chkShowNickName"), QStringLiteral("Show nick name"),
                                 QRectF(5460, 1620, 2400, 270));

    // Lock level.
    new PanelFrame(page, QStringLiteral("fraLockLevel"), QString(), QRectF(5280, 2220, 4560, 2160));
    heading(page, QStringLiteral("lblLockLevel"), QStringLiteral("LOCK LEVEL-"), QRectF(5460, 2340, 2000, 270));
    auto *lockLevels = new QWidget(page);
    lockLevels->setObjectName(QStringLiteral("picLockLevel"));
    place(lockLevels, QRectF(5460, 2700, 4200, 300));
    auto *lockGroup = new QButtonGroup(lockLevels);
    // Position is also the option's index: 0 is "All", 1 "Medium" and 2 "None". The starting
    // choice below depends on this order.
    const char *levels[3] = {"All", "Medium", "None"};
    for (int k = 0; k < 3; ++k)
        m_optLockLevel[static_cast<size_t>(k)] = option(lockLevels, lockGroup, QStringLiteral("optLockLevel"), k,
                                                        QString::fromLatin1(levels[k]), QRectF(k * 1400, 15, 1380, 270));
    // Starts on "None", the last option. Like the other starting choices, it raises no clicked
    // signal.
    m_optLockLevel[2]->setChecked(true);
    m_chkLockPreset = checkBox(page, QStringLiteral("chkLockPreset"), QStringLiteral("Lock presets"),
                               QRectF(5460, 3090, 2400, 270));
    caption(page, QStringLiteral("lblCode"), QStringLiteral("Code"), QRectF(5460, 3510, 600, 270));
    m_txtCode = new QLineEdit(page);
    m_txtCode->setObjectName(QStringLiteral("txtCode"));
    // The limit holds for typed, pasted and programmatically set text alike: what goes beyond six
    // characters is cut off.
    m_txtCode->setMaxLength(6);
    // Hides the code on screen only; text() still returns the characters that were entered.
    m_txtCode->setEchoMode(QLineEdit::Password);
    m_txtCode->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    place(m_txtCode, QRectF(6120, 3495, 1440, 300));
    m_cmdSetLockLevel =
        button(page, QStringLiteral("cmdSetLockLevel"), QStringLiteral("Change"), QRectF(7740, 3480, 1140, 345));
    // Starts empty, and the pointer is kept so that the text can be filled in later.
    m_lblCurrentLockLevel =
        caption(page, QStringLiteral("lblCurrentLockLevel"), QString(), QRectF(5460, 3960, 4200, 270));
    m_lblCurrentLockLevel->setProperty("role", QStringLiteral("dim"));

    for (int i = 0; i < 2; ++i) {
        // The handler drops the entry's index and also the result of raiseRSettings, so a list
        // keeps showing the choice even if nothing was sent. The tick boxes below treat a refusal
        // differently.
        onChoice(m_cmbInputGain[static_cast<size_t>(i)], [this](int) { raiseRSettings(); });
        onChoice(m_cmbMaxOutputVoltage[static_cast<size_t>(i)], [this](int) { raiseRSettings(); });
        // A tick that is not sent does not stay on screen as if it were.
        for (QCheckBox *box : {m_chkClipLimiter[static_cast<size_t>(i)], m_chkGate[static_cast<size_t>(i)]})
            connect(box, &QCheckBox::clicked, this, [this, box](bool ticked) {
                // The signal arrives after the box has already changed, so the state to return to
                // is the opposite of the reported one: a refused tick reports true and is set back
                // to false. setChecked raises no clicked signal, so this does not call the handler
                // again.
                if (!raiseRSettings())
                    box->setChecked(!ticked);
            });
        // The channel loop is used here for something else: i is the option, 0 for "Mute" and 1
        // for "Analog". It fits because there are two of both.
        connect(m_optDspCommonFails[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            // The value sent is not the option's index: "Mute" sends 0 and "Analog" sends 2, while
            // 1 is not sent from here. Code that shows the setting has to apply the same mapping
            // in reverse.
            const qint32 value = i == 1 ? 2 : 0;
            if (!m_blnUpdating)
                emit DspCommonIfFailsChanged(value);
        });
    }
    onChoice(m_cmbMaxMainsCurrent, [this](int) { raiseRSettings(); });
    // Because the call is queued, the updating flag is read when the handler runs, not at the
    // moment the entry was chosen.
    onChoice(m_cmbIdle, [this](int) {
        if (!m_blnUpdating)
            raiseRSettings();
    });
    // The one list whose handler needs the position that was chosen; the others just announce that
    // the settings changed.
    onChoice(m_cmbInputSelection, [this](int index) { inputSelectionChosen(index); });
    for (QRadioButton *o : m_optPresetFrom)
        connect(o, &QRadioButton::clicked, this, &Amp_R::presetSourceChanged);
    // The source is asked for inside the lambda, so the request carries the option that is marked
    // at the time of the click and not the one marked while the page was built. Loading works the
    // same way.
    connect(m_cmdSave, &QPushButton::clicked, this, [this] { emit SavePresetRequested(presetMode()); });
    connect(m_cmdLoadPreset, &QPushButton::clicked, this, [this] { emit LoadPresetRequested(presetMode()); });
    connect(m_cmdPrintSettings, &QPushButton::clicked, this, [this] { emit PrintPresetRequested(); });
    connect(m_chkShowNickName, &QCheckBox::clicked, this, &Amp_R::nickClicked);
    connect(m_cmdSetLockLevel, &QPushButton::clicked, this, &Amp_R::requestLockLevel);
    // Enter in the code box is a click on "Change" (taken in the event filter).
    m_txtCode->installEventFilter(this);
}

// ------------------------------------------------------------------ DSP Common

QLineEdit *Amp_R::entryBox(QWidget *page, const QString &name, const QRectF &tw, int family, Unit unit,
                           const QString &unitText)
{
    // Besides creating the box, this registers it in m_entries with its family and unit, which
    // ties the boxes showing one value in several units together. The family is a position in
    // m_families, so callers work it out first.
    auto *e = new QLineEdit(page);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(e, tw);
    // The unit stands 60 to the right of the box and is named after it. For "txtDelayms" the box
    // ends at 5880 + 780 = 6660, so the unit starts at 6720 and, being 420 wide, ends at 7140,
    // just before the next box at 7200.
    if (!unitText.isEmpty())
        caption(page, name + QStringLiteral("Unit"), unitText,
                QRectF(tw.right() + 60, tw.top(), 420, tw.height()))
            ->setProperty("role", QStringLiteral("dim"));
    // Only family and unit are given; the remaining fields keep their defaults. Callers that need
    // another behaviour on leaving the box change the registered entry afterwards.
    Entry entry{family, unit};
    m_entries.insert(e, entry);
    e->installEventFilter(this);
    return e;
}

// Appends families to m_families in a fixed order: common gain, main delay, then the auxiliary
// delay of channel 1 and of channel 2. The positions must match the Fam constants, so moving a
// block, or calling the page builders in another order, breaks the lookup.
void Amp_R::buildDspCommon(QWidget *page)
{
    new PanelFrame(page, QStringLiteral("fraSourceMode"), QStringLiteral("SOURCE MODE"), QRectF(120, 60, 3480, 2400));
    auto *sourceGroup = new QButtonGroup(page);
    const char *modes[3] = {"Stereo", "Parallel from IN1", "Parallel from IN2"};
    for (int k = 0; k < 3; ++k) {
        m_optDspCommonTipoIn[static_cast<size_t>(k)] = option(page, sourceGroup, QStringLiteral("optDspCommonTipoIn"),
                                                             k, QString::fromLatin1(modes[k]),
                                                             QRectF(300, 480 + 480 * k, 1860, 270));
        connect(m_optDspCommonTipoIn[static_cast<size_t>(k)], &QRadioButton::clicked, this, [this, k] {
            // The option's position is the mode that is sent: 0 for stereo, 1 for parallel from
            // IN1 and 2 for parallel from IN2. Nothing is sent while the flag says the page is
            // being updated.
            if (!m_blnUpdating)
                emit DspCommonSourceModeChanged(static_cast<qint16>(k));
        });
    }
    m_optDspCommonTipoIn[0]->setChecked(true);
    auto *routing = new dsppictures::RoutingDrawing(page);
    place(routing, QRectF(2160, 420, 1380, 1320));

    new PanelFrame(page, QStringLiteral("fraNetworkRole"), QStringLiteral("NETWORK ROLE"),
                   QRectF(120, 2580, 3480, 1800));
    // Two check boxes rather than a group of options, so that neither role may be ticked. Position
    // 0 is the master and 1 the slave; the handler below reaches the other box as 1 - k.
    m_chkDspCommonMaster[0] =
        checkBox(page, QStringLiteral("chkDspCommonMaster"), QStringLiteral("Master"), QRectF(300, 2970, 1300, 270), 0);
    m_chkDspCommonMaster[1] =
        checkBox(page, QStringLiteral("chkDspCommonMaster"), QStringLiteral("Slave"), QRectF(1800, 2970, 1300, 270), 1);
    caption(page, QStringLiteral("lblSelectMaster"), QStringLiteral("Select master"), QRectF(300, 3390, 2400, 270));
    // Not made with listBox: this list is not editable. It therefore has to be given the page's
    // font here.
    m_cmbDspCommonMasterToFollow = new QComboBox(page);
    m_cmbDspCommonMasterToFollow->setObjectName(QStringLiteral("cmbDspCommonMasterToFollow"));
    m_cmbDspCommonMasterToFollow->setFont(page->font());
    place(m_cmbDspCommonMasterToFollow, QRectF(300, 3690, 3000, 300));
    for (int k = 0; k < 2; ++k)
        connect(m_chkDspCommonMaster[static_cast<size_t>(k)], &QCheckBox::clicked, this, [this, k] {
            // A box that is ticked rules out the other role.
            QCheckBox *clicked = m_chkDspCommonMaster[static_cast<size_t>(k)];
            // The other box is disabled but its tick is left as it is. This must come before the
            // next line, which reads the state of the slave box that a click on "Master" has just
            // changed.
            m_chkDspCommonMaster[static_cast<size_t>(1 - k)]->setEnabled(!clicked->isChecked());
            // The list follows whether the slave box can be used, not whether it is ticked.
            // Ticking "Master" disables the slave box and with it the list; ticking "Slave"
            // disables the master box and leaves the list usable, and so does having neither
            // ticked.
            m_cmbDspCommonMasterToFollow->setEnabled(m_chkDspCommonMaster[1]->isEnabled());
        });

    // AES3 input gain.
    new PanelFrame(page, QStringLiteral("fraAes3"), QStringLiteral("AES 3"), QRectF(3720, 60, 1860, 4320));
    caption(page, QStringLiteral("lblAesGain"), QStringLiteral("Gain"), QRectF(3780, 360, 1740, 240), Qt::AlignCenter);
    // Scale and fader share the top 660 and the height 2880, so the marks run alongside the fader.
    // Change both rectangles together.
    gainScale(page, QStringLiteral("sclDspCommonGain"), QRectF(4080, 660, 340, 2880), -20, 10, 10, false);
    m_sldDspCommonGain = gainFader(page, QStringLiteral("sldDspCommonGain"), QRectF(4500, 660, 375, 2880));
    // The size before appending is the position the new family will get, which is why it is read
    // first and then passed to entryBox.
    const int common = static_cast<int>(m_families.size());
    // Checks the order in debug builds only; Q_ASSERT is normally compiled out of release builds,
    // where a wrong order would go unnoticed.
    Q_ASSERT(common == FamCommonGain);
    // The second number is the channel. It is 0 for settings that belong to the amplifier as a
    // whole, here and for the main delay.
    m_families.push_back({EntryKind::CommonGain, 0});
    m_txtDspCommonGain = entryBox(page, QStringLiteral("txtDspCommonGain"), QRectF(4020, 3780, 840, 300), common,
                                  Unit::Db, QStringLiteral("dB"));
    // back() is still the family appended above, since entryBox adds to m_entries and not to
    // m_families.
    m_families.back().base = m_txtDspCommonGain;
    m_families.back().fader = m_sldDspCommonGain;
    connect(m_sldDspCommonGain, &VexaSlider::SliderChange, this, [this] { gainFaderChanged(m_sldDspCommonGain); });

    // Main and auxiliary delays.
    new PanelFrame(page, QStringLiteral("fraMainDelay"), QStringLiteral("MAIN DELAY"), QRectF(5700, 60, 4140, 1320));
    const int main = static_cast<int>(m_families.size());
    Q_ASSERT(main == FamMainDelay);
    m_families.push_back({EntryKind::MainDelay, 0});
    // The reference is good only until another family is appended, as that may move the elements.
    // It is not used after the three boxes are stored; the auxiliary delays below go through their
    // position instead.
    Family &mainDelay = m_families.back();
    // One delay is shown in three boxes: milliseconds as the base, metres as the second and feet
    // as the third. They share a family, which is how an entry in one can be related to the other
    // two.
    mainDelay.base = entryBox(page, QStringLiteral("txtDelayms"), QRectF(5880, 600, 780, 300), main, Unit::Ms,
                              QStringLiteral("ms"));
    mainDelay.second = entryBox(page, QStringLiteral("txtDelayM"), QRectF(7200, 600, 780, 300), main, Unit::Metre,
                                QStringLiteral("m"));
    mainDelay.third = entryBox(page, QStringLiteral("txtDelayFt"), QRectF(8520, 600, 780, 300), main, Unit::Foot,
                               QStringLiteral("ft"));

    new PanelFrame(page, QStringLiteral("fraAuxDelay"), QStringLiteral("AUX DELAY"), QRectF(5700, 1500, 4140, 2880));
    for (int ch = 1; ch <= 2; ++ch) {
        // Channel 1 gets the row at 2160 and channel 2 the row at 2880.
        const double y = 1440 + 720 * ch;
        caption(page, QStringLiteral("lblAuxDelayCh"), QStringLiteral("Ch%1").arg(ch), QRectF(5880, y, 600, 300),
                Qt::AlignLeft | Qt::AlignVCenter, ch - 1);
        const int aux = static_cast<int>(m_families.size());
        Q_ASSERT(aux == (ch == 1 ? FamAuxDelay1 : FamAuxDelay2));
        m_families.push_back({EntryKind::AuxDelay, static_cast<qint16>(ch)});
        const QString n = QString::number(ch);
        QLineEdit *ms = entryBox(page, QStringLiteral("txtAuxDelayMsCh") + n, QRectF(6480, y, 720, 300), aux, Unit::Ms,
                                 QStringLiteral("ms"));
        QLineEdit *m = entryBox(page, QStringLiteral("txtAuxDelayMCh") + n, QRectF(7560, y, 720, 300), aux,
                                Unit::Metre, QStringLiteral("m"));
        QLineEdit *ft = entryBox(page, QStringLiteral("txtAuxDelayFtCh") + n, QRectF(8640, y, 720, 300), aux,
                                 Unit::Foot, QStringLiteral("ft"));
        // Leaving the distance boxes of an auxiliary delay confirms nothing.
        m_entries[m].confirmOnFocusLoss = false;
        // The entry must already be registered, which entryBox did above. The millisecond box is
        // left with its default, so it is the one that differs from the two distance boxes.
        m_entries[ft].confirmOnFocusLoss = false;
        m_families[static_cast<size_t>(aux)].base = ms;
        m_families[static_cast<size_t>(aux)].second = m;
        m_families[static_cast<size_t>(aux)].third = ft;
    }
}

// ------------------------------------------------------------------ DSP CH1 / CH2

void Amp_R::buildDspChannel(QWidget *page, int channel)
{
    // The channel must be 1 or 2. The names treat anything but 1 as channel 2, but the array
    // position below is computed from the number itself and would fall outside for other values.
    const bool one = channel == 1;
    // Both names are written out because they do not follow one pattern: the scales are
    // "sclDspCh1Gain" and "sclDspGainCh2". Building them from the channel number would break code
    // that looks controls up by name.
    const auto n = [&](const char *forOne, const char *forTwo) {
        return QString::fromLatin1(one ? forOne : forTwo);
    };
    const auto ci = static_cast<size_t>(channel - 1);
    new PanelFrame(page, n("picContainerDspCh1", "picContainerDspCh2"),
                   one ? QStringLiteral("CH1 PROCESSING") : QStringLiteral("CH2 PROCESSING"),
                   QRectF(120, 60, 9720, 4320));

    // Gain.
    caption(page, QStringLiteral("lblGainCaption"), QStringLiteral("Gain"), QRectF(300, 360, 1380, 240),
            Qt::AlignCenter);
    gainScale(page, n("sclDspCh1Gain", "sclDspGainCh2"), QRectF(360, 660, 340, 2880), -40, 15, 20, true);
    m_sldChGain[ci] = gainFader(page, n("sldDSPCh1Gain", "sldDSPCh2Gain"), QRectF(780, 660, 375, 2880));
    // As on the common page, the position is taken before appending and must match the constant
    // for this channel, so channel 1's page has its own gain and delay positions, different from
    // channel 2's.
    const int gain = static_cast<int>(m_families.size());
    Q_ASSERT(gain == (one ? FamGain1 : FamGain2));
    m_families.push_back({EntryKind::ChannelGain, static_cast<qint16>(channel)});
    m_txtChGain[ci] = entryBox(page, n("txtDspCh1Gain", "txtDspCh2Gain"), QRectF(300, 3780, 840, 300), gain, Unit::Db,
                               QStringLiteral("dB"));
    m_families.back().base = m_txtChGain[ci];
    m_families.back().fader = m_sldChGain[ci];
    // A local copy of the pointer, so that the lambda can capture it by value.
    VexaSlider *fader = m_sldChGain[ci];
    connect(fader, &VexaSlider::SliderChange, this, [this, fader] { gainFaderChanged(fader); });

    // Polarity: the chosen option's line is drawn through the block.
    caption(page, QStringLiteral("lblPolarityCaption"), QStringLiteral("Polarity"), QRectF(1620, 360, 1200, 240),
            Qt::AlignCenter);
    auto *polarityGroup = new QButtonGroup(page);
    for (int k = 0; k < 2; ++k) {
        const double y = 960 + 600 * k;
        // The option has no text of its own; its sign is a separate caption so that it can have
        // the heading look.
        QRadioButton *o = option(page, polarityGroup, n("optDspCh1Polarity", "optDspCh2Polarity"), k, QString(),
                                 QRectF(1680, y, 270, 270));
        m_optPolarity[ci][static_cast<size_t>(k)] = o;
        caption(page, QStringLiteral("lblPolaritySign"), k == 0 ? QStringLiteral("+") : QStringLiteral("-"),
                QRectF(1980, y, 240, 270), Qt::AlignCenter, k)
            ->setProperty("role", QStringLiteral("heading"));
        auto *line = new QFrame(page);
        line->setObjectName(n("LineDspCh1Polarity", "LineDspCh2Polarity"));
        setIndex(line, k);
        line->setFrameShape(QFrame::NoFrame);
        // With no frame shape, the bar is simply the widget's background, so it needs both the
        // automatic fill and the Window colour set below.
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, QColor(110, 200, 255));
        line->setPalette(pal);
        // Centres the bar on its option: the option is 270 high, middle at y + 135, and the bar
        // runs from y + 120 to y + 150.
        place(line, QRectF(2280, y + 120, 480, 30));
        m_linePolarity[ci][static_cast<size_t>(k)] = line;
        connect(o, &QRadioButton::clicked, this, [this, channel, k] { polarityClicked(channel, k); });
    }
    m_optPolarity[ci][0]->setChecked(true);
    // Has to be done by hand: checking the first option from code raises no clicked signal, so
    // polarityClicked does not run and both bars would be visible at first.
    m_linePolarity[ci][1]->hide();

    // Delay.
    caption(page, QStringLiteral("lblDelayCaption"), QStringLiteral("Delay"), QRectF(2940, 360, 1500, 240),
            Qt::AlignCenter);
    // One family again covers three boxes: microseconds as the base, millimetres as the second and
    // inches as the third.
    const int delay = static_cast<int>(m_families.size());
    Q_ASSERT(delay == (one ? FamDelay1 : FamDelay2));
    m_families.push_back({EntryKind::ChannelDelay, static_cast<qint16>(channel)});
    QLineEdit *us = entryBox(page, n("txtDspCh1Delaymsec", "txtDspCh2Delaymsec"), QRectF(3000, 900, 900, 300), delay,
                             Unit::Us, QStringLiteral("us"));
    QLineEdit *mm = entryBox(page, n("txtDspCh1Delaymm", "txtDspCh2Delaymm"), QRectF(3000, 1380, 900, 300), delay,
                             Unit::Mm, QStringLiteral("mm"));
    QLineEdit *in = entryBox(page, n("txtDspCh1DelayInch", "txtDspCh2DelayInch"), QRectF(3000, 1860, 900, 300), delay,
                             Unit::Inch, QStringLiteral("in"));
    // Leaving the microsecond box of channel 1 confirms it only while it is enabled.
    m_entries[us].onlyWhileEnabled = one;
    m_families.back().base = us;
    m_families.back().second = mm;
    m_families.back().third = in;
    m_txtChDelayUs[ci] = us;

    // Processing blocks and their editors.
    struct Block
    {
        // Names come in pairs, channel 1 first, and n() picks one. The toggles may be null, which
        // means the block has no on/off switch; that is the case for the output block.
        const char *image1, *image2, *label1, *label2, *text, *toggle1, *toggle2;
        // The qualified name is needed, because inside this method plain Block means the table row
        // being declared here.
        dsppictures::Block picture;
        double x;
    };
    const Block blocks[] = {
        {"imgDspCh1Eq16", "imgDspCh2Eq", "lblEqCh1", "lblEqCh2", "Eq 16/ XOver", "chkEnableEqCh1", "chkEnableEq2",
         dsppictures::Block::Equalizer, 4800},
        {"imgDspCh1Crossover", "imgDspCh2Crossover", "lblXOverCh1", "lblXOverCh2", "Xover", "chkEnableCrossooverCh1",
         "chkEnableCrossoverCh2", dsppictures::Block::Crossover, 6000},
        {"imgDspCh1Limiter", "imgDspCh2Limiter", "lblLimiterCh1", "lblLimiterCh2", "Limiter", "chkEnableLimiterCh1",
         "chkEnableLimiterCh2", dsppictures::Block::Limiter, 7200},
        {"imgDspOutCh1", "imgDspOutCh2", "lblOutCh1", "lblCh2Out", "Out", nullptr, nullptr,
         dsppictures::Block::Output, 8400},
    };
    for (const Block &b : blocks) {
        const QRectF picture(b.x, 720, 1080, 810);
        auto *img = new TransPicBox(page);
        img->setObjectName(n(b.image1, b.image2));
        img->setBackStyle(pbBackStyle::Opaque);
        img->setAutoSize(false);
        // The picture is drawn for the pixel size of its place, and automatic sizing is off, so
        // the box keeps the rectangle it is given. A new size has to go through the same
        // rectangle.
        img->setPicture(dsppictures::blockPicture(b.picture, twips::toPixels(picture.size())));
        place(img, picture);
        img->setCursor(Qt::PointingHandCursor);
        QLabel *label = caption(page, n(b.label1, b.label2),
                                platform::captionInLocaleDigits(QString::fromLatin1(b.text)),
                                QRectF(b.x - 60, 1590, 1200, 240), Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so clicks on the caption have to be picked up in the event
        // filter, which can use the two properties set further down.
        label->installEventFilter(this);
        // Stays empty if a block has no case in the switch, and calling an empty std::function
        // throws. A new kind of block therefore needs a case here.
        std::function<void()> request;
        switch (b.picture) {
        case dsppictures::Block::Equalizer:
        // The equaliser and the crossover raise the same request, with nothing to tell which of
        // the two pictures was clicked.
        case dsppictures::Block::Crossover:
            request = [this, channel] { emit EqualizerRequested(static_cast<qint16>(channel)); };
            break;
        case dsppictures::Block::Limiter:
            request = [this, channel] { emit LimiterRequested(static_cast<qint16>(channel)); };
            break;
        case dsppictures::Block::Output:
            request = [this, channel] { emit OutputRequested(static_cast<qint16>(channel)); };
            break;
        }
        connect(img, &TransPicBox::click, this, request);
        // Records on the label which block and channel it belongs to, since the event filter sees
        // only the label and not the request built here.
        label->setProperty("requestBlock", static_cast<int>(b.picture));
        label->setProperty("requestChannel", channel);
        if (b.toggle1) {
            auto *t = new PicToggle(page);
            t->setObjectName(n(b.toggle1, b.toggle2));
            t->setAutoFillBackground(false);
            t->setCheckBoxMode(true);
            // Picture, caption and switch share one centre line at b.x + 540; for the first block
            // that is 5340. The pixel rectangle is worked out once so that the two switch pictures
            // have exactly the size of the control.
            const QRect r = twips::toPixels(QRectF(b.x + 270, 1950, 540, 270));
            t->setDownPicture(dsppictures::switchPicture(r.size(), false));
            t->setUpPicture(dsppictures::switchPicture(r.size(), true));
            t->setGeometry(r);
        }
    }
    // The signal path from the delay through the blocks.
    for (double x : {4440.0, 5880.0, 7080.0, 8280.0}) {
        auto *path = new QFrame(page);
        path->setObjectName(QStringLiteral("linSignalPath"));
        path->setAutoFillBackground(true);
        QPalette pal = path->palette();
        pal.setColor(QPalette::Window, QColor(96, 104, 116));
        path->setPalette(pal);
        // The bars fill the gaps between blocks: the first runs from 4440 to the first picture at
        // 4800, the others bridge 120, for example from 4800 + 1080 = 5880 to 6000. Their middle,
        // 1125, is half the height of the pictures. Moving a block means changing these positions
        // too.
        place(path, QRectF(x, 1110, x == 4440.0 ? 360 : 120, 30));
    }

    QPushButton *openAll =
        button(page, n("cmdOpenAllCh1", "cmdOpenAllCh2"), QStringLiteral("Open all"), QRectF(4800, 3750, 1380, 360));
    QPushButton *closeAll = button(page, n("cmdCloseAllCh1", "cmdCloseAllCh2"), QStringLiteral("Close all"),
                                   QRectF(6300, 3750, 1380, 360));
    // The button is named after the channel it copies from, so the page of channel 1 has
    // "cmdDspCopyFrom2".
    QPushButton *copy = button(page, n("cmdDspCopyFrom2", "cmdDspCopyFrom1"),
                               one ? QStringLiteral("Copy from CH2") : QStringLiteral("Copy from CH1"),
                               QRectF(7800, 3750, 1800, 360));
    connect(openAll, &QPushButton::clicked, this, [this, channel] { emit OpenAllDSPForms(static_cast<qint16>(channel)); });
    connect(closeAll, &QPushButton::clicked, this,
            [this, channel] { emit CloseAllDSPForms(static_cast<qint16>(channel)); });
    connect(copy, &QPushButton::clicked, this, [this, channel] {
        QPointer<Amp_R> self(this); // the question waits; the window may close meanwhile
        const auto answer = platform::Ui::msgBox(QStringLiteral("Overwrite current channel settings?"),
                                                 platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                                                 QStringLiteral("Overwrite?"));
        // Both tests are needed: a Yes may arrive after this object is gone, and emitting would
        // then use a dead pointer. The number sent is the channel to be overwritten, not the
        // source, so "Copy from CH2" sends 1.
        if (self && answer == platform::MsgResult::Yes)
            emit DspCopyFromOtherChannelRequested(static_cast<qint16>(channel));
    });
}
