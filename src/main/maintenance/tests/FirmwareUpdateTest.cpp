// The firmware update window: the model query and its reply, the blocks and
// the commit on the wire, the files it refuses, its guard while busy and the
// on-line flag it borrows; on an in-memory line with a fake clock, then end to
// end over a pseudo-terminal and over UDP loopback on the real clock.
#include "ControlFixture.h"
#include "ProtocolFixture.h"
#include "Screenshot.h"
#include "SerialBus.h"
#include "UdpBus.h"
#include "maintenance/frmFirmwareUpdate.h"
#include "ocxTeranox.h"

#include <UiScript.h>

#include <QComboBox>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <unistd.h>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using namespace ProtocolConst;

namespace {

// Byte i is i * 37 + 11 modulo 256: 11, 48, 85 and so on. As 37 is odd, the values repeat only
// after 256 bytes, so neighbouring 64-byte blocks differ and a swapped or shifted block shows up
// in a comparison. A shorter image is the beginning of a longer one.
QByteArray imageOf(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return image;
}

// What the window needs around it: a folder for image files, scripted
// dialogs, and the window on a protocol object.
struct WindowBench
{
    QTemporaryDir folder;
    platform::UiScript ui;
    // Declared last so that it is destroyed first, while the scripted dialogs and the folder still
    // exist.
    std::unique_ptr<frmFirmwareUpdate> window;

    void open(clsProtocol *protocol)
    {
        window = std::make_unique<frmFirmwareUpdate>();
        // The protocol object is handed over before the window is shown, the same order as in
        // mnuUpdateFw_Click. The window is shown rather than run with exec(), so the test keeps
        // control. An earlier window must be reset before this call, because the new one is built
        // before the old one is destroyed.
        window->setProtocollClass(protocol);
        window->show();
    }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder.filePath(name);
        QFile f(path);
        // Adds a failure and carries on, since gtest's fatal assertions cannot be used in a
        // function that returns a value. An existing file of that name is overwritten, and the
        // bytes are on disk once f closes at the return.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    void choose(qint16 id)
    {
        // Ids start at 1 and indexes at 0, so id 7 is index 6. Setting the index from code does
        // not emit activated(), which Qt keeps for the user's choice, so it is emitted by hand to
        // start the query. Tests that set just the index choose an id without asking the
        // amplifier.
        window->cmbDeviceID->setCurrentIndex(id - 1);
        emit window->cmbDeviceID->activated(id - 1);
    }
    QStringList prompts() const { return ui.prompts(); }
};

// Puts the window on the fake line's protocol object, with simulated amplifier 7 as the partner.
// Tests call the window's handlers or click its buttons, then compare three things: the requests
// decoded from the line, what the amplifier stored, and the messages the scripted dialogs
// recorded.
class FirmwareWindowTest : public FakeLineTest
{
protected:
    void SetUp() override
    {
        FakeLineTest::SetUp();
        radio = &amp(7);
        bench.open(proto.get());
        settle();
    }
    void TearDown() override
    {
        // The window borrows the fixture's protocol object, so it has to go before the base class
        // takes its own parts down.
        bench.window.reset();
        FakeLineTest::TearDown();
    }

    // The firmware requests on the line: (body letter, address or size, length or checksum, data).
    struct FwRequest
    {
        char kind = 0; // '0' block, '1' commit
        qint64 first = 0;
        qint64 second = 0;
        QByteArray data;
    };
    QList<FwRequest> firmwareRequests() const
    {
        QList<FwRequest> out;
        for (const ampsim::Request &r : requestsWritten()) {
            // Twelve bytes are the shortest request that can be decoded: "02F", the kind letter
            // and two four-byte numbers. The length test keeps word() below from reading past the
            // end.
            if (r.command != 'x' || !r.params.startsWith("02F") || r.params.size() < 12)
                continue;
            const QByteArray body = r.params.mid(3);
            // Reads four bytes with the lowest first, starting from the highest: 82 00 00 00 in
            // hex gives 130. The cast to quint8 matters because 0x82 in a signed char would be
            // negative and spoil the upper bits.
            const auto word = [&](int at) {
                quint32 v = 0;
                for (int i = 3; i >= 0; --i)
                    v = (v << 8) | static_cast<quint8>(body.at(at + i));
                return qint64(v);
            };
            // The letter is at 0, the numbers at 1 and 5, and the image bytes of a block start at
            // 9.
            out.append({body.at(0), word(1), word(5), body.mid(9)});
        }
        return out;
    }

