#include "PseudoTerminal.h"
#include "ProgramFolder.h"
#include "SerialControl.h"
#include "TestEnv.h"
#include "Wait.h"

#include <QFile>
#include <gtest/gtest.h>

using platform::SerialControl;

namespace {

using testenv::ScopedEnv;

// The control as the protocol object sets it up.
bool openAsLink(SerialControl &com, qint16 port)
{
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
        ScopedEnv notTest("CORVANTA_TEST", "1");
        qunsetenv("CORVANTA_TEST");
        EXPECT_EQ(SerialControl::devicePathFor(1), QStringLiteral("/dev/ttyS0"));
        EXPECT_EQ(SerialControl::devicePathFor(12), QStringLiteral("/dev/ttyS11"));
    }
    EXPECT_EQ(SerialControl::devicePathFor(0), QString());
}

TEST(SerialControlPaths, SettingsEntryOverridesDefault)
{
    QFile f(platform::programFilePath(QStringLiteral("Settings.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SERIAL PORT]\r\nPORT NUMBER=2\r\n[Serial Devices]\r\n com2 = /dev/pts/77 \r\n[SERIAL DEVICES]\r\nCOM4=/dev/x\r\n");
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
    ScopedEnv env("CORVANTA_COM5", "/nonexistent/ttyX");
    EXPECT_FALSE(openAsLink(com, 5));
    EXPECT_FALSE(com.PortOpen());
    EXPECT_FALSE(com.lastErrorString().isEmpty());
}

TEST(SerialControl, RejectsBadProperties)
{
    SerialControl com;
    struct Case { const char *settings; bool ok; };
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
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    ASSERT_TRUE(com.Output(all));
    ASSERT_TRUE(pty.waitForBytes(256));
    EXPECT_EQ(pty.takeReceived(), all);

    // Input: the receive notice comes with the threshold reached; Input takes all.
    int notices = 0;
    QObject::connect(&com, &SerialControl::OnComm, [&] { ++notices; });
    pty.write(QByteArray("\x02" "01S", 4));
    ASSERT_TRUE(platform::waitUntil([&] { return notices > 0; }, 2000));
    EXPECT_EQ(com.CommEvent(), SerialControl::comEvReceive);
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
    ASSERT_TRUE(com.setPortOpen(true));
    int notices = 0;
    QObject::connect(&com, &SerialControl::OnComm, [&] { ++notices; });
    pty.write("abc");
    platform::waitUntil([&] { return com.InBufferCount() >= 3; }, 2000);
    EXPECT_EQ(com.InBufferCount(), 3);
    EXPECT_EQ(notices, 0);
}
