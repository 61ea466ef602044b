/*
 * Checks the functions that build, escape, verify and take apart protocol frames, with no line,
 * clock or protocol object involved. Most tests go once round the same loop: BuildFrame makes the
 * wire bytes, DeEscapeProtocollString undoes the escaping, and only then VerifyChecksum,
 * GetReplyParameters and the Reply functions read the frame. That order matters, because the
 * readers are given plain bytes here, not wire bytes. Expected frames are written as hex texts and
 * compared as hex, so a mismatch prints readably.
 */
#include "ProtocolConst.h"
#include "ProtocolFrame.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace ProtocolFrame;
using testenv::fromHex;
using testenv::hex;

struct FrameRow
{
    int id;
    char command;
    QByteArray params;
    const char *wire;
};

TEST(ProtocolFrame, BuildsFramesByteExactly)
{
    // The checksum is the XOR of the bytes from STX on. First row: 02^30^31^53 = 50. With the
    // parameter "S" it becomes 50^53 = 03, which would look like an ETX, so 13 (0D) is sent in its
    // place.
    const FrameRow rows[] = {
        {1, 'S', "", "02 30 31 53 50 03"},
        {1, 'S', "S", "02 30 31 53 53 0D 03"},        // xor 3 -> 13
        {1, 'm', "n", "02 30 31 6D 6E 0A 03"},        // xor 0 -> 10
        {1, 'm', "u", "02 30 31 6D 75 1B 5B 03"},     // checksum 27 escaped
        {255, 'S', "", "02 46 46 53 51 03"},
        {12, 'v', "10A", "02 31 32 76 31 30 41 37 03"},
        {0, 'S', "", "02 30 30 53 51 03"},
        {100, 'S', "", "02 31 30 53 50 03"},         // an id of three digits keeps its first two
    };
    for (const auto &r : rows) {
        const QByteArray frame = BuildFrame(static_cast<qint16>(r.id), r.command, r.params);
        EXPECT_EQ(hex(frame), hex(fromHex(r.wire))) << r.id << r.command << r.params.constData();
        // The way back drops the framing: the parameters must come out without the checksum byte
        // that follows them on the wire.
        const QByteArray plain = DeEscapeProtocollString(frame);
        EXPECT_TRUE(VerifyChecksum(plain));
        EXPECT_EQ(GetReplyParameters(plain), r.params);
        EXPECT_EQ(ReplyCommand(plain), r.command);
    }
}

TEST(ProtocolFrame, EscapingEachSpecialByte)
{
    // A special byte travels as ESC (1B) and the byte plus hex 40, so 03 becomes 1B 43 and 7B
    // becomes 1B BB. The last row, 65, shows an ordinary byte passing unchanged.
    const struct { int byte; const char *escaped; } rows[] = {
        {3, "1B 43"}, {2, "1B 42"}, {27, "1B 5B"}, {123, "1B BB"}, {125, "1B BD"}, {65, "41"},
    };
    for (const auto &r : rows) {
        const QByteArray one(1, static_cast<char>(r.byte));
        EXPECT_EQ(hex(EscapeProtocollString(one)), hex(fromHex(r.escaped))) << r.byte;
        EXPECT_EQ(DeEscapeProtocollString(EscapeProtocollString(one)), one) << r.byte;
    }
    // ESC is replaced first, so the ESC of a later replacement is not escaped again.
    EXPECT_EQ(hex(EscapeProtocollString(testenv::bytes({27, 3}))), hex(fromHex("1B 5B 1B 43")));
}

TEST(ProtocolFrame, DeEscapingOddInput)
{
    // An ESC before a byte that is no known code is dropped and the byte kept as it is, and an ESC
    // at the very end just disappears. Damaged input thus gives a shorter text, not an error.
    EXPECT_EQ(DeEscapeProtocollString(testenv::bytes({27, 'x'})), QByteArray("x"));
    EXPECT_EQ(DeEscapeProtocollString(testenv::bytes({'a', 27})), QByteArray("a"));
    EXPECT_EQ(DeEscapeProtocollString(QByteArray()), QByteArray());
}

TEST(ProtocolFrame, EveryByteRoundTripsThroughAFrame)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    // The 256 values XOR to 0, so the checksum is 02^30^37^78 = 7D, itself one of the special
    // bytes.
    const QByteArray frame = BuildFrame(7, 'x', all);
    // STX and ETX may appear on the wire only as the frame's own ends, else a receiver would cut
    // the frame inside its data.
    EXPECT_EQ(frame.count('\x02'), 1);
    EXPECT_EQ(frame.count('\x03'), 1);
    const QByteArray plain = DeEscapeProtocollString(frame);
    ASSERT_TRUE(VerifyChecksum(plain));
    EXPECT_EQ(GetReplyParameters(plain), all);
    EXPECT_EQ(ReplyDeviceId(plain), 7);
}

