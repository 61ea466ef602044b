/*
 * Connects the R monitor control with the rest of the program in both directions. Inward, the
 * AmpInterf_ members write an amplifier's state into the control or read it back, with many of
 * them dropping channels and pairs this window does not have. Outward, connectEvents turns each
 * control event into a network command, a call of the window procedures or a host hook. Most
 * commands go through command(), which sends and then restarts the deferred copy of the status. A
 * handler that touches the window after a command or hook first tests a QPointer, because the
 * window may have closed meanwhile.
 */
#include "frmAmp_R.h"

#include "AmpHost.h"
#include "AmpWindows.h"
#include "Amp_R.h"
#include "Ui.h"
#include "dsp/frmDspEqualizerHost.h"
#include "ocxTeranox.h"

#include <cmath>

namespace {

// The interface also serves amplifiers with more channels. For an index outside 0 and 1, such as 2
// to 5 in a push of six levels, the members that use this test write nothing and read 0 or false.
bool channelIndex(qint16 ch)
{
    return ch == 0 || ch == 1;
}

// Delays in whole milliseconds, halves to the even neighbour.
qint32 wholeMs(double value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. A plain cast would cut 2.9 down to
    // 2.
    return static_cast<qint32>(std::nearbyint(value));
}

} // namespace

// The control has to exist before connectEvents, which connects to its signals. As a Qt child it
// is deleted with the window.
frmAmp_R::frmAmp_R() : AmpWindow(QStringLiteral("frmAmp_R"), QStringLiteral("R Amplifier"))
{
    Amplifiermonitor1 = new Amp_R(this);
    Amplifiermonitor1->setObjectName(QStringLiteral("Amplifiermonitor1"));
    setMonitor(Amplifiermonitor1);
    connectEvents();
}

// The send function gets the control and the device id and runs before this returns, so callers
// may capture their arguments by reference. Without a control nothing is sent, but the restart
// still happens. The template is defined here because only this file calls it.
template <typename F>
void frmAmp_R::command(F &&send, bool restart)
{
    const QPointer<frmAmp_R> self(this);
    if (ocxTeranox *c = control())
        send(*c, id());
    if (self && restart)
        RestartCheckStatus();
}

