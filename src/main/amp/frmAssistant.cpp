/*
 * Links the V/W service panel with one amplifier. Status records come in through pushReadings and
 * ShowTestResults, which fill the panel, while the panel's signals end in mute, volumeChange,
 * setTemp and waveForm, which command the control. Channel numbers pass through amplifierChannel
 * on the way, since the panel's order differs from the amplifier's above two channels. A waveform
 * request stores its channel and type in members, and SamplesArrival later uses them to draw the
 * reply.
 */
#include "frmAssistant.h"

#include "AmpHost.h"
#include "AmpTest.h"
#include "Amplifiermonitor.h"
#include "OpenWindows.h"
#include "Ui.h"
#include "frmAmplifier.h"
#include "frmAssistant_R.h"
#include "ocxTeranox.h"

#include <VexaControlAssistant.h>

#include <cmath>
#include <cstdlib>

frmAssistant::frmAssistant()
    : AssistantWindow(QStringLiteral("frmAssistant"), QStringLiteral("Assistant (NORDA V/W)"),
                      new VexaControlAssistant())
{
    // The cast relies on panel() giving back the VexaControlAssistant made in the initializer list
    // above; the two types have to be changed together.
    VexaControlAssistant1 = static_cast<VexaControlAssistant *>(panel());
    VexaControlAssistant *p = VexaControlAssistant1;
    connect(p, &TechAssistantBase::Mute, this, [this](qint16 ch) { mute(ch); });
    connect(p, &TechAssistantBase::VolumeChange, this, [this](qint16 ch, qint16 v) { volumeChange(ch, v); });
    connect(p, &TechAssistantBase::SetTemp, this, [this](qint16 ch, qint16 v) { setTemp(ch, v); });
    connect(p, &TechAssistantBase::WaveForm, this,
            [this](qint16 ch, qint16 type, qint16 pn) { waveForm(ch, type, pn); });
}

// With four channels the pairs trade places, so 1 gives 3 and 3 gives 1: the mapping is its own
// inverse and serves in both directions. A panel channel outside the range gives 0, and so does
// panel channel 0, which stands for all channels; callers have to handle that one before they map.
qint16 frmAssistant::amplifierChannel(qint16 panelChannel, qint16 channels)
{
    if (channels <= 2)
        return panelChannel == 1 || panelChannel == 2 ? panelChannel : 0;
    static const qint16 swapped[] = {0, 3, 4, 1, 2};
    return panelChannel >= 1 && panelChannel <= 4 ? swapped[panelChannel] : 0;
}

// A null result means this window already suits the amplifier. Otherwise a new window is created
// on each call, and deviceModel must be set.
AssistantWindow *frmAssistant::otherSeriesWindow(const Amplifiers &r)
{
    return r.deviceModel->AmIRSeries() ? new frmAssistant_R() : nullptr;
}

void frmAssistant::ShowTestResults(const Amplifiers &r)
{
    VexaControlAssistant *p = VexaControlAssistant1;
    // The mains result doesn't depend on the amplifier being on, so it is handed over before the
    // power check. The other tests are judged only when it is on.
    p->setChkTest(5, r.blnMains);
    p->setMainPresence(r.blnMains);
    if (!r.blnOn) {
        ClearReadings();
        return;
    }
    const bool two = r.intNChannel <= 2;
    // The limits themselves pass: a temperature of 70 is good and 71 is not. A two-channel
    // amplifier is judged by its first temperature and first pair alone, as the other fields don't
    // apply to it.
    p->setChkTest(0, two ? r.intTemp0 <= 70
                         : r.intTemp0 <= 70 && r.intTemp1 <= 70 && r.intTemp2 <= 70 && r.intTemp3 <= 70);
    p->setChkTest(1, r.intP12p >= 30 && (two || r.intP34p >= 30));
    // The negative supplies are compared with their sign, so -30 passes and -29 fails.
    // pushReadings shows the same values as magnitudes.
    p->setChkTest(2, r.intP12m <= -30 && (two || r.intP34m <= -30));
    p->setChkTest(3, r.intA12p >= 10 && (two || r.intA34p >= 10));
    p->setChkTest(4, r.intA12m <= -10 && (two || r.intA34m <= -10));
}

