/*
 * Builds an amplifier's panel, a controller page and a history page, and keeps its widgets in step
 * with the amplifier and the operator. State from outside enters through the setters, which write
 * straight into the widgets; what the operator does passes through the handlers and leaves as
 * signals. The last reported fader positions separate a change worth reporting from one already
 * known, and the link flags with their offsets decide which other faders follow. A signal's
 * handler may destroy the panel, so work that follows a signal depends on the panel having
 * survived it. The channel count must be set before bridging, since it decides which pair a bridge
 * index means.
 */
#include "Amplifiermonitor.h"

#include "FaderLinks.h"
#include "FrontPanelParts.h"
#include "HistoryPage.h"
#include "MonitorLook.h"

#include <LocaleNumber.h>
#include <Twips.h>
#include <VexaSlider.h>
#include <Vexavisualcommander.h>
#include <vexalevmon.h>

#include <QCheckBox>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>
#include <limits>

using monitor::ButtonFace;
using monitor::LampColour;
using monitor::survives;

namespace {

// Read as 32 bits so that setSfondo sees the whole number and can refuse one that does not fit 16
// bits, instead of getting it already cut.
const widgets::PropertyEntry<qint32> kSfondo{"Sfondo", 1};

// Channels of the public members count from 0, and four are accepted whatever the channel count,
// since the widgets of channels 3 and 4 exist on a two-channel panel too. The mute boxes and lamps
// are reached by numbers from 1, hence the +1 at their callers.
bool channelIndex(qint16 i) { return i >= 0 && i <= 3; }

} // namespace

// Both the tabs and the history page must exist before a resize event arrives, because resizeEvent
// uses the two of them unchecked.
Amplifiermonitor::Amplifiermonitor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Amplifiermonitor"));
    monitor::applyPanelLook(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // Pages are made inside the control so that they take its font and style at once.
    auto *controller = new QWidget(this);
    controller->setObjectName(QStringLiteral("pageController"));
    buildController(controller);
    m_tabs->addTab(controller, QStringLiteral("Controller"));
    m_history = new monitor::HistoryPage(this, true);
    m_tabs->addTab(m_history, QStringLiteral("History"));
    m_tabs->setCurrentIndex(0);
    monitor::settleFonts(this);

    // Sizes and positions here are in twips, 1440 to the inch: at 96 dpi 15 twips make a pixel,
    // and the panel is 664 by 320 pixels.
    resize(twips::toPixels(QSizeF(9960.0, 4800.0)));
}

// ------------------------------------------------------------------ layout

