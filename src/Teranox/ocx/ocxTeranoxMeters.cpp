// Replies passed on to the host as plain numbers: level meters (with the
// gain reductions of a TAVO amplifier), temperature series and waveform and
// voltage/current samples.
//
// The level meter is the reply the poll asks for most: its handler touches
// only the device's fault countdown and raises its events with integers; it
// copies no record.
#include "ocxTeranoxReplies.h"

#include "Tools.h"

#include <cmath>

using namespace ocx_replies;

namespace {

// An R-series meter byte as a level of 0 to 15.
qint16 rLevel(int value)
{
    return static_cast<qint16>(std::min(15.0, std::nearbyint(value / 9.0)));
}

// The value of a group of digits, 0 when it cannot be read (the sample
// replies go on past a bad group).
qint16 groupOrZero(const QByteArray &text, qsizetype from)
{
    try {
        return static_cast<qint16>(hexValue(text.constData() + from, std::min<qsizetype>(2, text.size() - from)));
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace

qint16 ocxTeranox::ConvertiTemperatura(const QByteArray &strRaw)
{
    qint16 result = 0;
    trapped("ConvertiTemperatura", [&] {
        result = vwTemperature(hexValue(strRaw.constData(), strRaw.size()));
    });
    return result;
}

void ocxTeranox::clsamp_LevmonArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    trappedReply("LevmonArrival", strReturn, [&] {
        if (Amplifiers *rec = findDevice(intIdDevice); rec && StatusesArrive(intIdDevice))
            rec->intConnected = m_intNumFaultConnected;
        std::array<qint16, 6> in{};
        std::array<qint16, 6> out{};
        const HexText s(strReturn);
        const Device_Model family = tools().GetDeviceModelFromPrefix(strReturn);
        if (family == Device_Model::MODEL_VW_Amplifier) {
            for (int c = 0; c < 6; ++c) {
                in[c] = static_cast<qint16>(s.digits(1 + c, 1));
                out[c] = static_cast<qint16>(s.digits(7 + c, 1));
            }
        } else if (ModelType::IsRSeries(family)) {
            in[0] = rLevel(s.byte(3));
            in[1] = rLevel(s.byte(5));
            out[0] = rLevel(s.byte(7));
            out[1] = rLevel(s.byte(9));
        } else if (family == Device_Model::MODEL_TAVO) {
            const auto level = [&](int position) { return ConvertAsciiByteToInt(midView(strReturn, position - 1, 4)); };
            in[0] = level(3);
            in[1] = level(7);
            in[2] = level(11);
            for (int c = 0; c < 6; ++c)
                out[c] = level(15 + 4 * c);
            in[3] = level(39);
            std::array<qint16, 8> reduction{};
            for (int g = 0; g < 8; ++g)
                reduction[g] = ConvertAsciiByteToInt(midView(strReturn, 42 + 2 * g, 2));
            raise(&ocxTeranox::TAVOGainReductionArrival, intIdDevice, qint16(1), reduction[0], reduction[1],
                  reduction[2], reduction[3], reduction[4], reduction[5], reduction[6], reduction[7]);
        }
        raise(&ocxTeranox::LevmonArrival, intIdDevice, in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1],
              out[2], out[3], out[4], out[5]);
    });
}

void ocxTeranox::clsamp_TemperatureArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    trapped("clsamp_TemperatureArrival", [&] {
        // R-series amplifiers report degrees, the others the raw sensor codes.
        const bool degrees = strReturn.startsWith('R');
        const QByteArray text = PrefixEliminator(strReturn);
        QList<qint16> values;
        for (qsizetype from = 0; from < text.size(); from += 2) {
            const QByteArray group = text.mid(from, 2);
            values.append(degrees ? static_cast<qint16>(hexValue(group.constData(), group.size()))
                                  : ConvertiTemperatura(group));
        }
        if (values.isEmpty())
            throw CommonError(CommonError::Kind::SubscriptOutOfRange);
        raise(&ocxTeranox::TemperatureArrival, intIdDevice, values);
    });
}

void ocxTeranox::clsamp_GetSamplesArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    const QByteArray text = PrefixEliminator(strReturn);
    QList<qint16> samples{0};
    // Whole groups only: a last single digit is no sample.
    for (qsizetype from = 0; from + 1 < text.size(); from += 2)
        samples.append(groupOrZero(text, from));
    trapped("GetSamplesArrival", [&] { raise(&ocxTeranox::SamplesArrival, intIdDevice, samples); });
}

void ocxTeranox::clsamp_GetVoltCurrArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    const QByteArray text = PrefixEliminator(strReturn);
    // The first group is no sample.
    const auto count = static_cast<qsizetype>(std::nearbyint(static_cast<double>(text.size()) / 2.0 - 1.0));
    QList<qint16> samples;
    for (qsizetype i = 0; i < count; ++i)
        samples.append(2 * i + 2 < text.size() ? groupOrZero(text, 2 * i + 2) : qint16(0));
    trapped("GetVoltCurrArrival", [&] { raise(&ocxTeranox::VoltCurrSamplesArrival, intIdDevice, samples); });
}