TEST(ProtocolFrame, VerifyRejectsBadFrames)
{
    const QByteArray good = DeEscapeProtocollString(BuildFrame(1, 'S', "abc"));
    EXPECT_TRUE(VerifyChecksum(good));
    EXPECT_FALSE(VerifyChecksum('U' + good));             // byte before STX
    EXPECT_FALSE(VerifyChecksum(good.left(good.size() - 1))); // no ETX
    QByteArray flipped = good;
    // Index 5 is the "b" of "abc", after STX, two id digits, the command letter and "a". One
    // changed data byte must be enough to fail the check.
    flipped[5] = 'X';
    EXPECT_FALSE(VerifyChecksum(flipped));
    // Input too short to be a frame has to give false as well, be it a lone ETX or nothing.
    EXPECT_FALSE(VerifyChecksum(QByteArray(1, '\x03')));
    EXPECT_FALSE(VerifyChecksum(QByteArray()));
}

TEST(ProtocolFrame, ReplyFields)
{
    const QByteArray plain = DeEscapeProtocollString(BuildFrame(42, 'I', "text"));
    EXPECT_EQ(ReplyDeviceId(plain), 42);
    EXPECT_EQ(ReplyCommand(plain), 'I');
    EXPECT_EQ(ReplyDeviceId(DeEscapeProtocollString(BuildFrame(255, 'S', ""))), 0); // "FF" reads as 0
    // The literal is split because "\x02" directly followed by "01S" would be read as a longer hex
    // escape. A frame that ends after its command letter has empty parameters.
    EXPECT_EQ(GetReplyParameters(QByteArray("\x02" "01S", 4)), QByteArray());
}

TEST(ProtocolFrame, AcknowledgementDecoding)
{
    const struct { int byte; qint16 result; } rows[] = {
        {5, ProtocolConst::UNKNOW_PARAMETER_FORMAT},
        {6, ProtocolConst::OK},
        {21, ProtocolConst::NACK},
        {'A', ProtocolConst::UNKNOW_CODE},
    };
    // With 2 as the second argument the second byte decides, so the "x" in front has no say in the
    // result.
    for (const auto &r : rows)
        EXPECT_EQ(CodificaACK(QByteArray("x") + char(r.byte), 2), r.result) << r.byte;
    // An empty text gives the same UNKNOW_CODE as an unrecognised byte such as "A". The flag
    // starts false to prove that the call sets it.
    bool out = false;
    EXPECT_EQ(CodificaACK(QByteArray(), 1, &out), ProtocolConst::UNKNOW_CODE);
    EXPECT_TRUE(out);
}

TEST(ProtocolFrame, IdAndHexTexts)
{
    const struct { int id; const char *text; } ids[] = {{255, "FF"}, {5, "05"}, {7, "07"}, {42, "42"}, {123, "12"}, {0, "00"}, {99, "99"}};
    for (const auto &r : ids)
        EXPECT_EQ(FormatDeviceId(static_cast<qint16>(r.id)), QByteArray(r.text)) << r.id;

    // Byte2StrHex keeps the first two digits when the number is too long: 300 is 12C and gives
    // "12", not "2C". For -1 zeros are still put in front of FFFF, so Int2StrHex returns seven
    // characters here.
    const struct { int v; const char *b2; const char *i4; } hexes[] = {
        {10, "0A", "000A"}, {255, "FF", "00FF"}, {300, "12", "012C"}, {4096, "10", "1000"}, {0, "00", "0000"}, {-1, "0F", "000FFFF"},
    };
    for (const auto &r : hexes) {
        EXPECT_EQ(Byte2StrHex(static_cast<qint16>(r.v)), QByteArray(r.b2)) << r.v;
        EXPECT_EQ(Int2StrHex(static_cast<qint16>(r.v)), QByteArray(r.i4)) << r.v;
    }
    EXPECT_EQ(FormatFixedHex(5, 2), QByteArray("05"));
    // Here the last digits are kept, the reverse of Byte2StrHex: 291 is hex 123 and gives "23".
    EXPECT_EQ(FormatFixedHex(291, 2), QByteArray("23"));
    EXPECT_EQ(FormatFixedHex(-1, 4), QByteArray("FFFF"));
    EXPECT_EQ(FormatFixedHex(0x1234, 8), QByteArray("00001234"));
}