void Amplifiermonitor::buildController(QWidget *page)
{
    using namespace monitor;
    const TitleStrip title = buildTitleStrip(page);
    m_lblName = title.name;
    m_lblGroup = title.group;
    m_lblDevice = title.device;
    m_chkAutoClose = title.autoClose;

    // Meters: input, output, temperature.
    new PanelFrame(page, QStringLiteral("fraIn"), QString(), QRectF(225, 420, 1575, 3960));
    new PanelFrame(page, QStringLiteral("fraOut"), QString(), QRectF(1845, 420, 1575, 3960));
    new PanelFrame(page, QStringLiteral("fraTemp"), QString(), QRectF(3465, 420, 960, 3960));
    caption(page, QStringLiteral("lblIn"), QStringLiteral("In"), QRectF(810, 480, 420, 240), Qt::AlignCenter);
    caption(page, QStringLiteral("lblOut"), QStringLiteral("Out"), QRectF(2430, 480, 420, 240), Qt::AlignCenter);
    caption(page, QStringLiteral("lblTempTitle"), QStringLiteral("Temp"), QRectF(3525, 480, 840, 240),
            Qt::AlignCenter);
    const MeterLook voltage{16, 11, 3, 195, false};
    for (int i = 0; i < 4; ++i) {
        m_vin[static_cast<size_t>(i)] = levelMeter(page, QStringLiteral("Vin"), i, 360 + 360 * i, voltage);
        m_vout[static_cast<size_t>(i)] = levelMeter(page, QStringLiteral("vout"), i, 1980 + 360 * i, voltage);
    }
    // Two thermometers serve four channels, so the index used by the temperature members is that
    // of a pair: 0 for channels 1+2, 1 for 3+4.
    for (int k = 0; k < 2; ++k)
        m_termometro[static_cast<size_t>(k)] = thermometer(page, k, 3705 + 360 * k,
                                                          k == 0 ? QStringLiteral("1+2") : QStringLiteral("3+4"),
                                                          &m_lblTemp[static_cast<size_t>(k)]);

    // Faders with their columns, the two link columns between the pairs.
    new PanelFrame(page, QStringLiteral("fraFaders"), QString(), QRectF(4470, 420, 3075, 3960));
    caption(page, QStringLiteral("lblOutputAttenuation"), QStringLiteral("Output attenuation"),
            QRectF(5350, 480, 1300, 240), Qt::AlignCenter);
    // The steps are uneven to leave room for the link columns: 960 twips between the faders of a
    // pair, where the columns at 5300 and 6740 stand, and 480 between channels 2 and 3.
    const double faderX[4] = {4710, 5670, 6150, 7110};
    for (int i = 0; i < 4; ++i) {
        const FaderColumn column = buildFaderColumn(page, i, faderX[i]);
        const auto k = static_cast<size_t>(i);
        m_faders[k] = column.fader;
        m_faders[k]->setValori(Valori);
        m_lblVCh[k] = column.readout;
        m_ledMute[k] = column.muteLamp;
        m_cmdMute[k] = column.muteBox;
        m_ledSignal[k] = column.signal;
        m_ledProtect[k] = column.protect;
        refreshReadout(i);
    }
    struct Column
    {
        double x;
        int pair;
    };
    // The captions of both columns share their names and differ only by the pair index, by which
    // useTwoChannelLayout moves those of pair 0 and hides those of pair 1.
    for (const Column c : {Column{5300, 0}, Column{6740, 1}}) {
        caption(page, QStringLiteral("lblChLink"), QStringLiteral("Ch. Link"), QRectF(c.x - 200, 960, 640, 210),
                Qt::AlignCenter, c.pair);
        caption(page, QStringLiteral("lblMuteRow"), QStringLiteral("Mute"), QRectF(c.x - 70, 3640, 380, 225),
                Qt::AlignCenter, c.pair);
        caption(page, QStringLiteral("lblSignalRow"), QStringLiteral("Signal"), QRectF(c.x - 110, 3890, 460, 210),
                Qt::AlignCenter, c.pair);
    }
    caption(page, QStringLiteral("lblProtection12"), QStringLiteral("Protect"), QRectF(5070, 4130, 700, 210),
            Qt::AlignCenter);
    caption(page, QStringLiteral("lblProtection34"), QStringLiteral("Protect"), QRectF(6510, 4130, 700, 210),
            Qt::AlignCenter);
    m_chkLock12 = checkBox(page, QStringLiteral("chkLock12"), QString(), QRectF(5300, 1200, 240, 225));
    m_ledLock12 = lamp(page, QStringLiteral("ledLock12"), LampColour::Amber, QPointF(5310, 1440));
    m_chkLock34 = checkBox(page, QStringLiteral("chkLock34"), QString(), QRectF(6740, 1200, 240, 225));
    m_ledLock34 = lamp(page, QStringLiteral("ledLock34"), LampColour::Amber, QPointF(6750, 1440));
    caption(page, QStringLiteral("lblMuteAll"), QStringLiteral("Mute All "), QRectF(5080, 1920, 680, 210),
            Qt::AlignCenter);
    m_cmdMuteAll = checkBox(page, QStringLiteral("cmdMuteAll"), QString(), QRectF(5300, 2160, 240, 225));
    m_ledMuteAll = lamp(page, QStringLiteral("ledMuteAll"), LampColour::Red, QPointF(5310, 2400));
    caption(page, QStringLiteral("lblLinkAll"), QStringLiteral("Link all"), QRectF(6520, 1920, 680, 210),
            Qt::AlignCenter);
    m_cmdLock = checkBox(page, QStringLiteral("cmdLock"), QString(), QRectF(6740, 2160, 240, 225));
    m_ledLockAll = lamp(page, QStringLiteral("ledLockAll"), LampColour::Amber, QPointF(6750, 2400));
    // The marks under the two pair columns.
    caption(page, QStringLiteral("lblPair12"), platform::captionInLocaleDigits(QStringLiteral("1-2")),
            QRectF(5250, 2880, 340, 210), Qt::AlignCenter)
        ->setProperty("role", QStringLiteral("dim"));
    caption(page, QStringLiteral("Label17"), platform::captionInLocaleDigits(QStringLiteral("3-4")),
            QRectF(6690, 2880, 340, 210), Qt::AlignCenter)
        ->setProperty("role", QStringLiteral("dim"));

    // Status lamps and the buttons.
    m_panel = new Vexavisualcommander(page);
    m_panel->setObjectName(QStringLiteral("Vexavisualcommander1"));
    moveTo(m_panel, 7590, 420);
    new PanelFrame(page, QStringLiteral("fraButtons"), QString(), QRectF(9140, 420, 760, 3960));
    caption(page, QStringLiteral("lblPower"), QStringLiteral("Power"), QRectF(9200, 480, 660, 210), Qt::AlignCenter);
    m_cmdOnOff = faceButton(page, QStringLiteral("cmdOnOff"), ButtonFace::Power, QRectF(9200, 720, 660, 600), false);
    caption(page, QStringLiteral("lblSolo"), QStringLiteral("Solo"), QRectF(9200, 1500, 660, 210), Qt::AlignCenter);
    m_check1 = faceButton(page, QStringLiteral("check1"), ButtonFace::Solo, QRectF(9200, 1740, 660, 450), false);
    caption(page, QStringLiteral("lblSafe"), QStringLiteral("Safe"), QRectF(9200, 2400, 660, 210), Qt::AlignCenter);
    m_chkLocked = faceButton(page, QStringLiteral("chkLocked"), ButtonFace::Safe, QRectF(9320, 2640, 420, 420), true);

    // Operator actions.
    for (int i = 0; i < 4; ++i) {
        // SliderMove only makes linked faders follow; SliderChange is what reports a volume. The
        // mute boxes are watched through clicked, which Qt does not raise for setChecked, so a
        // mute set by the program is not sent out again as the operator's.
        connect(m_faders[static_cast<size_t>(i)], &VexaSlider::SliderChange, this, [this, i] { faderChanged(i); });
        connect(m_faders[static_cast<size_t>(i)], &VexaSlider::SliderMove, this, [this, i] { faderMoved(i); });
        connect(m_cmdMute[static_cast<size_t>(i)], &QCheckBox::clicked, this, [this, i] { muteReleased(i + 1); });
    }
    connect(m_cmdMuteAll, &QCheckBox::clicked, this, &Amplifiermonitor::muteAllReleased);
    // The link boxes' tick procedures run on every change of their state: the
    // operator's here, the control's own where it changes a box. (Not from the
    // box's own change signal: a handler that closes the window would pull
    // the box away under the platform's code that raised it.)
    connect(m_cmdLock, &QCheckBox::clicked, this, &Amplifiermonitor::tickLinkAll);
    connect(m_chkLock12, &QCheckBox::clicked, this, [this] { pairBoxClicked(m_chkLock12); });
    connect(m_chkLock34, &QCheckBox::clicked, this, [this] { pairBoxClicked(m_chkLock34); });
    connect(m_cmdOnOff, &PicToggle::click, this, &Amplifiermonitor::powerClicked);
    connect(m_check1, &PicToggle::click, this, &Amplifiermonitor::soloClicked);
    connect(m_chkLocked, &PicToggle::click, this, &Amplifiermonitor::safeClicked);
}

