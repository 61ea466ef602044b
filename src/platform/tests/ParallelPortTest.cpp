// The parallel port's data lines: which device is used, and how a missing or
// unusable device is reported (no test touches real hardware).
#include "ParallelPort.h"
#include "TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testenv::ScopedEnv;

// Checks three things in turn: the choice of device from two environment variables, the refusals
// of the real port class, and the swap of the shared port for a fake. Each environment case sits
// in its own block, so its overrides end before the next case sets its own. The refusal cases use
// only a temporary folder, and the fake records its writes in memory.
TEST(ParallelPortTest, DeviceIsNamedByTheVariableAndNoneInATestRun)
{
    {
        ScopedEnv port("CORVANTA_PARPORT", QByteArray());
        ScopedEnv test("CORVANTA_TEST", "1");
        EXPECT_TRUE(platform::parallelPortDevice().isEmpty());
    }
    {
        ScopedEnv port("CORVANTA_PARPORT", QByteArray());
        ScopedEnv test("CORVANTA_TEST", QByteArray());
        EXPECT_EQ(platform::parallelPortDevice(), QStringLiteral("/dev/parport0"));
    }
    {
        // A device named outright wins even with the test variable set; that variable only takes
        // away the default.
        ScopedEnv port("CORVANTA_PARPORT", "/dev/parport1");
        ScopedEnv test("CORVANTA_TEST", "1");
        EXPECT_EQ(platform::parallelPortDevice(), QStringLiteral("/dev/parport1"));
    }
}

TEST(ParallelPortTest, UnusableDevicesAreRefusedWithTheirReason)
{
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("not-a-port"));
    {
        // The block closes the file before the port opens it by path; opening it for writing is
        // enough to create it, empty.
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct
    {
        QString path;
        QString reasonStart;
    } rows[] = {
        {QString(), QStringLiteral("No parallel port device")},
        {dir.filePath(QStringLiteral("missing")), QStringLiteral("Cannot open ")},
        // Opens, but is no port: the claim fails.
        {plainFile, QStringLiteral("Cannot claim ")},
    };
    for (const auto &row : rows) {
        platform::PpdevParallelPort port(row.path);
        QString why;
        EXPECT_FALSE(port.writeData(255, &why)) << row.path.toStdString();
        // Matters most for the plain file: its open succeeds, so the failed claim must not leave
        // the port counted as open.
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(why.startsWith(row.reasonStart)) << why.toStdString();
    }
}

TEST(ParallelPortTest, FakePortIsInForceWhileItLives)
{
    // Kept to show after the block that the very same object is back once the fake is destroyed.
    platform::ParallelPort *system = &platform::parallelPort();
    {
        platform::FakeParallelPort fake;
        EXPECT_EQ(&platform::parallelPort(), &fake);
        EXPECT_TRUE(platform::parallelPort().writeData(255));
        EXPECT_TRUE(platform::parallelPort().writeData(0));
        EXPECT_EQ(fake.writes, (QList<quint8>{255, 0}));
        // Two writes but one open: the port stays open from the first write to the second.
        EXPECT_EQ(fake.opens, 1);
        // Closed first, so the refused write below does not start on a port still open from the
        // earlier writes.
        fake.close();
        fake.setPresent(false);
        QString why;
        EXPECT_FALSE(fake.writeData(255, &why));
        EXPECT_FALSE(why.isEmpty());
        // The last accepted write was 0, so the refused 255 must not show on the lines.
        EXPECT_EQ(fake.lines(), 0);
    }
    EXPECT_EQ(&platform::parallelPort(), system);
}
