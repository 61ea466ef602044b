// CDspProtocoll on a fake clock: the request text of every member, the
// builders, the senders' tries, time-outs and payload cutting, and the
// read-back, against emulated amplifiers on an in-memory serial line.
#include "CDspProtocoll.h"
#include "DspTestSupport.h"
#include "ProtocolConst.h"
#include "ProtocolFixture.h"
#include "TestEnv.h"
#include "Timer.h"

#include <QLocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace ProtocolConst;

namespace {

// These bytes serve in two places: as the acknowledgement an emulated amplifier gives to a set,
// and in ReadBack as the whole payload of a read reply.
constexpr char ACK = 6, NAK = 21, ENQ = 5;

// Adds nothing to DspLineTest; it only gives these tests a suite name of their own. The members
// used below without a declaration (proto, dsp, serial, clock, log and amp) are inherited.
class DspProtocollTest : public DspLineTest
{
};

using Call = std::function<qint16(CDspProtocoll &)>;

// One row of the request table: a call on the object under test and the parameter text it must
// leave in the last built frame. The same member may fill several rows, to pin its limits and
// rounding.
struct RequestCase
{
    const char *member;
    Call call;
    // The text is a two-digit prefix (03 for the R-series rows, 04 for the TAVO rows), the
    // operation letter, the parameter id, then index and channel where the parameter has them, and
    // finally the value in hexadecimal.
    const char *text; // the 'x' parameters; nullptr: nothing is built
};

} // namespace