// Rearranges the finished four-channel page instead of building another. What belongs to channels
// 3 and 4 is hidden but not deleted, so loops over four faders or mute boxes and the VolumesChange
// signal still find all their widgets.
void Amplifiermonitor::useTwoChannelLayout()
{
    using namespace monitor;
    // Widgets are found by the object name and index given in buildController. A name that is not
    // found is passed over in silence by hide and moveOne, so a rename there has to be repeated
    // here or the widget stays in its four-channel place.
    auto find = [this](const char *name, int index = -1) {
        return findIndexed<QWidget>(this, QString::fromLatin1(name), index);
    };
    auto hide = [&](const char *name, int index = -1) {
        if (QWidget *w = find(name, index))
            w->hide();
    };
    auto moveOne = [&](const char *name, int index, double x) {
        if (QWidget *w = find(name, index))
            moveX(w, x);
    };
    // Channels 3 and 4.
    for (int i = 2; i < 4; ++i) {
        for (const char *name : {"Vin", "vout", "ocxvolume", "lblVCh", "ledSignal", "ledProtect", "lblCh", "lblVinCh",
                                 "lblvoutCh"})
            hide(name, i);
    }
    // Mute boxes and lamps carry the channel in their name and not in an index, so they are looked
    // up with the default index -1.
    for (const char *name : {"cmdMute3", "cmdMute4", "ledMute3", "ledMute4", "Label17"})
        hide(name);
    hide("termometro", 1);
    hide("lblTemp", 1);
    hide("lblTempPair", 1);

    // Input and output meters.
    for (int i = 0; i < 2; ++i) {
        moveOne("Vin", i, 360 + 360 * i);
        moveOne("lblVinCh", i, 360 + 360 * i);
        moveOne("vout", i, 1200 + 360 * i);
        moveOne("lblvoutCh", i, 1200 + 360 * i);
    }
    moveOne("lblIn", -1, 450);
    setWidthTw(find("fraIn"), 855);
    moveOne("lblOut", -1, 1320);
    moveOne("fraOut", -1, 1080);
    setWidthTw(find("fraOut"), 855);
    // Temperature of channels 1-2.
    moveOne("termometro", 0, 2160);
    moveOne("lblTemp", 0, 2160 - 60);
    moveOne("lblTempPair", 0, 2160 - 60);
    moveOne("lblTempTitle", -1, 1980);
    setWidthTw(find("lblTempTitle"), 615);
    moveOne("fraTemp", -1, 1920);
    setWidthTw(find("fraTemp"), 735);
    // Faders.
    moveOne("fraFaders", -1, 2640);
    setWidthTw(find("fraFaders"), 1815);
    // Centred over the narrower frame: from 3120 its text would run past the
    // frame's edge and be cut.
    moveOne("lblOutputAttenuation", -1, 2700);
    setWidthTw(find("lblOutputAttenuation"), 1695);
    // The parts of a column hang on its fader's x: for channel 1 at 2880 the readout stands at
    // 2805, the mute box, signal and protect lamps at 3000 and the mute lamp at 3010.
    const double columns[2] = {2880, 3840};
    for (int i = 0; i < 2; ++i) {
        const double x = columns[i];
        moveOne("ocxvolume", i, x);
        moveOne("lblVCh", i, x - 75);
        moveOne(i == 0 ? "cmdMute1" : "cmdMute2", -1, x + 120);
        moveOne("ledSignal", i, x + 120);
        moveOne("ledProtect", i, x + 120);
        moveOne(i == 0 ? "ledMute1" : "ledMute2", -1, x + 130);
    }
    moveOne("lblCh", 0, 2895);
    moveOne("lblCh", 1, 3840);
    // The common column between channels 1 and 2.
    moveOne("cmdMuteAll", -1, 3470);
    moveOne("ledMuteAll", -1, 3470);
    moveOne("lblMuteAll", -1, 3380 - 100);
    moveOne("lblMuteRow", 0, 3400 - 40);
    moveOne("lblSignalRow", 0, 3360 - 40);
    moveOne("lblPair12", -1, 3420);
    moveOne("chkLock12", -1, 3470);
    moveOne("ledLock12", -1, 3480);
    moveOne("lblChLink", 0, 3270 - 20);
    moveOne("lblProtection12", -1, 3240);
    if (auto *l = qobject_cast<QLabel *>(find("lblProtection12")))
        l->setText(QStringLiteral("Protection"));
    // No pair 3-4 and no "Link all" on two channels.
    for (const char *name : {"cmdLock", "ledLockAll", "lblLinkAll", "chkLock34", "ledLock34", "lblProtection34"})
        hide(name);
    hide("lblChLink", 1);
    hide("lblMuteRow", 1);
    hide("lblSignalRow", 1);
    // Status lamps and buttons.
    moveOne("Vexavisualcommander1", -1, 4440);
    moveOne("fraButtons", -1, 5990);
    for (const char *name : {"lblPower", "cmdOnOff", "lblSolo", "check1", "lblSafe"})
        moveOne(name, -1, 6050);
    moveOne("chkLocked", -1, 6050 + 120);

    // The history page changes its layout before the width does, because the resize leads to
    // resizeEvent, which fits that page's columns. Only the width changes; the height stays as it
    // is.
    m_history->useTwoChannelLayout();
    resize(twips::toPixelsX(7150.0), height());
}

