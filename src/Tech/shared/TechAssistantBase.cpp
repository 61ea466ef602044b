/*
 * Builds the service panel shared by the V/W and R amplifier families and shows the values its
 * setters receive. The constructor makes the Common page, addPairPage adds a page for a channel
 * pair and fills the pair and channel maps, and finishCreation comes last because it walks what
 * those calls registered. The lamp and readout setters look up a pair or channel by number and
 * ignore an unknown one, while operator input leaves as signals. Power, mute and test results are
 * kept in the widgets themselves and read back from there.
 */
#include "TechAssistantBase.h"

#include "ReadoutText.h"
#include "ScopePicture.h"
#include "Segmo.h"
#include "ShapeLamp.h"
#include "WaveGenerator.h"

#include <AnsiGuard.h>
#include <AnsiText.h>
#include <LocaleNumber.h>
#include <Timer.h>
#include <Twips.h>
#include <Ui.h>
#include <VexaSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

using tech::place;

namespace {

// Period at which a thermal test slider that is off zero has its value sent again.
constexpr int VirtualTempIntervalMs = 1500;
constexpr int TestCount = 6;
// Index of the mains result, the last of the tests. ClearTest stops before it, and ClearMains
// resets it alone.
constexpr int MainsTest = 5;

const QColor kPass{0, 0, 255};
const QColor kFail{255, 0, 0};
const QColor kCleared{255, 255, 128};
const QColor kConnected{0, 200, 0};

// The id typed or picked in the id box, read as any shown number is; a text
// that is no id reads as 0, which no amplifier has.
qint16 typedId(const QString &text)
{
    // The range is checked on the 32-bit value before narrowing; 70000 would otherwise wrap to
    // 4464 and pass for an id.
    qint32 id = 0;
    if (!platform::numericToInt32(text, &id) || id < -32768 || id > 32767)
        return 0;
    return static_cast<qint16>(id);
}
// The pass colour is a deep blue, which does not read on the black of a
// display field: a passed test shows on a light field instead.
const QColor kPassField{214, 222, 236};
const QColor kDisconnected{250, 0, 0};

// Geometry of the readouts, twips.
constexpr double DigitW = 240;
constexpr double DigitH = 390;
constexpr double LampSize = 240;

const char *const kTestCaptions[TestCount] = {"Temperature:", "Power Bus + :", "Power Bus - :",
                                              "Aux Bus + :",  "Aux Bus - :",   "Mains pres.:"};

// Any pair number other than 1 gives 34, so callers must pass 1 or 2.
QString pairSuffix(int pair) { return pair == 1 ? QStringLiteral("12") : QStringLiteral("34"); }

// Changes one role in a copy of the widget's palette, so its other colours stay as they are.
void setTextColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

ShapeLamp *lamp(ShapeLamp *l, const QRectF &at, const QString &name)
{
    l->setObjectName(name);
    place(l, at);
    return l;
}

QLabel *signLabel(QWidget *parent, const QString &text, const QRectF &at, const QString &name = QString())
{
    QLabel *sign = tech::label(parent, text, at, name);
    sign->setFont(tech::panelFont(10, true));
    return sign;
}

} // namespace

// Builds the frame and the Common page. The tab widget must exist before buildCommonPage, which
// adds its page to it. Pair pages are added afterwards with addPairPage.
TechAssistantBase::TechAssistantBase(tech::Family family, QWidget *parent) : QWidget(parent), m_family(family)
{
    setPalette(tech::panelPalette());
    setAutoFillBackground(true);
    setFont(tech::panelFont());
    resize(twips::toPixels(designSize()));
    setMinimumSize(size());

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setFont(tech::panelFont(8, true));
    m_tabs->setGeometry(rect());
    buildCommonPage();
}

TechAssistantBase::~TechAssistantBase() = default;

DigitRow *TechAssistantBase::addDigits(QWidget *parent, int count, const QRectF &at, const QString &name,
                                       const QColor &lit)
{
    auto *row = new DigitRow(count, parent);
    row->setObjectName(name);
    row->setLitColour(lit);
    place(row, at);
    return row;
}

// Places a plus row above a minus row and hands both back through the pointers, which must not be
// null. Slots are 1150 twips apart: slot 0 starts at x 150, slot 1 at 1300 and slot 2 at 2450.
// Object names join stem, polarity and suffix, as in segPowerP12.
void TechAssistantBase::addRailReadout(QWidget *group, int slot, const QString &caption, const QString &stem,
                                       const QString &pairSuffix, DigitRow **plus, DigitRow **minus)
{
    const double x = 150 + slot * 1150;
    tech::label(group, platform::captionInLocaleDigits(caption), QRectF(x, 280, 1100, 260));
    const char *signs[2] = {"+", "-"};
    DigitRow **rows[2] = {plus, minus};
    for (int r = 0; r < 2; ++r) {
        const double y = 580 + r * 460;
        signLabel(group, QLatin1String(signs[r]), QRectF(x, y, 180, DigitH));
        *rows[r] = addDigits(group, 3, QRectF(x + 200, y, 3 * DigitW, DigitH),
                             QStringLiteral("seg%1%2%3").arg(stem, r == 0 ? "P" : "N", pairSuffix), tech::colour::Digits);
        tech::label(group, QStringLiteral("V"), QRectF(x + 200 + 3 * DigitW + 40, y, 180, DigitH));
    }
}

