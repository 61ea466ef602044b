/*
 * Links the R service panel with one two-channel amplifier and measures the load impedance from
 * captured waves. Readings and commands run between panel and control without any channel swap. A
 * waveform request starts a chain: waveForm asks for the voltage, VoltCurrSamplesArrival draws it
 * and asks for the current, and the two stored waves then go to ComputeLoadImpedance. Either
 * capture is repeated on the fine scale if the coarse one is too weak. The m_intWave and m_blnWave
 * members carry the state of this chain from one reply to the next.
 */
#include "frmAssistant_R.h"

#include "AmpHost.h"
#include "AmpInterf.h"
#include "AmpTest.h"
#include "Amp_R.h"
#include "OpenWindows.h"
#include "Ui.h"
#include "frmAmp_R.h"
#include "frmAssistant.h"
#include "LocaleNumber.h"
#include "ocxTeranox.h"

#include <OleColor.h>
#include <VexaControlAssistant_R.h>

#include <cmath>
#include <cstdlib>

namespace {

// One decimal, halves to even, in the shortest form in the user's locale form.
QString valueText(double v)
{
    return platform::localeNumber(std::nearbyint(v * 10) / 10, 'g', 12);
}

qint16 wholeOf(double v)
{
    // Halves go to the even neighbour, so 11.5 and 12.5 both give 12. The result has to fit a
    // qint16.
    return static_cast<qint16>(std::nearbyint(v));
}

} // namespace

frmAssistant_R::frmAssistant_R()
    : AssistantWindow(QStringLiteral("frmAssistant_R"), QStringLiteral("Assistant (NORDA R)"),
                      new VexaControlAssistant_R())
{
    VexaControlAssistant1 = static_cast<VexaControlAssistant_R *>(panel());
    VexaControlAssistant_R *p = VexaControlAssistant1;
    // No impedance has been measured yet, so both measured texts start empty.
    p->setZ1Osc(QString());
    p->setZ2Osc(QString());
    connect(p, &TechAssistantBase::Mute, this, [this](qint16 ch) { mute(ch); });
    connect(p, &TechAssistantBase::VolumeChange, this, [this](qint16 ch, qint16 v) { volumeChange(ch, v); });
    connect(p, &TechAssistantBase::SetTemp, this, [this](qint16 ch, qint16 v) {
        if (ocxTeranox *c = control())
            c->SetTemperature(idDevice(), ch, static_cast<qint16>(v * 17));
    });
    connect(p, &TechAssistantBase::WaveForm, this,
            [this](qint16 ch, qint16 type, qint16 pn) { waveForm(ch, type, pn); });
}

AssistantWindow *frmAssistant_R::otherSeriesWindow(const Amplifiers &r)
{
    // The reverse of the check in frmAssistant: a V/W amplifier gets a new V/W window, and null
    // means this window can stay.
    return r.deviceModel->InnerModel() == Device_Model::MODEL_VW_Amplifier ? new frmAssistant() : nullptr;
}

void frmAssistant_R::ShowTestResults(const Amplifiers &r)
{
    VexaControlAssistant_R *p = VexaControlAssistant1;
    p->setChkTest(5, r.blnMains);
    p->setMainPresence(r.blnMains);
    if (!r.blnOn) {
        ClearReadings();
        return;
    }
    p->setChkTest(0, r.intTemp0 <= 70);
    // The power supply arrays are used from index 1, one entry for each channel. Both channels
    // have to reach the limit, so 100 and 99 together fail.
    p->setChkTest(1, r.intPowP[1] >= 100 && r.intPowP[2] >= 100);
    p->setChkTest(2, r.intPowN[1] <= -100 && r.intPowN[2] <= -100);
    p->setChkTest(3, r.intA12p >= 10);
    p->setChkTest(4, r.intA12m <= -10);
}

void frmAssistant_R::ClearReadings()
{
    VexaControlAssistant_R *p = VexaControlAssistant1;
    p->setTemperature(1, 0);
    p->ClearTest();
    for (qint16 ch : {1, 2, 0})
        p->setProtection(ch, false);
    p->setSignal(1, false);
    p->setSignal(2, false);
    p->setVolume(1, 0);
    p->setVolume(2, 0);
    p->setVolumeSlider(1, 0);
    p->setVolumeSlider(2, 0);
    p->setPowerOn(false);
    for (qint16 pair : {2, 1}) {
        p->setVPPower(pair, 0);
        p->setVNPower(pair, 0);
    }
    for (qint16 pair : {2, 1}) {
        p->setVPAux(pair, 0);
        p->setVNAux(pair, 0);
    }
    p->setClock(1, false);
    p->setReady(1, false);
    p->DisegnaAssi(1);
    p->DisegnaAssi(2);
    for (qint16 ch = 0; ch <= 2; ++ch)
        p->setMute(ch, false);
}