void Amplifiermonitor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tabs take their new size first: the history page lies inside them, and its columns are
    // fitted to the room it then has.
    m_tabs->setGeometry(rect());
    m_history->fitColumns();
}

// ------------------------------------------------------------------ members

bool Amplifiermonitor::AutoClose() const { return m_chkAutoClose->isChecked(); }

// Any count is stored and reported as a success, but only 2 rearranges the page, and only 2 and 4
// let refreshMuteAll work out the common mute box.
bool Amplifiermonitor::setNumCanali(qint16 n)
{
    m_intNumCanali = n;
    m_panel->SetNumCanali(n);
    if (n == 2)
        useTwoChannelLayout();
    return true;
}

void Amplifiermonitor::setSafe(bool v) { m_chkLocked->setValue(v); }

bool Amplifiermonitor::Protection(qint16 intCanale, bool *ok) const
{
    return monitor::lampValue(m_ledProtect, intCanale, ok);
}

bool Amplifiermonitor::setProtection(qint16 intCanale, bool v)
{
    return monitor::setLampValue(m_ledProtect, intCanale, v);
}

bool Amplifiermonitor::Signal(qint16 intCanale, bool *ok) const { return monitor::lampValue(m_ledSignal, intCanale, ok); }

bool Amplifiermonitor::setSignal(qint16 intCanale, bool v) { return monitor::setLampValue(m_ledSignal, intCanale, v); }

bool Amplifiermonitor::Mute(qint16 intCanale) const
{
    // The range test comes first, so that muteBox is not asked for a channel it does not have;
    // outside 0 to 3 the answer is false, the same as for a channel that is not muted.
    return channelIndex(intCanale) && muteBox(intCanale + 1)->isChecked();
}