void frmAmp_R::connectEvents()
{
    Amp_R *m = Amplifiermonitor1;
    connect(m, &Amp_R::OnOff, this, [this] { powerToggle(); });
    // qOverload is needed because Mute is also the name of the control's getter, so the plain
    // member address would be ambiguous.
    connect(m, qOverload<qint16, bool>(&Amp_R::Mute), this, [this](qint16 ch, bool v) {
        command([&](ocxTeranox &c, qint16 id) { c.SetMute(id, ch, v); });
    });
    // A reset is the power toggle run twice. The window is tested between the two and again before
    // the restart, as either toggle may outlive it.
    connect(m, &Amp_R::Reset, this, [this] {
        const QPointer<frmAmp_R> self(this);
        powerToggle();
        if (self)
            powerToggle();
        if (self)
            RestartCheckStatus();
    });
    // Acts on the device the event names, not on id(). Every amplifier window is then refreshed,
    // since a solo change can concern more than this one; nothing here touches the window
    // afterwards.
    connect(m, &Amp_R::Solo, this, [this](qint16 device, bool v) {
        platform::BusyCursor busy;
        if (ocxTeranox *c = control())
            c->SetSolo(device, v);
        ampwindows::RefreshAmpWindows();
    });
    connect(m, &Amp_R::VolumeChange, this, [this](qint16 ch, qint16 v) {
        // The event counts channels from 0 and the volume command from 1, so event channel 0 is
        // sent as 1 and channel 1 as 2.
        command([&](ocxTeranox &c, qint16 id) { c.SetVolume(id, static_cast<qint16>(ch + 1), v); });
    });
    // The third and fourth volumes of the event are ignored and sent as 0; the first two and the
    // last two pass unchanged.
    connect(m, &Amp_R::VolumesChange, this, [this](qint16 v1, qint16 v2, qint16, qint16, qint16 v5, qint16 v6) {
        command([&](ocxTeranox &c, qint16 id) { c.SetVolumes(id, v1, v2, 0, 0, v5, v6); });
    });
    // The ten settings travel as one command, so a change of one of them sends the others along
    // with it.
    connect(m, &Amp_R::RSettingsChange, this,
            [this](qint16 g1, qint16 g2, qint16 o1, qint16 o2, bool c1, bool c2, bool gt1, bool gt2, qint16 mains,
                   qint16 idle) {
                command([&](ocxTeranox &c, qint16 id) {
                    c.SetRSettings(id, g1, g2, o1, o2, c1, c2, gt1, gt2, mains, idle);
                });
            });
    // The device is opened when the level meters appear and closed when they disappear. Neither
    // restarts the deferred copy.
    connect(m, &Amp_R::LevmonVisibleChanged, this, [this](bool visible) {
        if (ocxTeranox *c = control())
            visible ? c->OpenDevice(id()) : c->CloseDevice(id());
    });
    connect(m, &Amp_R::EqualizerRequested, this, [this](qint16 ch) {
        // Errors from the equalizer end here, because Qt does not support exceptions that leave a
        // slot. The editor then gives no message from this handler.
        try {
            dspeditors::ShowDSPEq(id(), ch);
        } catch (const std::exception &) {
        }
    });
    connect(m, &Amp_R::LimiterRequested, this,
            [this](qint16 ch) { ampwindows::ShowLimiterForm(id(), ch, AmpInterf_AmpModel()); });
    connect(m, &Amp_R::OutputRequested, this,
            [this](qint16 ch) { ampwindows::ShowOutputForm(id(), ch, AmpInterf_AmpModel()); });
    connect(m, &Amp_R::OpenAllDSPForms, this,
            [this](qint16 ch) { ampwindows::ShowAllDspForms(id(), ch, AmpInterf_AmpModel()); });
    connect(m, &Amp_R::CloseAllDSPForms, this, [this](qint16 ch) { ampwindows::CloseDspForms(id(), ch); });
    // Does not use command(), because the control must be updated between the send and the
    // restart. Modes 2 and 3 enable the if-fails choice and the others disable it;
    // AmpInterf_InputSelection applies the same rule, so change both together.
    connect(m, &Amp_R::InputSelectChanged, this, [this](qint16 mode) {
        const QPointer<frmAmp_R> self(this);
        if (ocxTeranox *c = control())
            c->SetInputSelect(id(), static_cast<InputType>(mode));
        if (!self)
            return;
        Amplifiermonitor1->SetEnableIfFails(mode == 2 || mode == 3);
        RestartCheckStatus();
    });
    connect(m, &Amp_R::DspCommonSourceModeChanged, this, [this](qint16 mode) {
        command([&](ocxTeranox &c, qint16 id) { c.SetDSPSourceSelection(id, mode); });
    });
    connect(m, &Amp_R::DspAes3GainChanged, this, [this](double v) {
        command([&](ocxTeranox &c, qint16 id) { c.SetDSPAES3Gain(id, v); });
    });
    connect(m, &Amp_R::DspCommonIfFailsChanged, this, [this](qint32 v) {
        command([&](ocxTeranox &c, qint16 id) { c.SetDSPAES3IfNoLink(id, v); });
    });
    // The auxiliary and main delays are sent in whole milliseconds, while the channel delay below
    // keeps its fraction: 2.5 goes out as 2 here and as 2.5 there.
    connect(m, &Amp_R::DspAuxDelayChanged, this, [this](qint16 ch, double v) {
        command([&](ocxTeranox &c, qint16 id) { c.SetDSPChAuxDelay(id, ch, wholeMs(v)); });
    });
    connect(m, &Amp_R::DspMainDelayChanged, this, [this](double v) {
        command([&](ocxTeranox &c, qint16 id) { c.SetDSPMainDelay(id, wholeMs(v)); });
    });
    // This event and the gain and polarity events give the value first and the channel second, the
    // reverse of the auxiliary delay event. Numbers convert silently, so swapped parameters would
    // still compile.
    connect(m, &Amp_R::DspDelayChanged, this, [this](double v, qint16 ch) {
        command([&](ocxTeranox &c, qint16 id) {
            // The call gets a local copy, so the event's own value stays as it was whatever
            // happens to the argument.
            double value = v;
            c.SetDSPChDelay(id, ch, value);
        });
    });
    // The graph is updated after the gain has been sent, and only when there is a control. Both
    // calls use the id passed in, so they do not need the window once the command has run.
    connect(m, &Amp_R::DspGainChanged, this, [this](double v, qint16 ch) {
        command([&](ocxTeranox &c, qint16 id) {
            c.SetDSPChGain(id, ch, v);
            dspeditors::UpdateDspGraph(id, ch);
        });
    });
    connect(m, &Amp_R::DspPolarityChanged, this, [this](bool positive, qint16 ch) {
        command([&](ocxTeranox &c, qint16 id) {
            c.SetDSPChPolarity(id, ch, positive);
            dspeditors::UpdateDspGraph(id, ch);
        });
    });
    // The hook may fill in the name, which is shown only if it reports success and the window is
    // still there. The window is tested last because the hook may outlive it.
    connect(m, &Amp_R::SavePresetRequested, this, [this](qint16 mode) {
        const QPointer<frmAmp_R> self(this);
        QString name;
        const auto &save = ampwindows::host().savePreset;
        if (save && save(id(), name, mode) && self)
            Amplifiermonitor1->setPresetName(name);
    });
    connect(m, &Amp_R::PrintPresetRequested, this, [this] {
        if (ampwindows::host().printPreset)
            ampwindows::host().printPreset(id());
    });
    // A missing hook or a failed load changes nothing. After a successful load all amplifier
    // windows are refreshed, even if this one has closed meanwhile; only the preset name needs the
    // window.
    connect(m, &Amp_R::LoadPresetRequested, this, [this](qint16 mode) {
        const QPointer<frmAmp_R> self(this);
        QString name;
        const auto &load = ampwindows::host().loadPreset;
        if (!load || !load(id(), name, mode))
            return;
        if (self)
            Amplifiermonitor1->setPresetName(name);
        ampwindows::RefreshAmpWindows();
    });
    // The deferred copy is restarted whether or not a hook is set, so the window picks up the
    // channel's settings again.
    connect(m, &Amp_R::DspCopyFromOtherChannelRequested, this, [this](qint16 ch) {
        const QPointer<frmAmp_R> self(this);
        if (ampwindows::host().copyDspOtherSettings)
            ampwindows::host().copyDspOtherSettings(id(), ch);
        if (self)
            RestartCheckStatus();
    });
    // Sends the name currently held by the control together with the flag. Like the safe and link
    // commands below, it leaves the deferred copy alone.
    connect(m, &Amp_R::ShowNickName, this, [this](bool show) {
        command([&](ocxTeranox &c, qint16 id) { c.SetAmpNickName(id, AmpInterf_AmpName(), show); }, false);
    });
    connect(m, &Amp_R::SafeChanged, this,
            [this](bool v) { command([&](ocxTeranox &c, qint16 id) { c.SetSafe(id, v); }, false); });
    connect(m, &Amp_R::ChangeLocklevelRequested, this,
            [this](qint16 level, const QString &pwd) { ampwindows::ChangeLockLevel(id(), level, pwd); });
    // Link number 1 stands for channels 1 and 2, the only link that AmpInterf_ChLink accepts on
    // the way back.
    connect(m, &Amp_R::LinkCh12, this,
            [this](bool link) { command([&](ocxTeranox &c, qint16 id) { c.SetChLink(id, 1, link); }, false); });
}