// One row of three digits with its unit to the right. The sign is optional: with a null sign
// pointer no label is made and the digits start at x, otherwise they move 200 twips right to make
// room.
DigitRow *TechAssistantBase::addUnitReadout(QWidget *group, double x, const QString &caption, const QString &name,
                                            const QString &unit, QLabel **sign, const QString &signName)
{
    tech::label(group, platform::captionInLocaleDigits(caption), QRectF(x, 280, 1100, 260));
    double digitsX = x;
    if (sign) {
        *sign = signLabel(group, QStringLiteral("+"), QRectF(x, 580, 180, DigitH), signName);
        digitsX += 200;
    }
    DigitRow *row = addDigits(group, 3, QRectF(digitsX, 580, 3 * DigitW, DigitH), name, tech::colour::Digits);
    tech::label(group, unit, QRectF(digitsX + 3 * DigitW + 40, 580, 180, DigitH));
    return row;
}

ShapeLamp *TechAssistantBase::addCaptionedLamp(QWidget *group, bool red, double x, const QString &caption,
                                               const QString &name)
{
    ShapeLamp *l = lamp(red ? ShapeLamp::red(group) : ShapeLamp::green(group), QRectF(x, 380, LampSize, LampSize),
                        name);
    // Centred under the lamp: the caption's middle is x - 290 + 410 = x + 120, which is also the
    // middle of the 240 twip lamp.
    QLabel *c = tech::label(group, platform::captionInLocaleDigits(caption), QRectF(x - 290, 650, 820, 260));
    c->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

void TechAssistantBase::buildCommonPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageCommon"));
    m_tabs->addTab(page, QStringLiteral("Common"));

    QGroupBox *tester = tech::group(page, QStringLiteral("Amplifier Tester"), QRectF(120, 120, 3700, 2100));
    QLabel *status = tech::label(tester, QStringLiteral("Status"), QRectF(250, 300, 1000, 260));
    status->setFont(tech::panelFont(8, true));
    struct Row { const char *caption; ShapeLamp **lamp; const char *name; bool red; };
    // The table points at the members to fill, so the loop below both creates the lamps and stores
    // them.
    const Row rows[] = {{"On/Off", &m_lampOnOff, "shpOnOff", false},
                        {"Mute", &m_lampMuteAll, "Shape34", false},
                        {"Link", &m_lampLink, "shpLink", false},
                        {"Protection", &m_lampProtection, "shpProtection", true}};
    for (int i = 0; i < 4; ++i) {
        const double y = 650 + i * 340;
        ShapeLamp *l = rows[i].red ? ShapeLamp::red(tester) : ShapeLamp::green(tester);
        *rows[i].lamp = lamp(l, QRectF(250, y, LampSize, LampSize), QLatin1String(rows[i].name));
        tech::label(tester, QLatin1String(rows[i].caption), QRectF(600, y - 10, 1300, 260));
    }
    // Key 0 is the lamp of the whole amplifier. addPairPage adds the channels under keys 1 to 4.
    m_protection.insert(0, m_lampProtection);

    m_cmdOnOff = new QPushButton(QStringLiteral("Power"), tester);
    m_cmdOnOff->setObjectName(QStringLiteral("cmdOnOff"));
    place(m_cmdOnOff, QRectF(2050, 610, 1450, 340));
    connect(m_cmdOnOff, &QPushButton::clicked, this, [this] { emit OnOff(); });
    m_cmdMuteAll = new QPushButton(QStringLiteral("Mute"), tester);
    m_cmdMuteAll->setObjectName(QStringLiteral("Command17"));
    place(m_cmdMuteAll, QRectF(2050, 950, 1450, 340));
    // The button has no clicked connection. eventFilter turns a mouse release on it into Mute(0),
    // where 0 stands for all channels.
    m_cmdMuteAll->installEventFilter(this);

    QGroupBox *settings = tech::group(page, QStringLiteral("Settings"), QRectF(120, 2350, 3700, 1150));
    tech::label(settings, QStringLiteral("Serial Port"), QRectF(250, 380, 1400, 300));
    m_serialPorts = new QComboBox(settings);
    m_serialPorts->setObjectName(QStringLiteral("cmbSerialPort"));
    place(m_serialPorts, QRectF(1700, 350, 1800, 340));
    tech::label(settings, QStringLiteral("Amp. Id"), QRectF(250, 780, 1400, 300));
    m_ids = new QComboBox(settings);
    m_ids->setObjectName(QStringLiteral("Combo1"));
    m_ids->setEditable(true);
    // The text changes only through the list or IdDevice: typing is discarded.
    m_ids->lineEdit()->setReadOnly(true);
    m_ids->setInsertPolicy(QComboBox::NoInsert);
    m_ids->setMaxVisibleItems(15);
    place(m_ids, QRectF(1700, 750, 1100, 340));
    // activated comes from a choice by the user and not from setEditText, so setIdDevice can
    // change the shown id without emitting ChangeAmpId.
    connect(m_ids, &QComboBox::activated, this, [this] { idPicked(); });

    QGroupBox *tests = tech::group(page, QStringLiteral("Test"), QRectF(120, 3650, 3700, 2550));
    for (int i = 0; i < TestCount; ++i) {
        const double y = 380 + i * 340;
        const bool r = m_family == tech::Family::R;
        const QString caption = i == MainsTest && r ? QStringLiteral("Mains presence:")
                                                    : QLatin1String(kTestCaptions[i]);
        QLabel *c = tech::label(tests, caption, QRectF(250, y, 1750, 300), QStringLiteral("lblTestCaption"));
        // The Index property carries the test number, the same one setChkTest and chkTest take.
        c->setProperty("Index", i);
        QLabel *result = tech::fieldLabel(tests, QStringLiteral("-"), QRectF(2050, y, 1450, 300),
                                          QStringLiteral("lblTest"));
        result->setProperty("Index", i);
        setTextColour(result, kCleared);
        // The position in this list is the test number, so the labels must be appended in test
        // order.
        m_results.append(result);
    }

    QGroupBox *internal = tech::group(page, QStringLiteral("Internal data"), QRectF(3950, 120, 7630, 6080));
    m_events = new QListWidget(internal);
    m_events->setObjectName(QStringLiteral("List1"));
    m_events->setFont(tech::panelFont(8));
    place(m_events, QRectF(150, 330, 7330, 5100));
    // Lets eventFilter see Ctrl+R while the list has the focus.
    m_events->installEventFilter(this);
    m_cmdReadInData = new QPushButton(QStringLiteral("Internal data"), internal);
    m_cmdReadInData->setObjectName(QStringLiteral("cmdReadInData"));
    place(m_cmdReadInData, QRectF(150, 5550, 1900, 400));
    connect(m_cmdReadInData, &QPushButton::clicked, this, [this] { emit DownLoad(); });
    m_cmdResetLog = new QPushButton(QStringLiteral("Reset Log File"), internal);
    m_cmdResetLog->setObjectName(QStringLiteral("Command1"));
    place(m_cmdResetLog, QRectF(2200, 5550, 1900, 400));
    connect(m_cmdResetLog, &QPushButton::clicked, this, [this] { runServiceEntry(); });

    // These are greyed in read-only mode. The id box and the Internal data button are left out, so
    // choosing an amplifier and reading it stay possible.
    for (QWidget *w : std::initializer_list<QWidget *>{m_cmdOnOff, m_cmdResetLog, m_cmdMuteAll, m_serialPorts})
        addCommandControl(w);
}

