// What reply, time-out and other handlers may do while a sender waits: send
// again on the same channel, or destroy the protocol object.
#include "ProtocolFixture.h"

#include <functional>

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
