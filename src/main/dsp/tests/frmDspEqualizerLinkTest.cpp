// The equalizer window against an amplifier emulated at its own loopback
// address over UDP, on the real clock: an edit reaches the amplifier within
// the window's second and a half, and closing the window sends what is left.
#include "EqualizerFixture.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QHostAddress>

using namespace eqtest;

namespace {

constexpr qint16 kUdpId = 21;

class EqualizerUdpLinkTest : public ::testing::Test, public WindowDriver
{
protected:
    void SetUp() override
    {
        const quint16 port = testenv::freeUdpPort();
        amp = bus.addAmplifier(kUdpId, QHostAddress(QStringLiteral("127.0.0.21")), port, Family::RSeries);
        ASSERT_NE(amp, nullptr);
        // The amplifier and the broadcast listener share one port, and the control is given the
        // same broadcast address and remote port below; otherwise its search would not reach the
        // bus.
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        control = std::make_unique<ocxTeranox>();
        clsProtocol &p = *control->ProtocollClass();
        // The control is handed a pointer to net, which is declared before control and so outlives
        // it.
        p.setNetworkAliveQuery(&net);
        p.setBroadcastAddress(QStringLiteral("127.0.0.250"));
        p.setDefaultLocalPort(testenv::freeUdpPort());
        p.setDefaultRemotePort(port);
        // Addresses and ports are set before the socket is switched on; a local port other than 0
        // shows that it was bound.
        control->setUseSocket(true);
        ASSERT_NE(p.boundLocalPort(), 0);
        control->setOnLine(true);
        p.FindEthAmplifier(kUdpId);
        // The answer to the search comes over UDP some time later, so the device is added and
        // connected only once a channel is known for it.
        ASSERT_TRUE(platform::waitUntil([&] { return !p.GetChannelForDevice(kUdpId).isEmpty(); }, 2000));
        control->AddDevice(kUdpId, Model::REAL_MODEL_R3_DSP_Amplifier);
        control->Connect(kUdpId, true);
        dspeditors::host().control = control.get();
    }
    void TearDown() override
    {
        // The window goes first, then the host's plain pointer to the control, and the control
        // last, so nothing is left pointing at a destroyed control.
        delete w.data();
        dspeditors::host() = dspeditors::Host{};
        control.reset();
    }

    // Gives no value until the address has been written. In the test below "000000" is band 1's
    // switch, "020000" its frequency and "040000" its gain.
    std::optional<QByteArray> emulated(const char *address) const
    {
        return amp->dsp().value("03", QByteArray(address));
    }

    ampsim::UdpBus bus;
    ampsim::Amplifier *amp = nullptr;
    FakeNetworkAlive net;
    std::unique_ptr<ocxTeranox> control;
};

} // namespace

TEST_F(EqualizerUdpLinkTest, EditsReachTheAmplifierAndClosingSendsTheRest)
{
    w = dspeditors::ShowDSPEq(kUdpId, 1);
    ASSERT_TRUE(w);
    clickRow(3);
    doubleClickRow(3);
    type(box("txtGainVal"), "4.5");
    QElapsedTimer t;
    t.start();
    // The wait is longer than the limit checked next, so a late edit fails on its time and a lost
    // one on the wait.
    ASSERT_TRUE(platform::waitUntil([&] { return emulated("040000").has_value(); }, 5000));
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_EQ(emulated("000000"), QByteArray("0001")) << "band 1 switched on";
    const auto stored = control->GetDspChannelEqSettings(kUdpId, 1);
    EXPECT_EQ(stored->Item(3)->Gain(), 4.5);
    EXPECT_TRUE(stored->Item(3)->Enabled());

    // An edit made just before closing goes out with the closing pass.
    type(box("txtFreqVal"), "2000");
    w->close();
    // The window pointer turns null only after the delayed closing pass, so the frequency must
    // have arrived by then.
    ASSERT_TRUE(platform::waitUntil([&] { return w.isNull(); }, 5000));
    EXPECT_TRUE(emulated("020000").has_value());
    EXPECT_EQ(control->GetDspChannelEqSettings(kUdpId, 1)->Item(3)->Frequency(), 2000);
}
