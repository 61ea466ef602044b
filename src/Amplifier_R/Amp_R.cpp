// The R monitor control: creation, tabs, identity, persistence and the front panel.
#include "Amp_R.h"

#include "Amp_RUpdating.h"
#include "DspEntry.h"

#include <FaderLinks.h>
#include <FrontPanelParts.h>
#include <HistoryPage.h>
#include <LocaleNumber.h>
#include <MonitorLook.h>
#include <PicToggle.h>
#include <Twips.h>
#include <VexaSlider.h>
#include <vexalevmon.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>
#include <limits>
#include <string_view>

using monitor::survives;

namespace {

// ReadProperties and WriteProperties both go through this one entry, so the stored name and its
// value 1 are kept in a single place.
const widgets::PropertyEntry<qint32> kSfondo{"Sfondo", 1};

// The order matters: the constructor adds the routes one by one, so a route's place here is its
// index in m_cmbInputSelection, from 0 for the first to 5 for the last. Insert or reorder lines
// only together with whatever uses that index.
const char *const kInputRoutes[] = {
    "Analog ->OUT (latency 28uS)",
    "Analog ->DSP->OUT (latency 2000uS)",
    "AES3->OUT (latency 2000uS)",
    "AES3->DSP->OUT (latency 2000uS)",
    "COBRANET->OUT ",
    "COBRANET->DSP->OUT ",
};

// Channels count from 0 here. Callers test this before casting to size_t, because a negative
// channel would turn into a huge array index.
bool channelIndex(qint16 i) { return i == 0 || i == 1; }

} // namespace

