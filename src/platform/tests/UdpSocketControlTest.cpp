/*
 * Tests the UDP control on loopback: addressing and refusals, the order of arrival, and datagrams
 * held back for a while. Received data comes through the DataArrival signal as the event loop
 * turns, and some handlers wait or destroy the socket from inside that signal. A SendHold makes
 * SendData queue instead of send; the queue goes out at a turn of the event loop, on SendHeld or
 * when the socket is destroyed. RawListener reads the system's queue directly, so a test can tell
 * what has really left without turning the loop.
 */
#include "TestEnv.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <array>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // The length is given because the data holds a zero byte at index 6, where a plain C string
    // would end.
    QByteArray payload("\x02" "01S\x50\x03\x00\xff", 8);
    ASSERT_TRUE(a.SendData(payload));
    ASSERT_TRUE(platform::waitUntil([&] { return !got.isEmpty(); }, 2000));
    EXPECT_EQ(got, payload);
    // The sender named no address when binding, so the system chose this one. It must arrive as
    // dotted IPv4 text without the ::ffff: prefix, and the check on endpointId below asks the same
    // of a mapped address.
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
    // The text must name the port, so that a user can see which one is taken.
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
    // The port is a valid one, which leaves the host as the reason for each refusal.
    a.setRemotePort(8002);
    for (const char *host : {"255.255.255.255", "10.0.0.1", "192.168.1.20", "not-an-address", ""}) {
        a.setRemoteHost(QString::fromLatin1(host));
        EXPECT_FALSE(a.SendData("x")) << host;
    }
    // One signal per refused host, raised inside SendData itself, as no event loop has turned
    // since.
    EXPECT_EQ(errors, 5);
}

namespace {

// Two sockets on loopback, `to` bound to 127.0.0.3; `from` sends to it.
struct Pair
{
    UdpSocketControl from;
    // Held by pointer so that a handler can destroy the receiver in the middle of its own signal.
    std::unique_ptr<UdpSocketControl> to = std::make_unique<UdpSocketControl>();
    // Binds both ends and points the sender at the receiver. False means that a bind failed and
    // the pair cannot be used.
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
    // The handler is entered again from its own wait: "1" is appended and waits, and the nested
    // calls append what follows and return at once.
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
    // Only the first entry is certain, since the nested wait may take in "3" along with "2" before
    // it ends.
    EXPECT_EQ(inTheWait.first(), "2");
}

TEST(UdpSocketControl, AHandlerMayDestroyTheSocketWithDatagramsStillQueued)
{
    Pair p;
    ASSERT_TRUE(p.open());
    int heard = 0;
    QObject::connect(p.to.get(), &UdpSocketControl::DataArrival, [&](const QByteArray &, const QString &, quint16) {
        ++heard;
        // Destroys the object whose signal is being delivered. The reading code must not touch it
        // after the handler returns, and "2" and "3" must not be delivered.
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
            // The last digit names the receiver and the digit before it the round: 21 is round 2
            // for receiver 1.
            ASSERT_TRUE(from.SendData(QByteArray::number(round * 10 + i)));
        }
        // A refused host between rounds must neither fall back on the previous address nor spoil
        // the next valid one.
        from.setRemoteHost(QStringLiteral("not-an-address"));
        EXPECT_FALSE(from.SendData("x"));
    }
    ASSERT_TRUE(platform::waitUntil([&] { return got[0].size() + got[1].size() + got[2].size() == 9; }, 3000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[i], (QList<QByteArray>{QByteArray::number(i), QByteArray::number(10 + i),
                                             QByteArray::number(20 + i)}))
            << i;
}

namespace {

// A plain socket on a loopback address, read without an event loop: it shows
// what the system has delivered, whatever the program's loop did.
struct RawListener
{
    int fd = -1;
    // Stays 0 unless the bind succeeded, so a test checks it before using the listener.
    quint16 port = 0;
    explicit RawListener(const char *address)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(testenv::freeUdpPort());
        inet_pton(AF_INET, address, &at.sin_addr);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0)
            port = ntohs(at.sin_port);
    }
    ~RawListener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Everything delivered so far, in order.
    QList<QByteArray> take() const
    {
        QList<QByteArray> got;
        char buffer[2048];
        // A result of 0 is an empty datagram and counts; the loop ends at -1, when nothing is
        // waiting. Datagrams longer than the buffer would be cut.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;)
            got.append(QByteArray(buffer, n));
        return got;
    }
};

} // namespace