bool frmAmp_R::monitorShowsLevels() const
{
    return Amplifiermonitor1->IsLevmonVisible();
}

bool frmAmp_R::monitorAutoClose() const
{
    return Amplifiermonitor1->AutoClose();
}

// The DSP windows of both channels close with the amplifier window. The device comes as an
// argument, so the id is not read from the control at this point.
void frmAmp_R::closing(qint16 device)
{
    ampwindows::CloseDspForms(device, 0);
}

// ---- the amplifier-window interface -------------------------------------------

void frmAmp_R::AmpInterf_NumCanali(qint16 v) { Amplifiermonitor1->setNumCanali(v); }
qint16 frmAmp_R::AmpInterf_IdDevice() const { return Amplifiermonitor1->IdDevice(); }
void frmAmp_R::AmpInterf_IdDevice(qint16 v) { Amplifiermonitor1->setIdDevice(v); }
QString frmAmp_R::AmpInterf_AmpName() const { return Amplifiermonitor1->ampName(); }

// Also replaces the window title with the bare name, so a caption that should stay has to be set
// after the name.
void frmAmp_R::AmpInterf_AmpName(const QString &v)
{
    setWindowTitle(v);
    Amplifiermonitor1->setAmpName(v);
}

QString frmAmp_R::AmpInterf_AmpModel() const { return Amplifiermonitor1->AmpModel(); }
void frmAmp_R::AmpInterf_AmpModel(const QString &v) { Amplifiermonitor1->setAmpModel(v); }
qint32 frmAmp_R::AmpInterf_RModel() const { return static_cast<qint32>(Amplifiermonitor1->RModel()); }
void frmAmp_R::AmpInterf_RModel(qint32 v) { Amplifiermonitor1->setRModel(static_cast<Device_Model>(v)); }
QString frmAmp_R::AmpInterf_Group() const { return Amplifiermonitor1->Group(); }
void frmAmp_R::AmpInterf_Group(const QString &v) { Amplifiermonitor1->setGroup(v); }
void frmAmp_R::AmpInterf_Solo(bool v) { Amplifiermonitor1->setSolo(v); }

