#include "TestEnv.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <gtest/gtest.h>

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
