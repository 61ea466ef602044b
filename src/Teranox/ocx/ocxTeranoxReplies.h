#pragma once
// What the reply decoders of the network control share: reading the numbers
// of a reply text and the single-precision impedance markers. Private to the
// control's own files.
#include "ocxTeranox.h"

#include "Clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ocx_replies {

// The failure of a field that is not a number, as the decoders log it.
class TypeMismatch : public std::runtime_error
{
public:
    TypeMismatch() : std::runtime_error("Type mismatch") {}
};

class OverflowError : public std::runtime_error
{
public:
    OverflowError() : std::runtime_error("Overflow") {}
};

inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The unsigned value of a run of hexadecimal digits (either case). An empty
// run or another character is a type mismatch. A run of any length may come
// in from outside: a value past int's range reads as int's largest.
inline int hexValue(const char *digits, qsizetype count)
{
    if (count <= 0)
        throw TypeMismatch();
    qint64 value = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int d = hexDigit(digits[i]);
        if (d < 0)
            throw TypeMismatch();
        value = std::min<qint64>(value * 16 + d, std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

// The attenuation a V/W volume's wire byte stands for: the byte is
// (30 - attenuation) / 2.
inline qint16 vwVolume(int wireByte)
{
    return static_cast<qint16>(30 - 2 * wireByte);
}

// The bytes QByteArray::mid would copy, without the copy: replies are read
// field by field, and the level meter of every amplifier comes in 33 times a
// second.
inline QByteArrayView midView(const QByteArray &text, qsizetype position, qsizetype length)
{
    const qsizetype size = text.size();
    if (position > size)
        return {};
    if (position < 0) {
        if (length < 0 || length + position >= size)
            return QByteArrayView(text);
        if (length + position <= 0)
            return {};
        length += position;
        position = 0;
    } else if (length < 0 || length > size - position) {
        length = size - position;
    }
    return QByteArrayView(text.constData() + position, length);
}

// A reply text read field by field at 1-based positions, the way the
// amplifier writes its numbers: two hexadecimal digits a byte, a 16-bit
// value as its high byte then its low byte. A field that reaches past the
// end of the text is read from what of it is there (a last single digit
// alone), and fails only when nothing of it is there.
class HexText
{
public:
    explicit HexText(const QByteArray &text) : m_text(text) {}

    qsizetype size() const { return m_text.size(); }
    int digits(int position, int count) const
    {
        const qsizetype from = position - 1;
        const qsizetype available = from < m_text.size() ? std::min<qsizetype>(count, m_text.size() - from) : 0;
        return hexValue(m_text.constData() + from, available);
    }
    int byte(int position) const { return digits(position, 2); }
    int word(int position) const { return byte(position) * 256 + byte(position + 2); }
    bool bit(int position, int n) const { return (byte(position) >> n & 1) != 0; }

private:
    const QByteArray &m_text;
};

// "No measurement" (655.35) and "family without measurement" (655.34), kept
// as single-precision values widened to double and compared in single precision.
inline const double kNoImpedance = static_cast<double>(655.35f);
inline const double kNoImpedanceVw = static_cast<double>(655.34f);

inline bool isNoImpedance(double value)
{
    return static_cast<float>(value) == 655.35f;
}

// A settings block's checksum is not compared this long after the PC last
// set one of its values: the amplifier may not have taken the change yet.
constexpr quint32 kSettingGraceMs = 1500;

// The degrees a V/W temperature sensor's code stands for (0 for the codes of
// no sensor).
inline qint16 vwTemperature(int code)
{
    return code <= 2 ? qint16(0) : static_cast<qint16>(std::nearbyint(code * 0.422 + 20.7));
}

// The temperatures that count: the event list turns high at 70 degrees, the
// temperature alarm is raised above 70.
constexpr qint16 kTemperatureHigh = 70;
inline bool temperatureListedHigh(qint16 degrees)
{
    return degrees >= kTemperatureHigh;
}
inline bool temperatureAlarm(qint16 degrees)
{
    return degrees > kTemperatureHigh;
}

// The amplifier's change counter is newer than the stored one: it went up,
// or its 16 bits wrapped and it restarted low.
inline bool amplifierIsNewer(qint32 stored, qint32 reported)
{
    return stored < reported || (reported < 500 && stored > 60000);
}

// Milliseconds since a stamp of the system tick counter.
inline quint32 elapsedSince(qint32 tick)
{
    return platform::tickElapsed(static_cast<quint32>(tick), platform::GetTickCount());
}

// Whether the PC set a value of a block so lately that its checksum is not
// to be compared yet. A block the PC never set carries no stamp (0): read
// as a tick, it would put every block of a fresh record "just set" whenever
// the counter is near 0 (after a start of the machine, every 49.7 days at
// its wrap), and the record's made-up values would then count as the PC's.
inline bool withinSettingGrace(qint32 tickLastSetting)
{
    return tickLastSetting != 0 && elapsedSince(tickLastSetting) <= kSettingGraceMs;
}

} // namespace ocx_replies