// Builds the page for pair 1 (channels 1 and 2) or pair 2 (channels 3 and 4). The widgets are
// collected in a local Pair that is stored in m_pairs at the end, and the volume groups and scopes
// register themselves per channel.
QWidget *TechAssistantBase::addPairPage(int pairNumber)
{
    const bool r = m_family == tech::Family::R;
    const QString s = pairSuffix(pairNumber);
    const int first = pairNumber == 1 ? 1 : 3;
    Pair p;
    p.page = new QWidget;
    p.page->setObjectName(QStringLiteral("pageCh%1").arg(s));
    m_tabs->addTab(p.page, pairNumber == 1 ? QStringLiteral("Ch1 + Ch2") : QStringLiteral("Ch3 + Ch4"));
    QWidget *page = p.page;

    QLabel *heading = tech::label(
        page, platform::captionInLocaleDigits(QStringLiteral("Channels %1-%2    Monitor").arg(first).arg(first + 1)),
        QRectF(120, 90, 3400, 320));
    heading->setFont(tech::panelFont(10, true));
    tech::label(page, QStringLiteral("Amp Id: "), QRectF(3850, 110, 800, 280));
    p.ampId = tech::fieldLabel(page, platform::localeWhole(m_idDevice), QRectF(4650, 90, 600, 320),
                               QStringLiteral("lblAmpId%1").arg(s));
    tech::label(page, QStringLiteral("Status:"), QRectF(5450, 110, 700, 280));
    p.connected = tech::fieldLabel(page, QStringLiteral("Connected"), QRectF(6150, 90, 1700, 320),
                                   QStringLiteral("lblConnected%1").arg(s));
    setTextColour(p.connected, kConnected);

    QGroupBox *supply = tech::group(page, QStringLiteral("Power supply"), QRectF(120, 480, 3600, 1550),
                                    QStringLiteral("fraPowerSupply%1").arg(s));
    // The rail readouts write their rows straight into the local Pair, so this must happen before
    // it is copied into the map.
    addRailReadout(supply, 0, QStringLiteral("Power Bus"), QStringLiteral("Power"), s, &p.powerP, &p.powerN);
    // The R panel puts its second power-bus readout between the two.
    addRailReadout(supply, r ? 2 : 1, QStringLiteral("Aux Bus"), QStringLiteral("Aux"), s, &p.auxP, &p.auxN);

    QGroupBox *amp = tech::group(page, QStringLiteral("Amplifier"), QRectF(120, 2130, 3600, 1300),
                                 QStringLiteral("fraAmplifier%1").arg(s));
    struct AmpLamp { const char *caption; const char *name; bool red; };
    const AmpLamp ampLamps[4] = {{"Clock", "shpClock", false},
                                 {"Prot 1", "shpProt1_", true},
                                 {"Prot 2", "shpProt2_", true},
                                 {"Ready", "shpReady", false}};
    ShapeLamp *made[4];
    for (int i = 0; i < 4; ++i)
        made[i] = addCaptionedLamp(amp, ampLamps[i].red, 400 + i * 820, QLatin1String(ampLamps[i].caption),
                                   QLatin1String(ampLamps[i].name) + s);
    p.clock = made[0];
    p.ready = made[3];
    // Pair 1 fills keys 1 and 2, pair 2 keys 3 and 4, so the key is the channel number that
    // setProtection receives.
    m_protection.insert((pairNumber - 1) * 2 + 1, made[1]);
    m_protection.insert((pairNumber - 1) * 2 + 2, made[2]);
    tech::label(amp, QStringLiteral("Temp"), QRectF(400, 960, 800, 300));
    p.temp = addDigits(amp, 3, QRectF(1200, 900, 3 * DigitW, DigitH), QStringLiteral("segTemp") + s,
                    tech::colour::Digits);

    p.mains = lamp(ShapeLamp::green(page), QRectF(300, 3560, LampSize, LampSize), QStringLiteral("shpMains") + s);
    tech::label(page, r ? QStringLiteral("Mains") : QStringLiteral("Mains presence"), QRectF(620, 3545, 1600, 280));
    p.onOff = new QCheckBox(QStringLiteral("On/Off"), page);
    p.onOff->setObjectName(QStringLiteral("chkOnOff") + s);
    place(p.onOff, QRectF(2350, 3530, 1300, 320));
    // The signal is tied to the mouse release and not to the check state, so setPowerOn can tick
    // the box without sending OnOff back to the host.
    raiseOnOffOnRelease(p.onOff);
    addCommandControl(p.onOff);

    for (int c = 0; c < 2; ++c)
        buildVolumeGroup(page, first + c, QRectF(3850 + c * 1530, 480, 1450, 3800));

    QGroupBox *thermal = tech::group(page, QString(), QRectF(6910, 480, 1390, 3800));
    QLabel *tl = tech::label(thermal, QStringLiteral("Thermal prot. test"), QRectF(100, 150, 1190, 560));
    tl->setWordWrap(true);
    tl->setAlignment(Qt::AlignCenter);
    p.tempSlider = new VexaSlider(thermal);
    p.tempSlider->setObjectName(pairNumber == 1 ? QStringLiteral("VexaSlider3") : QStringLiteral("VexaSlider6"));
    place(p.tempSlider, QRectF(507, 950, 375, 2550));
    addCommandControl(p.tempSlider);
    // Captures the pair number and looks the pair up when called, because the local Pair is gone
    // by then. The result is used without a null test, so the pair must be in m_pairs before the
    // slider can report a change.
    connect(p.tempSlider, &VexaSlider::SliderChange, this, [this, pairNumber] {
        const Pair *q = pair(static_cast<qint16>(pairNumber));
        emit SetTemp(static_cast<qint16>(pairNumber), q->tempSlider->Value());
    });
    p.tempTimer = new platform::Timer(this);
    p.tempTimer->setObjectName(QStringLiteral("tmrVirtualTemp") + s);
    p.tempTimer->setInterval(VirtualTempIntervalMs);
    // Runs from the start. While the slider stands at 0 a tick sends nothing.
    p.tempTimer->setEnabled(true);
    connect(p.tempTimer, &platform::Timer::timeout, this, [this, pairNumber] { virtualTempTick(pairNumber); });

    p.generator = new WaveGenerator(pairNumber, m_family, page);
    place(p.generator, QRectF(QPointF(3850, 4420), WaveGenerator::designSize()));
    // Passes the generator's request on as the panel's own signal, so the host connects to the
    // panel alone.
    connect(p.generator, &WaveGenerator::start, this,
            [this](qint16 c, qint16 type, qint16 half) { emit WaveForm(c, type, half); });
    for (QWidget *w : p.generator->commandControls())
        addCommandControl(w);

    // The scopes are stacked with a gap of 150 twips. The second one starts at 480 + 2550 = 3030
    // on R panels and at 480 + 2250 = 2730 on V/W panels.
    const double scopeH = r ? 2400 : 2100;
    for (int c = 0; c < 2; ++c)
        buildScope(page, first + c, QRectF(8430, 480 + c * (scopeH + 150), 3180, scopeH));

    // Stores a copy of the struct; the widgets it points to belong to the page. The slider and
    // timer handlers above depend on this entry.
    m_pairs.insert(pairNumber, p);
    return page;
}