// The order of the steps counts. The pages are built first, because the later steps dereference
// their faders, labels and combo boxes. The tab signals are connected near the end, so that adding
// pages and choosing the first tab raise no LevmonVisibleChanged.
Amp_R::Amp_R(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Amp_R"));
    monitor::applyPanelLook(this);
    setStyleSheet(styleSheet() + QStringLiteral(
                                     "QLabel[role=\"heading\"] { color: #e6e9ee; font-weight: bold; }"
                                     "QLabel[role=\"bigreadout\"] { background: #0c0e10; color: #78eb8c;"
                                     "  border: 1px solid #4e5560; border-radius: 2px; font-family: 'DejaVu Sans Mono';"
                                     "  font-size: 11pt; font-weight: bold; }"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    struct PageDef
    {
        const char *name;
        const char *caption;
    };
    // The rows must stand in the order of the Tab constants: the same index t picks the name, the
    // caption and the place in made[], and it becomes the tab index that tabClicked compares with
    // TabController.
    const PageDef pages[] = {{"pageController", "Controller"}, {"pageHistory", "History"},
                             {"pageSettings", "Settings"},     {"pageDspCommon", "DSP Common"},
                             {"pageDspCh1", "DSP CH1"},        {"pageDspCh2", "DSP CH2"}};
    // Pages are made and filled inside the control, so that they take its
    // font and style at once, and then handed to the tab strip.
    QWidget *made[6] = {};
    for (int t = 0; t < 6; ++t) {
        if (t == TabHistory) {
            m_history = new monitor::HistoryPage(this, false);
            made[t] = m_history;
            continue;
        }
        made[t] = new QWidget(this);
        made[t]->setObjectName(QString::fromLatin1(pages[t].name));
    }
    buildController(made[TabController]);
    buildSettings(made[TabSettings]);
    buildDspCommon(made[TabDspCommon]);
    buildDspChannel(made[TabDspCh1], 1);
    buildDspChannel(made[TabDspCh2], 2);
    for (int t = 0; t < 6; ++t)
        m_tabs->addTab(made[t], QString::fromLatin1(pages[t].caption));

    // 1. The front tab; two channels.
    m_tabs->setCurrentIndex(TabController);
    m_intNumCanali = 2;
    {
        // The guard lives to the end of this block, so the direct gainFaderChanged calls below run
        // under it as well as the setValue calls.
        const Updating quiet(this);
        // 2. The DSP gain faders and their read-outs.
        for (VexaSlider *f : m_sldChGain) {
            f->setTimeRepeat(500);
            f->setValori(550);
            // The range -40 to 15 spans 55, so 550 positions make steps of 0.1. The 550 here must
            // match the one given to setValori, or the start position is worked out on a different
            // scale from the fader's.
            f->setValue(dspentry::gainPosition(0.0, -40, 15, 550));
        }
        m_sldDspCommonGain->setTimeRepeat(500);
        m_sldDspCommonGain->setValori(300);
        // Again steps of 0.1: -20 to 10 spans 30 over 300 positions. This fader starts at -6
        // instead of 0.
        m_sldDspCommonGain->setValue(dspentry::gainPosition(-6.0, -20, 10, 300));
        gainFaderChanged(m_sldChGain[0]);
        gainFaderChanged(m_sldChGain[1]);
        gainFaderChanged(m_sldDspCommonGain);
    }
    // 3. The front faders: 1 dB steps.
    for (int i = 0; i < 2; ++i) {
        m_faders[static_cast<size_t>(i)]->setTimeRepeat(100);
        m_faders[static_cast<size_t>(i)]->setValori(Valori);
        refreshReadout(i);
    }
    // 4. to 7.
    m_intLockLevel = 2;
    // -1 stands for no route chosen, in step with the combo box, which is set to index -1 below.
    m_intInputSelection = -1;
    {
        const Updating quiet(this);
        m_cmbInputSelection->clear();
        for (const char *route : kInputRoutes)
            m_cmbInputSelection->addItem(platform::captionInLocaleDigits(QString::fromLatin1(route)));
        m_cmbInputSelection->setCurrentIndex(-1);
        m_cmbIdle->clear();
        // Each item carries its plain number as item data, since the visible text is in the
        // locale's digits and the index is not the number: index 2 holds 5, index 13 holds 60 and
        // index 14 holds 120.
        m_cmbIdle->addItem(QStringLiteral("Off"), 0);
        m_cmbIdle->addItem(platform::localeWhole(1), 1);
        for (int m = 5; m <= 60; m += 5)
            m_cmbIdle->addItem(platform::localeWhole(m), m);
        for (int m = 120; m <= 720; m += 60)
            m_cmbIdle->addItem(platform::localeWhole(m), m);
        m_cmbIdle->setCurrentIndex(-1);
        m_lblPreset->clear();
    }

    monitor::settleFonts(this);
    // Covers a change of page, but stays silent while m_settingTabs is set. The tabBarClicked
    // connection below adds the one case that currentChanged does not signal.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (!m_settingTabs)
            tabClicked();
    });
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this](int index) {
        // A click on the tab already shown changes nothing but is a click all the same.
        if (index == m_tabs->currentIndex())
            tabClicked();
    });
    resize(twips::toPixels(QSizeF(9960.0, 4800.0)));
}

Amp_R::~Amp_R()
{
    // The entry boxes lose their focus as they go; nothing is confirmed then.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.key()->removeEventFilter(this);
}

// Dereferences m_tabs and m_history without a test, so the constructor must have made both before
// a resize event can arrive.
void Amp_R::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_tabs->setGeometry(rect());
    m_history->fitColumns();
}

// Reported once the tab strip has finished with the click: the host's handler
// may wait on the amplifier, and the window may close meanwhile.
void Amp_R::tabClicked()
{
    // The state is taken now and carried in the queued call, so the event tells what this click
    // showed even if the tab changes again before delivery. With this as the context object, Qt
    // drops the call if the control is destroyed first.
    const bool visible = m_tabs->currentIndex() == TabController;
    QMetaObject::invokeMethod(this, [this, visible] { emit LevmonVisibleChanged(visible); }, Qt::QueuedConnection);
}

bool Amp_R::IsLevmonVisible() const { return m_tabs->currentIndex() == TabController; }

// ------------------------------------------------------------------ identity and persistence