// The histories of all three channel pairs are passed on as given; unlike the single temperature
// below, nothing is filtered by pair here.
void frmAmp_R::AmpInterf_SetTemperatures(qint32 first, const QVector<qint32> &ticks, const QVector<quint8> &t12,
                                         const QVector<quint8> &t34, const QVector<quint8> &t56, qint16 next)
{
    Amplifiermonitor1->SetTemperatures(first, ticks, t12, t34, t56, next);
}

// Only pair 0 exists on this window. Another pair reads as 0, which a caller cannot tell from a
// real 0.
qint16 frmAmp_R::AmpInterf_ChannelTemp(qint16 pair) const
{
    return pair == 0 ? Amplifiermonitor1->TemperaturaCanale(0) : 0;
}

void frmAmp_R::AmpInterf_ChannelTemp(qint16 pair, qint16 v)
{
    if (pair == 0)
        Amplifiermonitor1->setTemperaturaCanale(0, v);
}

bool frmAmp_R::AmpInterf_PowerOn() const { return Amplifiermonitor1->PowerOn(); }

// An unchanged state is not written again, so repeated status pushes leave the control alone.
void frmAmp_R::AmpInterf_PowerOn(bool v)
{
    if (v != Amplifiermonitor1->PowerOn())
        Amplifiermonitor1->setPowerOn(v);
}

qint16 frmAmp_R::AmpInterf_Volume(qint16 ch) const
{
    return channelIndex(ch) ? Amplifiermonitor1->Volume(ch) : 0;
}

void frmAmp_R::AmpInterf_Volume(qint16 ch, qint16 v)
{
    if (channelIndex(ch))
        Amplifiermonitor1->SetVolume(ch, v);
}

bool frmAmp_R::AmpInterf_Mute(qint16 ch) const
{
    return channelIndex(ch) && Amplifiermonitor1->Mute(ch);
}

void frmAmp_R::AmpInterf_Mute(qint16 ch, bool v)
{
    if (channelIndex(ch))
        Amplifiermonitor1->setMute(ch, v);
}

bool frmAmp_R::AmpInterf_Protection(qint16 ch) const
{
    return channelIndex(ch) && Amplifiermonitor1->Protection(ch);
}

void frmAmp_R::AmpInterf_Protection(qint16 ch, bool v)
{
    if (channelIndex(ch))
        Amplifiermonitor1->setProtection(ch, v);
}

// Ready and bridged belong to a channel pair, not to a channel: pair 0 is written and other pairs
// are dropped.
void frmAmp_R::AmpInterf_Ready(qint16 pair, bool v)
{
    if (pair == 0)
        Amplifiermonitor1->setReady(0, v);
}

void frmAmp_R::AmpInterf_Bridged(qint16 pair, bool v)
{
    if (pair == 0)
        Amplifiermonitor1->setBridged(0, v);
}

bool frmAmp_R::AmpInterf_Signal(qint16 ch) const
{
    return channelIndex(ch) && Amplifiermonitor1->Signal(ch);
}

void frmAmp_R::AmpInterf_Signal(qint16 ch, bool v)
{
    if (channelIndex(ch))
        Amplifiermonitor1->setSignal(ch, v);
}

void frmAmp_R::AmpInterf_ClearList() { Amplifiermonitor1->ClearList(); }

// Level group 1 is the control's TensioneIn and group 2 its TensioneOut; channels other than 0 and
// 1 are dropped or read as 0.
qint16 frmAmp_R::AmpInterf_LevmonGroup1(qint16 ch) const
{
    return channelIndex(ch) ? Amplifiermonitor1->TensioneIn(ch) : 0;
}

void frmAmp_R::AmpInterf_LevmonGroup1(qint16 ch, qint16 v)
{
    if (channelIndex(ch))
        Amplifiermonitor1->setTensioneIn(ch, v);
}

qint16 frmAmp_R::AmpInterf_LevmonGroup2(qint16 ch) const
{
    return channelIndex(ch) ? Amplifiermonitor1->TensioneOut(ch) : 0;
}

void frmAmp_R::AmpInterf_LevmonGroup2(qint16 ch, qint16 v)
{
    if (channelIndex(ch))
        Amplifiermonitor1->setTensioneOut(ch, v);
}

void frmAmp_R::AmpInterf_addEvent(const QString &name, const QString &data, qint32 type)
{
    Amplifiermonitor1->addEvent(name, data, type);
}

