// The 'x' replies: whatever an amplifier answers, the parameter object's
// reply parser and the read-back of a number take it without harm, and a
// number read is what the payload says.
#include "CDspProtocoll.h"
#include "Clock.h"
#include "FuzzSupport.h"
#include "clsProtocol.h"

#include <algorithm>
#include <cctype>
#include <optional>

class CDspProtocollProbe
{
public:
    explicit CDspProtocollProbe(CDspProtocoll &d) : m_d(d) {}
    void reply(qint16 id, qint16 channel, const QByteArray &text) { m_d.m_objProtocoll_DSPStatusArrival(id, channel, text); }
    qint16 readPayload(const QByteArray &payload, std::optional<qint32> &number)
    {
        // OK goes in as the status so far, so that a result other than OK comes from the payload.
        return m_d.ReadPayload("fuzz", payload, ProtocolConst::OK, number);
    }

private:
    CDspProtocoll &m_d;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    platform::FakeClock clock;
    fuzz::Input in(data, size);
    // Read through qint8, so that negative channels come too: a byte of 0xFF is channel -1.
    const qint16 channel = static_cast<qint16>(static_cast<qint8>(in.byte()));
    const QByteArray text = in.rest();

    clsProtocol proto;
    CDspProtocoll dsp;
    dsp.SetProtocollClass(&proto);
    CDspProtocollProbe probe(dsp);
    probe.reply(7, channel, text);

    std::optional<qint32> number;
    const qint16 result = probe.readPayload(text, number);
    // One to eight hex digits make a number. The cast keeps isxdigit defined for bytes above 0x7F,
    // which a signed char holds as negative.
    const bool hex = !text.isEmpty() && text.size() <= 8
                     && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    // Payloads under two characters still run through the reader, but nothing is claimed of their
    // result.
    if (text.size() >= 2) {
        fuzz::check((result == ProtocolConst::OK) == hex, "a payload reads as a number exactly when it is one", text);
        if (hex) {
            const quint32 raw = text.toUInt(nullptr, 16);
            // Up to four digits are a signed 16-bit number, longer ones a signed 32-bit one:
            // "FFFF" is -1, "0FFFF" is 65535.
            const qint32 expected = text.size() <= 4 ? qint32(qint16(quint16(raw))) : qint32(raw);
            fuzz::check(number && *number == expected, "the number of a payload", text);
        }
    }
    return 0;
}