bool Amp_R::AutoClose() const { return m_chkAutoClose->isChecked(); }

void Amp_R::setIdDevice(qint16 v)
{
    m_intIdDevice = v;
    monitor::showDevice(m_lblDevice, v);
}

void Amp_R::setAmpName(const QString &v)
{
    m_strAmpName = v;
    m_lblName->setText(v);
}

void Amp_R::setAmpModel(const QString &v)
{
    if (v != m_strAmpModel)
        m_strAmpModel = v;
}

void Amp_R::setGroup(const QString &v)
{
    m_strGroup = v;
    m_lblGroup->setText(v);
}

bool Amp_R::setSfondo(qint32 v)
{
    // Tested before the cast, which would otherwise wrap: 40000 would be stored as -25536. A
    // refused value leaves the old one in place.
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return false;
    m_intSfondo = static_cast<qint16>(v);
    return true;
}

// The result of setSfondo is ignored on purpose of loading: a stored value outside the 16-bit
// range simply leaves the current one.
void Amp_R::ReadProperties(const widgets::PropertyBag &bag) { setSfondo(kSfondo.read(bag)); }

void Amp_R::WriteProperties(widgets::PropertyBag &bag) const { kSfondo.write(bag, m_intSfondo); }

// ------------------------------------------------------------------ history

void Amp_R::SetTemperatures(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                            const QVector<quint8> &btArrTemp12, const QVector<quint8> &, const QVector<quint8> &,
                            qint16 intPuntTempIn)
{
    // Only the first of the three temperature rings goes on to the history page; the other two are
    // accepted and ignored.
    m_history->SetTemperaturesChannels12(lngFirstTempTick, lngArrTempTick, btArrTemp12, intPuntTempIn);
}

bool Amp_R::addEvent(const QString &strEventName, const QString &strData, qint32 intType)
{
    return m_history->addEvent(strEventName, strData, intType);
}

void Amp_R::ClearList() { m_history->ClearList(); }

bool Amp_R::RefreshTemperature() { return m_history->RefreshTemperature(); }

// ------------------------------------------------------------------ front panel: lamps and meters

bool Amp_R::setZout(qint16 intCanale, double z)
{
    if (!channelIndex(intCanale))
        return false;
    const auto i = static_cast<size_t>(intCanale);
    m_dblZout[i] = z;
    QString text;
    // This exact value must be tested first, since it also satisfies the 30.0 limit below and
    // would show as "Hi Z". The comparison is exact, so a value merely close to it does not match.
    if (z == 6553.5)
        text = QStringLiteral("Unknow");
    else if (z >= 30.0)
        text = QStringLiteral("Hi Z");
    else
        text = dspentry::numberText(dspentry::roundTo(z, 1));
    m_lblZout[i]->setText(text);
    return true;
}

// An invalid channel gives 0.0, which can also be a real reading; only ok tells the two apart.
double Amp_R::Zout(qint16 intCanale, bool *ok) const
{
    if (ok)
        *ok = channelIndex(intCanale);
    return channelIndex(intCanale) ? m_dblZout[static_cast<size_t>(intCanale)] : 0.0;
}

bool Amp_R::Protection(qint16 intCanale, bool *ok) const { return monitor::lampValue(m_ledProtect, intCanale, ok); }

bool Amp_R::setProtection(qint16 intCanale, bool v) { return monitor::setLampValue(m_ledProtect, intCanale, v); }

bool Amp_R::Signal(qint16 intCanale, bool *ok) const { return monitor::lampValue(m_ledSignal, intCanale, ok); }

bool Amp_R::setSignal(qint16 intCanale, bool v) { return monitor::setLampValue(m_ledSignal, intCanale, v); }

bool Amp_R::PowerOn() const { return m_cmdOnOff->Value(); }

// PowerOn reads the button back, so button and lamp are set together to agree.
void Amp_R::setPowerOn(bool v)
{
    m_cmdOnOff->setValue(v);
    m_ledPower->setValue(v);
}

