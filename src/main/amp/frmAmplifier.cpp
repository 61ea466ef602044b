/*
 * Connects one V/W monitor control with the amplifier it shows, in both directions. User actions
 * leave the monitor as signals, and the lambdas in connectEvents turn them into calls on the
 * ocxTeranox control. State coming the other way enters through the AmpInterf_ members, which hand
 * it to the monitor, so the monitor and not the window holds the values the getters return.
 * Handlers that use the window after a command first test a QPointer to it, since the window may
 * be gone by the time the command returns.
 */
#include "frmAmplifier.h"

#include "AmpWindows.h"
#include "Amplifiermonitor.h"
#include "Twips.h"
#include "Ui.h"
#include "ocxTeranox.h"

namespace {

// Levels of 2 or less are noise: shown as 0.
qint16 shownLevel(qint16 v)
{
    // Negative readings fall under the limit too: -5 and 2 both give 0, while 3 stays 3.
    return v <= 2 ? 0 : v;
}

} // namespace

frmAmplifier::frmAmplifier() : AmpWindow(QStringLiteral("frmAmplifier"), QStringLiteral("Amplifier monitor"))
{
    // The monitor has to exist before setMonitor and connectEvents run, as both work on this
    // pointer.
    Amplifiermonitor1 = new Amplifiermonitor(this);
    Amplifiermonitor1->setObjectName(QStringLiteral("Amplifiermonitor1"));
    setMonitor(Amplifiermonitor1);
    connectEvents();
}

void frmAmplifier::connectEvents()
{
    Amplifiermonitor *m = Amplifiermonitor1;
    connect(m, &Amplifiermonitor::OnOff, this, [this] { powerToggle(); });
    connect(m, qOverload<qint16, bool>(&Amplifiermonitor::Mute), this, [this](qint16 ch, bool v) { muteWithVolume(ch, v); });
    // A reset is two power toggles in a row followed by a new status check. The window may be
    // destroyed during a toggle, so self is tested before each further step uses it.
    connect(m, &Amplifiermonitor::Reset, this, [this] {
        const QPointer<frmAmplifier> self(this);
        powerToggle();
        if (self)
            powerToggle();
        if (self)
            RestartCheckStatus();
    });
    // The device number comes with the signal instead of from id(), and the amplifier windows are
    // refreshed even when there is no control to command.
    connect(m, &Amplifiermonitor::Solo, this, [this](qint16 device, bool v) {
        platform::BusyCursor busy;
        if (ocxTeranox *c = control())
            c->SetSolo(device, v);
        ampwindows::RefreshAmpWindows();
    });
    // The monitor counts channels from 0 and SetVolume counts from 1, so the monitor's channel 0
    // is sent as 1.
    connect(m, &Amplifiermonitor::VolumeChange, this, [this](qint16 ch, qint16 v) {
        const QPointer<frmAmplifier> self(this);
        if (ocxTeranox *c = control())
            c->SetVolume(id(), static_cast<qint16>(ch + 1), v);
        if (self)
            RestartCheckStatus();
    });
    // The first four values are passed on as they come. The last two are turned into attenuations,
    // where more means quieter: 15 becomes 0, 10 becomes 10 and 0 becomes 30.
    connect(m, &Amplifiermonitor::VolumesChange, this,
            [this](qint16 v1, qint16 v2, qint16 v3, qint16 v4, qint16 v5, qint16 v6) {
                const QPointer<frmAmplifier> self(this);
                if (ocxTeranox *c = control())
                    c->SetVolumes(id(), v1, v2, v3, v4, static_cast<qint16>(30 - 2 * v5),
                                  static_cast<qint16>(30 - 2 * v6));
                if (self)
                    RestartCheckStatus();
            });
    connect(m, &Amplifiermonitor::Link, this, [this](qint16 ch, bool v) {
        if (ocxTeranox *c = control())
            c->SetChLink(id(), ch, v);
    });
    connect(m, &Amplifiermonitor::SafeChanged, this, [this](bool v) {
        if (ocxTeranox *c = control())
            c->SetSafe(id(), v);
    });
}

// The channel counts from 1 here, while the monitor's Volume counts from 0. Muting sends the mute
// first and then the volume 30, an attenuation and so the quiet end of the scale; unmuting works
// in the reverse order. The control is asked for again after the first command instead of reusing
// c, because it may have gone while that command ran.
void frmAmplifier::muteWithVolume(qint16 channel, bool value)
{
    const QPointer<frmAmplifier> self(this);
    if (ocxTeranox *c = control()) {
        if (value) {
            c->SetMute(id(), channel, true);
            if (!self)
                return;
            if (ocxTeranox *again = control())
                again->SetVolume(id(), channel, 30);
        } else {
            // The fader's level goes first, beside the mute, and the unmute
            // after it: the channel is heard at no other, and the record,
            // which shows what the unmuted channel plays, shows the fader's.
            c->SetVolume(id(), channel, Amplifiermonitor1->Volume(static_cast<qint16>(channel - 1)));
            if (!self)
                return;
            if (ocxTeranox *again = control())
                again->SetMute(id(), channel, false);
        }
    }
    // Reached without a control as well: no command was sent then, but the status check is still
    // restarted.
    if (self)
        RestartCheckStatus();
}

bool frmAmplifier::monitorShowsLevels() const
{
    return Amplifiermonitor1->IsLevmonVisible();
}

bool frmAmplifier::monitorAutoClose() const
{
    return Amplifiermonitor1->AutoClose();
}

// ---- the amplifier-window interface -------------------------------------------