QString frmAssistant_R::polledImpedanceText(double z)
{
    // Exactly 100 still counts as a number and gives "Z=100 Ohm". Values are rounded to one
    // decimal, and a whole number has no decimal: 7.96 is shown as 8.
    return z > 100 ? QStringLiteral("Z = HiZ") : QStringLiteral("Z=") + valueText(z) + QStringLiteral(" Ohm");
}

QString frmAssistant_R::measuredImpedanceText(const std::optional<double> &z)
{
    // An empty value means the captures were too short to compute anything, which is different
    // from a high impedance.
    if (!z)
        return QStringLiteral("Z = ---");
    // The limit is tested before rounding, so 49.96 isn't high yet and is shown as 50.
    return *z >= 50 ? QStringLiteral("Z = Hi (>50Ohm)") : QStringLiteral("Z = ") + valueText(*z) + QStringLiteral("Ohm");
}

void frmAssistant_R::pushReadings(const Amplifiers &r)
{
    VexaControlAssistant_R *p = VexaControlAssistant1;
    // While the amplifier is off only the measured impedances are emptied, as they belong to an
    // earlier capture. The other readings are left as they are; ClearReadings resets those.
    if (!r.blnOn) {
        p->setZ1Osc(QString());
        p->setZ2Osc(QString());
        return;
    }
    ocxTeranox *c = control();
    const qint16 id = idDevice();
    const auto abs16 = [](qint16 v) { return static_cast<qint16>(std::abs(v)); };
    p->setVPPower(1, r.intPowP[1]);
    p->setVNPower(1, abs16(r.intPowN[1]));
    p->setVPPower(2, r.intPowP[2]);
    p->setVNPower(2, abs16(r.intPowN[2]));
    p->setVPAux(1, r.intA12p);
    p->setVNAux(1, abs16(r.intA12m));
    p->setMainsV(abs16(r.intMainsV));
    p->setMainsI(abs16(r.intMainsI));
    p->setClock(1, r.blnCk12);
    p->setReady(1, r.blnReady0);
    p->setIGBT(r.blnPS_IGBT);
    p->setVaux(r.blnPS_Vaux);
    p->setBoost(r.blnPS_Boost);
    // dblZOut counts channels from 0, unlike intPowP and intPowN above, which are used from 1.
    p->setZ1(polledImpedanceText(r.dblZOut[0]));
    p->setZ2(polledImpedanceText(r.dblZOut[1]));
    p->setVext(r.intVext);
    p->setTemperature(1, r.intTemp0);
    p->setProtection(1, c->ProtectionStatus(1, id));
    p->setProtection(2, c->ProtectionStatus(2, id));
    p->setProtection(0, c->ProtectionStatus(1, id) || c->ProtectionStatus(0, id));
    p->setSignal(1, c->SignalStatus(1, id));
    p->setSignal(2, c->SignalStatus(2, id));
    p->setVolume(1, c->Volume(1, id));
    p->setVolume(2, c->Volume(2, id));
    if (!sliderRefreshDue())
        return;
    for (qint16 ch = 1; ch <= 2; ++ch) {
        // Turns the stored attenuation into a fader position, the reverse of what volumeChange
        // does: 30 gives 0, 10 gives 10 and 0 gives 15. An odd attenuation lies between two
        // positions and goes to the even one, so 7 gives 11.5 and then 12.
        if (!p->VolumeSliderButtonDown(ch))
            p->setVolumeSlider(ch, wholeOf((30 - c->Volume(ch, id)) / 2.0));
    }
    p->setPowerOn(r.blnOn);
    p->setMute(1, r.blnMute0);
    p->setMute(2, r.blnMute1);
}

void frmAssistant_R::stopVirtualTemperature()
{
    VexaControlAssistant1->setTimerVirtualTemp12(false);
}