void frmAmp_R::AmpInterf_Mains(bool v) { Amplifiermonitor1->setMains(v); }
void frmAmp_R::AmpInterf_RemoteCtrl(bool v) { Amplifiermonitor1->setRemoteCtrl(v); }
// The per-channel settings from here to AmpInterf_Zout pass ch on as given, without channelIndex,
// so the caller has to keep it to channels the control has.
qint16 frmAmp_R::AmpInterf_InputGain(qint16 ch) const { return Amplifiermonitor1->InputGain(ch); }
void frmAmp_R::AmpInterf_InputGain(qint16 ch, qint16 v) { Amplifiermonitor1->setInputGain(ch, v); }
qint16 frmAmp_R::AmpInterf_MaxOutputVoltage(qint16 ch) const { return Amplifiermonitor1->MaxOutputVoltage(ch); }
void frmAmp_R::AmpInterf_MaxOutputVoltage(qint16 ch, qint16 v) { Amplifiermonitor1->setMaxOutputVoltage(ch, v); }
qint16 frmAmp_R::AmpInterf_MaxMainsCurrent() const { return Amplifiermonitor1->MaxMainsCurrent(); }
void frmAmp_R::AmpInterf_MaxMainsCurrent(qint16 v) { Amplifiermonitor1->setMaxMainsCurrent(v); }
bool frmAmp_R::AmpInterf_ClipLimiter(qint16 ch) const { return Amplifiermonitor1->ClipLimiter(ch); }
void frmAmp_R::AmpInterf_ClipLimiter(qint16 ch, bool v) { Amplifiermonitor1->setClipLimiter(ch, v); }
bool frmAmp_R::AmpInterf_Gate(qint16 ch) const { return Amplifiermonitor1->Gate(ch); }
void frmAmp_R::AmpInterf_Gate(qint16 ch, bool v) { Amplifiermonitor1->setGate(ch, v); }
double frmAmp_R::AmpInterf_Zout(qint16 ch) const { return Amplifiermonitor1->Zout(ch); }
void frmAmp_R::AmpInterf_Zout(qint16 ch, double v) { Amplifiermonitor1->setZout(ch, v); }

void frmAmp_R::AmpInterf_SetDspSettings(std::shared_ptr<DSPConfig> &obj)
{
    // The control reads the window's own reference; the caller gets back the
    // object that reference holds.
    m_dspSettings = obj;
    // The control gets a bare pointer and no ownership. m_dspSettings therefore has to hold the
    // object for as long as the control may read it; an empty reference reaches the control as
    // nullptr.
    Amplifiermonitor1->SetDspSettings(m_dspSettings.get());
    obj = m_dspSettings;
}

qint32 frmAmp_R::AmpInterf_InputSelection() const { return Amplifiermonitor1->InputSelection(); }

// An equal value returns early and leaves the if-fails choice alone, which is why the
// InputSelectChanged handler sets that itself. A change from 1 to 3 enables it, and one from 3 to
// 0 disables it.
void frmAmp_R::AmpInterf_InputSelection(qint32 v)
{
    if (v == Amplifiermonitor1->InputSelection())
        return;
    Amplifiermonitor1->setInputSelection(v);
    Amplifiermonitor1->SetEnableIfFails(v == 2 || v == 3);
}

bool frmAmp_R::AmpInterf_DspEnabled() const { return Amplifiermonitor1->DspEnabled(); }
void frmAmp_R::AmpInterf_DspEnabled(bool v) { Amplifiermonitor1->setDspEnabled(v); }
qint16 frmAmp_R::AmpInterf_IdleTime() const { return Amplifiermonitor1->Idle(); }
void frmAmp_R::AmpInterf_IdleTime(qint16 v) { Amplifiermonitor1->setIdle(v); }
void frmAmp_R::AmpInterf_SetActivePresetName(const QString &v) { Amplifiermonitor1->SetActivePreset(v); }

// Link numbers other than 1 are ignored, as this window has just the one channel pair.
void frmAmp_R::AmpInterf_ChLink(qint16 link, bool v)
{
    if (link == 1)
        Amplifiermonitor1->SetLink(v);
}

// Changes only the window title; the name held by the control stays, and AmpInterf_AmpName still
// returns it.
void frmAmp_R::AmpInterf_SetCaption(const QString &v) { setWindowTitle(v); }
void frmAmp_R::AmpInterf_SetNickVisible(bool v) { Amplifiermonitor1->setShowNick(v); }
void frmAmp_R::AmpInterf_SetAmpLockLevel(qint16 v) { Amplifiermonitor1->SetLockLevel(v); }
void frmAmp_R::AmpInterf_Safe(bool v) { Amplifiermonitor1->setSafe(v); }