// Builds the volume and mute controls of one channel. The number must be 1 to 4, since it indexes
// the name tables below after subtracting 1.
void TechAssistantBase::buildVolumeGroup(QWidget *page, int number, const QRectF &at)
{
    static const char *const kMuteButtons[4] = {"Command12", "Command11", "Command14", "Command18"};
    static const char *const kMuteLamps[4] = {"Shape16", "Shape15", "Shape11", "Shape10"};
    static const char *const kSliders[4] = {"VexaSlider1", "VexaSlider2", "VexaSlider4", "VexaSlider5"};
    const int i = number - 1;
    Channel ch;
    QGroupBox *g = tech::group(page, platform::captionInLocaleDigits(QStringLiteral("Ch. %1").arg(number)), at,
                               QStringLiteral("fraVol%1").arg(number));

    ch.signal = lamp(ShapeLamp::green(g), QRectF(120, 360, 210, 210), QStringLiteral("shpSignal%1").arg(number));
    QLabel *sig = tech::label(g, QStringLiteral("Signal presence"), QRectF(390, 330, 1040, 280));
    sig->setFont(tech::panelFont(7));

    tech::label(g, QStringLiteral("Vol"), QRectF(120, 680, 500, 260));
    ch.slider = new VexaSlider(g);
    ch.slider->setObjectName(QLatin1String(kSliders[i]));
    place(ch.slider, QRectF(120, 950, 375, 2550));
    addCommandControl(ch.slider);
    connect(ch.slider, &VexaSlider::SliderChange, this, [this, number] {
        // Looked up at call time for the same reason as in addPairPage: the local Channel does not
        // outlive this method.
        const qint16 value = channel(static_cast<qint16>(number))->slider->Value();
        // V/W panels report an attenuation in dB (0 at the top), R panels the position.
        const int volume = m_family == tech::Family::VW ? (15 - value) * 2 : value;
        // On V/W panels position 15 reports 0, position 10 reports 10 and position 0 reports 30.
        // The clamp keeps the doubled value inside 16 bits, since a position of -32768 would give
        // 65566.
        emit VolumeChange(static_cast<qint16>(number), static_cast<qint16>(std::clamp(volume, -32768, 32767)));
    });

    ch.volumeSign = signLabel(g, QStringLiteral("-"), QRectF(560, 1000, 170, DigitH),
                              QStringLiteral("lblVolSign%1").arg(number));
    ch.volumeSign->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ch.volume = addDigits(g, 2, QRectF(740, 1000, 2 * DigitW, DigitH), QStringLiteral("segVol%1").arg(number),
                       tech::colour::VolumeDigits);
    tech::label(g, QStringLiteral("dB"), QRectF(1240, 1000, 200, DigitH));

    ch.mute = lamp(ShapeLamp::green(g), QRectF(620, 1750, LampSize, LampSize), QLatin1String(kMuteLamps[i]));
    tech::label(g, QStringLiteral("Mute"), QRectF(920, 1740, 500, 260));
    ch.muteButton = new QPushButton(QStringLiteral("Mute"), g);
    ch.muteButton->setObjectName(QLatin1String(kMuteButtons[i]));
    place(ch.muteButton, QRectF(580, 2150, 780, 380));
    addCommandControl(ch.muteButton);
    connect(ch.muteButton, &QPushButton::clicked, this, [this, number] { emit Mute(static_cast<qint16>(number)); });

    // The key is the channel number counted from 1, which channel() and the signals use as well.
    m_channels.insert(number, ch);
}

