// CDspProtocoll destroyed by a handler while one of its requests waits.
#include "CDspProtocoll.h"
#include "DSPConfig.h"
#include "DspTestSupport.h"
#include "ProtocolConst.h"
#include "ProtocolFixture.h"
#include "TestEnv.h"
#include "Timer.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ProtocolConst;

namespace {

class DspReentryTest : public FakeLineTest
{
protected:
    void SetUp() override
    {
        FakeLineTest::SetUp();
        dsp = std::make_unique<CDspProtocoll>();
        dsp->SetProtocollClass(proto.get());
        timer.setSingleShot(true);
    }
    void TearDown() override
    {
        dsp.reset();
        FakeLineTest::TearDown();
    }

    std::unique_ptr<CDspProtocoll> dsp;
    platform::Timer timer;
};

} // namespace

TEST_F(DspReentryTest, DestroyedDuringTheWaitOfABulkWrite)
{
    serial->addAmplifier(7).setReplyDelayMs(100);
    QObject::connect(&timer, &platform::Timer::timeout, [this] { dsp.reset(); });
    timer.start(50);
    const auto progress = std::make_shared<FakeProgressBar>();
    EXPECT_EQ(dsp->SetAllDspParams(7, DSPConfig(), progress), CANCELLED_FROM_USER);
    EXPECT_EQ(dsp, nullptr);
    EXPECT_EQ(serial->amps.front()->requests().size(), 1) << "no block after the object went";
}

TEST_F(DspReentryTest, DestroyedOnATimeOutWithTriesLeftAloneOrWithItsProtocolObject)
{
    ampsim::Fault silent;
    silent.silent = true;
    serial->addAmplifier(30).setFault(silent);
    for (const bool withProtocol : {false, true}) {
        SCOPED_TRACE(withProtocol ? "with the protocol object" : "alone");
        if (!dsp) {
            dsp = std::make_unique<CDspProtocoll>();
            dsp->SetProtocollClass(proto.get());
        }
        serial->amps.front()->clearReceived();
        const auto connection = QObject::connect(proto.get(), &clsProtocol::Timeout, [this, withProtocol] {
            dsp.reset();
            if (withProtocol)
                proto.reset();
        });
        EXPECT_EQ(dsp->SetMainDelay(30, 100), CANCELLED_FROM_USER);
        EXPECT_EQ(dsp, nullptr);
        EXPECT_EQ(serial->amps.front()->requests().size(), 1) << "no second try";
        if (proto)
            QObject::disconnect(connection);
    }
}

TEST_F(DspReentryTest, DestroyedDuringACallMadeByAHandlerOfAnotherCall)
{
    // The outer call's try times out; its time-out handler makes a call of
    // its own, during whose wait the object goes. The handler's call reports
    // it to the handler, and the outer call ends without a second try.
    ampsim::Fault silent;
    silent.silent = true;
    serial->addAmplifier(30).setFault(silent);
    serial->addAmplifier(12).setReplyDelayMs(100);
    QObject::connect(&timer, &platform::Timer::timeout, [this] { dsp.reset(); });
    qint16 inner = -100;
    bool once = false;
    QObject::connect(proto.get(), &clsProtocol::Timeout, [&] {
        if (std::exchange(once, true))
            return;
        timer.start(50);
        inner = dsp->SetMainDelay(12, 100);
    });
    EXPECT_EQ(dsp->SetMainDelay(30, 100), CANCELLED_FROM_USER);
    EXPECT_EQ(inner, CANCELLED_FROM_USER);
    EXPECT_EQ(dsp, nullptr);
    EXPECT_EQ(serial->amps.front()->requests().size(), 1);
}

TEST_F(DspReentryTest, DestroyedDuringACallMadeByAHandlerOfItsOwnEvent)
{
    // The nickname event of an unwaited read runs a call whose wait sees the
    // object go: the call reports it to the handler, which goes on normally.
    serial->addAmplifier(7).setReplyDelayMs(10);
    serial->addAmplifier(12).setReplyDelayMs(100);
    QObject::connect(&timer, &platform::Timer::timeout, [this] { dsp.reset(); });
    qint16 inner = -100;
    bool handlerReturned = false;
    QObject::connect(dsp.get(), &CDspProtocoll::AmpNickNameArrival, [&] {
        timer.start(50);
        inner = dsp->SetMainDelay(12, 100);
        handlerReturned = true;
    });
    EXPECT_EQ(dsp->ReadAmpNickNameAsynk(7), 0);
    platform::waitMs(300);
    EXPECT_TRUE(handlerReturned);
    EXPECT_EQ(inner, CANCELLED_FROM_USER);
    EXPECT_EQ(dsp, nullptr);
}

TEST_F(DspReentryTest, CallersVariablesChangedByAHandlerDuringTheReads)
{
    serial->addAmplifier(7).setReplyDelayMs(10);
    ASSERT_EQ(dsp->SavePreset(7, false, 2, QStringLiteral("Warm")), OK);
    ASSERT_EQ(dsp->SavePreset(7, false, 9, QStringLiteral("Bright")), OK);

    // The lists a preset read fills are emptied by a handler while it waits
    // for a name.
    QList<bool> flags;
    QStringList names;
    auto connection = QObject::connect(proto.get(), &clsProtocol::DSPStatusArrival,
                                       [&](qint16, qint16, const QByteArray &params) {
                                           if (params.mid(2, 4) == "00ag") {
                                               flags.clear();
                                               names.clear();
                                           }
                                       });
    dsp->ReadPreset(7, false, flags, names);
    QObject::disconnect(connection);

    // The configuration a full read fills is dropped by a handler while it
    // waits for the first block.
    std::shared_ptr<DSPConfig> config;
    connection = QObject::connect(proto.get(), &clsProtocol::DSPStatusArrival, [&] { config.reset(); });
    dsp->ReadAllDSPSettings(7, config);
    QObject::disconnect(connection);
    EXPECT_EQ(config, nullptr) << "what the handler left";
}