    ampsim::Amplifier *radio = nullptr;
    WindowBench bench;
};

} // namespace

TEST(FirmwareBlocks, CountsAndLastBlockOfAnImage)
{
    struct Row { qint64 length; qint64 blocks; qint32 lastOffset; qint32 lastLength; };
    // The count rounds up: 65 bytes need a second block holding 1 byte at offset 64. The largest
    // image is 32,767 * 64 = 2,097,088 bytes, so its last block starts at 32,766 * 64 = 2,097,024.
    // One byte more needs block 32,768, which is counted although it exceeds MaxBlocks.
    const Row rows[] = {
        {0, 0, 0, 0},
        {1, 1, 0, 1},
        {64, 1, 0, 64},
        {65, 2, 64, 1},
        {128, 2, 64, 64},
        {2097088, 32767, 2097024, 64},
        {2097089, 32768, 2097088, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.length);
        EXPECT_EQ(frmFirmwareUpdate::blockCount(r.length), r.blocks);
        // An empty image has no last block to ask for.
        if (r.blocks == 0)
            continue;
        // Blocks are numbered from 1, so the count is also the number of the last block.
        const auto last = frmFirmwareUpdate::block(r.length, static_cast<qint32>(r.blocks));
        EXPECT_EQ(last.offset, r.lastOffset);
        EXPECT_EQ(last.length, r.lastLength);
    }
    EXPECT_EQ(frmFirmwareUpdate::MaxImageSize, 2097088);
}

