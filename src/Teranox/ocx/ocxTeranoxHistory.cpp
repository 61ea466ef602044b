// Long-term data that the status decoders keep in a record: the temperature
// history (a ring of 60 samples, one at most every two minutes) and the
// learning of each channel's average output impedance over a window that opens
// when the channel first carries signal. Both run on the platform tick, so
// tests drive them with a fake clock.
#include "ocxTeranoxReplies.h"

#include "Clock.h"

using namespace ocx_replies;

namespace {

constexpr quint32 kTemperatureEveryMs = 120000;
constexpr qint16 kRingSlots = 60;

} // namespace

void ocxTeranox::UpdateTemperatureHistory(qint16 intIdDevice, TemperaturePairs pairs)
{
    Amplifiers &rec = device(intIdDevice);
    const qint16 last = rec.intPuntTempIn - 1 < 1 ? kRingSlots : static_cast<qint16>(rec.intPuntTempIn - 1);
    const quint32 elapsed = platform::tickElapsed(static_cast<quint32>(rec.lngArrTempTick[last]),
                                                  platform::GetTickCount());
    if (elapsed <= kTemperatureEveryMs)
        return;
    const qint16 slot = rec.intPuntTempIn;
    const bool live = rec.blnOn && rec.blnMains;
    rec.btArrTemp12[slot] = live ? static_cast<quint8>(rec.intTemp0) : 0;
    switch (pairs) {
    case TemperaturePairs::ROne:
        rec.btArrTemp34[slot] = 0;
        rec.btArrTemp56[slot] = 0;
        break;
    case TemperaturePairs::TavoOne:
        break;
    case TemperaturePairs::ByChannels:
        rec.btArrTemp34[slot] = live && rec.intNChannel >= 4 ? static_cast<quint8>(rec.intTemp1) : 0;
        rec.btArrTemp56[slot] = live && rec.intNChannel >= 6 ? static_cast<quint8>(rec.intTemp2) : 0;
        break;
    }
    rec.lngArrTempTick[slot] = static_cast<qint32>(platform::GetTickCount());
    if (rec.lngFirstTempTick == 0)
        rec.lngFirstTempTick = rec.lngArrTempTick[slot];
    rec.intPuntTempIn = slot >= kRingSlots ? qint16(1) : static_cast<qint16>(slot + 1);
    raise(&ocxTeranox::TemperaturesChanged, intIdDevice, CloneAmp(intIdDevice));
}

void ocxTeranox::UpdateImpedanceLearning(qint16 intIdDevice, int intChannels, bool &blnFull)
{
    Amplifiers &rec = device(intIdDevice);
    for (int c = 0; c < intChannels; ++c) {
        if (isNoImpedance(rec.dblZOut[c]))
            continue;
        const bool signal = c == 0 ? rec.blnSignal0 : rec.blnSignal1;
        const auto now = static_cast<qint32>(platform::GetTickCount());
        if (rec.lngZFirstTickArrived[c] == 0 && rec.blnOn && rec.blnReady0 && signal)
            rec.lngZFirstTickArrived[c] = now;
        if (rec.lngZFirstTickArrived[c] == 0)
            continue;
        // Signed: a stored average (SetAverage) opens its window in the future.
        const auto elapsed = static_cast<qint32>(static_cast<quint32>(now)
                                                 - static_cast<quint32>(rec.lngZFirstTickArrived[c]));
        if (elapsed >= static_cast<qint32>(rec.intZAverageTime[c]) * 1000) {
            if (rec.lngZAverageCont[c] != 0) {
                const double average = rec.dblZOutAverageTemp[c] / rec.lngZAverageCont[c];
                if (average != rec.dblZOutAverage[c])
                    blnFull = true;
                rec.dblZOutAverage[c] = average;
            }
        } else {
            rec.dblZOutAverageTemp[c] += rec.dblZOut[c];
            rec.lngZAverageCont[c] += 1;
        }
    }
}

void ocxTeranox::RestartLearning()
{
    trapped("RestartLearning", [&] {
        for (Amplifiers &rec : m_arrDevices) {
            for (int c = 0; c <= 1; ++c) {
                rec.lngZFirstTickArrived[c] = 0;
                rec.dblZOutAverageTemp[c] = 0;
                rec.lngZAverageCont[c] = 0;
                rec.dblZOutAverage[c] = kNoImpedance;
            }
        }
    });
}