// Box and lamp are set without a Mute signal. The common box is worked out again afterwards, as
// this channel may have been the last one missing or the first one released.
void Amplifiermonitor::setMute(qint16 intCanale, bool v)
{
    if (channelIndex(intCanale)) {
        muteBox(intCanale + 1)->setChecked(v);
        muteLamp(intCanale + 1)->setValue(v);
    }
    refreshMuteAll();
}

bool Amplifiermonitor::setBridged(qint16 intCanale, bool v)
{
    if (!m_panel->setBridged(intCanale, v))
        return false;
    if (!v)
        return true;
    // The bridge index counts pairs from the far end on four channels: 0 is channels 3-4 and 1 is
    // channels 1-2. On two channels 0 is the only pair, 1-2. muteReleased uses the same order, so
    // the two must change together.
    QCheckBox *box = nullptr;
    if (m_intNumCanali == 4)
        box = intCanale == 0 ? m_chkLock34 : m_chkLock12;
    else if (m_intNumCanali == 2 && intCanale == 0)
        box = m_chkLock12;
    if (!box)
        return true;
    // The tick raises Link, whose handler may destroy the panel; the forced flag is written only
    // if it is still there. A box already ticked gets no new tick, just the flag, which makes the
    // link hold against the operator's untick.
    QPointer<Amplifiermonitor> self(this);
    if (setLinkBox(box, true))
        runTick(box);
    if (self)
        (box == m_chkLock12 ? m_blnForcedLink12 : m_blnForcedLink34) = true;
    return true;
}

bool Amplifiermonitor::PowerOn() const { return m_cmdOnOff->Value(); }

// Sets the button and the lamp panel together, without a signal. powerClicked leaves the button as
// it is, so a power change shows only once this is called.
void Amplifiermonitor::setPowerOn(bool v)
{
    m_cmdOnOff->setValue(v);
    m_panel->setPowerOn(v);
}

qint16 Amplifiermonitor::TensioneIn(qint16 intCanale, bool *ok) const
{
    return monitor::meterLevel(m_vin, intCanale, ok);
}

bool Amplifiermonitor::setTensioneIn(qint16 intCanale, qint16 v) { return monitor::setMeterLevel(m_vin, intCanale, v); }

qint16 Amplifiermonitor::TensioneOut(qint16 intCanale, bool *ok) const
{
    return monitor::meterLevel(m_vout, intCanale, ok);
}

bool Amplifiermonitor::setTensioneOut(qint16 intCanale, qint16 v)
{
    // A channel above 3 counts as done and changes nothing; a negative one goes on to
    // setMeterLevel, whose answer is returned.
    return intCanale > 3 || monitor::setMeterLevel(m_vout, intCanale, v);
}

qint16 Amplifiermonitor::TemperaturaCanale(qint16 intCanale, bool *ok) const
{
    // The index is a pair's, not a channel's. Where there is no such thermometer the value is 0,
    // which is also a possible temperature, so ok is what tells them apart; it may be null.
    vexalevmon *bar = monitor::element(m_termometro, intCanale);
    if (ok)
        *ok = bar != nullptr;
    return bar ? bar->Tensione() : 0;
}

bool Amplifiermonitor::setTemperaturaCanale(qint16 intCanale, qint16 degrees)
{
    vexalevmon *bar = monitor::element(m_termometro, intCanale);
    if (bar)
        monitor::showTemperature(bar, m_lblTemp[static_cast<size_t>(intCanale)], degrees);
    return bar != nullptr;
}

qint16 Amplifiermonitor::Volume(qint16 intCanale, bool *ok) const
{
    // An attenuation of 0 is a real value as well as the answer for a channel outside 0 to 3, so a
    // caller who needs the difference has to pass ok.
    if (ok)
        *ok = channelIndex(intCanale);
    return channelIndex(intCanale) ? attenuationOf(m_faders[static_cast<size_t>(intCanale)]->Value()) : 0;
}

bool Amplifiermonitor::setVolume(qint16 intCanale, qint16 attenuation)
{
    if (!channelIndex(intCanale))
        return false;
    const auto i = static_cast<size_t>(intCanale);
    // A fader position is worth two units of attenuation, and an odd one is raised to the next
    // even one: 7 becomes 8 and gives position (30 - 8) / 2 = 11, while 0 gives 15 and 30 gives 0.
    // Counting in int keeps the step up from 32767 from overflowing.
    int a = attenuation;
    if (a % 2 != 0)
        a += 1;
    VexaSlider *f = m_faders[i];
    // While the operator holds the fader, the last reported position is left alone, so that where
    // he lets go is still compared with what was last reported. Otherwise the new position counts
    // as known, and faderChanged will not send it back out. The slider is asked for its value, so
    // what is remembered is where it really stands.
    const bool held = f->ButtonDown();
    f->setValue(static_cast<qint16>((30 - a) / 2));
    if (!held)
        m_intLastFaderValue[i] = f->Value();
    refreshReadout(intCanale);
    return true;
}