TEST_F(FirmwareWindowTest, AnImageGoesOutInBlocksOf64AndIsCommittedWithItsLengthAndCrc)
{
    struct Row
    {
        int size;
        QList<std::pair<qint64, qint64>> blocks; // address, length
    };
    // A full block, one byte over, and a short third block: 130 bytes split into 64, 64 and 2.
    const Row rows[] = {
        {64, {{0, 64}}},
        {65, {{0, 64}, {64, 1}}},
        {130, {{0, 64}, {64, 64}, {128, 2}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.size);
        // The counts below are for this row alone, so requests from the row before must not remain
        // in the record.
        settle();
        const QByteArray image = imageOf(r.size);
        bench.window->SendFirmware(7, bench.file(QStringLiteral("fw.bin"), image));

        const QList<FwRequest> sent = firmwareRequests();
        // One request per block plus the commit, so 130 bytes make four. The assertion is fatal
        // because the loop below indexes the list.
        ASSERT_EQ(sent.size(), r.blocks.size() + 1);
        for (qsizetype i = 0; i < r.blocks.size(); ++i) {
            EXPECT_EQ(sent[i].kind, '0');
            EXPECT_EQ(sent[i].first, r.blocks[i].first);
            EXPECT_EQ(sent[i].second, r.blocks[i].second);
            EXPECT_EQ(sent[i].data, image.mid(r.blocks[i].first, r.blocks[i].second));
        }
        EXPECT_EQ(sent.last().kind, '1');
        // In a commit the first number is the length of the whole image and the second its
        // checksum; in a block they are address and length.
        EXPECT_EQ(sent.last().first, r.size);
        EXPECT_EQ(sent.last().second, ampsim::FirmwareStore::crc16(image));
        EXPECT_EQ(radio->firmware("02").image(), image) << "the amplifier took the image";
        // The bar counts blocks and leaves out the commit: its maximum is 3 for 130 bytes.
        EXPECT_EQ(bench.window->prbAvanzamento->maximum(), r.blocks.size());
        EXPECT_EQ(bench.window->prbAvanzamento->value(), r.blocks.size()) << "the bar stays full";
        EXPECT_TRUE(bench.prompts().isEmpty()) << "a successful update shows no message";
    }
}

TEST_F(FirmwareWindowTest, ARefusedThirdBlockEndsTheTransferWithoutCommit)
{
    // Two blocks taken, then the third refused on each of the protocol's tries.
    radio->queueFault(ampsim::Fault{}, 'x');
    // The queued entries are used up in order, one per 'x' request, so these two let blocks 1 and
    // 2 through and the three refusals below meet block 3.
    radio->queueFault(ampsim::Fault{}, 'x');
    for (int i = 0; i < 3; ++i)
        answerWith(*radio, QByteArray("R002F") + char(21));
    QList<int> progress;
    QObject::connect(bench.window->prbAvanzamento, &QProgressBar::valueChanged, [&](int v) { progress.append(v); });

    bench.window->SendFirmware(7, bench.file(QStringLiteral("fw.bin"), imageOf(5 * 64)));

    const QList<FwRequest> sent = firmwareRequests();
    // Two accepted blocks and three tries of the third make five requests. Blocks 4 and 5 of the
    // 320-byte image are never sent.
    ASSERT_EQ(sent.size(), 2 + 3);
    for (const FwRequest &r : sent)
        EXPECT_EQ(r.kind, '0') << "no commit";
    // The third request starts at 2 * 64, so the transfer had moved on to block 3 when it was
    // refused.
    EXPECT_EQ(sent[2].first, 128);
    EXPECT_EQ(bench.prompts(), QStringList{frmFirmwareUpdate::UpdateFailedMessage});
    EXPECT_EQ(bench.window->prbAvanzamento->value(), 2);
    // The bar moves when a block is accepted, not when it is sent: 3 never appears, and the bar
    // stays at 2 after the failure.
    EXPECT_EQ(progress, (QList<int>{1, 2}));
    EXPECT_TRUE(bench.window->cmdUpdate->isEnabled()) << "the window is usable again";
}

TEST_F(FirmwareWindowTest, TheUpdateButtonAsksFirstAndNoSendsNothing)
{
    const QString path = bench.file(QStringLiteral("fw.bin"), imageOf(100));
    // Both an id and a readable file are needed here, or a refusal would take the place of the
    // question.
    bench.window->cmbDeviceID->setCurrentIndex(6);
    bench.window->txtFirmwareFile->setText(path);

    bench.ui.answer(MsgResult::No);
    bench.window->cmdUpdate->click();
    ASSERT_EQ(bench.ui.shown().size(), 1);
    const platform::UiRecord &question = bench.ui.shown().front();
    EXPECT_EQ(question.prompt, frmFirmwareUpdate::ConfirmMessage);
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.icon, MsgIcon::Question);
    EXPECT_TRUE(firmwareRequests().isEmpty());

    // Unanswered, the question takes its default button: No.
    bench.window->cmdUpdate->click();
    EXPECT_EQ(bench.ui.unanswered(), 1);
    EXPECT_TRUE(firmwareRequests().isEmpty());

    bench.ui.answer(MsgResult::Yes);
    bench.window->cmdUpdate->click();
    // 100 bytes go out as blocks of 64 and 36, followed by the commit.
    EXPECT_EQ(firmwareRequests().size(), 2 + 1);
    EXPECT_EQ(radio->firmware("02").commits(), 1);
}