// Pins the exact request text, so a changed id, limit, scale or field order shows up as a changed
// string. Rows with out-of-range arguments show where a value or index is limited before it is
// formatted.
TEST_F(DspProtocollTest, RequestTextOfEveryMember)
{
    // Off line the protocol object builds the frame and sends nothing: a set
    // then reports OK, a read NACK (its payload is empty).
    proto->setOnLine(false);
    // Out-arguments for the read rows, captured by reference in the lambdas. Their contents are
    // not checked here, because off line no reply arrives to fill them.
    qint32 l = 0;
    double d = 0;
    bool b = false;
    qint16 i = 0;
    // Worked rows: SetMainDelay 2500 is limited to 2000, 07D0. SetAES3Gain counts tenths, so -25
    // is limited to -20.0, -200, FF38; ties round to even, so 0.25 gives 2 and 0.35 gives 4. In
    // 03H0205010014 the id is 02, the index 05, the channel 01, and the frequency 10 is raised to
    // 20, 0014. Index limits belong to the member: GetChEqType turns 99 into 0F, while
    // GetChFiltersDefinition passes 20 on as 14. The Float rows carry IEEE single-precision bits,
    // so 1000 becomes 447A0000.
    const RequestCase cases[] = {
        // amplifier-wide settings
        {"SetMainDelay", [](CDspProtocoll &p) { return p.SetMainDelay(1, 2500); }, "03HC007D0"},
        {"SetMainDelay", [](CDspProtocoll &p) { return p.SetMainDelay(1, -5); }, "03HC00000"},
        {"SetMainDelay", [](CDspProtocoll &p) { return p.SetMainDelay(1, 1234); }, "03HC004D2"},
        {"GetMainDelay", [&](CDspProtocoll &p) { return p.GetMainDelay(1, l); }, "03GC0"},
        {"SetSourceSelection", [](CDspProtocoll &p) { return p.SetSourceSelection(1, 2); }, "03HC20002"},
        {"SetSourceSelection", [](CDspProtocoll &p) { return p.SetSourceSelection(1, 3); }, "03HC20000"},
        {"SetSourceSelection", [](CDspProtocoll &p) { return p.SetSourceSelection(1, -1); }, "03HC20000"},
        {"GetSourceSelection", [&](CDspProtocoll &p) { return p.GetSourceSelection(1, i); }, "03GC2"},
        {"SetAES3Gain", [](CDspProtocoll &p) { return p.SetAES3Gain(1, -25); }, "03HC3FF38"},
        {"SetAES3Gain", [](CDspProtocoll &p) { return p.SetAES3Gain(1, 12); }, "03HC30064"},
        {"SetAES3Gain", [](CDspProtocoll &p) { return p.SetAES3Gain(1, -20.25); }, "03HC3FF38"},
        {"SetAES3Gain", [](CDspProtocoll &p) { return p.SetAES3Gain(1, 0.25); }, "03HC30002"},
        {"SetAES3Gain", [](CDspProtocoll &p) { return p.SetAES3Gain(1, 0.35); }, "03HC30004"},
        {"GetAES3Gain", [&](CDspProtocoll &p) { return p.GetAES3Gain(1, d); }, "03GC3"},
        {"SetAES3IfNoLink", [](CDspProtocoll &p) { return p.SetAES3IfNoLink(1, 1); }, "03HC40001"},
        {"SetAES3IfNoLink", [](CDspProtocoll &p) { return p.SetAES3IfNoLink(1, -1); }, "03HC4FFFF"},
        {"GetLocalEditingStatus", [&](CDspProtocoll &p) { return p.GetLocalEditingStatus(1, b, b, b); }, "03J"},
        // R-series channel parameters
        {"SetPhase", [](CDspProtocoll &p) { return p.SetPhase(1, 1, true); }, "03H80010001"},
        {"SetPhase", [](CDspProtocoll &p) { return p.SetPhase(1, 0, false); }, "03H80000000"},
        {"GetPhase", [&](CDspProtocoll &p) { return p.GetPhase(1, 1, b); }, "03G8001"},
        {"SetChDelay", [](CDspProtocoll &p) { return p.SetChDelay(1, 1, 40000); }, "03H81017D00"},
        {"SetChDelay", [](CDspProtocoll &p) { return p.SetChDelay(1, 0, -3); }, "03H81000000"},
        {"GetChDelay", [&](CDspProtocoll &p) { return p.GetChDelay(1, 1, l); }, "03G8101"},
        {"SetChLimiterOn", [](CDspProtocoll &p) { return p.SetChLimiterOn(1, 1, true); }, "03H82010001"},
        {"GetChLimiterOn", [&](CDspProtocoll &p) { return p.GetChLimiterOn(1, 1, b); }, "03G8201"},
        {"SetChLimiterThreshold", [](CDspProtocoll &p) { return p.SetChLimiterThreshold(1, 1, 5); }, "03H8301000A"},
        {"SetChLimiterThreshold", [](CDspProtocoll &p) { return p.SetChLimiterThreshold(1, 1, 300); }, "03H830100FA"},
        {"GetChLimiterThreshold", [&](CDspProtocoll &p) { return p.GetChLimiterThreshold(1, 1, l); }, "03G8301"},
        {"SetChLimiterAttack", [](CDspProtocoll &p) { return p.SetChLimiterAttack(1, 1, 3000); }, "03H840107D0"},
        {"GetChLimiterAttack", [&](CDspProtocoll &p) { return p.GetChLimiterAttack(1, 1, l); }, "03G8401"},
        {"SetChLimiterDecay", [](CDspProtocoll &p) { return p.SetChLimiterDecay(1, 1, -1); }, "03H85010000"},
        {"GetChLimiterDecay", [&](CDspProtocoll &p) { return p.GetChLimiterDecay(1, 1, l); }, "03G8501"},
        {"SetChAuxDelay", [](CDspProtocoll &p) { return p.SetChAuxDelay(1, 1, 25000); }, "03H86014E20"},
        {"SetChGain", [](CDspProtocoll &p) { return p.SetChGain(1, 1, -50); }, "03H8701FE70"},
        {"SetChGain", [](CDspProtocoll &p) { return p.SetChGain(1, 1, 2.25); }, "03H87010016"},
        {"SetChGain", [](CDspProtocoll &p) { return p.SetChGain(1, 1, 16); }, "03H87010096"},
        {"GetChGain", [&](CDspProtocoll &p) { return p.GetChGain(1, 1, l); }, "03G8701"},
        {"SetChDampingFactor", [](CDspProtocoll &p) { return p.SetChDampingFactor(1, 1, -3); }, "03H8801FFEC"},
        {"SetChDampingFactor", [](CDspProtocoll &p) { return p.SetChDampingFactor(1, 1, 0.75); }, "03H88010008"},
        {"GetChDampingFactor", [&](CDspProtocoll &p) { return p.GetChDampingFactor(1, 1, d); }, "03G8801"},
        {"SetChDampingMode", [](CDspProtocoll &p) { return p.SetChDampingMode(1, 1, 5); }, "03H89010002"},
        {"GetChDampingMode", [&](CDspProtocoll &p) { return p.GetChDampingMode(1, 1, l); }, "03G8901"},
        {"SetChFiltersDefinition", [](CDspProtocoll &p) { return p.SetChFiltersDefinition(1, 1, 0); }, "03H8A010001"},
        {"SetChFiltersDefinition", [](CDspProtocoll &p) { return p.SetChFiltersDefinition(1, 1, 9); }, "03H8A010008"},
        {"GetChFiltersDefinition", [&](CDspProtocoll &p) { return p.GetChFiltersDefinition(1, 1, 20, l); }, "03G8A1401"},
        {"SetChPeakHoldTime", [](CDspProtocoll &p) { return p.SetChPeakHoldTime(1, 1, 0); }, "03H8B010001"},
        {"GetChPeakHoldTime", [&](CDspProtocoll &p) { return p.GetChPeakHoldTime(1, 1, l); }, "03G8B01"},
        {"SetChPeakDecayTime", [](CDspProtocoll &p) { return p.SetChPeakDecayTime(1, 1, 2500); }, "03H8C0107D0"},
        {"GetChPeakDecayTime", [&](CDspProtocoll &p) { return p.GetChPeakDecayTime(1, 1, l); }, "03G8C01"},
        {"SetChDecay", [](CDspProtocoll &p) { return p.SetChDecay(1, 1, 100); }, nullptr},
        // R-series band parameters
        {"SetChEqActive", [](CDspProtocoll &p) { return p.SetChEqActive(1, 0, 20, true); }, "03H000F000001"},
        {"GetChEqActive", [&](CDspProtocoll &p) { return p.GetChEqActive(1, 0, -3, b); }, "03G000000"},
        {"SetChEqType", [](CDspProtocoll &p) { return p.SetChEqType(1, 0, 2, 3); }, "03H0102000003"},
        {"GetChEqType", [&](CDspProtocoll &p) { return p.GetChEqType(1, 0, 99, l); }, "03G010F00"},
        {"SetChEqFreq", [](CDspProtocoll &p) { return p.SetChEqFreq(1, 1, 5, 10); }, "03H0205010014"},
        {"SetChEqFreq", [](CDspProtocoll &p) { return p.SetChEqFreq(1, 1, 5, 25000); }, "03H0205014E20"},
        {"GetChEqFreq", [&](CDspProtocoll &p) { return p.GetChEqFreq(1, 1, 5, l); }, "03G020501"},
        {"SetChEqQ", [](CDspProtocoll &p) { return p.SetChEqQ(1, 0, 0, 0.05); }, "03H0300000001"},
        {"SetChEqQ", [](CDspProtocoll &p) { return p.SetChEqQ(1, 0, 0, 45); }, "03H030000012C"},
        {"SetChEqQ", [](CDspProtocoll &p) { return p.SetChEqQ(1, 0, 0, 2.75); }, "03H030000001C"},
        {"GetChEqQ", [&](CDspProtocoll &p) { return p.GetChEqQ(1, 0, 0, d); }, "03G030000"},
        {"SetChEqGain", [](CDspProtocoll &p) { return p.SetChEqGain(1, 0, 2, -3.5); }, "03H040200FFDD"},
        {"SetChEqGain", [](CDspProtocoll &p) { return p.SetChEqGain(1, 0, 2, 20); }, "03H0402000096"},
        {"GetChEqGain", [&](CDspProtocoll &p) { return p.GetChEqGain(1, 0, 2, d); }, "03G040200"},
        {"SetChEqSlope", [](CDspProtocoll &p) { return p.SetChEqSlope(1, 0, 1, 2); }, "03H050100007D"},
        {"SetChEqSlope", [](CDspProtocoll &p) { return p.SetChEqSlope(1, 0, 1, 0.5); }, "03H0501000032"},
        {"SetChEqSlope", [](CDspProtocoll &p) { return p.SetChEqSlope(1, 0, 1, 0.1); }, "03H0501000019"},
        // R-series crossover parameters
        {"SetChXOverActive", [](CDspProtocoll &p) { return p.SetChXOverActive(1, 1, 5, true); }, "03H4001010001"},
        {"GetChXOverActive", [&](CDspProtocoll &p) { return p.GetChXOverActive(1, 1, 5, b); }, "03G400501"},
        {"SetChXOverAlignment", [](CDspProtocoll &p) { return p.SetChXOverAlignment(1, 1, -2, 7); }, "03H4100010007"},
        {"GetChXOverAlignment", [&](CDspProtocoll &p) { return p.GetChXOverAlignment(1, 1, 1, l); }, "03G410101"},
        {"SetChXOverSlope", [](CDspProtocoll &p) { return p.SetChXOverSlope(1, 1, 0, 60); }, "03H4200010030"},
        {"SetChXOverSlope", [](CDspProtocoll &p) { return p.SetChXOverSlope(1, 1, 0, 3); }, "03H4200010006"},
        {"GetChXOverSlope", [&](CDspProtocoll &p) { return p.GetChXOverSlope(1, 1, 0, l); }, "03G420001"},
        {"SetChXOverCutOff", [](CDspProtocoll &p) { return p.SetChXOverCutOff(1, 1, 0, 1000); }, "03H43000103E8"},
        {"SetChXOverCutOff", [](CDspProtocoll &p) { return p.SetChXOverCutOff(1, 1, 5, 40000); }, "03H4301017530"},
        {"GetChXOverCutOff", [&](CDspProtocoll &p) { return p.GetChXOverCutOff(1, 1, 5, l); }, "03G430501"},
        // TAVO
        {"SetTAVOPhase", [](CDspProtocoll &p) { return p.SetTAVOPhase(1, 0, true); }, "04H800000000001"},
        {"SetTAVOChDelay", [](CDspProtocoll &p) { return p.SetTAVOChDelay(1, 0, 5000000); }, "04H8100004C4B40"},
        {"SetTAVOChDelay", [](CDspProtocoll &p) { return p.SetTAVOChDelay(1, 0, 9000000); }, "04H8100004C4B40"},
        {"SetTAVOChGain", [](CDspProtocoll &p) { return p.SetTAVOChGain(1, 0, 25); }, "04H8500000000C8"},
        {"SetTAVOChGain", [](CDspProtocoll &p) { return p.SetTAVOChGain(1, 0, -41); }, "04H8500FFFFFE70"},
        {"SetTAVOChGateHoldTime", [](CDspProtocoll &p) { return p.SetTAVOChGateHoldTime(1, 0, 12.5); }, "04H8A000000000C"},
        {"SetTAVOChGateThreshold", [](CDspProtocoll &p) { return p.SetTAVOChGateThreshold(1, 0, -12.5); }, "04H8B00FFFFFFF4"},
        {"SetTAVOChGateAttenuation", [](CDspProtocoll &p) { return p.SetTAVOChGateAttenuation(1, 0, 3.5); }, "04H8C0000000004"},
        {"SetTAVOChEqActive", [](CDspProtocoll &p) { return p.SetTAVOChEqActive(1, 0, 20, true); }, "04H000F0000000001"},
        {"SetTAVOChEqType", [](CDspProtocoll &p) { return p.SetTAVOChEqType(1, 0, 3, 9); }, "04H01030000000009"},
        {"SetChEqFloatFreq", [](CDspProtocoll &p) { return p.SetChEqFloatFreq(1, 0, 0, 1000); }, "04H020000447A0000"},
        {"SetChEqFloatQ", [](CDspProtocoll &p) { return p.SetChEqFloatQ(1, 0, 1, 0.05); }, "04H0301003DCCCCCD"},
        {"SetChEqFloatQ", [](CDspProtocoll &p) { return p.SetChEqFloatQ(1, 0, 1, 45); }, "04H03010041F00000"},
        {"SetChEqFloatGain", [](CDspProtocoll &p) { return p.SetChEqFloatGain(1, 0, 2, -3.5); }, "04H040200C0600000"},
        {"SetTAVOChEqGain", [](CDspProtocoll &p) { return p.SetTAVOChEqGain(1, 0, 2, -3.5); }, "04H040200FFFFFFDD"},
        {"SetChEqFloatSlope", [](CDspProtocoll &p) { return p.SetChEqFloatSlope(1, 0, 20, 12); }, "04H05140041400000"},
        {"SetChEqFloatSlope", [](CDspProtocoll &p) { return p.SetChEqFloatSlope(1, 0, 40, 12); }, "04H051F0041400000"},
        {"SetTAVOChXOverActive", [](CDspProtocoll &p) { return p.SetTAVOChXOverActive(1, 0, 3, true); }, "04H40010000000001"},
        {"SetTAVOChXOverAlignment", [](CDspProtocoll &p) { return p.SetTAVOChXOverAlignment(1, 0, 0, 2); }, "04H41000000000002"},
        {"SetTAVOChXOverSlope", [](CDspProtocoll &p) { return p.SetTAVOChXOverSlope(1, 0, 1, 60); }, "04H42010042400000"},
        {"SetTAVOChXOverCutOff", [](CDspProtocoll &p) { return p.SetTAVOChXOverCutOff(1, 0, 1, 5); }, "04H43010041200000"},
    };
    for (const RequestCase &c : cases) {
        // The expected text is part of the trace because the member name alone does not identify a
        // row. The null check is needed since std::string cannot be built from a null pointer.
        SCOPED_TRACE(std::string(c.member) + " " + (c.text ? c.text : "(nothing)"));
        // The protocol object keeps its last packet between calls, so a row that builds nothing
        // can only be recognised by comparing with the packet from before the call.
        const QByteArray before = proto->LastSentPacket();
        const qint16 result = c.call(dsp);
        // SetChDecay reports OK without building a frame. The row has to leave the loop here,
        // because the checks below would read the previous row's frame and dereference a null
        // text.
        if (!c.text) {
            EXPECT_EQ(result, OK);
            EXPECT_EQ(proto->LastSentPacket(), before) << "nothing built";
            continue;
        }
        // Escaping is undone first, because an escaped byte would shift the fixed offsets used on
        // the next line. Offset 0 is skipped, and the device and command follow in three
        // characters.
        const QByteArray frame = ProtocolFrame::DeEscapeProtocollString(proto->LastSentPacket());
        EXPECT_EQ(frame.mid(1, 3), "01x") << "device 1, command 'x'";
        EXPECT_EQ(lastRequestText(*proto).toStdString(), std::string(c.text));
        // The operation letter stands behind the two-digit prefix. H is a set; the other letters
        // in the table, G and J, are reads and so expect NACK off line.
        const char op = c.text[2];
        EXPECT_EQ(result, op == 'H' ? OK : NACK);
    }
    // Checked once after the loop, so it covers the whole table: no row may have reached the
    // serial line.
    EXPECT_EQ(serial->framesWritten(), 0);
    // Limited values such as a gain of 16 or a delay of -5 are ordinary input; they must not leave
    // an error line in the log.
    EXPECT_FALSE(log.contains(QStringLiteral("Errore")));
}