qint16 Amp_R::TensioneIn(qint16 intCanale, bool *ok) const { return monitor::meterLevel(m_vin, intCanale, ok); }

// The level is reduced by meterStep before it reaches the meter: 10 sets 6, and 4 or less sets 0.
// TensioneIn reads the meter and does not add the 4 back.
bool Amp_R::setTensioneIn(qint16 intCanale, qint16 v) { return monitor::setMeterLevel(m_vin, intCanale, meterStep(v)); }

qint16 Amp_R::TensioneOut(qint16 intCanale, bool *ok) const { return monitor::meterLevel(m_vout, intCanale, ok); }

bool Amp_R::setTensioneOut(qint16 intCanale, qint16 v)
{
    return monitor::setMeterLevel(m_vout, intCanale, meterStep(v));
}

// The R amplifier's levels start 4 steps below the meter's first segment.
qint16 Amp_R::meterStep(qint16 level) { return static_cast<qint16>(std::max(level - 4, 0)); }

// There is one thermometer, addressed as channel 0. Other channels give 0 with ok false.
qint16 Amp_R::TemperaturaCanale(qint16 intCanale, bool *ok) const
{
    if (ok)
        *ok = intCanale == 0;
    return intCanale == 0 ? m_termometro->Tensione() : 0;
}

bool Amp_R::setTemperaturaCanale(qint16 intCanale, qint16 degrees)
{
    if (intCanale != 0)
        return false;
    monitor::showTemperature(m_termometro, m_lblTemp, degrees);
    return true;
}

void Amp_R::setSolo(bool v) { m_check1->setValue(v); }

// This box is what powerClicked and soloClicked consult before they act.
void Amp_R::setSafe(bool v) { m_chkLocked->setValue(v); }

bool Amp_R::setReady(qint16 intChannel, bool v)
{
    if (intChannel != 0)
        return false;
    m_ledReady->setValue(v);
    return true;
}

void Amp_R::setRemoteCtrl(bool v) { m_ledRemote->setValue(v); }

void Amp_R::setMains(bool v) { m_ledMains->setValue(v); }

// ------------------------------------------------------------------ front panel: faders

QString Amp_R::readoutText(qint16 position)
{
    // Positions run upwards while attenuation runs downwards from Valori: position Valori reads as
    // level 0, and 16 positions lower as -16.
    return monitor::levelText(position - Valori);
}

void Amp_R::refreshReadout(int i)
{
    m_lblVCh[static_cast<size_t>(i)]->setText(readoutText(m_faders[static_cast<size_t>(i)]->Value()));
}

qint16 Amp_R::Volume(qint16 intCanale, bool *ok) const
{
    if (ok)
        *ok = channelIndex(intCanale);
    return channelIndex(intCanale) ? static_cast<qint16>(Valori - m_faders[static_cast<size_t>(intCanale)]->Value())
                                   : 0;
}

// Sets one fader without raising an event. Channels above 2 are ignored but count as success; 2
// and negative channels give false.
bool Amp_R::setVolume(qint16 intCanale, qint16 attenuation)
{
    if (intCanale > 2)
        return true;
    if (!channelIndex(intCanale))
        return false;
    const auto i = static_cast<size_t>(intCanale);
    // A fader the operator is holding is not pulled away; the value is dropped, still with true.
    if (m_faders[i]->ButtonDown())
        return true;
    m_faders[i]->setValue(static_cast<qint16>(Valori - attenuation));
    // Recorded so that a later faderChanged for this position sees no difference and raises no
    // VolumeChange.
    m_intLastFaderValue[i] = m_faders[i]->Value();
    refreshReadout(intCanale);
    return true;
}