// Makes a tab widget with one Oscilloscope page and registers its picture under the channel
// number. The scale is not drawn here; finishCreation does that for the registered pictures.
void TechAssistantBase::buildScope(QWidget *page, int number, const QRectF &at)
{
    auto *tab = new QTabWidget(page);
    tab->setObjectName(QStringLiteral("SSTScope%1").arg(number));
    tab->setFont(tech::panelFont(8, true));
    place(tab, at);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("pageScope%1").arg(number));
    tab->addTab(inner, QStringLiteral("Oscilloscope"));
    auto *picture = new ScopePicture(inner);
    picture->setObjectName(QStringLiteral("Picture%1").arg(number));
    place(picture, QRectF(60, 60, 2985, 1485));
    registerPicture(number, picture);
}

// Call this once the pair pages exist. Pictures or pairs added later would get neither their scale
// nor their preselected half wave.
void TechAssistantBase::finishCreation()
{
    m_tabs->setCurrentIndex(0);
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it)
        DisegnaAssi(static_cast<qint16>(it.key()));
    // Gives each generator a defined starting choice: its first channel with the positive half.
    for (const Pair &p : m_pairs)
        p.generator->halfSelector(p.generator->firstChannel(), WaveGenerator::Positive)->setChecked(true);
    for (int id = 1; id <= 99; ++id)
        m_ids->addItem(platform::localeWhole(id));
    m_ids->setEditText(platform::localeWhole(1));
    // Read back from the box instead of being set to 1, so the stored id and the shown text come
    // from the same conversion that idPicked uses.
    m_idDevice = typedId(m_ids->currentText());
}

// Gives null for a number without a page. The pointer leads into the map itself, so do not keep it
// across an insertion into m_pairs.
const TechAssistantBase::Pair *TechAssistantBase::pair(qint16 p) const
{
    const auto it = m_pairs.constFind(p);
    return it == m_pairs.cend() ? nullptr : &*it;
}

// Same contract as pair(), for the channel map: null when the channel was not built, and a pointer
// for immediate use.
const TechAssistantBase::Channel *TechAssistantBase::channel(qint16 c) const
{
    const auto it = m_channels.constFind(c);
    return it == m_channels.cend() ? nullptr : &*it;
}

ScopePicture *TechAssistantBase::picture(int number) const { return m_pictures.value(number); }

VexaSlider *TechAssistantBase::volumeSlider(int number) const
{
    const Channel *c = channel(static_cast<qint16>(number));
    return c ? c->slider : nullptr;
}