// Calls the builders below the public members, where no limits apply. An index or channel of -1
// drops its field entirely, while other values are cut to two digits: channel 256 becomes 00 and
// index -2 becomes FE.
TEST_F(DspProtocollTest, BuildersLeaveOutMissingFieldsAndCutWideOnes)
{
    // Off line is enough here, as only the built text is compared.
    proto->setOnLine(false);
    CDspProtocollProbe probe(dsp);
    struct Hex { qint32 value; qint16 digits; const char *text; };
    // FormatHex keeps the lowest digits of the two's complement form and pads with zeros on the
    // left. So 291, hexadecimal 123, becomes 23 with two digits, and -200 becomes FF38 with four.
    for (const Hex h : {Hex{5, 2, "05"}, Hex{291, 2, "23"}, Hex{-200, 4, "FF38"}, Hex{-35, 8, "FFFFFFDD"},
                        Hex{256, 2, "00"}, Hex{0, 4, "0000"}, Hex{0x7FFFFFFF, 8, "7FFFFFFF"}}) {
        EXPECT_EQ(CDspProtocollProbe::FormatHex(h.value, h.digits), QByteArray(h.text)) << h.value;
    }

    struct Case { const char *name; std::function<qint16()> call; const char *text; };
    // Only the read row needs this buffer; it must outlive the table, whose lambdas hold it by
    // reference.
    QByteArray value;
    // A DSP value takes four digits, so 0x12345 is cut to 2345, while a TAVO value takes eight.
    // The float array joins its elements without a separator, 1.0 as 3F800000 and -2.0 as
    // C0000000, and goes out with prefix 03 although its builder is a TAVO one.
    const Case cases[] = {
        {"no index, no channel", [&] { return probe.SetDSPParameter(1, 0x10, -1, -1, 7); }, "03H100007"},
        {"index only", [&] { return probe.SetDSPParameter(1, 0x10, 3, -1, 7); }, "03H10030007"},
        {"channel only", [&] { return probe.SetDSPParameter(1, 0x10, -1, 1, 7); }, "03H10010007"},
        {"channel 256", [&] { return probe.SetDSPParameter(1, 0x10, 2, 256, 7); }, "03H1002000007"},
        {"negative index other than -1", [&] { return probe.SetDSPParameter(1, 0x10, -2, 0, 7); }, "03H10FE000007"},
        {"wide value", [&] { return probe.SetDSPParameter(1, 0x10, -1, -1, 0x12345); }, "03H102345"},
        {"TAVO", [&] { return probe.SetTAVOParameter(1, 0x81, -1, 0, -1); }, "04H8100FFFFFFFF"},
        {"TAVO long", [&] { return probe.SetTAVOLongParameter(1, 0x81, -1, 0, 0x01020304); }, "04H810001020304"},
        {"TAVO float", [&] { return probe.SetTAVOFloatParameter(1, 0x02, 1, 0, 1.0f); }, "04H0201003F800000"},
        {"float array to the DSP", [&] { return probe.SetTAVOFloatParameters(1, 0x06, 2, 0, {1.0f, -2.0f}); },
         "03H0602003F800000C0000000"},
        {"read", [&] { return probe.GetDSPParameter(1, 0xC0, -1, -1, value); }, "03GC0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The result is left unchecked on purpose of the comparison below: off line the sets and
        // the read report different codes, while the text is built in both cases.
        c.call();
        EXPECT_EQ(lastRequestText(*proto), QByteArray(c.text));
    }
}

// A value that cannot become the target number must stop the member before it builds a frame: the
// call returns 0, the last packet stays as it was and the log names the member.
TEST_F(DspProtocollTest, ValuesThatCannotBeConvertedSendNothing)
{
    proto->setOnLine(false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char *member; std::function<qint16()> call; };
    // The rows miss their targets in different ways: 3e9 exceeds the 32-bit maximum of 2147483647,
    // 1e300 exceeds the single-precision maximum of about 3.4e38, and NaN passes through limits
    // because comparisons with it are false.
    const Case cases[] = {
        {"SetChGain", [&] { return dsp.SetChGain(1, 0, nan); }},
        {"SetTAVOChGateHoldTime", [&] { return dsp.SetTAVOChGateHoldTime(1, 0, 3e9); }},
        {"SetTAVOChGateThreshold", [&] { return dsp.SetTAVOChGateThreshold(1, 0, -inf); }},
        {"SetChEqFloatFreq", [&] { return dsp.SetChEqFloatFreq(1, 0, 0, 1e300); }},
        {"SetChEqFloatGain", [&] { return dsp.SetChEqFloatGain(1, 0, 0, nan); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        const QByteArray before = proto->LastSentPacket();
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(proto->LastSentPacket(), before);
        // The log grows over the loop, but the member name in the message differs from row to row,
        // so an earlier row's line cannot satisfy a later one.
        EXPECT_TRUE(log.contains(QStringLiteral("Errore in %1: Overflow").arg(QLatin1String(c.member))));
    }
    // Limits catch the infinities that have one.
    EXPECT_EQ(dsp.SetChGain(1, 0, inf), OK);
    // Positive infinity is limited to 15 before the conversion; in tenths that is 150, hexadecimal
    // 96.
    EXPECT_EQ(lastRequestText(*proto), "03H87000096");
}

// Covers three ways to have no protocol object: none bound yet, a bound one destroyed, and one
// unbound by nullptr. The members must return 0 in each case and leave out-arguments alone.
TEST_F(DspProtocollTest, AnUnboundObjectSendsNothing)
{
    // The emulated amplifier sits at the address the calls use, so a frame sent by mistake would
    // have a receiver and be counted.
    auto &a = amp(1);
    CDspProtocoll loose;
    // 77 is a marker: the later comparison shows that the failed read did not write to its
    // out-argument, not even a zero.
    qint32 value = 77;
    EXPECT_EQ(loose.SetMainDelay(1, 10), 0);
    EXPECT_EQ(loose.GetMainDelay(1, value), 0);
    EXPECT_EQ(loose.SetTAVOChGain(1, 0, 3), 0);
    EXPECT_EQ(value, 77);

    // Bound, then the protocol object goes away.
    auto other = std::make_unique<clsProtocol>();
    // The binding must exist before the protocol object is destroyed; otherwise the next call
    // would only repeat the case of an object that was never bound.
    loose.SetProtocollClass(other.get());
    destroyQuickly(other);
    EXPECT_EQ(loose.SetMainDelay(1, 10), 0);

    // Unbinding by nullptr.
    dsp.SetProtocollClass(nullptr);
    // A bound set that is off line reports OK, so the 0 shows that the binding itself is gone and
    // not merely the connection.
    EXPECT_EQ(dsp.SetMainDelay(1, 10), 0);
    EXPECT_EQ(serial->framesWritten(), 0);
    EXPECT_EQ(a.receivedTotal(), 0);
}

// Fixes how often a request goes out and how long that takes on the fake clock. Three tries are
// the limit; a silent try costs its full time-out, while a refusal costs a try but no time.
TEST_F(DspProtocollTest, TriesTimeOutsAndResults)
{
    struct Case
    {
        const char *name;
        // Prepares the amplifier before the call; the call then has to address device 7, the one
        // that amp() without an argument stands for.
        std::function<void(ampsim::Amplifier &)> script;
        std::function<qint16(CDspProtocoll &)> call;
        qint16 expected;
        int tries;
        qint64 elapsedMs;
        const char *logLine; // expected in the log (nullptr: no "Fallito" line)
    };
    qint32 l = 0;
    // Drops the next n 'x' requests. With n at 3 all tries are used up; with a smaller n the
    // following try gets its answer.
    const auto silence = [](int n) { return [n](ampsim::Amplifier &a) { a.dropNext(n, 'x'); }; };
    // Replaces the acknowledgement byte for good, not for one request, so all three tries meet the
    // same refusal.
    const auto refuse = [](char byte) { return [byte](ampsim::Amplifier &a) { a.setAckByte(byte); }; };
    const auto none = [](ampsim::Amplifier &) {};
    // A set waits 1000 ms per try and a read 100 ms: three silences take 3000 and 300 ms, and a
    // read answered on its third try takes 200. The result is the one of the last try. In the
    // expected log text 85000000000A, 85 is the id, 00 the channel and 0000000A the gain of 1 in
    // tenths.
    const Case cases[] = {
        {"set answered", none, [](CDspProtocoll &p) { return p.SetMainDelay(7, 5); }, OK, 1, 0, nullptr},
        {"set, three silences", silence(3), [](CDspProtocoll &p) { return p.SetMainDelay(7, 5); }, TIME_OUT, 3, 3000,
         nullptr},
        {"TAVO set, three silences", silence(3), [](CDspProtocoll &p) { return p.SetTAVOChGain(7, 0, 1); }, TIME_OUT,
         3, 3000, "SetTAVOParameter Fallito invio del parametro   : 85000000000A"},
        {"TAVO long set, three silences", silence(3), [](CDspProtocoll &p) { return p.SetTAVOChDelay(7, 0, 16); },
         TIME_OUT, 3, 3000, "SetTAVOLongParameter Fallito invio del parametro   : 810000000010"},
        {"TAVO float set, NAK", refuse(NAK), [](CDspProtocoll &p) { return p.SetChEqFloatGain(7, 0, 0, 1); }, NACK, 3,
         0, "SetTAVOFloatParameter Fallito invio del parametro   : 0400003F800000"},
        {"set, one silence then the answer", silence(1), [](CDspProtocoll &p) { return p.SetChDelay(7, 0, 5); }, OK,
         2, 1000, nullptr},
        {"set, NAK three times", refuse(NAK), [](CDspProtocoll &p) { return p.SetChDelay(7, 0, 5); }, NACK, 3, 0,
         nullptr},
        {"set, ENQ", refuse(ENQ), [](CDspProtocoll &p) { return p.SetChDelay(7, 0, 5); }, UNKNOW_PARAMETER_FORMAT, 3,
         0, nullptr},
        {"set, unknown acknowledgement", refuse('?'), [](CDspProtocoll &p) { return p.SetChDelay(7, 0, 5); },
         UNKNOW_CODE, 3, 0, nullptr},
        {"read, three silences", silence(3), [&](CDspProtocoll &p) { return p.GetMainDelay(7, l); }, TIME_OUT, 3, 300,
         nullptr},
        {"read, two silences", silence(2), [&](CDspProtocoll &p) { return p.GetMainDelay(7, l); }, OK, 3, 200,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Asked for again in each row, because the count of received requests and a replaced
        // acknowledgement byte must not carry over from the row before.
        auto &a = amp();
        c.script(a);
        // Remembers the log so far, so that the counts below see only what this row added.
        const QString before = log.text();
        const qint64 start = clock->monotonicMs();
        EXPECT_EQ(c.call(dsp), c.expected);
        // The comparison can be exact because time moves only with the fake clock, not with the
        // speed of the machine.
        EXPECT_EQ(clock->monotonicMs() - start, c.elapsedMs);
        EXPECT_EQ(a.received('x'), c.tries);
        const QString added = log.text().mid(before.size());
        if (c.logLine) {
            // Exactly one line although three tries failed: the failure is logged after the tries,
            // not once per try.
            EXPECT_EQ(added.count(QLatin1String(c.logLine)), 1) << added.toStdString();
        }
        // Rows without a log line must add none. This separates the R-series sets and the reads,
        // which fail silently, from the TAVO sets, which report the lost parameter.
        EXPECT_EQ(added.count(QStringLiteral("Fallito")), c.logLine ? 1 : 0) << added.toStdString();
    }
}

// Follows a reply payload through GetMainDelay to its out-argument. The number is stored only when
// the payload is valid hexadecimal within 32 bits; in the other rows the caller's value survives,
// even where the result is OK.
TEST_F(DspProtocollTest, ReadBack)
{
    struct Case
    {
        const char *name;
        QByteArray payload;
        qint16 expected;
        qint32 number; // stored by GetMainDelay; 77 = untouched
    };
    // The number of digits decides the sign. FF38 is read as 16 bits, 65336 - 65536 = -200, while
    // 0000FF38 is read as 32 bits and stays 65336. A lone ACK, NAK, ENQ or question mark is judged
    // as an acknowledgement, not as digits. 100000000 is 2 to the power of 32 and does not fit.
    const Case cases[] = {
        {"two digits", "FF", OK, 255},
        {"four digits are 16-bit", "FF38", OK, -200},
        {"lower case digits", "ff38", OK, -200},
        {"eight digits are 32-bit", "0000FF38", OK, 65336},
        {"negative Long", "FFFFFFFE", OK, -2},
        {"ACK alone", QByteArray(1, ACK), OK, 77},
        {"NAK alone", QByteArray(1, NAK), NACK, 77},
        {"ENQ alone", QByteArray(1, ENQ), UNKNOW_PARAMETER_FORMAT, 77},
        {"another byte alone", "?", UNKNOW_CODE, 77},
        {"empty", "", NACK, 77},
        {"not hexadecimal", "12G4", UNKNOW_PARAMETER_FORMAT, 77},
        {"a sign", "-1", UNKNOW_PARAMETER_FORMAT, 77},
        {"beyond a Long", "100000000", UNKNOW_PARAMETER_FORMAT, 77},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &a = amp();
        // The reply begins with R003G; the member has to cut that head off before it interprets
        // the rest as the payload.
        answerWith(a, "R003G" + c.payload);
        qint32 value = 77;
        EXPECT_EQ(dsp.GetMainDelay(7, value), c.expected);
        EXPECT_EQ(value, c.number);
        // This differs from a refused set, which uses up three tries: here even a NAK arrives as
        // the payload of a complete reply, so nothing is sent again.
        EXPECT_EQ(a.received('x'), 1) << "a reply ends the tries";
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in GetMainDelay: ")));
}

// Checks the step from the raw number to the caller's type: tenths to a double, tenths to a whole
// number, nonzero to a flag, and the narrowing to 16 bits.
TEST_F(DspProtocollTest, ReadConversions)
{
    auto &a = amp();
    double d = 0;
    qint32 l = 0;
    bool b = false;
    qint16 i = 0;

    // FF38 is -200 in 16 bits and stands for tenths, hence -20.0.
    answerWith(a, "R003GFF38");
    EXPECT_EQ(dsp.GetAES3Gain(7, d), OK);
    EXPECT_DOUBLE_EQ(d, -20.0);
    // FFDD is -35, so the gain is -3.5. GetChGain stores a whole number and rounds ties to the
    // even neighbour, which is why -3.5 gives -4 but 2.5 below gives 2.
    answerWith(a, "R003GFFDD");
    EXPECT_EQ(dsp.GetChGain(7, 0, l), OK);
    EXPECT_EQ(l, -4) << "-3.5 rounds to even";
    answerWith(a, "R003G0019");
    EXPECT_EQ(dsp.GetChGain(7, 0, l), OK);
    EXPECT_EQ(l, 2) << "2.5 rounds to even";
    // The out-argument is a number used as a flag: the 5 in the reply comes back as -1, and 0
    // stays 0. Callers therefore cannot read the original value from it.
    answerWith(a, "R003G0005");
    EXPECT_EQ(dsp.GetChFiltersDefinition(7, 0, 3, l), OK);
    EXPECT_EQ(l, -1);
    answerWith(a, "R003G0000");
    EXPECT_EQ(dsp.GetChFiltersDefinition(7, 0, 3, l), OK);
    EXPECT_EQ(l, 0);
    // The reply holds 2, not 1, to show that a nonzero number counts as true.
    answerWith(a, "R003G0002");
    EXPECT_EQ(dsp.GetPhase(7, 0, b), OK);
    EXPECT_TRUE(b);
    answerWith(a, "R003G0023");
    EXPECT_EQ(dsp.GetChEqQ(7, 0, 0, d), OK);
    EXPECT_DOUBLE_EQ(d, 3.5);
    answerWith(a, "R003GFFEC");
    EXPECT_EQ(dsp.GetChDampingFactor(7, 0, d), OK);
    EXPECT_DOUBLE_EQ(d, -2.0);
    answerWith(a, "R003G0002");
    EXPECT_EQ(dsp.GetSourceSelection(7, i), OK);
    EXPECT_EQ(i, 2);
    // A number the 16-bit out-argument cannot hold is a reply that cannot be handled.
    answerWith(a, "R003G00010000");
    // A fresh marker, since i still holds the 2 of the previous read. The reply 00010000 is 65536,
    // above the 16-bit maximum of 32767, and must not be stored in truncated form as 0.
    i = 9;
    EXPECT_EQ(dsp.GetSourceSelection(7, i), UNKNOW_PARAMETER_FORMAT);
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in GetSourceSelection: Overflow")));

    // One number carries three flags: bit 0 is channel 1, bit 1 is channel 2 and bit 2 is common.
    // So 0006, binary 110, sets channel 2 and common only.
    struct Flags { const char *payload; bool ch1, ch2, common; };
    for (const Flags f : {Flags{"0006", false, true, true}, Flags{"0001", true, false, false},
                          Flags{"0000", false, false, false}, Flags{"FFFF", true, true, true}}) {
        SCOPED_TRACE(f.payload);
        answerWith(a, QByteArray("R003J") + f.payload);
        // Each flag starts as the opposite of what is expected, so a flag the member forgets to
        // write fails the check.
        bool ch1 = !f.ch1, ch2 = !f.ch2, common = !f.common;
        EXPECT_EQ(dsp.GetLocalEditingStatus(7, ch1, ch2, common), OK);
        EXPECT_EQ(ch1, f.ch1);
        EXPECT_EQ(ch2, f.ch2);
        EXPECT_EQ(common, f.common);
    }
    answerWith(a, QByteArray("R003J") + NAK);
    bool ch1 = true, ch2 = true, common = true;
    EXPECT_EQ(dsp.GetLocalEditingStatus(7, ch1, ch2, common), NACK);
    EXPECT_TRUE(ch1 && ch2 && common) << "left as the caller set them";
}

// Compares the three senders, which differ in their prefix (03, 04 and 00) and in how much reply
// head they remove. On OK the caller gets the payload alone.
TEST_F(DspProtocollTest, SendersCutThePayloadOnlyOnSuccess)
{
    auto &a = amp();
    CDspProtocollProbe probe(dsp);
    QByteArray ret;

    // The head R003G is five characters long: four in front and the one-letter operation.
    answerWith(a, "R003Gpayload");
    EXPECT_EQ(probe.Send(7, "G", "C0", ret, false, 100), OK);
    EXPECT_EQ(ret, "payload");
    EXPECT_EQ(a.lastRequest()->params, "03GC0");

    answerWith(a, "T004Gvalue");
    ret.clear();
    EXPECT_EQ(probe.SendTAVO(7, "G", "81", ret, false, 100), OK);
    EXPECT_EQ(ret, "value");
    EXPECT_EQ(a.lastRequest()->params, "04G81");

    // With the two-letter operation the head is six characters, R000aq. A fixed cut of five would
    // leave the q in front of the name.
    answerWith(a, "R000aqname");
    ret.clear();
    EXPECT_EQ(probe.SendFront(7, "aq", "", ret, false, 100), OK);
    EXPECT_EQ(ret, "name") << "two operation letters";
    EXPECT_EQ(a.lastRequest()->params, "00aq");

    answerWith(a, "R0");
    // Filled beforehand so that the empty result proves the sender cleared it and did not just
    // leave it alone.
    ret = "x";
    EXPECT_EQ(probe.Send(7, "G", "C0", ret, false, 100), OK);
    EXPECT_TRUE(ret.isEmpty()) << "a reply too short for a payload has none";

    // A failure hands back what the protocol object gave, uncut.
    a.dropNext(3, 'x');
    ret = "caller's";
    EXPECT_EQ(probe.Send(7, "G", "C0", ret, false, 100), TIME_OUT);
    EXPECT_TRUE(ret.isEmpty());

    // Time-out 0: one try, no wait.
    a.clearReceived();
    EXPECT_EQ(probe.Send(7, "C", "00", ret, false, 0, 1), UNKNOW_RESULT);
    EXPECT_EQ(a.received('x'), 1);
    // The clock has not moved and the first request is still waiting for its reply, so the channel
    // is occupied and this second request is turned away.
    EXPECT_EQ(probe.Send(7, "C", "00", ret, false, 0, 1), TRASMISSION_IN_PROGRESS) << "one try only";
}

// The channel handed to the sender is not part of the request; it comes back in the
// DSPStatusArrival signal, so that a receiver knows which channel a reply belongs to.
TEST_F(DspProtocollTest, QueriedChannelTravelsWithTheReply)
{
    auto &a = amp();
    QList<std::tuple<qint16, qint16, QByteArray>> arrivals;
    QObject::connect(proto.get(), &clsProtocol::DSPStatusArrival,
                     [&](qint16 id, qint16 ch, const QByteArray &s) { arrivals.append({id, ch, s}); });
    // Stores the value the emulated DSP returns for parameter C0, so the reply is built by the
    // emulation and not scripted.
    a.dsp().set("03", "C0", "0010");
    QByteArray ret;
    EXPECT_EQ(CDspProtocollProbe(dsp).Send(7, "G", "C0", ret, false, 100, 4), OK);
    ASSERT_EQ(arrivals.size(), 1);
    // The signal carries the whole reply including its head R003G, unlike the buffer of the
    // sender, which receives the payload only.
    EXPECT_EQ(arrivals[0], (std::tuple<qint16, qint16, QByteArray>{7, 4, "R003G0010"}));
    EXPECT_EQ(dsp.SetMainDelay(7, 3), OK);
    EXPECT_EQ(arrivals.size(), 1) << "acknowledged sets raise nothing";
}

// StopLastOperation must end the running wait and also the remaining tries; a cancel that ended
// just one wait would show as more requests received.
TEST_F(DspProtocollTest, CancellationEndsTheTries)
{
    auto &a = amp();
    // The reply is due after 500 ms, within the 1000 ms a set waits. Neither a reply nor a
    // time-out can therefore come before the cancel at 200 ms.
    a.setReplyDelayMs(500);
    platform::Timer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &platform::Timer::timeout, [&] { proto->StopLastOperation(); });
    stop.start(200);
    const qint64 start = clock->monotonicMs();
    EXPECT_EQ(dsp.SetChDelay(7, 0, 10), CANCELLED_FROM_USER);
    EXPECT_EQ(clock->monotonicMs() - start, 200);
    EXPECT_EQ(a.received('x'), 1);
}

// A request that finds the channel occupied fails without waiting and without writing to the line,
// so all its tries are over with no time passed.
TEST_F(DspProtocollTest, ABusyChannelFailsEveryTryAtOnce)
{
    auto &a = amp();
    // Swallows the request sent next, so no answer frees the channel before the set is attempted.
    a.dropNext(1);
    QByteArray ret;
    // Time-out 0 returns at once and leaves the request pending; this is what keeps the channel
    // busy for the call below.
    EXPECT_EQ(proto->InviaStringaDiProtocollo('L', 7, "", 0, ret), UNKNOW_RESULT);
    const qint64 start = clock->monotonicMs();
    EXPECT_EQ(dsp.SetMainDelay(7, 1), TRASMISSION_IN_PROGRESS);
    EXPECT_EQ(clock->monotonicMs(), start);
    EXPECT_EQ(a.received('x'), 0);
}

TEST_F(DspProtocollTest, RowsPickedAtRunTimeSendWhatTheirMembersSend)
{
    // The TAVO settings procedures write a row they choose while running:
    // SendParameter must build the very request of the row's own member.
    proto->setOnLine(false);
    const struct
    {
        // A reference, so the comparison uses the very row defined in ParamRow and not a copy.
        const ParameterRow &row;
        qint16 channel;
        // -1 marks a row without an index, as in the gain and RP cases; their members take no
        // index either.
        qint32 index;
        double value;
        std::function<qint16()> member;
        // Where this is nullptr no text is pinned, and the case only demands that both ways
        // produce the same request.
        const char *text;
    } cases[] = {
        {ParamRow::SetTavoChLimiterThreshold, 1, 4, 1000, [this] { return dsp.SetTavoChLimiterThreshold(1, 1, 4, 1000); },
         "04HC10401000003E8"},
        {ParamRow::SetTavoChLimiterEnable, 0, 9, 1, [this] { return dsp.SetTavoChLimiterEnable(1, 0, 9, 1); },
         "04HC0000000000001"},
        {ParamRow::SetTavoChRP, 1, -1, 2300, [this] { return dsp.SetTavoChRP(1, 1, 2300); }, "04H8901000008FC"},
        {ParamRow::SetTAVOChGain, 0, -1, 25, [this] { return dsp.SetTAVOChGain(1, 0, 25); }, "04H8500000000C8"},
        {ParamRow::SetChEqGain, 0, 2, -3.5, [this] { return dsp.SetChEqGain(1, 0, 2, -3.5); }, "03H040200FFDD"},
        {ParamRow::SetTavoChSpeakerModeEMCms, 1, -1, 0.5, [this] { return dsp.SetTavoChSpeakerModeEMCms(1, 1, 0.5f); },
         nullptr},
        {ParamRow::SetChEqFloatSlope, 1, 40, 2, [this] { return dsp.SetChEqFloatSlope(1, 1, 40, 2); }, nullptr},
    };
    // The member goes first and its text is kept in a copy, because the SendParameter call
    // replaces the last packet. Limits must match as well: a TAVO gain of 25 has to become 20, C8
    // in tenths, on both ways.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row.name);
        EXPECT_EQ(c.member(), OK);
        const QByteArray byMember = lastRequestText(*proto);
        if (c.text) {
            EXPECT_EQ(byMember, c.text);
        }
        EXPECT_EQ(SendParameter(dsp, c.row, 1, c.channel, c.index, c.value), OK);
        EXPECT_EQ(lastRequestText(*proto), byMember);
    }
}