void frmAssistant::ClearReadings()
{
    VexaControlAssistant *p = VexaControlAssistant1;
    p->setTemperature(1, 0);
    p->setTemperature(2, 0);
    p->ClearTest();
    // Channel 0 is the panel's indicator for the whole amplifier and is cleared with the single
    // channels.
    for (qint16 ch : {1, 2, 3, 4, 0})
        p->setProtection(ch, false);
    for (qint16 ch = 1; ch <= 4; ++ch)
        p->setSignal(ch, false);
    for (qint16 ch = 1; ch <= 4; ++ch)
        p->setVolume(ch, 0);
    for (qint16 ch = 1; ch <= 4; ++ch)
        p->setVolumeSlider(ch, 0);
    p->setPowerOn(false);
    for (qint16 pair : {2, 1}) {
        p->setVPPower(pair, 0);
        p->setVNPower(pair, 0);
        p->setVPAux(pair, 0);
        p->setVNAux(pair, 0);
    }
    p->setClock(2, false);
    p->setClock(1, false);
    p->setReady(1, false);
    p->setReady(2, false);
    for (qint16 ch = 1; ch <= 4; ++ch)
        p->DisegnaAssi(ch);
    for (qint16 ch = 0; ch <= 4; ++ch)
        p->setMute(ch, false);
}

void frmAssistant::pushReadings(const Amplifiers &r)
{
    VexaControlAssistant *p = VexaControlAssistant1;
    ocxTeranox *c = control();
    const qint16 id = idDevice();
    const bool two = r.intNChannel <= 2;
    // Set before the power check, so the panel has the right number of channels even while the
    // amplifier is off.
    p->AbilitaSlave(!two);
    if (!r.blnOn)
        return;
    // The panel takes magnitudes, so a reading of -45 is shown as 45. std::abs returns an int
    // here, hence the cast.
    const auto abs16 = [](qint16 v) { return static_cast<qint16>(std::abs(v)); };
    // Panel channel n shows amplifier channel amplifierChannel(n); the panel's
    // pair 1 is the amplifier's pair 3-4 when there are four channels.
    const int channels = two ? 2 : 4;
    if (two) {
        p->setVPPower(1, r.intP12p);
        p->setVNPower(1, abs16(r.intP12m));
        p->setVPAux(1, r.intA12p);
        p->setVNAux(1, abs16(r.intA12m));
        p->setClock(1, r.blnCk12);
        p->setReady(1, r.blnReady0);
        p->setTemperature(1, r.intTemp0);
        p->setProtection(0, c->ProtectionStatus(0, id) || c->ProtectionStatus(1, id));
    } else {
        // Each amplifier reading of pair 1-2 goes to panel pair 2 and each of pair 3-4 to panel
        // pair 1. Clock, ready and temperature below follow the same swap, and changing one of
        // them alone would mix two pairs in one display.
        p->setVPPower(2, r.intP12p);
        p->setVNPower(2, abs16(r.intP12m));
        p->setVPPower(1, r.intP34p);
        p->setVNPower(1, abs16(r.intP34m));
        p->setVPAux(2, r.intA12p);
        p->setVNAux(2, abs16(r.intA12m));
        p->setVPAux(1, r.intA34p);
        p->setVNAux(1, abs16(r.intA34m));
        p->setClock(2, r.blnCk12);
        p->setClock(1, r.blnCk34);
        p->setReady(1, r.blnReady1);
        p->setReady(2, r.blnReady0);
        p->setTemperature(1, r.intTemp1);
        p->setTemperature(2, r.intTemp0);
        p->setProtection(0, c->ProtectionStatus(2, id) || c->ProtectionStatus(0, id) ||
                                c->ProtectionStatus(3, id) || c->ProtectionStatus(1, id));
    }
    for (qint16 n = 1; n <= channels; ++n) {
        const qint16 a = amplifierChannel(n, r.intNChannel);
        p->setProtection(n, c->ProtectionStatus(a, id));
    }
    for (qint16 n = 1; n <= channels; ++n)
        p->setSignal(n, c->SignalStatus(amplifierChannel(n, r.intNChannel), id));
    // The readout shows the stored attenuation as the faders do, whatever the
    // channel count.
    for (qint16 n = 1; n <= channels; ++n)
        p->setVolume(n, c->Volume(amplifierChannel(n, r.intNChannel), id));
    // Everything above is refreshed with each push, while the faders, the power state and the
    // mutes wait until the base class says they are due.
    if (!sliderRefreshDue())
        return;
    for (qint16 n = 1; n <= channels; ++n) {
        // A fader the user is holding is left alone, or it would jump back to the stored volume
        // under the mouse.
        if (!p->VolumeSliderButtonDown(n))
            p->setVolumeSlider(n, c->Volume(amplifierChannel(n, r.intNChannel), id));
    }
    p->setPowerOn(r.blnOn);
    for (qint16 n = 1; n <= channels; ++n)
        p->setMute(n, r.Mute(amplifierChannel(n, r.intNChannel)));
}

