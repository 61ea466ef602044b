/*
 * Drives the serial control without hardware: a pseudo terminal stands at the far end of the line,
 * and a CORVANTA_COMn variable, set for one scope, maps a port number to its slave path. The early
 * tests check how a number becomes a device path and which property values are refused; the later
 * ones open ports, pass bytes both ways and count OnComm and DeviceGone signals. To show that an
 * open port shuts out other processes, the binary starts itself again on one disabled test and
 * reads the outcome from its standard output.
 */
#include "PseudoTerminal.h"
#include "ProgramFolder.h"
#include "SerialControl.h"
#include "TestEnv.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using platform::SerialControl;

namespace {

using testenv::ScopedEnv;

// The control as the protocol object sets it up.
bool openAsLink(SerialControl &com, qint16 port)
{
    // The chain stops at the first refused setter, so lastError() then tells of that step. The
    // comma expression drops the result of setRTSEnable, which therefore cannot stop it. Opening
    // comes last because setCommPort is refused on an open port.
    return com.setCommPort(port) && com.setInBufferSize(4096) && (com.setRTSEnable(true), true)
           && com.setSettings(QStringLiteral("19200,n,8,1")) && com.setRThreshold(1) && com.setPortOpen(true);
}

} // namespace

TEST(SerialControlPaths, DefaultOverrideAndTestRun)
{
    // In a test run a port without override has no device at all.
    EXPECT_EQ(SerialControl::devicePathFor(1), QString());
    {
        ScopedEnv env("CORVANTA_COM3", "/dev/ttyUSB0");
        EXPECT_EQ(SerialControl::devicePathFor(3), QStringLiteral("/dev/ttyUSB0"));
    }
    {
        // The guard matters for the end of its scope: qunsetenv takes the variable away for these
        // two lookups, and the later checks count on being in a test run again.
        ScopedEnv notTest("CORVANTA_TEST", "1");
        qunsetenv("CORVANTA_TEST");
        EXPECT_EQ(SerialControl::devicePathFor(1), QStringLiteral("/dev/ttyS0"));
        // Port numbers start at 1 and ttyS devices at 0, so 12 leads to ttyS11.
        EXPECT_EQ(SerialControl::devicePathFor(12), QStringLiteral("/dev/ttyS11"));
    }
    EXPECT_EQ(SerialControl::devicePathFor(0), QString());
}

