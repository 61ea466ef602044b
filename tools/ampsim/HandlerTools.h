#pragma once
// Reading request parameters and writing replies, as the handlers need them.
// Parameter fields are ASCII: decimal channel numbers, flag digits and
// upper-case hexadecimal bytes.
#include "Amplifier.h"
#include "CommandRegistry.h"

#include <optional>

namespace ampsim::handlers {

inline constexpr char ACK = 6;
inline constexpr char NAK = 21;

// The value of hexadecimal digits (either case); nothing for any other character.
inline std::optional<int> hexValue(const QByteArray &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    int v = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

// The bytes of a text of hexadecimal pairs; nothing when it is not exactly `count` of them.
inline std::optional<QList<quint8>> hexBytes(const QByteArray &text, int count)
{
    if (text.size() != 2 * count)
        return std::nullopt;
    QList<quint8> out;
    for (int i = 0; i < count; ++i) {
        const auto v = hexValue(text.mid(2 * i, 2));
        if (!v)
            return std::nullopt;
        out.append(static_cast<quint8>(*v));
    }
    return out;
}

inline QByteArray hexByte(int value)
{
    return QByteArray::number(value & 0xFF, 16).toUpper().rightJustified(2, '0');
}

inline QByteArray hexWord(int value)
{
    return QByteArray::number(value & 0xFFFF, 16).toUpper().rightJustified(4, '0');
}

// A channel number in decimal: 0 (every channel) up to the amplifier's channels.
inline std::optional<int> channelNumber(const Amplifier &amp, const QByteArray &digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > amp.state().channels)
        return std::nullopt;
    return v;
}

// Applies fn to channel index 0.. of the channel number (0: to every channel).
template<typename Fn>
void forChannels(const Amplifier &amp, int channel, Fn fn)
{
    if (channel == 0) {
        for (int i = 0; i < amp.state().channels; ++i)
            fn(i);
    } else {
        fn(channel - 1);
    }
}

// The acknowledgement reply: the amplifier's answer byte when it took the
// request, NAK when it could not read it.
inline Reply acknowledge(const Amplifier &amp, const Request &request, bool taken)
{
    return Reply{request.command, QByteArray(1, taken ? amp.ackByte() : NAK)};
}

} // namespace ampsim::handlers