void Amplifiermonitor::setSolo(bool v) { m_check1->setValue(v); }

bool Amplifiermonitor::setReady(qint16 intChannel, bool v) { return m_panel->setReady(intChannel, v); }

void Amplifiermonitor::setRemoteCtrl(bool v) { m_panel->setRemote(v); }

void Amplifiermonitor::setMains(bool v) { m_panel->setMains(v); }

void Amplifiermonitor::setIdDevice(qint16 v)
{
    m_intIdDevice = v;
    monitor::showDevice(m_lblDevice, v);
}

void Amplifiermonitor::setAmpName(const QString &v)
{
    m_strAmpName = v;
    m_lblName->setText(v);
}

bool Amplifiermonitor::SetTemperatures(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                                       const QVector<quint8> &btArrTemp12, const QVector<quint8> &btArrTemp34,
                                       const QVector<quint8> &btArrTemp56, qint16 intPuntTempIn)
{
    return m_history->SetTemperatures(lngFirstTempTick, lngArrTempTick, btArrTemp12, btArrTemp34, btArrTemp56,
                                      intPuntTempIn);
}

// Channel 0 is the link of all faders, 1 the pair 1-2 and 2 the pair 3-4; other numbers are
// ignored.
void Amplifiermonitor::SetLink(qint16 intChannel, bool v)
{
    QCheckBox *box = intChannel == 0 ? m_cmdLock : intChannel == 1 ? m_chkLock12 : intChannel == 2 ? m_chkLock34 : nullptr;
    if (!box)
        return;
    // The tick procedure runs even where the box already stood at v, and twice where it changed,
    // with a Link signal each time. So setting a link that is already on measures its offsets
    // afresh from where the faders stand now. The second run needs the panel to have survived the
    // first.
    QPointer<Amplifiermonitor> self(this);
    if (setLinkBox(box, v))
        runTick(box);
    if (self)
        runTick(box);
}

void Amplifiermonitor::setGroup(const QString &v)
{
    m_strGroup = v;
    m_lblGroup->setText(v);
}

bool Amplifiermonitor::addEvent(const QString &strEventName, const QString &strData, qint32 intType)
{
    return m_history->addEvent(strEventName, strData, intType);
}

void Amplifiermonitor::ClearList() { m_history->ClearList(); }

bool Amplifiermonitor::RefreshTemperature() { return m_history->RefreshTemperature(); }

// The level meters are on the controller page, the first one added, so tab 0 in front means that
// they can be seen.
bool Amplifiermonitor::IsLevmonVisible() const { return m_tabs->currentIndex() == 0; }

bool Amplifiermonitor::setSfondo(qint32 v)
{
    // A value that does not fit 16 bits is refused and the old one stays. ReadProperties does not
    // look at the answer, so such a stored property leaves the present value in force.
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return false;
    m_intSfondo = static_cast<qint16>(v);
    return true;
}

void Amplifiermonitor::ReadProperties(const widgets::PropertyBag &bag) { setSfondo(kSfondo.read(bag)); }

void Amplifiermonitor::WriteProperties(widgets::PropertyBag &bag) const { kSfondo.write(bag, m_intSfondo); }

// ------------------------------------------------------------------ faders

QString Amplifiermonitor::readoutText(qint16 position)
{
    // The readout is a level, so the attenuation changes its sign: 6 is shown as the level -6. The
    // position Valori is shown as 0 without asking attenuationOf.
    return monitor::levelText(position == Valori ? 0 : -attenuationOf(position));
}

void Amplifiermonitor::refreshReadout(int i)
{
    m_lblVCh[static_cast<size_t>(i)]->setText(readoutText(m_faders[static_cast<size_t>(i)]->Value()));
}

void Amplifiermonitor::rememberPositions()
{
    for (size_t j = 0; j < 4; ++j)
        m_intLastFaderValue[j] = m_faders[j]->Value();
}

// Reports all four faders in one signal, whose last two values are 0 because the panel has no
// faders for them. The answer is false if a handler destroyed the panel.
bool Amplifiermonitor::raiseVolumes()
{
    // Remembered before the signal, not after: a handler that makes a fader report again finds its
    // position already known, and after the signal the panel may be gone.
    rememberPositions();
    return survives(this, [&] {
        emit VolumesChange(attenuationOf(m_faders[0]->Value()), attenuationOf(m_faders[1]->Value()),
                           attenuationOf(m_faders[2]->Value()), attenuationOf(m_faders[3]->Value()), 0, 0);
    });
}

