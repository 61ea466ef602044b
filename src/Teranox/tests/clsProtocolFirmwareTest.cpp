// Firmware transfer of clsProtocol on a fake clock: the block and commit texts,
// their time-outs and tries, and whole images taken (or refused) by the
// emulated amplifier.
#include "ProtocolFixture.h"
#include "Tools.h"

#include <QRandomGenerator>

using namespace ProtocolConst;
using testenv::bytes;

namespace {

// Drives firmware blocks and commits through clsProtocol into an emulated amplifier and compares
// the frames sent, the time spent and the image stored. A transfer sends blocks by offset and then
// a commit with length and CRC-16, which the amplifier accepts only if they match the blocks it
// holds. An empty target addresses the amplifier itself, while "02" or "03" names a board with its
// own flash. Failed requests are tried three times, so many expected counts and times are
// multiples of three.
class FirmwareTest : public FakeLineTest
{
protected:
    // Sends the image the way the firmware window does: 64-byte blocks,
    // stopping at the first block that is not acknowledged, then the commit
    // with the image's length and CRC-16.
    qint16 transfer(qint16 id, const QByteArray &image, const QByteArray &target, qint32 checksum = -1)
    {
        // The last block may be shorter: 300 bytes give offsets 0 to 256, with 44 bytes in the
        // last block.
        for (qsizetype at = 0; at < image.size(); at += 64) {
            const QByteArray block = image.mid(at, 64);
            const qint16 r = proto->CopyFwBlock(id, static_cast<qint32>(at), static_cast<qint32>(block.size()), block, target);
            if (r != OK)
                return r;
        }
        // A negative value asks for the real CRC. A CRC-16 is never negative, so a deliberately
        // wrong one still passes through unchanged.
        if (checksum < 0)
            checksum = Tools().CalculateCrc16(image);
        return proto->WriteFw(id, static_cast<qint32>(image.size()), checksum, target);
    }

    // The size is also the seed, so an image is the same on every run and a failure can be
    // repeated. Sizes must be at least 5, or the replacement below would lengthen the image.
    static QByteArray randomImage(int size)
    {
        QByteArray image(size, '\0');
        QRandomGenerator gen(size);
        for (char &c : image)
            c = static_cast<char>(gen.bounded(256));
        // Every byte the frame escapes, in the first block.
        image.replace(0, 5, QByteArray("\x02\x03\x1B{}", 5));
        return image;
    }
};

} // namespace