TEST(SerialControlPaths, SettingsEntryOverridesDefault)
{
    QFile f(platform::programFilePath(QStringLiteral("Settings.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The com2 entry must be found despite its lower case and the blanks around name and value.
    // The second section has the same name in other letters, so its COM4 entry is passed over.
    f.write("[SERIAL PORT]\r\nPORT NUMBER=2\r\n[Serial Devices]\r\n com2 = /dev/pts/77 \r\n[SERIAL DEVICES]\r\nCOM4=/dev/x\r\n");
    // Closing flushes the buffered text; before that the lookup could find an empty file.
    f.close();
    EXPECT_EQ(SerialControl::devicePathFor(2), QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(SerialControl::devicePathFor(4), QString()) << "only the first section of a name counts";
    {
        ScopedEnv env("CORVANTA_COM2", "/dev/pts/78");
        EXPECT_EQ(SerialControl::devicePathFor(2), QStringLiteral("/dev/pts/78")) << "environment wins";
    }
    QFile::remove(f.fileName());
}

TEST(SerialControl, PortWithoutDeviceFailsQuietly)
{
    SerialControl com;
    EXPECT_FALSE(openAsLink(com, 1));
    EXPECT_EQ(com.lastError(), SerialControl::Error::InvalidPortNumber);
    EXPECT_FALSE(com.PortOpen());
    // Here the number does lead to a path, but no node exists there. The test asks for a failure
    // with some text and leaves the error code open.
    ScopedEnv env("CORVANTA_COM5", "/nonexistent/ttyX");
    EXPECT_FALSE(openAsLink(com, 5));
    EXPECT_FALSE(com.PortOpen());
    EXPECT_FALSE(com.lastErrorString().isEmpty());
}

TEST(SerialControl, RejectsBadProperties)
{
    SerialControl com;
    struct Case { const char *settings; bool ok; };
    // The fields are baud rate, parity, data bits and stop bits, with the parity letter taken in
    // either case. The refused rows have a missing field, a baud rate that is no number, an
    // unknown parity, 9 data bits, 3 stop bits and a baud rate of 0.
    const Case cases[] = {
        {"19200,n,8,1", true}, {"9600,E,7,2", true}, {"115200,o,8,1", true},
        {"19200,n,8", false}, {"fast,n,8,1", false}, {"19200,x,8,1", false},
        {"19200,n,9,1", false}, {"19200,n,8,3", false}, {"0,n,8,1", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(com.setSettings(QString::fromLatin1(c.settings)), c.ok) << c.settings;
        if (!c.ok) {
            EXPECT_EQ(com.lastError(), SerialControl::Error::InvalidPropertyValue) << c.settings;
        }
    }
    EXPECT_FALSE(com.setCommPort(0));
    EXPECT_FALSE(com.setCommPort(256));
    EXPECT_EQ(com.lastError(), SerialControl::Error::InvalidPortNumber);
    EXPECT_FALSE(com.setHandshaking(4));
    // Starts as true so that the check below proves the call wrote false.
    bool ok = true;
    com.InBufferCount(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(com.lastError(), SerialControl::Error::PortNotOpen);
    EXPECT_FALSE(com.Output("x"));
}

TEST(SerialControl, TalksOverPseudoTerminal)
{
    testenv::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    ScopedEnv env("CORVANTA_COM1", pty.slavePath().toLocal8Bit());
    SerialControl com;
    ASSERT_TRUE(openAsLink(com, 1)) << com.lastErrorString().toStdString();
    EXPECT_TRUE(com.PortOpen());
    EXPECT_EQ(com.DevicePath(), pty.slavePath());
    EXPECT_FALSE(com.setCommPort(2)) << "cannot change the port while open";
    EXPECT_EQ(com.lastError(), SerialControl::Error::PortAlreadyOpen);
    EXPECT_FALSE(com.setPortOpen(true));

    // Output reaches the line as it is, bytes 0-255 included.
    QByteArray all;
    // The range takes in bytes such as 10, 13, 17 and 19, which a terminal in its usual mode may
    // translate or treat as flow control. Equal arrays show that the line is raw.
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    ASSERT_TRUE(com.Output(all));
    ASSERT_TRUE(pty.waitForBytes(256));
    EXPECT_EQ(pty.takeReceived(), all);

    // Input: the receive notice comes with the threshold reached; Input takes all.
    int notices = 0;
    QObject::connect(&com, &SerialControl::OnComm, [&] { ++notices; });
    // The literal is split because the hex escape would otherwise take the digits 0 and 1 as part
    // of itself.
    pty.write(QByteArray("\x02" "01S", 4));
    ASSERT_TRUE(platform::waitUntil([&] { return notices > 0; }, 2000));
    EXPECT_EQ(com.CommEvent(), SerialControl::comEvReceive);
    // With a threshold of 1 the notice may come after the first byte, so the other three are
    // waited for before counting.
    platform::waitUntil([&] { return com.InBufferCount() >= 4; }, 500);
    bool ok = false;
    EXPECT_EQ(com.InBufferCount(&ok), 4);
    EXPECT_TRUE(ok);
    EXPECT_EQ(com.Input(), QByteArray("\x02" "01S", 4));
    EXPECT_EQ(com.InBufferCount(), 0);

    // Discarding waiting bytes.
    pty.write("junk");
    platform::waitUntil([&] { return com.InBufferCount() >= 4; }, 2000);
    EXPECT_TRUE(com.setInBufferCount(0));
    EXPECT_EQ(com.InBufferCount(), 0);

    EXPECT_TRUE(com.setPortOpen(false));
    EXPECT_FALSE(com.PortOpen());
    // Reopens on the same device.
    EXPECT_TRUE(com.setPortOpen(true));
}

TEST(SerialControl, ThresholdZeroRaisesNothing)
{
    testenv::PseudoTerminal pty;
    ScopedEnv env("CORVANTA_COM1", pty.slavePath().toLocal8Bit());
    SerialControl com;
    // Neither the port number nor the threshold is set, so this also relies on the defaults: port
    // 1, which the variable maps, and no notices.
    ASSERT_TRUE(com.setPortOpen(true));
    int notices = 0;
    QObject::connect(&com, &SerialControl::OnComm, [&] { ++notices; });
    pty.write("abc");
    platform::waitUntil([&] { return com.InBufferCount() >= 3; }, 2000);
    EXPECT_EQ(com.InBufferCount(), 3);
    EXPECT_EQ(notices, 0);
}

namespace {

// The same port opened by a second program: this test binary run again,
// with only the helper below, on the device named by CORVANTA_COM1.
constexpr const char *kSecondProgram = "CORVANTA_SECOND_PROGRAM";

struct SecondProgramResult
{
    bool opened = false;
    QString error;
};

// Runs this binary as a child process and returns the line it prints after the marker. A timeout
// or output without the marker also comes back as not opened, so a caller expecting a refusal has
// to look at the text as well.
SecondProgramResult openFromSecondProgram(const QString &devicePath)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSecondProgram), QStringLiteral("1"));
    // Replaces the value inherited from the calling test, which may name the same device
    // differently.
    env.insert(QStringLiteral("CORVANTA_COM1"), devicePath);
    p.setProcessEnvironment(env);
    // The filter keeps the child to the one helper; without it the child would run the calling
    // test too and start children of its own.
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=SerialControlSecondProgram.DISABLED_OpensComOne")});
    if (!p.waitForFinished(30000))
        return {false, QStringLiteral("second program did not end")};
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("RESULT:"));
    if (at < 0)
        return {false, QStringLiteral("no result: ") + out};
    // Skips the seven characters of the marker and cuts at the line end, since the test framework
    // prints its own lines around the result.
    const QString line = out.mid(at + 7).section(QLatin1Char('\n'), 0, 0);
    return {line.startsWith(QLatin1String("open")), line};
}

} // namespace

// Not a test of its own: the second program of TheLineIsOursAloneThroughAnyName.
TEST(SerialControlSecondProgram, DISABLED_OpensComOne)
{
    if (!qEnvironmentVariableIsSet(kSecondProgram))
        GTEST_SKIP() << "run by another test as a second program";
    SerialControl com;
    const bool opened = com.setPortOpen(true);
    std::printf("RESULT:%s\n", opened ? "open" : qPrintable(com.lastErrorString()));
    std::fflush(stdout);
}

TEST(SerialControl, TheLineIsOursAloneThroughAnyName)
{
    testenv::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The adapter under two more names, as /dev/serial/by-id/ gives it.
    const QString byId = dir.filePath(QStringLiteral("usb-Adapter-if00-port0"));
    const QString linkToLink = dir.filePath(QStringLiteral("ttyAmps"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), byId));
    ASSERT_TRUE(QFile::link(byId, linkToLink));

    // The owner opens through a link, so a hold that went by the spelled name would miss the
    // device's own path and the second link.
    ScopedEnv ours("CORVANTA_COM1", byId.toLocal8Bit());
    SerialControl com;
    ASSERT_TRUE(openAsLink(com, 1)) << com.lastErrorString().toStdString();

    for (const QString &name : {pty.slavePath(), byId, linkToLink}) {
        SCOPED_TRACE(name.toStdString());
        // Another port of this program...
        ScopedEnv other("CORVANTA_COM2", name.toLocal8Bit());
        SerialControl second;
        EXPECT_FALSE(openAsLink(second, 2));
        EXPECT_FALSE(second.PortOpen());
        EXPECT_EQ(second.lastError(), SerialControl::Error::DeviceUnavailable);
        EXPECT_TRUE(second.lastErrorString().contains(name)) << second.lastErrorString().toStdString();
        // ...and another program.
        const SecondProgramResult r = openFromSecondProgram(name);
        EXPECT_FALSE(r.opened) << r.error.toStdString();
        // A child that hung would count as not opened too; the device name in the text shows a
        // real refusal.
        EXPECT_TRUE(r.error.contains(name)) << r.error.toStdString();
    }
    // The line still works for its owner.
    ASSERT_TRUE(com.Output("abc"));
    ASSERT_TRUE(pty.waitForBytes(3));

    // Once it is given up, the others may have it, by any name.
    ASSERT_TRUE(com.setPortOpen(false));
    // The child's control ends with its process, which leaves the line free for the open below.
    EXPECT_TRUE(openFromSecondProgram(linkToLink).opened);
    ScopedEnv other("CORVANTA_COM2", pty.slavePath().toLocal8Bit());
    SerialControl second;
    EXPECT_TRUE(openAsLink(second, 2)) << second.lastErrorString().toStdString();
}

TEST(SerialControl, AMissingDeviceFailsAtOnceAndALostOneIsReported)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyUSB-link"));
    ScopedEnv env("CORVANTA_COM1", link.toLocal8Bit());
    SerialControl com;
    int gone = 0;
    QObject::connect(&com, &SerialControl::DeviceGone, [&] { ++gone; });

    // No node behind the name, or a link to a node that went away.
    EXPECT_FALSE(openAsLink(com, 1));
    EXPECT_EQ(com.lastError(), SerialControl::Error::InvalidPortNumber);
    {
        // The terminal lives only in this block, so afterwards the link points at a node that is
        // gone.
        testenv::PseudoTerminal pty;
        ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    }
    EXPECT_FALSE(openAsLink(com, 1));
    EXPECT_EQ(com.lastError(), SerialControl::Error::InvalidPortNumber);
    EXPECT_TRUE(com.lastErrorString().contains(link));
    EXPECT_EQ(gone, 0);

    // The device behind the name goes while the port is open.
    ASSERT_TRUE(QFile::remove(link));
    // Held by pointer so that the far end can be destroyed while the port is open.
    auto pty = std::make_unique<testenv::PseudoTerminal>();
    ASSERT_TRUE(QFile::link(pty->slavePath(), link));
    ASSERT_TRUE(openAsLink(com, 1)) << com.lastErrorString().toStdString();
    pty.reset();
    ASSERT_TRUE(platform::waitUntil([&] { return gone > 0; }, 10000));
    EXPECT_TRUE(com.DeviceLost());
    EXPECT_FALSE(com.Output("x"));
    EXPECT_EQ(gone, 1) << "reported once";
    // Closed, and opened again on the device now behind the same name.
    EXPECT_TRUE(com.setPortOpen(false));
    EXPECT_FALSE(com.DeviceLost());
    // QFile::link does not replace an existing name, so the dangling link has to go first.
    ASSERT_TRUE(QFile::remove(link));
    testenv::PseudoTerminal again;
    ASSERT_TRUE(QFile::link(again.slavePath(), link));
    EXPECT_TRUE(com.setPortOpen(true)) << com.lastErrorString().toStdString();
    ASSERT_TRUE(com.Output("ok"));
    EXPECT_TRUE(again.waitForBytes(2));
}