void frmAmplifier::AmpInterf_NumCanali(qint16 v)
{
    // The two-channel window is hidden while its width changes and comes back only if it was
    // visible before, so a hidden window stays hidden.
    if (v == 2) {
        const bool shown = isVisible();
        hide();
        Amplifiermonitor1->setNumCanali(2);
        // The height is fixed at its present value along with the new width, so the user can't
        // resize the window afterwards.
        setFixedSize(twips::toPixelsX(TwoChannelWidth), height());
        if (shown)
            show();
        return;
    }
    Amplifiermonitor1->setNumCanali(v);
    // Unlike the two-channel case, this shows the window even if it was hidden before the call.
    show();
}

qint16 frmAmplifier::AmpInterf_IdDevice() const { return Amplifiermonitor1->IdDevice(); }
// The assistant window looks for an amplifier's window by this id, so its mutes and volumes are
// mirrored here only while the id matches.
void frmAmplifier::AmpInterf_IdDevice(qint16 v) { Amplifiermonitor1->setIdDevice(v); }
QString frmAmplifier::AmpInterf_AmpName() const { return Amplifiermonitor1->ampName(); }
void frmAmplifier::AmpInterf_AmpName(const QString &v) { Amplifiermonitor1->setAmpName(v); }
QString frmAmplifier::AmpInterf_Group() const { return Amplifiermonitor1->Group(); }
void frmAmplifier::AmpInterf_Group(const QString &v) { Amplifiermonitor1->setGroup(v); }
void frmAmplifier::AmpInterf_Solo(bool v) { Amplifiermonitor1->setSolo(v); }

void frmAmplifier::AmpInterf_SetTemperatures(qint32 first, const QVector<qint32> &ticks, const QVector<quint8> &t12,
                                             const QVector<quint8> &t34, const QVector<quint8> &t56, qint16 next)
{
    Amplifiermonitor1->SetTemperatures(first, ticks, t12, t34, t56, next);
}

qint16 frmAmplifier::AmpInterf_ChannelTemp(qint16 ch) const { return Amplifiermonitor1->TemperaturaCanale(ch); }
void frmAmplifier::AmpInterf_ChannelTemp(qint16 ch, qint16 v) { Amplifiermonitor1->setTemperaturaCanale(ch, v); }
bool frmAmplifier::AmpInterf_PowerOn() const { return Amplifiermonitor1->PowerOn(); }
void frmAmplifier::AmpInterf_PowerOn(bool v) { Amplifiermonitor1->setPowerOn(v); }
qint16 frmAmplifier::AmpInterf_Volume(qint16 ch) const { return Amplifiermonitor1->Volume(ch); }
// The channel reaches the monitor unchanged, so callers count from 0 as the monitor does.
void frmAmplifier::AmpInterf_Volume(qint16 ch, qint16 v) { Amplifiermonitor1->setVolume(ch, v); }
bool frmAmplifier::AmpInterf_Mute(qint16 ch) const { return Amplifiermonitor1->Mute(ch); }
void frmAmplifier::AmpInterf_Mute(qint16 ch, bool v) { Amplifiermonitor1->setMute(ch, v); }
bool frmAmplifier::AmpInterf_Protection(qint16 ch) const { return Amplifiermonitor1->Protection(ch); }
void frmAmplifier::AmpInterf_Protection(qint16 ch, bool v) { Amplifiermonitor1->setProtection(ch, v); }
void frmAmplifier::AmpInterf_Ready(qint16 ch, bool v) { Amplifiermonitor1->setReady(ch, v); }
void frmAmplifier::AmpInterf_Bridged(qint16 ch, bool v) { Amplifiermonitor1->setBridged(ch, v); }
bool frmAmplifier::AmpInterf_Signal(qint16 ch) const { return Amplifiermonitor1->Signal(ch); }
void frmAmplifier::AmpInterf_Signal(qint16 ch, bool v) { Amplifiermonitor1->setSignal(ch, v); }
void frmAmplifier::AmpInterf_ClearList() { Amplifiermonitor1->ClearList(); }
qint16 frmAmplifier::AmpInterf_LevmonGroup1(qint16 ch) const { return Amplifiermonitor1->TensioneIn(ch); }
// The noise limit is applied on the way in, so for a reading of 1 or 2 the monitor is given 0 and
// the raw value is not kept here.
void frmAmplifier::AmpInterf_LevmonGroup1(qint16 ch, qint16 v) { Amplifiermonitor1->setTensioneIn(ch, shownLevel(v)); }
qint16 frmAmplifier::AmpInterf_LevmonGroup2(qint16 ch) const { return Amplifiermonitor1->TensioneOut(ch); }
void frmAmplifier::AmpInterf_LevmonGroup2(qint16 ch, qint16 v) { Amplifiermonitor1->setTensioneOut(ch, shownLevel(v)); }

void frmAmplifier::AmpInterf_addEvent(const QString &name, const QString &data, qint32 type)
{
    Amplifiermonitor1->addEvent(name, data, type);
}

void frmAmplifier::AmpInterf_Mains(bool v) { Amplifiermonitor1->setMains(v); }
void frmAmplifier::AmpInterf_RemoteCtrl(bool v) { Amplifiermonitor1->setRemoteCtrl(v); }
void frmAmplifier::AmpInterf_ChLink(qint16 link, bool v) { Amplifiermonitor1->SetLink(link, v); }
void frmAmplifier::AmpInterf_SetCaption(const QString &v) { setWindowTitle(v); }
void frmAmplifier::AmpInterf_Safe(bool v) { Amplifiermonitor1->setSafe(v); }