bool frmAssistant_R::generalInformationLines(qint16 id, QStringList &lines)
{
    AmpTest::GeneralInformation i;
    if (!AmpTest::ReadGeneralInformationSync(id, i))
        return false;
    lines = {QStringLiteral("General: ") + i.general, QStringLiteral("Fw Ver: ")};
    // The third field holds several firmware versions separated by slashes. The added slash makes
    // the last piece an empty one, which the loop leaves out: "A/B" splits into A, B and an empty
    // piece, giving two lines.
    const QStringList firmware = (i.third + QLatin1Char('/')).split(QLatin1Char('/'));
    for (int n = 0; n < firmware.size() - 1; ++n)
        lines.append(QStringLiteral("    ") + firmware.at(n));
    lines += {QStringLiteral("SN Amplifier: ") + i.amplifierSerial,
              QStringLiteral("WORKING TIME: ") + i.workingTime,
              QStringLiteral("TURN ON NUMBER: ") + i.turnOns,
              QStringLiteral("PROTECTION TIMES NUMBER: ") + i.protections,
              QStringLiteral("MEAN TEMPERATURE: ") + i.meanTemperature};
    return true;
}

QString frmAssistant_R::EventoR2Str(qint16, const QString &strEvento) const
{
    return AmpTest::REventText(strEvento);
}

bool frmAssistant_R::followsPower(const QWidget *window) const
{
    // An R amplifier is shown by an R window: it follows the command at once
    // instead of at the next status push.
    return ampwindows::isAmpWindow(window);
}

void frmAssistant_R::mute(qint16 channel)
{
    const qint16 id = idDevice();
    // A QPointer, because the window may close while toggleMute runs below.
    QPointer<frmAmp_R> window;
    for (QWidget *w : platform::OpenWindows::list()) {
        AmpInterf *a = ampwindows::ampInterf(w);
        if (a && a->AmpInterf_IdDevice() == id) {
            // A window without an R monitor (the TAVO window) is passed over.
            window = qobject_cast<frmAmp_R *>(w);
            // The search ends at the first window showing this amplifier, even if the cast gave
            // null; the mute is then sent without being mirrored.
            break;
        }
    }
    if (channel == 0) {
        const auto v = toggleMute(0, 0, {1, 2});
        if (v && window) {
            // The monitor counts its two channels from 0, the panel and toggleMute from 1.
            window->Amplifiermonitor1->setMute(0, *v);
            window->Amplifiermonitor1->setMute(1, *v);
        }
    } else if (channel == 1 || channel == 2) {
        const auto v = toggleMute(channel, channel);
        if (v && window)
            window->Amplifiermonitor1->setMute(static_cast<qint16>(channel - 1), *v);
    }
}

void frmAssistant_R::volumeChange(qint16 channel, qint16 value)
{
    const QPointer<frmAssistant_R> self(this);
    const qint16 id = idDevice();
    ocxTeranox *c = control();
    if (!c)
        return;
    // The panel sends a fader position and the amplifier takes an attenuation: position 15 is sent
    // as 0, position 10 as 10 and position 0 as 30.
    c->SetVolume(id, channel, static_cast<qint16>(30 - 2 * value));
    if (!self || !(c = control()))
        return;
    // Read back instead of reusing the value sent, so the panel and the monitors show what the
    // control actually holds.
    const qint16 stored = c->Volume(channel, id);
    VexaControlAssistant1->setVolume(channel, stored);
    // The R monitor takes an attenuation in dB, the value the amplifier now
    // holds, not a fader position.
    for (QWidget *w : platform::OpenWindows::list()) {
        auto *r = qobject_cast<frmAmp_R *>(w);
        if (r && r->Amplifiermonitor1->IdDevice() == id)
            r->Amplifiermonitor1->SetVolume(static_cast<qint16>(channel - 1), stored);
    }
}

// ---- capture and load impedance -------------------------------------------------

void frmAssistant_R::waveForm(qint16 channel, qint16 type, qint16 posNeg)
{
    // Starts a measurement unless the amplifier is off or another request is still being issued.
    // The members set below must all be in place before requestCapture, as the replies work from
    // them alone.
    if (!readStatus().blnOn || m_blnWaveBusy)
        return;
    const QPointer<frmAssistant_R> self(this);
    m_blnWaveBusy = true;
    platform::BusyCursor busy;
    VexaControlAssistant1->DisegnaAssi(channel);
    static const qint16 frequencies[] = {100, 1000, 10000, 20000};
    // The type picks the test frequency from the table. A type outside 0 to 3 leaves the previous
    // frequency in force.
    if (type >= 0 && type <= 3)
        m_intWaveFreq = frequencies[type];
    m_intWaveType = type;
    m_intWaveChannel = channel;
    m_intWavePosNeg = posNeg;
    // 1 stands for the voltage and 2 for the current. The voltage comes first, on the coarse
    // scale.
    m_intWaveVoltCurrent = 1;
    m_blnWaveFine = false;
    requestCapture(true);
    if (self)
        m_blnWaveBusy = false;
}