// Decides whether a fader's new position is news and in which form it leaves. The link of all goes
// before the pair links; a linked fader moves its followers first and then reports all four, while
// a free one reports only itself, with its channel counted from 0.
void Amplifiermonitor::faderChanged(int i)
{
    // The readout is renewed before the comparison, so it is right even for a position that is not
    // reported, such as one set by setVolume.
    refreshReadout(i);
    const qint16 p = m_faders[static_cast<size_t>(i)]->Value();
    if (p == m_intLastFaderValue[static_cast<size_t>(i)])
        return;
    if (m_blnLinkAll) {
        followAll(i);
        raiseVolumes();
        return;
    }
    const bool linked = i <= 1 ? m_blnLink12 : m_blnLink34;
    if (!linked) {
        // Stored before the signal, since a handler may destroy the panel or bring another change
        // of this fader.
        m_intLastFaderValue[static_cast<size_t>(i)] = p;
        emit VolumeChange(static_cast<qint16>(i), attenuationOf(p));
        return;
    }
    followPair(i);
    raiseVolumes();
}

// Runs while a fader is being dragged: the followers move along, but nothing is raised and the
// remembered positions stay, so the SliderChange that follows still counts as a change.
void Amplifiermonitor::faderMoved(int i)
{
    if (m_blnLinkAll)
        followAll(i);
    else if ((i <= 1 && m_blnLink12) || (i >= 2 && m_blnLink34))
        followPair(i);
}

void Amplifiermonitor::followAll(int moved)
{
    // The three offsets are fader 1 less fader 2, 3 and 4, as tickLinkAll measured them, whichever
    // fader is the one being moved.
    monitor::followAll(m_faders, moved, m_intLinkOffset, [this](int j) { refreshReadout(j); });
}

void Amplifiermonitor::followPair(int moved)
{
    // A pair is named by its first fader, 0 or 2, and its offset lies in the slot of the same
    // number: moving fader 3 gives first 2, slot 2 and fader 2 as the one to follow.
    const int first = moved <= 1 ? 0 : 2;
    const qint16 offset = m_intLinkOffset[first == 0 ? 0 : 2];
    const bool forced = first == 0 ? m_blnForcedLink12 : m_blnForcedLink34;
    monitor::followPair(m_faders[static_cast<size_t>(first)], m_faders[static_cast<size_t>(first + 1)], first,
                        moved == first, offset, forced, [this](int j) { refreshReadout(j); });
}

// ------------------------------------------------------------------ links

bool Amplifiermonitor::setLinkBox(QCheckBox *box, bool v)
{
    // True means that the box really changed, and the caller then owes it a runTick: with its
    // signals blocked nothing else brings the flag, the lamp and the offsets up to date.
    if (box->isChecked() == v)
        return false;
    const QSignalBlocker quiet(box);
    box->setChecked(v);
    return true;
}

void Amplifiermonitor::runTick(QCheckBox *box)
{
    if (box == m_cmdLock)
        tickLinkAll();
    else if (box == m_chkLock12)
        tickLink12();
    else
        tickLink34();
}

// The operator's click is carried out first and taken back after it for a bridged pair, so a
// listener hears the link go off and then on again.
void Amplifiermonitor::pairBoxClicked(QCheckBox *box)
{
    QPointer<Amplifiermonitor> self(this);
    runTick(box);
    // A bridged pair stays linked: the operator's untick is taken back.
    const bool forced = box == m_chkLock12 ? m_blnForcedLink12 : m_blnForcedLink34;
    if (self && forced && setLinkBox(box, true))
        runTick(box);
}

void Amplifiermonitor::tickLinkAll()
{
    m_blnLinkAll = m_cmdLock->isChecked();
    m_ledLockAll->setValue(m_blnLinkAll);
    // A copy for the signal, while the member is read again after it: a handler may have changed
    // the link meanwhile, and the offsets must go by the state that holds now.
    const bool linked = m_blnLinkAll;
    if (!survives(this, [&] { emit Link(0, linked); }))
        return;
    if (m_blnLinkAll) {
        const qint16 p0 = m_faders[0]->Value();
        // The distances at the moment of linking are kept: with fader 1 at 10 and fader 2 at 7 the
        // offset is 3. Slot 2 holds fader 1 less fader 4 here, but fader 3 less fader 4 for the
        // pair link.
        m_intLinkOffset[0] = static_cast<qint16>(p0 - m_faders[1]->Value());
        m_intLinkOffset[1] = static_cast<qint16>(p0 - m_faders[2]->Value());
        m_intLinkOffset[2] = static_cast<qint16>(p0 - m_faders[3]->Value());
        return;
    }
    // With the common link gone the pair boxes count again. Their tick procedures restore the
    // flags and lamps and, where a pair is ticked, measure its offset anew, which slot 2 needs
    // because its meaning differs. They run twice each, so Link comes twice for either pair, and
    // any of those signals may end the panel.
    QPointer<Amplifiermonitor> self(this);
    for (auto tick : {&Amplifiermonitor::tickLink12, &Amplifiermonitor::tickLink12, &Amplifiermonitor::tickLink34,
                      &Amplifiermonitor::tickLink34}) {
        if (!self)
            return;
        (this->*tick)();
    }
}