void frmAssistant::stopVirtualTemperature()
{
    VexaControlAssistant1->setTimerVirtualTemp12(false);
    VexaControlAssistant1->setTimerVirtualTemp34(false);
}

// When the read fails, false is returned and lines keeps what it held.
bool frmAssistant::generalInformationLines(qint16 id, QStringList &lines)
{
    AmpTest::GeneralInformation i;
    if (!AmpTest::ReadGeneralInformation(id, i))
        return false;
    lines = {QStringLiteral("GENERAL: ") + i.general,
             QStringLiteral("MONITORATED CHANNELS: ") + i.channels,
             QStringLiteral("SN Control Module: ") + i.third,
             QStringLiteral("SN Amplifier: ") + i.amplifierSerial,
             QStringLiteral("WORKING TIME: ") + i.workingTime,
             QStringLiteral("TURN ON NUMBER: ") + i.turnOns,
             QStringLiteral("PROTECTION TIMES NUMBER: ") + i.protections,
             QStringLiteral("MEAN TEMPERATURE: ") + i.meanTemperature};
    return true;
}

QString frmAssistant::Evento2Str(qint16, const QString &strEvento) const
{
    return AmpTest::VwEventText(strEvento);
}

bool frmAssistant::followsPower(const QWidget *window) const
{
    return window->objectName() == QLatin1String("frmAmplifier");
}

namespace {

// The open V/W amplifier windows whose monitor shows the amplifier.
QList<QPointer<frmAmplifier>> vwWindowsOf(qint16 id)
{
    // The result holds QPointers, because a command sent while the list is in use may close one of
    // the windows.
    QList<QPointer<frmAmplifier>> out;
    for (QWidget *w : platform::OpenWindows::list()) {
        auto *a = qobject_cast<frmAmplifier *>(w);
        if (a && a->objectName() == QLatin1String("frmAmplifier") && a->Amplifiermonitor1->IdDevice() == id)
            out.append(a);
    }
    return out;
}

} // namespace

// Toggles through toggleMute and copies the new state into the first window that shows this
// amplifier. An empty result from toggleMute means there is no state to mirror. The window is
// tested after the toggle, since it may close during it.
void frmAssistant::mute(qint16 channel)
{
    const Amplifiers r = readStatus();
    const QList<QPointer<frmAmplifier>> windows = vwWindowsOf(idDevice());
    const QPointer<frmAmplifier> window = windows.isEmpty() ? nullptr : windows.first();
    if (channel == 0) {
        const auto v = toggleMute(0, 0, {1, 2, 3, 4});
        if (v && window) {
            // The monitor counts from 0, so the last index is 3 with four channels and 1 with two.
            const qint16 last = r.intNChannel > 2 ? 3 : 1;
            for (qint16 i = 0; i <= last; ++i)
                window->Amplifiermonitor1->setMute(i, *v);
        }
        return;
    }
    const qint16 a = amplifierChannel(channel, r.intNChannel);
    if (a == 0)
        return;
    const auto v = toggleMute(channel, a);
    // Panel channel 1 of a four-channel amplifier is amplifier channel 3, and so index 2 in the
    // monitor.
    if (v && window)
        window->Amplifiermonitor1->setMute(static_cast<qint16>(a - 1), *v);
}