VexaSlider *TechAssistantBase::temperatureSlider(int number) const
{
    const Pair *p = pair(static_cast<qint16>(number));
    return p ? p->tempSlider : nullptr;
}

WaveGenerator *TechAssistantBase::waveGenerator(int number) const
{
    const Pair *p = pair(static_cast<qint16>(number));
    return p ? p->generator : nullptr;
}

// --- Event list and tests -----------------------------------------------------

void TechAssistantBase::CancellaTesto() { m_events->clear(); }

// The amplifier's own texts (its firmware, serial numbers, counters) in the
// digits of the window's other numbers, kept in their written order.
void TechAssistantBase::AggiugiTesto(const QString &strTesto)
{
    m_events->addItem(platform::captionInLocaleDigits(strTesto));
}

void TechAssistantBase::setResultLabel(int test, const QString &text, const QColor &colour)
{
    m_results[test]->setText(text);
    setTextColour(m_results[test], colour);
    // The palette is fetched again after setTextColour, so the new text colour is kept when the
    // field colour is added. Any result other than a pass goes back to the normal field colour.
    QPalette p = m_results[test]->palette();
    p.setColor(QPalette::Window, colour == kPass ? kPassField : tech::colour::Field);
    m_results[test]->setPalette(p);
}

// Accepts 0 to 5. An index outside that range changes nothing and returns false, so the label list
// is not read out of bounds.
bool TechAssistantBase::setChkTest(qint16 Ncheck, bool value)
{
    if (Ncheck < 0 || Ncheck >= TestCount)
        return false;
    if (value)
        setResultLabel(Ncheck, QStringLiteral("PASS"), kPass);
    else
        setResultLabel(Ncheck, QStringLiteral("FAIL"), kFail);
    return true;
}

// The label's text is the stored result, so the word compared here must stay the same as the one
// setChkTest writes. A failed and a cleared test both give false; ok tells whether the index was
// valid.
bool TechAssistantBase::chkTest(qint16 Ncheck, bool *ok) const
{
    const bool valid = Ncheck >= 0 && Ncheck < TestCount;
    if (ok)
        *ok = valid;
    return valid && m_results[Ncheck]->text() == QLatin1String("PASS");
}

void TechAssistantBase::ClearMains() { setResultLabel(MainsTest, QString(), kCleared); }

// Resets tests 0 to 4 to a dash and leaves the mains result alone, which ClearMains empties.
void TechAssistantBase::ClearTest()
{
    for (int i = 0; i < MainsTest; ++i)
        setResultLabel(i, QStringLiteral("-"), kCleared);
}

// --- Lamps and readouts --------------------------------------------------------