// Repeats the request for whatever the members describe. The argument must be the opposite of
// m_blnWaveFine, since the reply is scaled by that member and doesn't say which scale it has.
void frmAssistant_R::requestCapture(bool coarse)
{
    // The state is set before the request: its reply may arrive inside it.
    if (ocxTeranox *c = control())
        c->GetVoltCurrSamples(idDevice(), m_intWaveChannel, m_intWaveFreq, m_intWavePosNeg, m_intWaveVoltCurrent,
                              coarse);
}

// Handles one reply and decides what comes next. A measurement takes between two and four replies:
// voltage and current, each with a possible second capture on the fine scale. Nothing may follow a
// requestCapture here except the return, because a nested reply may already have moved the state
// on.
void frmAssistant_R::VoltCurrSamplesArrival(qint16, QList<qint16> samples)
{
    samples = samples.size() > 10 ? samples.mid(10) : QList<qint16>{};
    static const qint16 lengths[] = {600, 400, 100, 70};
    const qint16 n = m_intWaveType >= 0 && m_intWaveType <= 3 ? lengths[m_intWaveType] : 0;
    // A weak or empty coarse capture is asked for again on the fine scale. With m_blnWaveFine
    // already set the samples are taken as they are, so a silent channel can't cause endless
    // requests.
    if (!IsEnough(samples) && !m_blnWaveFine) {
        m_blnWaveFine = true;
        requestCapture(false);
        return;
    }
    if (m_blnWaveFine)
        UnfoldFineSamples(samples);
    // The order matters: fine samples have to be unfolded before their mean is worth anything, and
    // the display window is chosen from centred samples.
    DeTrend(samples);
    const QList<qint16> shown = SelectDisplayWindow(n, samples, m_blnWaveFine);
    const bool voltage = m_intWaveVoltCurrent == 1;
    VexaControlAssistant1->DisegnaFormaDOnda(m_intWaveChannel, std::span<const qint16>(shown.constData(), shown.size()),
                                             voltage ? 0.88 : 0.85,
                                             voltage ? widgets::oleRgb(0, 255, 0) : widgets::oleRgb(255, 0, 0),
                                             voltage);
    // Brings a coarse capture to the fine scale, which is four times as sensitive, so voltage and
    // current can be compared whichever scale each was taken on. It comes after the drawing, which
    // expects the samples unexpanded.
    if (!m_blnWaveFine)
        ExpandCoarseSamples(samples);
    if (voltage) {
        // The voltage is stored and the state switched to the current before the next request,
        // whose reply may arrive inside the call. The current starts again on the coarse scale,
        // even if the voltage needed the fine one.
        m_arrWaveVoltage = samples;
        m_intWaveVoltCurrent = 2;
        m_blnWaveFine = false;
        requestCapture(true);
        return;
    }
    m_arrWaveCurrent = samples;
    const QString text = measuredImpedanceText(ComputeLoadImpedance(m_arrWaveVoltage, m_arrWaveCurrent));
    if (m_intWaveChannel == 1)
        VexaControlAssistant1->setZ1Osc(text);
    else
        VexaControlAssistant1->setZ2Osc(text);
    m_blnWaveFine = false;
}

// Tells whether the wave swings far enough from the midpoint 128 to be used. More than 20 is
// needed on either side: 149 or 107 is enough, 148 or 108 is not.
bool frmAssistant_R::IsEnough(const QList<qint16> &samples)
{
    if (samples.isEmpty())
        return false;
    qint16 high = samples.first();
    qint16 low = samples.first();
    for (int i = 2; i < samples.size(); ++i) {
        high = std::max(high, samples.at(i));
        low = std::min(low, samples.at(i));
    }
    const auto beyond = [](int v) { return v - 128 > 20 || v - 128 < -20; };
    return beyond(high) || beyond(low);
}

// Moves the samples so that their mean lies at 128; a slope in the signal stays. With a mean of
// 131 a sample of 134 becomes 131. The mean is rounded to a whole number, so the centre may be off
// by up to a half.
void frmAssistant_R::DeTrend(QList<qint16> &samples)
{
    if (samples.isEmpty())
        return;
    qint64 sum = 0;
    for (qint16 s : samples)
        sum += s;
    const auto mean = static_cast<qint16>(std::nearbyint(static_cast<double>(sum) / samples.size()));
    for (qint16 &s : samples)
        s = static_cast<qint16>(s + 128 - mean);
}

