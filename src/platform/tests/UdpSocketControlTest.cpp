#include "TestEnv.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <array>
#include <memory>

using platform::UdpSocketControl;

TEST(UdpSocketControl, DatagramsCarryIPv4Sender)
{
    UdpSocketControl a, b;
    const quint16 pa = testenv::freeUdpPort();
    const quint16 pb = testenv::freeUdpPort();
    ASSERT_TRUE(a.bind(pa)) << a.lastErrorString().toStdString();
    ASSERT_TRUE(b.bind(pb, QHostAddress(QStringLiteral("127.0.0.3"))));
    EXPECT_EQ(a.localPort(), pa);

    QByteArray got;
    QString from;
    quint16 fromPort = 0;
    QObject::connect(&b, &UdpSocketControl::DataArrival, [&](const QByteArray &d, const QString &h, quint16 p) {
        got = d;
        from = h;
        fromPort = p;
    });
    a.setRemoteHost(QStringLiteral("127.0.0.3"));
    a.setRemotePort(pb);
    QByteArray payload("\x02" "01S\x50\x03\x00\xff", 8);
    ASSERT_TRUE(a.SendData(payload));
    ASSERT_TRUE(platform::waitUntil([&] { return !got.isEmpty(); }, 2000));
    EXPECT_EQ(got, payload);
    EXPECT_EQ(from, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(fromPort, pa);
    EXPECT_EQ(UdpSocketControl::endpointId(QHostAddress(QStringLiteral("::ffff:10.1.2.3")), 8002),
              QStringLiteral("10.1.2.3:8002"));
}

TEST(UdpSocketControl, BindFailureIsExplained)
{
    UdpSocketControl a, b;
    const quint16 port = testenv::freeUdpPort();
    ASSERT_TRUE(a.bind(port));
    EXPECT_FALSE(b.bind(port));
    EXPECT_FALSE(b.isBound());
    EXPECT_TRUE(b.lastErrorString().contains(QString::number(port))) << b.lastErrorString().toStdString();
}

TEST(UdpSocketControl, RefusesBadOrNonLoopbackDestinationsInTests)
{
    // Bound to loopback as well: even if the test-mode refusal broke, nothing
    // could leave this machine from this socket.
    UdpSocketControl a;
    ASSERT_TRUE(a.bind(testenv::freeUdpPort(), QHostAddress(QHostAddress::LocalHost)));
    int errors = 0;
    QObject::connect(&a, &UdpSocketControl::Error, [&] { ++errors; });
    a.setRemotePort(8002);
    for (const char *host : {"255.255.255.255", "10.0.0.1", "192.168.1.20", "not-an-address", ""}) {
        a.setRemoteHost(QString::fromLatin1(host));
        EXPECT_FALSE(a.SendData("x")) << host;
    }
    EXPECT_EQ(errors, 5);
}

namespace {

// Two sockets on loopback, `to` bound to 127.0.0.3; `from` sends to it.
struct Pair
{
    UdpSocketControl from;
    std::unique_ptr<UdpSocketControl> to = std::make_unique<UdpSocketControl>();
    bool open()
    {
        const quint16 port = testenv::freeUdpPort();
        if (!from.bind(testenv::freeUdpPort(), QHostAddress(QHostAddress::LocalHost))
            || !to->bind(port, QHostAddress(QStringLiteral("127.0.0.3"))))
            return false;
        from.setRemoteHost(QStringLiteral("127.0.0.3"));
        from.setRemotePort(port);
        return true;
    }
};

} // namespace

TEST(UdpSocketControl, DatagramsReadTogetherKeepTheirOrderInANestedWait)
{
    Pair p;
    ASSERT_TRUE(p.open());
    QList<QByteArray> order;
    QList<QByteArray> inTheWait;
    QObject::connect(p.to.get(), &UdpSocketControl::DataArrival, [&](const QByteArray &d, const QString &, quint16) {
        order.append(d);
        if (d != "1")
            return;
        // Waits inside its own handler, as a request's wait for its reply
        // does: what follows must reach it, not wait behind it.
        const qsizetype before = order.size();
        platform::waitUntil([&] { return order.size() > before; }, 3000);
        inTheWait = order.mid(before);
    });
    // All three wait in the socket before the first read notice.
    for (const QByteArray d : {"1", "2", "3"})
        ASSERT_TRUE(p.from.SendData(d));
    ASSERT_TRUE(platform::waitUntil([&] { return order.size() == 3; }, 5000));
    EXPECT_EQ(order, (QList<QByteArray>{"1", "2", "3"}));
    ASSERT_FALSE(inTheWait.isEmpty()) << "the nested wait heard nothing";
    EXPECT_EQ(inTheWait.first(), "2");
}

TEST(UdpSocketControl, AHandlerMayDestroyTheSocketWithDatagramsStillQueued)
{
    Pair p;
    ASSERT_TRUE(p.open());
    int heard = 0;
    QObject::connect(p.to.get(), &UdpSocketControl::DataArrival, [&](const QByteArray &, const QString &, quint16) {
        ++heard;
        p.to.reset();
    });
    for (const QByteArray d : {"1", "2", "3"})
        ASSERT_TRUE(p.from.SendData(d));
    platform::waitUntil([&] { return !p.to; }, 3000);
    platform::waitMs(100); // anything still posted for it runs now
    EXPECT_EQ(heard, 1);
}

TEST(UdpSocketControl, EachRemoteHostKeepsItsOwnAddressWhenTheyTakeTurns)
{
    UdpSocketControl from;
    ASSERT_TRUE(from.bind(testenv::freeUdpPort(), QHostAddress(QHostAddress::LocalHost)));
    const quint16 port = testenv::freeUdpPort();
    std::array<UdpSocketControl, 3> to;
    std::array<QList<QByteArray>, 3> got;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(to[i].bind(port, QHostAddress(QStringLiteral("127.0.0.%1").arg(4 + i))));
        QObject::connect(&to[i], &UdpSocketControl::DataArrival,
                         [&got, i](const QByteArray &d, const QString &, quint16) { got[i].append(d); });
    }
    from.setRemotePort(port);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i) {
            from.setRemoteHost(QStringLiteral("127.0.0.%1").arg(4 + i));
            ASSERT_TRUE(from.SendData(QByteArray::number(round * 10 + i)));
        }
        from.setRemoteHost(QStringLiteral("not-an-address"));
        EXPECT_FALSE(from.SendData("x"));
    }
    ASSERT_TRUE(platform::waitUntil([&] { return got[0].size() + got[1].size() + got[2].size() == 9; }, 3000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[i], (QList<QByteArray>{QByteArray::number(i), QByteArray::number(10 + i),
                                             QByteArray::number(20 + i)}))
            << i;
}
