/*
 * Checks how port numbers are sorted into free, in use, unusable, missing and no access, using
 * pseudo terminals, plain files and links in place of adapters. Overrides maps numbers to paths
 * through the environment, and the list or a single probe then reports the state found behind each
 * path. A port is held either by a bare QSerialPort or by a SerialControl, and is probed again
 * after its release.
 */
#include "PseudoTerminal.h"
#include "SerialControl.h"
#include "SerialPortList.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using platform::SerialPortEntry;
using platform::SerialPortList;
using State = platform::SerialPortEntry::State;

namespace {

// Port overrides for the life of the object.
class Overrides
{
public:
    void set(int number, const QString &path)
    {
        const QByteArray name = "CORVANTA_COM" + QByteArray::number(number);
        qputenv(name.constData(), path.toLocal8Bit());
        m_names.append(name);
    }
    ~Overrides()
    {
        // Removes the variables rather than bringing back earlier values, so a number set here is
        // unmapped afterwards.
        for (const QByteArray &name : m_names)
            qunsetenv(name.constData());
    }

private:
    QList<QByteArray> m_names;
};

} // namespace

TEST(SerialPortListTest, ListsTheNumbersThatLeadToADeviceWithTheirState)
{
    testenv::PseudoTerminal free, held;
    ASSERT_TRUE(free.isOpen() && held.isOpen());
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("not-a-tty"));
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another program's hold on the port: its lock and exclusive open.
    QSerialPort other;
    other.setPortName(held.slavePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));

    Overrides o;
    o.set(2, free.slavePath());
    o.set(3, held.slavePath());
    o.set(4, plainFile);
    o.set(5, dir.filePath(QStringLiteral("gone")));
    // An empty override counts as no device, just like a path with nothing behind it.
    o.set(6, QString());

    const QList<SerialPortEntry> ports = SerialPortList::list(1, 10);
    // Only 2, 3 and 4 remain of the ten numbers: 5 leads to a missing path, 6 to an empty one, and
    // the others have no override. A port in use or unusable is still listed, since something
    // exists at its path.
    ASSERT_EQ(ports.size(), 3);
    struct Expected
    {
        int number;
        QString path;
        State state;
    };
    const Expected expected[] = {
        {2, free.slavePath(), State::Free},
        {3, held.slavePath(), State::InUse},
        {4, plainFile, State::Unusable},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].number);
        EXPECT_EQ(ports[i].number, expected[i].number);
        EXPECT_EQ(ports[i].devicePath, expected[i].path);
        EXPECT_EQ(ports[i].state, expected[i].state);
        EXPECT_EQ(ports[i].usable(), expected[i].state == State::Free);
    }
    EXPECT_FALSE(ports[1].detail.isEmpty());

    // Probed one by one, the numbers without a device say so.
    EXPECT_EQ(SerialPortList::probe(5).state, State::Missing);
    EXPECT_EQ(SerialPortList::probe(6).state, State::Missing);
    EXPECT_EQ(SerialPortList::probe(1).state, State::Missing) << "a test run maps no default device";
    EXPECT_TRUE(SerialPortList::exists(2));
    EXPECT_FALSE(SerialPortList::exists(5));

    // Once the other program lets go, the port is free; the probe itself
    // leaves it closed for whoever comes next.
    other.close();
    EXPECT_EQ(SerialPortList::probe(3).state, State::Free);
    EXPECT_EQ(SerialPortList::probe(3).state, State::Free);
}

TEST(SerialPortListTest, ADeviceTheUserMayNotOpenIsToldApart)
{
    // File permissions do not hold back the superuser, so the state could not arise.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may open any device";
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The owner may read but not write, so opening for both is refused. The file is no terminal
    // either, yet the lack of access is what gets reported.
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    Overrides o;
    o.set(7, locked);
    const SerialPortEntry e = SerialPortList::probe(7);
    EXPECT_EQ(e.state, State::NoAccess);
    EXPECT_FALSE(e.detail.isEmpty());
}

TEST(SerialPortListTest, APortHeldUnderAnotherNameIsInUse)
{
    testenv::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    QTemporaryDir dir;
    const QString byId = dir.filePath(QStringLiteral("usb-Adapter-if00-port0"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), byId));
    Overrides o;
    o.set(7, byId);
    platform::SerialControl holder;
    ASSERT_TRUE(holder.setCommPort(7) && holder.setPortOpen(true)) << holder.lastErrorString().toStdString();

    // The holder opened the link and this asks for the device's own path, so the two match only if
    // the hold belongs to the device and not to the name.
    EXPECT_EQ(SerialPortList::probePath(pty.slavePath()).state, State::InUse);
    EXPECT_EQ(SerialPortList::probe(7).state, State::InUse);
    holder.setPortOpen(false);
    EXPECT_EQ(SerialPortList::probePath(pty.slavePath()).state, State::Free);
}
