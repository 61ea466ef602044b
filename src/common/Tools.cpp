#include "Tools.h"
#include "CommonError.h"
#include "Crc16.h"
#include "Clock.h"
#include "DevelopmentRun.h"
#include "Wait.h"
#include "LocaleNumber.h"

#include <QLocale>
#include <bit>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

// --- block primitives --------------------------------------------------------

qint32 Tools::CalculateCrc16(const QByteArray &strToCompute) const
{
    if (strToCompute.isEmpty())
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return crc16::compute(strToCompute);
}

QByteArray Tools::FormatLittleEndian(qint32 lngValue, qint16 intNDigit) const
{
    if (intNDigit < 0)
        throw CommonError(CommonError::Kind::InvalidArgument);
    const auto pattern = static_cast<quint32>(lngValue);
    QByteArray out(intNDigit, '\0');
    for (int i = 0; i < intNDigit && i < 4; ++i)
        out[i] = static_cast<char>((pattern >> (8 * i)) & 0xFF);
    return out;
}

qint32 Tools::ConvertLittleEndianToLong(const QByteArray &strToConvert, bool blnUseUnSigned) const
{
    // Zero bytes beyond the fourth add nothing; any other byte there, or a
    // fourth byte of 128 or more, makes the value too big for a Long.
    qint64 sum = 0;
    for (qsizetype i = 0; i < strToConvert.size(); ++i) {
        const auto byte = static_cast<quint8>(strToConvert.at(i));
        if (byte == 0)
            continue;
        if (i >= 4)
            return -1;
        sum += static_cast<qint64>(byte) << (8 * i);
    }
    if (sum > std::numeric_limits<qint32>::max())
        return -1;
    const auto value = static_cast<qint32>(sum);
    if (strToConvert.size() >= 3 || blnUseUnSigned)
        return value;
    return value >= 32768 ? value - 65536 : value;
}

float Tools::String2Float(const QByteArray &strValue) const
{
    return crc16::hexAsciiToFloat(strValue);
}

QByteArray Tools::FloatToLittleEndian(float sngValue) const
{
    // The four bytes of the single's bit pattern, least significant first
    // (what reading Float2String's hex digits back pair by pair gives). The
    // settings checksums of every status reply go through here.
    const auto pattern = std::bit_cast<quint32>(sngValue);
    const char bytes[4] = {static_cast<char>(pattern & 0xFF), static_cast<char>((pattern >> 8) & 0xFF),
                           static_cast<char>((pattern >> 16) & 0xFF), static_cast<char>((pattern >> 24) & 0xFF)};
    return QByteArray(bytes, 4);
}

QByteArray Tools::Float2String(float sngValue) const
{
    return crc16::floatToHexAscii(sngValue);
}

// --- conversions and waits ---------------------------------------------------

namespace {
void checkRange(double minVal, double maxVal, qint32 NDiv)
{
    if (NDiv == 0 || maxVal == minVal)
        throw CommonError(CommonError::Kind::DivisionByZero);
}
} // namespace

double Tools::ScaleVal(double value, double minVal, double maxVal, qint32 NDiv) const
{
    checkRange(minVal, maxVal, NDiv);
    return minVal + (maxVal - minVal) / NDiv * value;
}

double Tools::ReverseScaleVal(double value, double minVal, double maxVal, qint32 NDiv) const
{
    checkRange(minVal, maxVal, NDiv);
    double steps = (value - minVal) / ((maxVal - minVal) / NDiv);
    if (steps < 0)
        steps = 0;
    if (steps > NDiv)
        steps = NDiv;
    return steps;
}

void Tools::Delay(qint64 lngMillisecond) const
{
    // Elapsed time is the unsigned difference of two ticks, so a wrap of the
    // counter during the wait does not end it early or make it endless.
    const quint32 start = platform::GetTickCount();
    const auto elapsed = [start] { return static_cast<qint64>(platform::tickElapsed(start, platform::GetTickCount())); };
    for (qint64 done = elapsed(); done < lngMillisecond; done = elapsed())
        platform::waitUntil([&] { return elapsed() >= lngMillisecond; }, lngMillisecond - done);
}

bool Tools::IsDebug() const
{
    return platform::isDevelopmentRun();
}