TEST(UdpSocketControl, HeldDatagramsGoOutInTheOrderSentAsTheEventLoopTurns)
{
    RawListener left("127.0.0.5");
    RawListener right("127.0.0.6");
    ASSERT_TRUE(left.port && right.port);
    UdpSocketControl from;
    ASSERT_TRUE(from.bind(testenv::freeUdpPort(), QHostAddress(QHostAddress::LocalHost)));
    QList<QByteArray> toLeft;
    QList<QByteArray> toRight;
    {
        // Holds nest: the end of the inner one must not release anything while this one lasts.
        const UdpSocketControl::SendHold outer(&from);
        {
            const UdpSocketControl::SendHold inner(&from);
            // More than one system call's worth, to two hosts in turn.
            for (int i = 0; i < 70; ++i) {
                // Multiples of 3 go right and the others left, which makes 24 and 46 of the 70.
                // Host and port change between calls, so each queued datagram has to keep the
                // destination it was given.
                const bool l = i % 3 != 0;
                from.setRemoteHost(QString::fromLatin1(l ? "127.0.0.5" : "127.0.0.6"));
                from.setRemotePort(l ? left.port : right.port);
                const QByteArray d = QByteArray::number(i);
                ASSERT_TRUE(from.SendData(d));
                (l ? toLeft : toRight).append(d);
            }
        }
        EXPECT_TRUE(left.take().isEmpty()) << "sent while a hold lasted";
    }
    // Sent after the hold and before the event loop turned: behind the rest.
    from.setRemoteHost(QStringLiteral("127.0.0.5"));
    from.setRemotePort(left.port);
    // No hold is in force any more, but the queue has not gone out yet, so this one must join its
    // end.
    ASSERT_TRUE(from.SendData("after"));
    toLeft.append("after");
    EXPECT_TRUE(left.take().isEmpty()) << "overtook what was held";
    platform::processPendingEvents();
    EXPECT_EQ(left.take(), toLeft);
    EXPECT_EQ(right.take(), toRight);

    // With nothing held, a datagram goes at once.
    ASSERT_TRUE(from.SendData("now"));
    // Read without turning the event loop, which shows that SendData itself sent it.
    EXPECT_EQ(left.take(), QList<QByteArray>{"now"});
}

TEST(UdpSocketControl, AWaitDuringAHoldSendsWhatIsHeldFirst)
{
    Pair p;
    ASSERT_TRUE(p.open());
    QList<QByteArray> got;
    QObject::connect(p.to.get(), &UdpSocketControl::DataArrival,
                     [&](const QByteArray &d, const QString &, quint16) { got.append(d); });
    // Lasts to the end of the test, so the datagram can only get out through the wait.
    const UdpSocketControl::SendHold hold(&p.from);
    ASSERT_TRUE(p.from.SendData("request"));
    // A request's wait for its reply: the request must not wait unsent.
    EXPECT_TRUE(platform::waitUntil([&] { return !got.isEmpty(); }, 2000));
    EXPECT_EQ(got, QList<QByteArray>{"request"});
}

TEST(UdpSocketControl, WhatIsHeldGoesAtOnceWhenAskedInTheOrderSent)
{
    RawListener left("127.0.0.5");
    ASSERT_TRUE(left.port);
    UdpSocketControl from;
    ASSERT_TRUE(from.bind(testenv::freeUdpPort(), QHostAddress(QHostAddress::LocalHost)));
    from.setRemoteHost(QStringLiteral("127.0.0.5"));
    from.setRemotePort(left.port);
    const UdpSocketControl::SendHold hold(&from);
    ASSERT_TRUE(from.SendData("poll"));
    ASSERT_TRUE(from.SendData("request"));
    EXPECT_TRUE(left.take().isEmpty());
    // A request about to be waited for: out now, with what went before it,
    // with no turn of the event loop.
    from.SendHeld();
    EXPECT_EQ(left.take(), (QList<QByteArray>{"poll", "request"}));
    // The hold still keeps what comes after.
    ASSERT_TRUE(from.SendData("later"));
    EXPECT_TRUE(left.take().isEmpty());
    // The hold is still in force here: it puts sending off until the loop turns, not until the
    // hold ends.
    platform::processPendingEvents();
    EXPECT_EQ(left.take(), QList<QByteArray>{"later"});
}

