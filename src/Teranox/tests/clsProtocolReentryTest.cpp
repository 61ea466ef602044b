// What reply, time-out and other handlers may do while a sender waits: send
// again on the same channel, or destroy the protocol object.
#include "ProtocolFixture.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

using namespace ProtocolConst;

namespace {

class ReentryTest : public FakeLineTest
{
};

} // namespace

TEST_F(ReentryTest, ASendFromTheReplyHandlerLeavesTheWaitingSenderItsOwnReply)
{
    serial->addAmplifier(12).setReplyDelayMs(20);
    QByteArray alone;
    ASSERT_EQ(proto->GetInformationsSync(12, alone), OK);
    ASSERT_TRUE(alone.contains("EMULATED AMPLIFIER"));

    // The handler's request goes out on the channel whose reply it handles:
    // waited for (mute) or not (level meter).
    const struct
    {
        const char *name;
        std::function<qint16()> send;
        qint16 expected;
    } cases[] = {
        {"waited", [this] { return proto->SetMute(12, 1, true); }, OK},
        {"not waited", [this] { return proto->GetLevmon(12); }, UNKNOW_RESULT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        qint16 nested = -100;
        const auto connection = QObject::connect(proto.get(), &clsProtocol::InformationArrival,
                                                 [&](qint16, const QByteArray &) { nested = c.send(); });
        QByteArray info;
        EXPECT_EQ(proto->GetInformationsSync(12, info), OK);
        QObject::disconnect(connection);
        EXPECT_EQ(nested, c.expected);
        EXPECT_EQ(info, alone) << "the information reply, not what the handler's request left";
        proto->StopTrasmissionInProgress();
    }
}

TEST_F(ReentryTest, ARequestSentRightAfterTheReplyLeavesTheWaitingSenderItsResult)
{
    // The reply ends the first request; before its wait looks again, code
    // run from the same event processing (a zero-time timer, a call queued
    // by the reply event) sends on the same channel and takes the record
    // over: the first sender still returns its own result at its first try.
    serial->addAmplifier(12).setReplyDelayMs(20);
    ampsim::Fault silent;
    silent.silent = true;
    serial->addAmplifier(30).setFault(silent); // on the same line
    QByteArray alone;
    ASSERT_EQ(proto->GetInformationsSync(12, alone), OK);

    const auto onFirstReply = [this](const std::function<void()> &then) {
        auto armed = std::make_shared<bool>(true);
        return QObject::connect(serial.get(), &platform::SerialControl::OnComm, [armed, then] {
            if (std::exchange(*armed, false))
                QTimer::singleShot(0, then);
        });
    };
    const struct
    {
        const char *name;
        bool fromReplyEvent; // else from a zero-time timer armed on the reply's arrival
        std::function<qint16()> second;
        qint16 expected;
        int secondFrames;
    } cases[] = {
        {"waited, answered", false, [this] { return proto->SetMute(12, 1, true); }, OK, 1},
        {"waited, timed out", false, [this] { return proto->SetMute(30, 1, true); }, TIME_OUT, 3},
        {"not waited", false, [this] { return proto->GetLevmon(12); }, UNKNOW_RESULT, 1},
        {"queued by the reply event", true, [this] { return proto->SetMute(12, 2, true); }, OK, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        qint16 second = -100;
        qint64 secondDone = -1;
        const auto sendSecond = [&] {
            second = c.second();
            secondDone = clock->monotonicMs();
        };
        QMetaObject::Connection connection;
        qint16 first = -100;
        QByteArray info;
        const qint64 timeOutsBefore = proto->NumTimeOut(12);
        if (c.fromReplyEvent) {
            connection = QObject::connect(proto.get(), &clsProtocol::InformationArrival, [&] {
                QTimer::singleShot(0, sendSecond);
            });
            first = proto->GetInformationsSync(12, info);
        } else {
            connection = onFirstReply(sendSecond);
            first = proto->SetVolume(12, 2, 10);
        }
        QObject::disconnect(connection);
        EXPECT_EQ(first, OK);
        ASSERT_GE(secondDone, 0);
        EXPECT_LT(clock->monotonicMs() - secondDone, 20) << "the first sender ends as soon as it looks again";
        if (c.fromReplyEvent) {
            EXPECT_EQ(info, alone) << "its own reply text";
        }
        EXPECT_EQ(second, c.expected) << "the second request's own result";
        const QList<ampsim::Request> sent = requestsWritten();
        EXPECT_EQ(sent.size(), 1 + c.secondFrames) << "the first request went out once";
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent[0].command, c.fromReplyEvent ? 'I' : 'v');
        EXPECT_EQ(proto->NumTimeOut(12), timeOutsBefore) << "no time-out counted for it";
        proto->StopTrasmissionInProgress(); // the level meter request is not waited for
    }
}

TEST_F(ReentryTest, ARequestGivenUpUnderItsWaitTimesOutWithoutEndingTheNextOne)
{
    // The channel is freed under the wait and a request nobody waits for
    // goes out on it: the waiting sender's time is up all the same, and its
    // time-out leaves the later request in flight.
    ampsim::Fault silent;
    silent.silent = true;
    serial->addAmplifier(30).setFault(silent);
    settle();
    platform::Timer timer;
    timer.setSingleShot(true);
    qint16 levmon = -100;
    QObject::connect(&timer, &platform::Timer::timeout, [&] {
        proto->StopTrasmissionInProgress();
        levmon = proto->GetLevmon(30);
    });
    timer.start(50);
    EXPECT_EQ(send('m', 30, "11", 120), TIME_OUT);
    EXPECT_EQ(levmon, UNKNOW_RESULT);
    ASSERT_EQ(events.timeouts.size(), 1);
    EXPECT_EQ(events.timeouts[0], std::make_pair(qint16(30), QStringLiteral("m")));
    EXPECT_EQ(proto->NumTimeOut(30), 1);
    EXPECT_TRUE(com()->TrasmissionInProgress()) << "the level meter request is still awaited";
    EXPECT_EQ(com()->Command(), 'L');
    proto->StopTrasmissionInProgress();
}

TEST_F(ReentryTest, TheProtocolObjectDestroyedByAHandlerEndsTheWaitOnIt)
{
    // The handler that destroys the object runs inside the sender's wait: on
    // its reply, on a timer before any reply, or on the time-out of a try
    // that would be followed by another one.
    serial->addAmplifier(12).setReplyDelayMs(20);
    ampsim::Fault silent;
    silent.silent = true;
    serial->addAmplifier(30).setFault(silent);
    platform::Timer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &platform::Timer::timeout, [this] { proto.reset(); });

    const auto onTimeout = [this] {
        QObject::connect(proto.get(), &clsProtocol::Timeout, [this] { proto.reset(); });
    };
    const struct
    {
        const char *name;
        std::function<void()> arm;
        std::function<qint16()> call;
        qint16 expected;
    } cases[] = {
        {"on its own reply",
         [this] { QObject::connect(proto.get(), &clsProtocol::InformationArrival, [this] { proto.reset(); }); },
         [this] {
             QByteArray info;
             const qint16 r = proto->GetInformationsSync(12, info);
             EXPECT_TRUE(info.contains("EMULATED AMPLIFIER"));
             return r;
         },
         OK},
        {"by a timer, no reply yet", [&timer] { timer.start(50); }, [this] { return proto->SetMute(30, 1, true); },
         CANCELLED_FROM_USER},
        {"on its time-out, with tries left", onTimeout, [this] { return proto->SetMute(30, 1, true); }, TIME_OUT},
        {"on the time-out of a sync status", onTimeout,
         [this] {
             QByteArray status;
             return proto->GetAmpSyncStatus(30, status);
         },
         TIME_OUT},
        {"on the time-out of a firmware block", onTimeout,
         [this] { return proto->CopyFwBlock(30, 64, 4, "abcd", QByteArray()); }, TIME_OUT},
        {"on the error notice of a broken port",
         [this] {
             serial->countFails = true;
             QObject::connect(proto.get(), &clsProtocol::ComError, [this] { proto.reset(); });
         },
         [this] {
             const qint16 r = proto->SetMute(30, 1, true);
             serial->countFails = false;
             return r;
         },
         CANCELLED_FROM_USER},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(newProtocol());
        settle();
        c.arm();
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(proto, nullptr);
        EXPECT_EQ(requestsWritten().size(), 1) << "nothing more is sent once the object is gone";
    }
}

TEST_F(ReentryTest, TheProtocolObjectDestroyedWhileEngagingForDiscoveryOrRemoval)
{
    // An unwaited request found expired when the channel is engaged raises
    // its time-out; that handler destroys the object.
    serial->addAmplifier(12).setReplyDelayMs(5);
    const struct
    {
        const char *name;
        std::function<void()> call;
    } cases[] = {
        {"discovery", [this] { proto->DiscoveryAmpCommChannel(12); }},
        {"removal", [this] { proto->RemoveDeviceFromChannel(12); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(newProtocol());
        QByteArray info;
        ASSERT_EQ(proto->GetInformationsSync(12, info), OK); // binds 12 to the serial line
        ampsim::Fault silent;
        silent.silent = true;
        serial->amps.front()->setFault(silent);
        ASSERT_EQ(proto->GetLevmon(12), UNKNOW_RESULT);
        clock->advance(700);
        settle();
        QObject::connect(proto.get(), &clsProtocol::Timeout, [this] { proto.reset(); });
        c.call();
        EXPECT_EQ(proto, nullptr);
        EXPECT_TRUE(requestsWritten().isEmpty());
        serial->amps.front()->setFault(ampsim::Fault{});
    }
}