void Amplifiermonitor::tickLink12()
{
    m_blnLink12 = m_chkLock12->isChecked();
    m_ledLock12->setValue(m_blnLink12);
    const bool linked = m_blnLink12;
    if (!survives(this, [&] { emit Link(1, linked); }))
        return;
    if (m_blnLink12)
        m_intLinkOffset[0] = static_cast<qint16>(m_faders[0]->Value() - m_faders[1]->Value());
}

void Amplifiermonitor::tickLink34()
{
    m_blnLink34 = m_chkLock34->isChecked();
    m_ledLock34->setValue(m_blnLink34);
    const bool linked = m_blnLink34;
    if (!survives(this, [&] { emit Link(2, linked); }))
        return;
    if (m_blnLink34)
        m_intLinkOffset[2] = static_cast<qint16>(m_faders[2]->Value() - m_faders[3]->Value());
}

// ------------------------------------------------------------------ mute, power, solo, safe

void Amplifiermonitor::muteReleased(int n)
{
    const bool muted = muteBox(n)->isChecked();
    m_faders[static_cast<size_t>(n - 1)]->setEnabled(!muted);
    muteLamp(n)->setValue(muted);
    if (!survives(this, [&] { emit Mute(static_cast<qint16>(n), muted); }))
        return;
    // The bridge index is the one setBridged uses: on four channels 1 for channels 1 and 2 and 0
    // for 3 and 4, on two channels 0.
    const qint16 pair = n <= 2 ? (m_intNumCanali == 4 ? 1 : 0) : 0;
    if (m_panel->Bridged(pair)) {
        // Odd channels pair upwards and even ones downwards: 1 with 2, 4 with 3. The box is read
        // again because the handler of the first signal may have changed it, and the partner must
        // match what it shows now.
        const int partner = n % 2 == 1 ? n + 1 : n - 1;
        const bool state = muteBox(n)->isChecked();
        muteBox(partner)->setChecked(state);
        muteLamp(partner)->setValue(state);
        if (!survives(this, [&] { emit Mute(static_cast<qint16>(partner), state); }))
            return;
    }
    refreshMuteAll();
}

// Goes through four channels whatever the count, so a two-channel panel raises Mute for 3 and 4 as
// well.
void Amplifiermonitor::muteAllReleased()
{
    m_ledMuteAll->setValue(m_cmdMuteAll->isChecked());
    QPointer<Amplifiermonitor> self(this);
    for (int n = 1; n <= 4; ++n) {
        // Read anew for each channel: a handler may change the common box through setMute, and the
        // channels still to come then get the new state.
        const bool state = m_cmdMuteAll->isChecked();
        muteBox(n)->setChecked(state);
        m_faders[static_cast<size_t>(n - 1)]->setEnabled(!state);
        muteLamp(n)->setValue(state);
        emit Mute(static_cast<qint16>(n), state);
        if (!self)
            return;
    }
}

void Amplifiermonitor::refreshMuteAll()
{
    // The common box is ticked exactly when all channels in use are muted: with 1 to 3 of four
    // muted it is off, and muting 4 turns it on. With another count the box keeps its state and
    // only the lamp follows it. setChecked raises no clicked, so muteAllReleased does not run from
    // here.
    if (m_intNumCanali == 4 || m_intNumCanali == 2) {
        bool all = true;
        for (int n = 1; n <= m_intNumCanali; ++n)
            all = all && muteBox(n)->isChecked();
        m_cmdMuteAll->setChecked(all);
    }
    m_ledMuteAll->setValue(m_cmdMuteAll->isChecked());
}

// In safe mode the click ends in a message. Otherwise it is only a request: the button keeps its
// state until setPowerOn brings the new one.
void Amplifiermonitor::powerClicked()
{
    if (m_chkLocked->Value()) {
        monitor::showSafeModeMessage();
        return;
    }
    emit OnOff();
}

void Amplifiermonitor::soloClicked()
{
    if (m_chkLocked->Value()) {
        monitor::showSafeModeMessage();
        return;
    }
    // Unlike power, solo changes at once: the new state is the opposite of the button's, and it is
    // on the button and the lamp panel before the signal leaves. The signal names the amplifier by
    // the id from setIdDevice, so that has to be set first.
    const bool v = !m_check1->Value();
    m_check1->setValue(v);
    m_panel->setSolo(v);
    emit Solo(m_intIdDevice, v);
}

// Asks for the opposite state without taking it: the button, and with it the lock on power and
// solo, changes only when setSafe is called.
void Amplifiermonitor::safeClicked() { emit SafeChanged(!m_chkLocked->Value()); }