// Sends the volume, then updates the panel with the requested value and every open V/W window with
// the value the control reports back. The control is fetched again for each window, as it may have
// gone in the meantime.
void frmAssistant::volumeChange(qint16 channel, qint16 volume)
{
    const QPointer<frmAssistant> self(this);
    const qint16 id = idDevice();
    const Amplifiers r = readStatus();
    const qint16 a = amplifierChannel(channel, r.intNChannel);
    ocxTeranox *c = control();
    if (!c || a == 0)
        return;
    c->SetVolume(id, a, volume);
    if (!self)
        return;
    VexaControlAssistant1->setVolume(channel, volume);
    for (const QPointer<frmAmplifier> &w : vwWindowsOf(id)) {
        if (w && (c = control()))
            w->Amplifiermonitor1->setVolume(static_cast<qint16>(a - 1), c->Volume(a, id));
    }
}

void frmAssistant::setTemp(qint16 channel, qint16 value)
{
    const Amplifiers r = readStatus();
    // Here the channel names a temperature display, one for each pair, so with more than two
    // channels 1 and 2 are exchanged instead of going through amplifierChannel.
    const qint16 ch = r.intNChannel <= 2 ? channel : (channel == 1 ? 2 : 1);
    if (ocxTeranox *c = control())
        c->SetTemperature(idDevice(), ch, static_cast<qint16>(value * 17));
}

void frmAssistant::waveForm(qint16 channel, qint16 type, qint16 posNeg)
{
    const Amplifiers r = readStatus();
    if (!r.blnOn || m_blnWaveBusy)
        return;
    const QPointer<frmAssistant> self(this);
    // The flag turns away a second request while GetSamples is still running. Channel and type are
    // stored before the call because SamplesArrival reads them, however early the reply comes.
    m_blnWaveBusy = true;
    platform::BusyCursor busy;
    m_intWaveChannel = channel;
    m_intWaveType = type;
    VexaControlAssistant1->DisegnaAssi(channel);
    const qint16 ch = r.intNChannel > 2 ? amplifierChannel(channel, r.intNChannel) : channel;
    if (ocxTeranox *c = control())
        c->GetSamples(idDevice(), ch, type, posNeg);
    // The window may be destroyed during GetSamples, and writing the member would then touch freed
    // memory.
    if (self)
        m_blnWaveBusy = false;
}

QList<qint16> frmAssistant::trimSamples(QList<qint16> samples, qint16 waveType)
{
    // A capture that holds no more than the 50 samples to drop shows nothing.
    samples = samples.size() > 50 ? samples.mid(50) : QList<qint16>{};
    if (waveType == 1 || waveType == 3) {
        // Longer captures are cut and shorter ones filled with 0, so the drawing gets 701 points
        // in either case. Types other than 1, 2 and 3 keep their length.
        samples.resize(701, 0);
    } else if (waveType == 2) {
        samples.resize(151, 0);
        // Stretches the wave by a quarter about the midpoint 128: 128 stays 128 and 160 becomes
        // 168. The filling was done first, so a filled 0 becomes -32.
        for (qint16 &x : samples)
            x = static_cast<qint16>(std::nearbyint(x * 1.25 - 32));
    }
    return samples;
}

void frmAssistant::SamplesArrival(qint16, QList<qint16> samples)
{
    // The panel channel stored by waveForm is used for drawing, so the amplifier's own channel
    // order plays no part here. The span points into shown, which lives until the drawing call has
    // returned.
    const QList<qint16> shown = trimSamples(std::move(samples), m_intWaveType);
    VexaControlAssistant1->DisegnaFormaDOnda(m_intWaveChannel, std::span<const qint16>(shown.constData(), shown.size()));
}