// Unlike setVolume, this also clears the link offsets and, while a link is on, gives way if either
// fader is held. The offsets are cleared even when the value itself is then dropped.
bool Amp_R::SetVolume(qint16 intCanale, qint16 attenuation)
{
    if (intCanale > 2)
        return true;
    // The next move of a linked fader brings both to the same place.
    m_intLinkOffset.fill(0);
    if (!channelIndex(intCanale))
        return false;
    if (m_blnLink12 || m_blnLinkAll) {
        if (m_faders[0]->ButtonDown() || m_faders[1]->ButtonDown())
            return true;
    } else if (m_faders[static_cast<size_t>(intCanale)]->ButtonDown()) {
        return true;
    }
    return setVolume(intCanale, attenuation);
}

void Amp_R::faderChanged(int i)
{
    refreshReadout(i);
    const qint16 p = m_faders[static_cast<size_t>(i)]->Value();
    // The read-out is refreshed in any case, but an unchanged position is not reported again.
    if (p == m_intLastFaderValue[static_cast<size_t>(i)])
        return;
    if (!m_blnLink12) {
        m_intLastFaderValue[static_cast<size_t>(i)] = p;
        emit VolumeChange(static_cast<qint16>(i), static_cast<qint16>(Valori - p));
        return;
    }
    followLink12(i);
    // Both positions are recorded, so a following report from the partner finds nothing new. With
    // both faders 10 below Valori, the single event is VolumesChange(10,10,0,0,0,0).
    m_intLastFaderValue = {m_faders[0]->Value(), m_faders[1]->Value()};
    emit VolumesChange(static_cast<qint16>(Valori - m_faders[0]->Value()),
                       static_cast<qint16>(Valori - m_faders[1]->Value()), 0, 0, 0, 0);
}

// During a move only the partner follows; the volume events come from faderChanged.
void Amp_R::faderMoved(int i)
{
    if (m_blnLink12)
        followLink12(i);
}

void Amp_R::followLink12(int moved)
{
    monitor::followPair(m_faders[0], m_faders[1], 0, moved == 0, m_intLinkOffset[0], m_blnForcedLink12,
                        [this](int j) { refreshReadout(j); });
}

// ------------------------------------------------------------------ front panel: link, mute, buttons

void Amp_R::tickLink12()
{
    m_blnLink12 = m_chkLock12->isChecked();
    m_ledLock12->setValue(m_blnLink12);
    const bool linked = m_blnLink12;
    // The handler may close the window, so members may be touched again only if the control
    // survived.
    if (!survives(this, [&] { emit LinkCh12(linked); }))
        return;
    // Measured after the event, because the handler may have moved a fader or changed the link.
    // Fader 0 at 30 and fader 1 at 20 give 10; followLink12 passes this offset on to keep the pair
    // apart.
    if (m_blnLink12)
        m_intLinkOffset[0] = static_cast<qint16>(m_faders[0]->Value() - m_faders[1]->Value());
}

// The box's tick procedure runs here for the operator's change and where the
// control changes the box itself; not from the box's own change signal, whose
// raiser must outlive a handler that closes the window.
void Amp_R::link12Clicked()
{
    QPointer<Amp_R> self(this);
    tickLink12();
    // When the link is forced, unticking does not last: the host gets LinkCh12(false), then the
    // box is ticked again and LinkCh12(true) follows.
    if (self && m_blnForcedLink12 && !m_chkLock12->isChecked()) {
        const QSignalBlocker quiet(m_chkLock12);
        m_chkLock12->setChecked(true);
        tickLink12();
    }
}

// A changed value runs the tick procedure twice and a repeated one runs it once, so LinkCh12 is
// raised even when nothing changed.
void Amp_R::SetLink(bool blnValue)
{
    QPointer<Amp_R> self(this);
    if (m_chkLock12->isChecked() != blnValue) {
        {
            // The inner block ends the blocker before tickLink12 raises its event; a handler that
            // destroys the box would otherwise leave the blocker with a dead pointer.
            const QSignalBlocker quiet(m_chkLock12);
            m_chkLock12->setChecked(blnValue);
        }
        tickLink12();
    }
    if (self)
        tickLink12();
}