QString Tools::GetANSIShortFormat(const QDateTime &dt) const
{
    return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {
// The separator that the locale's time format puts after the hours; a colon
// when the format shows none.
QString timeSeparator()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    qsizetype i = 0;
    while (i < format.size() && format.at(i) != u'h' && format.at(i) != u'H')
        ++i;
    while (i < format.size() && (format.at(i) == u'h' || format.at(i) == u'H'))
        ++i;
    if (i < format.size() && !format.at(i).isLetterOrNumber() && !format.at(i).isSpace() && format.at(i) != u'\'')
        return format.at(i);
    return QStringLiteral(":");
}
} // namespace

QString Tools::GetANSILongFormat(const QDateTime &dt) const
{
    const QString sep = timeSeparator();
    const QTime t = dt.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return GetANSIShortFormat(dt) + u' ' + two(t.hour()) + sep + two(t.minute()) + sep + two(t.second());
}

double Tools::ChangeDecimalPoint(const QString &strValue) const
{
    // The leading number in any locale's form or with either decimal point; a
    // number beyond a double reads as infinity, which callers tell apart (a
    // dialog keeps such a box open).
    return platform::leadingValueOrInfinity(strValue);
}

QString Tools::FormatNumber(double dblValue, qint16 intNDecimal) const
{
    const int decimals = intNDecimal < 0 ? 0 : intNDecimal;
    const double scale = std::pow(10.0, decimals);
    double rounded = std::nearbyint(dblValue * scale) / scale;
    if (!std::isfinite(rounded))
        rounded = dblValue;
    return platform::localeNumber(rounded, 'f', decimals);
}

Device_Model Tools::GetDeviceModelFromPrefix(const QByteArray &strArrived) const
{
    if (strArrived.size() < 2)
        return Device_Model::MODEL_VW_Amplifier;
    struct Prefix { const char *text; Device_Model model; };
    static constexpr Prefix prefixes[] = {
        {"R2", Device_Model::MODEL_R5_Amplifier},
        {"R1", Device_Model::MODEL_R4_Amplifier},
        {"R0", Device_Model::MODEL_R3_Amplifier},
        {"R4", Device_Model::MODEL_R2_Amplifier},
        {"R3", Device_Model::MODEL_R6_Amplifier},
        {"R5", Device_Model::Model_R1_Amplifier},
        {"T0", Device_Model::MODEL_TAVO},
    };
    for (const Prefix &p : prefixes) {
        if (strArrived.at(0) == p.text[0] && strArrived.at(1) == p.text[1])
            return p.model;
    }
    return Device_Model::MODEL_VW_Amplifier;
}

namespace {
template <typename List, typename Match>
bool findFirst(const List &values, qint16 &intIndex, Match match)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (match(values.at(i))) {
            if (i > std::numeric_limits<qint16>::max())
                throw CommonError(CommonError::Kind::Overflow);
            intIndex = static_cast<qint16>(i);
            return true;
        }
    }
    return false;
}
} // namespace

bool Tools::IsInArrayString(const QString &strToFind, const QList<QString> &arrStrValues, qint16 &intIndex) const
{
    return findFirst(arrStrValues, intIndex, [&](const QString &v) { return v == strToFind; });
}

bool Tools::IsInArrayInt(qint16 intToFind, const QList<qint16> &arrIntValues, qint16 &intIndex) const
{
    return findFirst(arrIntValues, intIndex, [&](qint16 v) { return v == intToFind; });
}

bool Tools::IsInArrayGain(qint16 intToFind, const QList<udtCheckGainReduction> &arrUdtValues, qint16 &intIndex) const
{
    return findFirst(arrUdtValues, intIndex, [&](const udtCheckGainReduction &v) { return v.intIdDevice == intToFind; });
}

float Tools::dBToLin(float dblValuedB) const
{
    const double lin = std::pow(10.0, static_cast<double>(dblValuedB) / 20.0);
    if (std::isnan(lin) || std::fabs(lin) > FLT_MAX)
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<float>(lin);
}

float Tools::LinTodB(float dblValueLin) const
{
    if (!(dblValueLin > 0)) // also NaN
        throw CommonError(CommonError::Kind::InvalidArgument);
    return static_cast<float>(20.0 * std::log10(static_cast<double>(dblValueLin)));
}