TEST(UdpSocketControl, AHeldDatagramThatCannotGoIsReportedAndTheOthersGo)
{
    // A destination without a port passes SendData's checks and is refused
    // by the system only when the datagram goes.
    struct Case
    {
        const char *name;
        bool destroyInHandler;
        QList<QByteArray> delivered;
    };
    // After "b" fails, "c" still goes if the socket lives on; if the handler destroyed the socket,
    // only "a" has arrived.
    for (const Case &c : {Case{"reported", false, {"a", "c"}}, Case{"socket destroyed by the report", true, {"a"}}}) {
        RawListener to("127.0.0.5");
        ASSERT_TRUE(to.port);
        auto from = std::make_unique<UdpSocketControl>();
        ASSERT_TRUE(from->bind(testenv::freeUdpPort(), QHostAddress(QHostAddress::LocalHost)));
        QStringList errors;
        QObject::connect(from.get(), &UdpSocketControl::Error, [&](const QString &why) {
            // The text comes by reference, so it is copied before the socket that reported it may
            // be destroyed.
            errors.append(why);
            if (c.destroyInHandler)
                from.reset();
        });
        {
            const UdpSocketControl::SendHold hold(from.get());
            from->setRemoteHost(QStringLiteral("127.0.0.5"));
            for (const auto &[data, port] : {std::pair<QByteArray, quint16>{"a", to.port}, {"b", 0}, {"c", to.port}}) {
                from->setRemotePort(port);
                ASSERT_TRUE(from->SendData(data)) << c.name;
            }
        }
        // The end of a hold must not run handlers, as the code around it does not expect its
        // socket to vanish there. The report comes with the next turn of the event loop.
        EXPECT_TRUE(errors.isEmpty()) << c.name << ": reported where the hold ended";
        platform::processPendingEvents();
        EXPECT_EQ(errors.size(), 1) << c.name;
        EXPECT_EQ(to.take(), c.delivered) << c.name;
        EXPECT_EQ(from == nullptr, c.destroyInHandler) << c.name;
    }
}

TEST(UdpSocketControl, ASocketDestroyedDuringAHoldSendsWhatItHeld)
{
    RawListener to("127.0.0.5");
    ASSERT_TRUE(to.port);
    auto from = std::make_unique<UdpSocketControl>();
    ASSERT_TRUE(from->bind(testenv::freeUdpPort(), QHostAddress(QHostAddress::LocalHost)));
    {
        const UdpSocketControl::SendHold hold(from.get());
        from->setRemoteHost(QStringLiteral("127.0.0.5"));
        from->setRemotePort(to.port);
        ASSERT_TRUE(from->SendData("last"));
        // The socket's destructor has to send the queue, and the hold's own destructor then has to
        // cope with a socket that no longer exists.
        from.reset(); // the hold ends after its socket
    }
    // No event loop has turned since, so the datagram must have gone during the destruction.
    EXPECT_EQ(to.take(), QList<QByteArray>{"last"});
}

TEST(UdpSocketControl, AFloodIsReadWholeAndInOrderWhateverTheSizes)
{
    Pair p;
    ASSERT_TRUE(p.open());
    QList<QByteArray> sent;
    QList<QByteArray> got;
    QObject::connect(p.to.get(), &UdpSocketControl::DataArrival,
                     [&](const QByteArray &d, const QString &, quint16) { got.append(d); });
    // Empty, one byte, the largest a datagram can carry, and many small ones:
    // several reads' worth, all waiting before the first read notice.
    sent << QByteArray() << QByteArray("x") << QByteArray(65507, 'L');
    // Brings the total to 103. The large one above has 65507 bytes: 65535 less 20 for the IPv4
    // header and 8 for the UDP header.
    for (int i = 0; i < 100; ++i)
        sent << QByteArray::number(i);
    for (const QByteArray &d : std::as_const(sent))
        ASSERT_TRUE(p.from.SendData(d));
    // Counts arrivals rather than bytes, so the empty datagram must raise the signal as well.
    ASSERT_TRUE(platform::waitUntil([&] { return got.size() == sent.size(); }, 5000)) << got.size();
    EXPECT_EQ(got, sent);
}