void Amp_R::setBridged(qint16 intCanale, bool v)
{
    if (intCanale != 0)
        return;
    // The lamp is also the state that muteReleased reads to decide whether the channels mute
    // together.
    m_ledBridged->setValue(v);
    if (!v)
        return;
    QPointer<Amp_R> self(this);
    if (!m_chkLock12->isChecked()) {
        {
            const QSignalBlocker quiet(m_chkLock12);
            m_chkLock12->setChecked(true);
        }
        tickLink12();
    }
    // Set after the tick, and from then on link12Clicked restores the link whenever the operator
    // unticks it.
    if (self)
        m_blnForcedLink12 = true;
}

// The channel counts from 0 here and in setMute, while the Mute event counts from 1.
bool Amp_R::Mute(qint16 intCanale) const
{
    return channelIndex(intCanale) && m_cmdMute[static_cast<size_t>(intCanale)]->isChecked();
}

void Amp_R::setMute(qint16 intCanale, bool v)
{
    if (channelIndex(intCanale)) {
        m_cmdMute[static_cast<size_t>(intCanale)]->setChecked(v);
        m_ledMute[static_cast<size_t>(intCanale)]->setValue(v);
    }
    // Runs for an invalid channel too; it only derives the common button again from the two single
    // ones.
    refreshMuteAll();
}

// n counts from 1. With n = 1 on a bridged amplifier, index 0 is read, index 1 is set to match,
// and Mute(1,...) is followed by Mute(2,...).
void Amp_R::muteReleased(int n)
{
    const auto i = static_cast<size_t>(n - 1);
    const bool muted = m_cmdMute[i]->isChecked();
    m_ledMute[i]->setValue(muted);
    if (!survives(this, [&] { emit Mute(static_cast<qint16>(n), muted); }))
        return;
    if (m_ledBridged->Value()) {
        const auto partner = static_cast<size_t>(n == 1 ? 1 : 0);
        // Read again, because the handler of the first event may have changed the button through
        // setMute.
        const bool state = m_cmdMute[i]->isChecked();
        m_cmdMute[partner]->setChecked(state);
        m_ledMute[partner]->setValue(state);
        if (!survives(this, [&] { emit Mute(static_cast<qint16>(partner + 1), state); }))
            return;
    }
    refreshMuteAll();
}

void Amp_R::muteAllReleased()
{
    m_ledMuteAll->setValue(m_cmdMuteAll->isChecked());
    QPointer<Amp_R> self(this);
    for (size_t i = 0; i < 2; ++i) {
        // Read afresh for each channel, since the handler of the previous event may have changed
        // the common button.
        const bool state = m_cmdMuteAll->isChecked();
        m_cmdMute[i]->setChecked(state);
        m_ledMute[i]->setValue(state);
        emit Mute(static_cast<qint16>(i + 1), state);
        if (!self)
            return;
    }
}

void Amp_R::refreshMuteAll()
{
    // The common button is on only while both channels are muted; releasing one turns it off.
    m_cmdMuteAll->setChecked(m_cmdMute[0]->isChecked() && m_cmdMute[1]->isChecked());
    m_ledMuteAll->setValue(m_cmdMuteAll->isChecked());
}

void Amp_R::powerClicked()
{
    if (m_chkLocked->Value()) {
        monitor::showSafeModeMessage();
        return;
    }
    // Only a request: the method sets neither button nor lamp, which setPowerOn does.
    emit OnOff();
}

void Amp_R::soloClicked()
{
    // Fully locked: no solo. With the presets locked as well (5) it toggles.
    if (m_chkLocked->Value() || m_intLockLevel == 0) {
        monitor::showSafeModeMessage();
        return;
    }
    const bool v = !m_check1->Value();
    m_check1->setValue(v);
    if (!survives(this, [&] { emit Solo(m_intIdDevice, v); }))
        return;
    // Taken from the button and not from v, because a Solo handler may have called setSolo with
    // another value.
    m_ledSolo->setValue(m_check1->Value());
}

// Announces the opposite of the present state without setting the box; setSafe does that.
void Amp_R::safeClicked() { emit SafeChanged(!m_chkLocked->Value()); }