TEST_F(FirmwareTest, BlockAndCommitTexts)
{
    serial->addAmplifier(12);
    const QByteArray block = randomImage(64);
    // The type character is followed by offset and size, each as four bytes with the lowest first.
    const QByteArray header = bytes({'0', 64, 0, 0, 0, 64, 0, 0, 0});
    struct Case
    {
        const char *name;
        // The call is stored and not run here, so that settle() can clear earlier frames before it
        // is made.
        std::function<qint16()> call;
        char letter;
        QByteArray params;
    };
    // For a board the letter becomes 'x' and the usual text follows the board number and 'F'. The
    // commit numbers are lowest byte first: 70000 is 112 + 17 * 256 + 1 * 65536, and 4660 is 52 +
    // 18 * 256.
    const Case cases[] = {
        {"block", [&] { return proto->CopyFwBlock(12, 64, 64, block, ""); }, 'F', header + block},
        {"block of a board", [&] { return proto->CopyFwBlock(12, 64, 64, block, "02"); }, 'x', "02F" + header + block},
        {"commit", [&] { return proto->WriteFw(12, 70000, 4660, ""); }, 'F', bytes({'1', 112, 17, 1, 0, 52, 18, 0, 0})},
        {"commit of a board", [&] { return proto->WriteFw(12, 70000, 4660, "02"); }, 'x',
         "02F" + bytes({'1', 112, 17, 1, 0, 52, 18, 0, 0})},
        {"size not checked", [&] { return proto->CopyFwBlock(12, 0, 5, "abc", ""); }, 'F', bytes({'0', 0, 0, 0, 0, 5, 0, 0, 0}) + "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        // The result does not matter here; a refused request is repeated, and only the first frame
        // is compared.
        c.call();
        const QList<ampsim::Request> sent = requestsWritten();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_TRUE(sent[0].checksumOk);
        EXPECT_EQ(sent[0].command, c.letter);
        // Compared as hex because the parameters are raw bytes.
        EXPECT_EQ(testenv::hex(sent[0].params), testenv::hex(c.params));
    }
    // The last case announces 5 bytes but carries 3: the protocol sends the data as given after
    // its 9 header bytes.
    EXPECT_EQ(requestsWritten()[0].params.size(), 9 + 3);
}

TEST_F(FirmwareTest, TimeOutsAndTries)
{
    ampsim::Fault silent;
    silent.silent = true;
    auto &amp = serial->addAmplifier(12);
    amp.setFault(silent);
    struct Case { const char *name; std::function<qint16()> call; qint64 timeOut; };
    // The wait depends on the offset: a block at 0 gets 20 seconds, a later one a single second.
    const Case cases[] = {
        {"first block", [&] { return proto->CopyFwBlock(12, 0, 1, "A", ""); }, 20000},
        {"later block", [&] { return proto->CopyFwBlock(12, 64, 1, "A", ""); }, 1000},
        {"commit", [&] { return proto->WriteFw(12, 65, 1, "02"); }, 15000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        const qint64 before = clock->monotonicMs();
        EXPECT_EQ(c.call(), TIME_OUT);
        // All three tries wait their full time, so the first block takes 60000 ms in total.
        EXPECT_EQ(clock->monotonicMs() - before, 3 * c.timeOut);
        const QList<ampsim::Request> sent = requestsWritten();
        ASSERT_EQ(sent.size(), 3);
        EXPECT_EQ(sent[1].params, sent[0].params) << "each try sends the same text";
        EXPECT_EQ(sent[2].params, sent[0].params);
    }

    // A try that times out is followed by one that the acknowledgement ends at once.
    amp.clearFault();
    // Only the first try is lost, so the second is acknowledged and no third is sent.
    amp.dropNext(1);
    settle();
    EXPECT_EQ(proto->CopyFwBlock(12, 0, 1, "A", ""), OK);
    EXPECT_EQ(requestsWritten().size(), 2);

    // A refusal is returned after the third try.
    settle();
    amp.setAckByte(21);
    EXPECT_EQ(proto->CopyFwBlock(12, 64, 1, "A", "02"), NACK);
    EXPECT_EQ(requestsWritten().size(), 3);
    // Another acknowledgement byte leads to a different error code, so callers can tell the two
    // refusals apart.
    amp.setAckByte(5);
    EXPECT_EQ(proto->CopyFwBlock(12, 64, 1, "A", ""), UNKNOW_PARAMETER_FORMAT);
}

TEST_F(FirmwareTest, WholeImagesAreTakenWithTheirCrc)
{
    auto &amp = serial->addAmplifier(12);
    struct Case { const char *name; int size; QByteArray target; };
    for (const Case &c : {Case{"one short block", 10, ""}, Case{"blocks and a short one", 1000, ""},
                          Case{"exact blocks, a board", 640, "02"}}) {
        SCOPED_TRACE(c.name);
        const QByteArray image = randomImage(c.size);
        EXPECT_EQ(transfer(12, image, c.target), OK);
        EXPECT_EQ(amp.firmware(c.target).image(), image);
        // Rounds up to whole blocks: 10 bytes give 1, 1000 give 16 and 640 give exactly 10. The
        // first two cases share a target, so the count must start again with each image.
        EXPECT_EQ(amp.firmware(c.target).blocksReceived(), (c.size + 63) / 64);
    }
    EXPECT_TRUE(amp.firmware("03").image().isEmpty()) << "each board has its own flash";
    EXPECT_TRUE(events.replies.isEmpty()) << "acknowledged replies raise no event";
}

TEST_F(FirmwareTest, CommitsThatDoNotMatchAreRefused)
{
    auto &amp = serial->addAmplifier(12);
    const QByteArray image = randomImage(300);
    const qint32 crc = Tools().CalculateCrc16(image);

    // Flipping the lowest bit keeps the value non-negative, so transfer() does not replace it with
    // the right CRC.
    EXPECT_EQ(transfer(12, image, "", crc ^ 1), NACK) << "wrong CRC";
    // Each of the three tries of the commit is refused and counted.
    EXPECT_EQ(amp.firmware().refusedCommits(), 3);
    EXPECT_EQ(proto->WriteFw(12, 299, crc, ""), NACK) << "wrong length";
    EXPECT_TRUE(amp.firmware().image().isEmpty());
    EXPECT_EQ(proto->WriteFw(12, 300, crc, ""), OK) << "the blocks stay for a correct commit";
    EXPECT_EQ(amp.firmware().image(), image);

    // A block that never arrived leaves a gap.
    settle();
    const QByteArray other = randomImage(200);
    EXPECT_EQ(proto->CopyFwBlock(12, 0, 64, other.left(64), ""), OK);
    // Bytes 64 to 127 are left out. This block holds 72 bytes, so 64 is the window's block size
    // and not a limit of the call.
    EXPECT_EQ(proto->CopyFwBlock(12, 128, 72, other.mid(128), ""), OK);
    EXPECT_EQ(proto->WriteFw(12, 200, Tools().CalculateCrc16(other), ""), NACK);
    // A block whose size field is not its length is refused by the amplifier.
    EXPECT_EQ(proto->CopyFwBlock(12, 64, 60, other.mid(64, 64), ""), NACK);
    // Fills the gap out of order, after which the same commit of 200 bytes succeeds.
    EXPECT_EQ(proto->CopyFwBlock(12, 64, 64, other.mid(64, 64), ""), OK);
    EXPECT_EQ(proto->WriteFw(12, 200, Tools().CalculateCrc16(other), ""), OK);
    EXPECT_EQ(amp.firmware().image(), other);
}