QList<qint16> frmAssistant_R::SelectDisplayWindow(qint16 n, const QList<qint16> &samples, bool fine)
{
    const int u = static_cast<int>(samples.size()) - 1;
    if (u < 0)
        return {};
    int best = 0;
    qint64 bestSum = -1;
    // Looks for the start whose n samples have the largest sum of absolute values; on a tie the
    // earliest start wins. With 701 samples and n = 600 the starts 0 to 99 are tried. If the
    // capture is too short for any start, best stays 0.
    for (int i = 0; i <= u - n && i + n < u; ++i) {
        qint64 sum = 0;
        for (int j = i; j < i + n; ++j)
            sum += std::abs(samples.at(j));
        if (sum > bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    // The last start is never summed (it stays 0): with every sum 0 the display starts at 0.
    if (bestSum == 0)
        best = 0;
    // Fine samples are shrunk about the midpoint so both scales are drawn at the same height: 168
    // lies 40 above 128 and is drawn at 138.
    const double divisor = fine ? 4.0 : 1.0;
    QList<qint16> out;
    // A capture shorter than the display shows what it has.
    for (int j = 0; j <= n && best + j <= u; ++j)
        out.append(wholeOf((samples.at(best + j) - 128) / divisor + 128));
    return out;
}

// Fine samples are bytes with their sign about 0 and are moved to the midpoint 128 that the other
// steps use. A 5 becomes 133, and 250, which stands for -6, becomes 122. A value of 128 is left as
// it is.
void frmAssistant_R::UnfoldFineSamples(QList<qint16> &samples)
{
    for (qint16 &s : samples) {
        if (s < 128)
            s = static_cast<qint16>(s + 128);
        else if (s > 128)
            s = static_cast<qint16>(s - 128);
    }
}

void frmAssistant_R::ExpandCoarseSamples(QList<qint16> &samples)
{
    // The midpoint grows as well, from 128 to 512. That does no harm, since ComputeLoadImpedance
    // takes the mean out of each wave. Samples must stay below 8192 to fit.
    for (qint16 &s : samples)
        s = static_cast<qint16>(s * 4);
}

// Gives the size of the impedance as the ratio of the voltage's swing to the current's, without
// any phase. At least 22 current samples are needed, and as many of the voltage; otherwise the
// result is empty. Samples are used from index 1, so the first one plays no part.
std::optional<double> frmAssistant_R::ComputeLoadImpedance(const QList<qint16> &voltage, const QList<qint16> &current)
{
    const int n = static_cast<int>(current.size()) - 1;
    if (n <= 20 || voltage.size() < current.size())
        return std::nullopt;
    std::vector<double> v(static_cast<size_t>(n + 1)), c(static_cast<size_t>(n + 1));
    double sumV = 0, sumC = 0;
    for (int i = 1; i <= n; ++i) {
        v[i] = voltage.at(i) * 1.5625 * 1.2;
        c[i] = current.at(i) * 0.78125 * 1.25;
        sumV += v[i];
        sumC += c[i];
    }
    for (int i = 1; i <= n; ++i) {
        v[i] -= sumV / n;
        c[i] -= sumC / n;
    }
    std::vector<double> cc(static_cast<size_t>(n + 1));
    for (int j = 11; j <= n - 10; ++j) {
        // Takes a twentieth of the voltage's step from the current, the share that follows the
        // slope of the voltage: a step of 20 removes 1. The ten samples at each end are left out,
        // which also keeps j - 1 inside the vector.
        const double e = (v[j] * 0.25 - v[j - 1] * 0.25) / 5;
        cc[j] = c[j] - e;
    }
    // The number of samples from 11 to n - 10: with n = 100 these are 11 to 90, which makes 80.
    const int m = n - 20;
    double sv = 0, sc = 0;
    for (int j = 11; j <= n - 10; ++j) {
        sv += v[j];
        sc += cc[j];
    }
    double qv = 0, qc = 0;
    for (int j = 11; j <= n - 10; ++j) {
        // The mean is taken out a second time, because the shortened range has a mean of its own.
        const double dv = v[j] - sv / m;
        const double dc = cc[j] - sc / m;
        qv += dv * dv;
        qc += dc * dc;
    }
    // Both sums cover the same m samples, so dividing each by m would cancel out. With qv = 6400
    // and qc = 100 the result is just under 80 / 10 = 8. The small addend prevents a division by
    // zero: a voltage without current gives a very large value, which is shown as high impedance.
    return std::sqrt(qv) / (std::sqrt(qc) + 0.0001);
}