TEST_F(FirmwareWindowTest, FilesThatCannotBeSentAreRefusedWithAMessage)
{
    QString unreadable;
    // Permission bits do not stop the administrator from reading, so a locked file serves just for
    // ordinary users. As administrator the test looks for a file that even then cannot be opened
    // for reading; if there is none, the path stays empty and that row is skipped.
    if (geteuid() != 0) {
        unreadable = bench.file(QStringLiteral("locked.bin"), imageOf(10));
        QFile::setPermissions(unreadable, QFileDevice::Permissions());
    } else if (QFile probe(QStringLiteral("/proc/sys/vm/drop_caches")); probe.exists() && !probe.open(QIODevice::ReadOnly)) {
        unreadable = probe.fileName(); // write-only, also for the administrator
    }
    QString large = bench.folder.filePath(QStringLiteral("large.bin"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without writing the data: 2,097,089 bytes, one over
        // the limit.
        ASSERT_TRUE(f.resize(frmFirmwareUpdate::MaxImageSize + 1));
    }
    struct Row { const char *what; QString path; QString message; };
    const QList<Row> rows = {
        {"no file named", QString(), frmFirmwareUpdate::InvalidFileMessage},
        {"missing file", bench.folder.filePath(QStringLiteral("none.bin")), frmFirmwareUpdate::InvalidFileMessage},
        {"a folder", bench.folder.path(), frmFirmwareUpdate::InvalidFileMessage},
        {"empty file", bench.file(QStringLiteral("empty.bin"), QByteArray()), frmFirmwareUpdate::EmptyFileMessage},
        {"too large", large, frmFirmwareUpdate::TooLargeMessage},
        {"unreadable", unreadable, QStringLiteral("Unable to read the firmware file")},
    };
    // With an id chosen, the message about a missing device cannot hide the one each row is about.
    bench.window->cmbDeviceID->setCurrentIndex(6);
    for (const Row &r : rows) {
        if (r.path.isEmpty() && QLatin1String(r.what) == QLatin1String("unreadable"))
            continue; // no file here that its reader cannot open
        SCOPED_TRACE(r.what);
        bench.ui.clear();
        bench.window->txtFirmwareFile->setText(r.path);
        bench.window->cmdUpdate->click();
        // Exactly one message also shows that the file is checked before the confirmation is
        // asked; otherwise the question would be recorded as well.
        ASSERT_EQ(bench.ui.shown().size(), 1) << bench.prompts().join('\n').toStdString();
        // Compares the beginning only, because the row for the unreadable file gives just the
        // start of its message.
        EXPECT_TRUE(bench.ui.shown().front().prompt.startsWith(r.message)) << bench.ui.shown().front().prompt.toStdString();
        EXPECT_TRUE(firmwareRequests().isEmpty());
        // Called directly, the transfer refuses the same files.
        if (r.message != frmFirmwareUpdate::InvalidFileMessage) {
            bench.ui.clear();
            bench.window->SendFirmware(7, r.path);
            EXPECT_EQ(bench.ui.shown().size(), 1);
            EXPECT_TRUE(firmwareRequests().isEmpty());
        }
    }
    EXPECT_EQ(bench.window->txtFirmwareFile->isEnabled(), true);
}

TEST_F(FirmwareWindowTest, TheLargestImageIsSentAndNoDeviceChosenIsAsked)
{
    // 32,767 blocks: the image passes its checks; the amplifier refuses the first block.
    QString path = bench.folder.filePath(QStringLiteral("max.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(frmFirmwareUpdate::MaxImageSize));
    }
    // All answers now refuse, so the transfer ends at its first block instead of running through
    // 32,767 of them.
    radio->setAckByte(21);
    bench.window->SendFirmware(7, path);
    // The maximum is set from the block count before any block is accepted.
    EXPECT_EQ(bench.window->prbAvanzamento->maximum(), 32767);
    EXPECT_EQ(bench.prompts(), QStringList{frmFirmwareUpdate::UpdateFailedMessage});
    EXPECT_EQ(firmwareRequests().size(), 3) << "the first block's three tries";

    bench.ui.clear();
    // SendFirmware was given its id directly, so nothing has been chosen in the id box yet. The
    // button takes the id from that box and stops with the message.
    bench.window->txtFirmwareFile->setText(path);
    bench.window->cmdUpdate->click();
    EXPECT_EQ(bench.prompts(), QStringList{frmFirmwareUpdate::NoDeviceMessage});
}

TEST_F(FirmwareWindowTest, ControlsAreDisabledAndTheWindowStaysOpenDuringATransfer)
{
    struct Seen { bool update, cancel, file, id, visible; };
    QList<Seen> seen;
    frmFirmwareUpdate *w = bench.window.get();
    // Runs inside the transfer each time a block is accepted. It tries three ways of closing the
    // window, then notes the state of the controls.
    QObject::connect(w->prbAvanzamento, &QProgressBar::valueChanged, [&] {
        w->close();
        w->reject();
        w->Command1_Click();
        seen.append({w->cmdUpdate->isEnabled(), w->Command1->isEnabled(), w->cmdUpdateFile->isEnabled(),
                     w->cmbDeviceID->isEnabled(), w->isVisible()});
        // A second update asked for meanwhile is not started.
        w->SendFirmware(7, bench.file(QStringLiteral("other.bin"), imageOf(3)));
    });
    w->SendFirmware(7, bench.file(QStringLiteral("fw.bin"), imageOf(3 * 64)));

    // Three blocks give three changes of the bar. A second transfer started from inside the
    // handler would have moved the bar again and added entries.
    ASSERT_EQ(seen.size(), 3);
    for (const Seen &s : seen) {
        EXPECT_FALSE(s.update || s.cancel || s.file || s.id);
        EXPECT_TRUE(s.visible);
    }
    // Had other.bin been sent too, its single block and its commit would make six requests instead
    // of four.
    EXPECT_EQ(firmwareRequests().size(), 3 + 1) << "one image, one commit";
    EXPECT_EQ(radio->firmware("02").image(), imageOf(3 * 64));
    EXPECT_TRUE(w->cmdUpdate->isEnabled() && w->Command1->isEnabled() && w->cmbDeviceID->isEnabled());
    // The same call that did nothing during the transfer closes the window now that it is no
    // longer busy.
    w->Command1_Click();
    EXPECT_FALSE(w->isVisible()) << "after the transfer Cancel closes it";
}

TEST_F(FirmwareWindowTest, InformationRepliesFillModelAndFirmwareOfTheChosenIdOnly)
{
    struct Row { const char *what; qint16 id; QByteArray reply; QString model; QString fw; };
    // In the comma form the first field is the firmware and the second the model; in the blank
    // form the model is the third word, so "2.11 VW" is too short. "T0 3.1 TAVO" is not split at
    // its blanks, so it lacks a second field. Replies that are too short, or from an id other than
    // 7, leave both boxes alone.
    const Row rows[] = {
        {"R: fields split at commas", 7, "R21.4/2.0,R3 DSP 2x1300,SN0042", "R3 DSP 2x1300", "R21.4/2.0"},
        {"T: two fields are enough", 7, "T03.1,TAVO", "TAVO", "T03.1"},
        {"V/W: words split at blanks", 7, "2.11 VW X4 amplifier", "X4", "2.11"},
        {"T without a comma", 7, "T0 3.1 TAVO", "old", "old"},
        {"two words", 7, "2.11 VW", "old", "old"},
        {"another id", 8, "R21.4/2.0,R5,SN1", "old", "old"},
    };
    bench.window->cmbDeviceID->setCurrentIndex(6);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // A known text in both boxes tells a reply that was ignored from one that cleared them.
        bench.window->txtModel->setText(QStringLiteral("old"));
        bench.window->txtFw->setText(QStringLiteral("old"));
        // Emitted directly, without a request on the line, so just the handling of the reply is
        // under test.
        emit proto->InformationArrival(r.id, r.reply);
        EXPECT_EQ(bench.window->txtModel->text(), r.model);
        EXPECT_EQ(bench.window->txtFw->text(), r.fw);
    }
}

TEST_F(FirmwareWindowTest, ChoosingAnIdAsksTheAmplifierUpToThreeTimes)
{
    radio->state().information = "1.0/2.3,R3 DSP,SN7";
    bool disabledMeanwhile = false;
    // The state has to be caught while the query runs, since the controls are enabled again and
    // the busy cursor is gone once choose() returns.
    QObject::connect(proto.get(), &clsProtocol::InformationArrival,
            [&] { disabledMeanwhile = !bench.window->cmbDeviceID->isEnabled() && platform::Ui::busyCursor(); });
    bench.choose(7);
    EXPECT_EQ(bench.window->txtModel->text(), "R3 DSP");
    EXPECT_EQ(bench.window->txtFw->text(), "R01.0/2.3") << "the model prefix stays with the version";
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(radio->received('I'), 1);

    // Silent twice, then an answer: three tries.
    settle();
    // Dropped requests still count as received, so two silent tries and one answered make three.
    radio->dropNext(2, 'I');
    bench.choose(7);
    EXPECT_EQ(radio->received('I'), 3);
    EXPECT_EQ(bench.window->txtModel->text(), "R3 DSP");

    // Never an answer: three tries, the boxes stay empty, the window comes back.
    settle();
    // More drops than there are tries, so no answer can come through.
    radio->dropNext(5, 'I');
    bench.choose(7);
    EXPECT_EQ(radio->received('I'), 3);
    // The model found by the query before must not stay on show for an amplifier that did not
    // answer.
    EXPECT_TRUE(bench.window->txtModel->text().isEmpty());
    EXPECT_TRUE(bench.window->txtFw->text().isEmpty());
    EXPECT_TRUE(bench.window->cmbDeviceID->isEnabled());
    EXPECT_FALSE(platform::Ui::busyCursor());
    EXPECT_TRUE(bench.prompts().isEmpty());
}

TEST_F(FirmwareWindowTest, TheBorrowedObjectIsOnLineWhileTheWindowIsOpen)
{
    // The window from SetUp goes first, so that it cannot change the on-line state once the test
    // has set it.
    bench.window.reset();
    proto->setOnLine(false);
    bench.open(proto.get());
    EXPECT_TRUE(proto->OnLine());
    EXPECT_EQ(bench.window->cmbDeviceID->count(), 99);
    // No id is chosen at the start, so no amplifier is asked before the operator picks one.
    EXPECT_EQ(bench.window->cmbDeviceID->currentIndex(), -1);
    bench.window->txtModel->setText(QStringLiteral("stale"));
    bench.window->Command1->click();
    EXPECT_FALSE(bench.window->isVisible());
    EXPECT_FALSE(proto->OnLine()) << "closing puts back what it found";

    // Each opening starts afresh.
    proto->setOnLine(true);
    // Shows the same object again rather than a new one, so the text left in the model box above
    // must be cleared by the opening itself.
    bench.window->show();
    EXPECT_TRUE(bench.window->txtModel->text().isEmpty());
    bench.window->close();
    // This time the object was found on line, so closing leaves it on line; the case above found
    // it off line.
    EXPECT_TRUE(proto->OnLine());
}

TEST_F(FirmwareWindowTest, TheFileButtonPutsTheChosenPathInTheBox)
{
    bench.window->txtFirmwareFile->setText(QStringLiteral("/kept.bin"));
    // An empty name stands for a cancelled dialog, which must leave the path already in the box.
    bench.ui.answerFileName(QString()); // cancelled
    bench.window->cmdUpdateFile->click();
    EXPECT_EQ(bench.window->txtFirmwareFile->text(), "/kept.bin");
    bench.ui.answerFileName(QStringLiteral("/x/new.bin"));
    bench.window->cmdUpdateFile->click();
    EXPECT_EQ(bench.window->txtFirmwareFile->text(), "/x/new.bin");
    ASSERT_EQ(bench.ui.shown().size(), 2);
    EXPECT_EQ(bench.ui.shown().front().kind, platform::UiRecord::OpenFile);
}

// ---- end to end: the network control's own protocol object on real links ----

namespace {

// The whole update as the operator does it, through a network control whose
// poll the main window stopped and which is off line.
void updateThroughTheWindow(WindowBench &bench, ocxTeranox &control, qint16 id, ampsim::Amplifier &amplifier,
                            const QString &shot)
{
    // Follows the same order as mnuUpdateFw_Click: stop the poll, lend the protocol object, and
    // restart the poll after the window has closed. The control is taken off line first, so that
    // the window's forcing it on line and putting it back can both be seen.
    control.StopTimer();
    control.setOnLine(false);
    bench.open(control.ProtocollClass());
    ASSERT_TRUE(control.ProtocollClass()->OnLine());

    bench.choose(id);
    EXPECT_EQ(bench.window->txtModel->text(), "EMULATED AMPLIFIER");
    EXPECT_EQ(bench.window->txtFw->text(), "R01.0/2.3");

    // 273 bytes: four full blocks and one of 17, hence the five steps of the bar checked below.
    const QByteArray image = imageOf(4 * 64 + 17);
    bench.window->txtFirmwareFile->setText(bench.file(QStringLiteral("amp.bin"), image));
    QList<int> progress;
    QObject::connect(bench.window->prbAvanzamento, &QProgressBar::valueChanged, [&](int v) { progress.append(v); });
    bench.ui.answer(MsgResult::Yes);
    bench.window->cmdUpdate->click();

    EXPECT_EQ(bench.prompts(), QStringList{frmFirmwareUpdate::ConfirmMessage});
    EXPECT_EQ(progress, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(amplifier.firmware("02").image(), image);
    EXPECT_EQ(amplifier.firmware("02").commits(), 1);
    testenv::saveScreenshot(bench.window.get(), shot);

    bench.window->Command1->click();
    // Checked before the poll restarts, so the off-line state seen here is the one the window put
    // back.
    EXPECT_FALSE(control.ProtocollClass()->OnLine());
    control.RestartTimer();
}

} // namespace

TEST(FirmwareUpdateLink, OverTheSerialLine)
{
    ampsim::SerialBus bus;
    ASSERT_TRUE(bus.isOpen());
    ampsim::Amplifier &amplifier = bus.addAmplifier(3, ampsim::Family::RSeries);
    // A second amplifier on the same line, to show that the blocks reach only the one addressed.
    bus.addAmplifier(4, ampsim::Family::RSeries);
    // Set before the control is created and removed after it is gone, so that the setting covers
    // the control's whole life and does not reach later tests.
    qputenv("CORVANTA_COM1", bus.devicePath().toLocal8Bit());
    auto control = std::make_unique<ocxTeranox>();
    WindowBench bench;
    updateThroughTheWindow(bench, *control, 3, amplifier, QStringLiteral("firmware_update_done"));
    EXPECT_EQ(bus.amplifier(4)->firmware("02").blocksReceived(), 0) << "the other amplifier heard nothing for it";
    // The window borrows the control's protocol object, so it is destroyed before the control.
    bench.window.reset();
    control.reset();
    qunsetenv("CORVANTA_COM1");
}

TEST(FirmwareUpdateLink, OverUdp)
{
    const quint16 port = testenv::freeUdpPort();
    ampsim::UdpBus bus;
    ampsim::Amplifier *amplifier = bus.addAmplifier(21, QHostAddress(QStringLiteral("127.0.0.21")), port);
    ASSERT_NE(amplifier, nullptr);
    ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
    auto control = std::make_unique<ocxTeranox>();
    FakeNetworkAlive net;
    // The control is given net by reference. As net is declared after the control, it would be
    // destroyed first at the end of the scope, so the control is reset explicitly below.
    useUdpLoopback(*control, net, port);
    clsProtocol &p = *control->ProtocollClass();
    p.FindEthAmplifier(21);
    // The amplifier has no channel until its answer to the search has arrived, so the test waits
    // up to two seconds for one before it opens the window.
    ASSERT_TRUE(platform::waitUntil([&] { return !p.GetChannelForDevice(21).isEmpty(); }, 2000));

    WindowBench bench;
    updateThroughTheWindow(bench, *control, 21, *amplifier, QStringLiteral("firmware_update_udp"));
    bench.window.reset();
    control.reset();
}