void TechAssistantBase::setConnected(bool value)
{
    // The link lamp and the status field on the pair pages change together, so the pages agree
    // with the Common page.
    m_lampLink->setLit(value);
    for (const Pair &p : m_pairs) {
        p.connected->setText(value ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
        setTextColour(p.connected, value ? kConnected : kDisconnected);
    }
}

void TechAssistantBase::setProtection(qint16 intChannel, bool value)
{
    // Takes 0 for the amplifier's common lamp or a channel number. An unknown key yields null and
    // is ignored.
    if (ShapeLamp *l = m_protection.value(intChannel))
        l->setLit(value);
}

void TechAssistantBase::setSignal(qint16 intChannel, bool value)
{
    if (const Channel *c = channel(intChannel))
        c->signal->setLit(value);
}

// Shows an id set by the program. Unlike idPicked it neither clears the event list nor emits
// ChangeAmpId, so the host can call it without triggering its own handler.
void TechAssistantBase::setIdDevice(qint16 intIdDevice)
{
    m_idDevice = intIdDevice;
    const QString text = platform::localeWhole(intIdDevice);
    m_ids->setEditText(text);
    for (const Pair &p : m_pairs)
        p.ampId->setText(text);
}

// Null when the pair has no page, which the two power setters take as nothing to do.
DigitRow *TechAssistantBase::powerRow(qint16 index, bool positive) const
{
    const Pair *p = pair(index);
    return p ? (positive ? p->powerP : p->powerN) : nullptr;
}

void TechAssistantBase::setVPPower(qint16 intChannel, qint16 intValue)
{
    // DigitRow refuses a text that is not exactly one valid glyph per digit, so the row would keep
    // its previous reading if the text were not three glyphs long.
    if (DigitRow *row = powerRow(intChannel, true))
        row->setText(tech::threeDigitText(intValue));
}

void TechAssistantBase::setVNPower(qint16 intChannel, qint16 intValue)
{
    if (DigitRow *row = powerRow(intChannel, false))
        row->setText(tech::threeDigitText(intValue));
}

void TechAssistantBase::setVPAux(qint16 intChannel, qint16 intValue)
{
    if (const Pair *p = pair(intChannel))
        p->auxP->setText(tech::threeDigitText(intValue));
}

void TechAssistantBase::setVNAux(qint16 intChannel, qint16 intValue)
{
    if (const Pair *p = pair(intChannel))
        p->auxN->setText(tech::threeDigitText(intValue));
}

void TechAssistantBase::setClock(qint16 intChannel, bool value)
{
    if (const Pair *p = pair(intChannel))
        p->clock->setLit(value);
}

void TechAssistantBase::setReady(qint16 intChannel, bool value)
{
    if (const Pair *p = pair(intChannel))
        p->ready->setLit(value);
}

void TechAssistantBase::setTemperature(qint16 intChannel, qint16 intValue)
{
    if (const Pair *p = pair(intChannel))
        p->temp->setText(tech::threeDigitText(intValue));
}

// The lamp is the record of the power state, so it must be changed through setPowerOn to keep the
// check boxes in step.
bool TechAssistantBase::PowerOn() const { return m_lampOnOff->lit(); }

void TechAssistantBase::setMainPresence(bool Status)
{
    for (const Pair &p : m_pairs)
        p.mains->setLit(Status);
}

void TechAssistantBase::setPowerOn(bool Status)
{
    m_lampOnOff->setLit(Status);
    // setChecked sends no OnOff, because that signal is raised from the mouse release in
    // eventFilter.
    for (const Pair &p : m_pairs)
        p.onOff->setChecked(Status);
}

// --- Volume --------------------------------------------------------------------

void TechAssistantBase::setVolume(qint16 intChannel, qint16 intValue)
{
    const Channel *c = channel(intChannel);
    if (!c)
        return;
    // The two families code the volume differently, so each has its own conversion into digits and
    // a sign.
    const tech::SignedReading shown =
        m_family == tech::Family::VW ? tech::volumeVW(intValue) : tech::volumeR(intValue);
    c->volume->setText(shown.digits);
    c->volumeSign->setText(shown.sign);
}

void TechAssistantBase::setVolumeSlider(qint16 intChannel, qint16 intValue)
{
    const Channel *c = channel(intChannel);
    if (!c)
        return;
    if (m_family == tech::Family::R) {
        // R panels carry the slider position itself, so no conversion is needed.
        c->slider->setValue(intValue);
        return;
    }
    // An attenuation in 2 dB steps: odd values go to the next step down.
    int v = intValue;
    if (v % 2 != 0)
        v += 1;
    // The inverse of the conversion in the slider handler. An attenuation of 10 gives position 10;
    // 7 is first raised to 8 and gives position 11, which the handler would report as 8.
    c->slider->setValue(static_cast<qint16>((30 - v) / 2));
}

bool TechAssistantBase::VolumeSliderButtonDown(qint16 intChannel) const
{
    const Channel *c = channel(intChannel);
    return c && c->slider->ButtonDown();
}

// --- Virtual temperature ---------------------------------------------------------

void TechAssistantBase::setTimerVirtualTemp12(bool on) { enableVirtualTemp(1, on); }

void TechAssistantBase::enableVirtualTemp(int pairNumber, bool on)
{
    // Only the repetition stops: moving the slider still sends SetTemp through its own handler.
    if (const Pair *p = pair(static_cast<qint16>(pairNumber)))
        p->tempTimer->setEnabled(on);
}

// Repeats the test temperature to the host while the slider is off zero. At 0 the timer is silent,
// and a move to 0 is reported by the SliderChange handler. The pair must exist, as it is not
// tested for null.
void TechAssistantBase::virtualTempTick(int pairNumber)
{
    const qint16 value = pair(static_cast<qint16>(pairNumber))->tempSlider->Value();
    if (value != 0)
        emit SetTemp(static_cast<qint16>(pairNumber), value);
}

// --- Oscilloscope ----------------------------------------------------------------

void TechAssistantBase::DisegnaAssi(qint16 intNCanale)
{
    // An unknown channel falls back to picture 1, which therefore has to be registered before this
    // is called.
    ScopePicture *p = m_pictures.value(intNCanale, m_pictures.value(1));
    scope::drawAxes(*p, m_family == tech::Family::R ? scope::Scale::R : scope::Scale::VW);
}

// --- Mute lamps and read-only mode -----------------------------------------------

QList<int> TechAssistantBase::muteChannelsConsidered() const { return m_channels.keys(); }

// Sets the lamp of one channel, or with 0 the common lamp and those of all channels, then works
// out the common lamp again from the channels that count.
void TechAssistantBase::setMute(qint16 intChannel, bool value)
{
    if (intChannel == 0) {
        m_lampMuteAll->setLit(value);
        for (const Channel &c : m_channels)
            c.mute->setLit(value);
    } else if (const Channel *c = channel(intChannel)) {
        c->mute->setLit(value);
    }
    // Both flags are needed because a mixed state changes nothing. With four channels counted, the
    // common lamp lights when the fourth is muted, stays lit when one is released, and goes dark
    // when the last is released.
    bool all = true, none = true;
    for (int number : muteChannelsConsidered()) {
        // The numbers must belong to built channels: value() returns an empty Channel for any
        // other, and its lamp is dereferenced here.
        const bool lit = m_channels.value(number).mute->lit();
        all = all && lit;
        none = none && !lit;
    }
    if (all)
        m_lampMuteAll->setLit(true);
    else if (none)
        m_lampMuteAll->setLit(false);
}

bool TechAssistantBase::getMute(qint16 intChannel) const
{
    // In a mixed state this is the last setting the common lamp was given, not a summary of the
    // channels.
    if (intChannel == 0)
        return m_lampMuteAll->lit();
    const Channel *c = channel(intChannel);
    return c && c->mute->lit();
}

void TechAssistantBase::setReadOnly(bool value)
{
    // Stored as well as applied, because the Ctrl+R shortcut and the end of the service entry have
    // to ask for it later.
    m_readOnly = value;
    for (QWidget *w : m_commandControls)
        w->setEnabled(!value);
}

// --- Operator input --------------------------------------------------------------

void TechAssistantBase::raiseOnOffOnRelease(QWidget *w)
{
    // The list tells eventFilter which of the watched widgets mean OnOff; installing the filter
    // alone would raise nothing.
    m_onOffSwitches.append(w);
    w->installEventFilter(this);
}

// Turns mouse releases on the power boxes and the common mute button into signals, and Ctrl+R in
// the event list into the service entry. Other events go on to the base class untouched.
bool TechAssistantBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Filters see the events of disabled widgets too; those take no input.
        auto *w = qobject_cast<QWidget *>(watched);
        const bool onOff = w && m_onOffSwitches.contains(w);
        if ((onOff || (w && w == m_cmdMuteAll)) && w->isEnabled()) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // A release outside the widget does not count, so the operator can still back out by
            // dragging away before letting go.
            if (w->rect().contains(me->position().toPoint())) {
                // Watches the widget while the signal runs. The signal goes out before the widget
                // handles the release, so a handler still sees the check box in its old state.
                QPointer<QWidget> alive(w);
                if (onOff)
                    emit OnOff();
                else
                    emit Mute(0);
                // A host that closed the panel from its handler: the event has
                // nobody left to go to.
                if (!alive)
                    return true;
            }
        }
    } else if (event->type() == QEvent::KeyPress && watched == m_events) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_R && (ke->modifiers() & Qt::ControlModifier)) {
            // The shortcut is the button's second way in, so read-only mode,
            // which disables the button, closes it as well.
            if (!m_readOnly)
                runServiceEntry();
            // Consumed in read-only mode too, so the list does not treat the key as its own input.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TechAssistantBase::idPicked()
{
    const qint16 picked = typedId(m_ids->currentText());
    // Picking the id already in use keeps the event list and tells the host nothing.
    if (picked == m_idDevice)
        return;
    m_idDevice = picked;
    for (const Pair &p : m_pairs)
        p.ampId->setText(platform::localeWhole(picked));
    // Cleared before the signal, so that lines a handler adds for the new amplifier are not wiped.
    CancellaTesto();
    emit ChangeAmpId(picked);
}

void TechAssistantBase::runServiceEntry()
{
    // The input boxes wait for the person; a second start meanwhile is refused.
    if (m_entryRunning)
        return;
    m_entryRunning = true;
    // The panel can be deleted while an input box is open. The guarded pointer then turns null,
    // and the flag must not be written any more.
    QPointer<TechAssistantBase> self(this);
    serviceEntrySteps();
    if (self)
        m_entryRunning = false;
}

// Asks for the password, two serial numbers and an information text, then sends them in one
// signal. The object may be gone after any box or signal, so self is tested before members are
// used again.
void TechAssistantBase::serviceEntrySteps()
{
    using platform::Ui;
    QPointer<TechAssistantBase> self(this);
    const bool r = m_family == tech::Family::R;
    // R panels disable the button before the password is asked for, V/W panels only once it is
    // granted.
    if (r)
        m_cmdResetLog->setEnabled(false);

    bool granted = false;
    // Two attempts at most; a match ends the loop early.
    for (int attempt = 0; attempt < 2 && !granted; ++attempt) {
        const QString answer = Ui::passwordBox(QStringLiteral("Password"));
        if (!self)
            return;
        granted = m_password.matches(answer);
    }
    if (!granted)
        return;
    if (!r)
        m_cmdResetLog->setEnabled(false);

    // The three texts go to the amplifier as single-byte text: one holding a
    // character it cannot hold is refused, named, and nothing is sent.
    const auto fits = [](const QString &text) {
        if (platform::firstNonAnsi(text) < 0)
            return true;
        platform::AnsiGuard::warn(text);
        return false;
    };
    const QString snAmp = Ui::inputBox(QStringLiteral("Serial number of amplifier"), QStringLiteral("SN Amplifier"));
    // The order matters: self first, then the text. The check may show a warning, during which the
    // panel can also close, so self is tested a second time. An empty serial number ends the entry
    // with nothing sent.
    if (!self || snAmp.isEmpty() || !fits(snAmp) || !self)
        return;
    const QString snCard = Ui::inputBox(QStringLiteral("Serial number of Control Module Card"),
                                        QStringLiteral("SN Control Module"));
    if (!self || snCard.isEmpty() || !fits(snCard) || !self)
        return;
    const QString info = Ui::inputBox(QStringLiteral("General Informations of Amplifier"),
                                      QStringLiteral("New Informations"));
    // Unlike the serial numbers, the information text may be empty.
    if (!self || !fits(info) || !self)
        return;

    Ui::setBusyCursor(true);
    emit GeneralInformations(IdDevice(), info, snAmp, snCard);
    // The V/W host resets the pointer when it has read the amplifier again.
    if (r)
        Ui::setBusyCursor(false);
    if (!self)
        return;
    // Read-only mode may have been switched on while the boxes were open, so the button follows
    // the current flag instead of simply being enabled.
    m_cmdResetLog->setEnabled(!m_readOnly);
}
