#pragma once
// The one fixture of the protocol tests: a protocol object on a fake clock
// with an in-memory serial line (emulated amplifiers answer on it), its
// serial channel already open for business, a log, and a record of the
// events it raises. DspLineTest adds a parameter object bound to it.
#include "CDspProtocoll.h"
#include "DspTestSupport.h"
#include "ProtocolConst.h"
#include "ProtocolTestSupport.h"
#include "TestEnv.h"
#include "SerialBus.h"
#include "UdpBus.h"
#include "Wait.h"

#include <gtest/gtest.h>

struct RaisedEvents
{
    // Every reply event as (event name, id, text), in the order raised.
    QList<std::tuple<QString, qint16, QByteArray>> replies;
    QList<std::pair<qint16, QString>> timeouts;
    // The most looked-at events on their own.
    QList<std::pair<qint16, QByteArray>> status, info, levmon;
    QList<std::tuple<qint16, qint16, QByteArray>> dsp;
    int comErrors = 0;
    int comRestored = 0;

    void attach(clsProtocol &p)
    {
        const auto on = [&p, this](auto signal, const char *name) {
            QObject::connect(&p, signal, [this, name](qint16 id, const QByteArray &s) {
                replies.append({QString::fromLatin1(name), id, s});
            });
        };
        on(&clsProtocol::LevmonArrival, "LevmonArrival");
        on(&clsProtocol::StatusArrival, "StatusArrival");
        on(&clsProtocol::InformationArrival, "InformationArrival");
        on(&clsProtocol::TechInformationArrival, "TechInformationArrival");
        on(&clsProtocol::LifeTimeArrival, "LifeTimeArrival");
        on(&clsProtocol::NumTurnOnArrival, "NumTurnOnArrival");
        on(&clsProtocol::NumProt, "NumProt");
        on(&clsProtocol::TemperatureArrival, "TemperatureArrival");
        on(&clsProtocol::LastEventArrival, "LastEventArrival");
        on(&clsProtocol::EventAddrArrival, "EventAddrArrival");
        on(&clsProtocol::GetSamplesArrival, "GetSamplesArrival");
        on(&clsProtocol::GetVoltCurrArrival, "GetVoltCurrArrival");
        on(&clsProtocol::FlashReadCharArrival, "FlashReadCharArrival");
        QObject::connect(&p, &clsProtocol::Timeout, [this](qint16 id, const QString &c) { timeouts.append({id, c}); });
        QObject::connect(&p, &clsProtocol::StatusArrival, [this](qint16 id, const QByteArray &s) { status.append({id, s}); });
        QObject::connect(&p, &clsProtocol::InformationArrival, [this](qint16 id, const QByteArray &s) { info.append({id, s}); });
        QObject::connect(&p, &clsProtocol::LevmonArrival, [this](qint16 id, const QByteArray &s) { levmon.append({id, s}); });
        QObject::connect(&p, &clsProtocol::DSPStatusArrival,
                         [this](qint16 id, qint16 ch, const QByteArray &s) { dsp.append({id, ch, s}); });
        QObject::connect(&p, &clsProtocol::ComError, [this] { ++comErrors; });
        QObject::connect(&p, &clsProtocol::ComRestored, [this] { ++comRestored; });
    }
    int count(const QString &name, qint16 id = -1) const
    {
        int n = 0;
        for (const auto &[event, who, text] : replies)
            n += event == name && (id < 0 || who == id) ? 1 : 0;
        return n;
    }
    void clear()
    {
        *this = RaisedEvents();
    }
};

class FakeLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_unique<platform::FakeClock>();
        serial = std::make_unique<FakeSerialControl>();
        ASSERT_NO_FATAL_FAILURE(newProtocol());
    }
    // A protocol object on the line, for business (also after a test
    // destroyed the last one).
    void newProtocol()
    {
        proto = std::make_unique<clsProtocol>();
        proto->setNewCom(serial.get());
        ASSERT_TRUE(proto->Inizializza_Com(1));
        proto->setLogFile(&log.log);
        proto->setNetworkAliveQuery(&net);
        proto->setOnLine(true);
        events.attach(*proto);
        ASSERT_TRUE(probe().channel(COM));
    }
    void TearDown() override
    {
        destroyQuickly(proto);
        serial.reset();
        clock.reset();
    }

    clsProtocolProbe probe() { return clsProtocolProbe(*proto); }
    std::shared_ptr<TrasmissionStatus> com() { return probe().record(COM); }

    // A fresh emulated amplifier, alone on the line.
    ampsim::Amplifier &amp(qint16 id = 7, ampsim::Family f = ampsim::Family::RSeries)
    {
        serial->amps.clear();
        return serial->addAmplifier(id, f);
    }
    // An answer of the amplifier with these parameters, for the next 'x' request.
    static void answerWith(ampsim::Amplifier &a, const QByteArray &params)
    {
        ampsim::Fault f;
        f.replaceParams = true;
        f.params = params;
        a.queueFault(f, 'x');
    }

    qint16 send(char cmd, qint16 id, const QByteArray &params, qint32 timeout, QByteArray *ret = nullptr,
                bool ack = false, bool useSocket = false, bool useCom = false, qint16 queried = -1)
    {
        QByteArray r;
        const qint16 result = proto->InviaStringaDiProtocollo(static_cast<quint8>(cmd), id, params, timeout, r, ack,
                                                              useSocket, useCom, queried);
        if (ret)
            *ret = r;
        return result;
    }

    // The requests the line carried, decoded.
    QList<ampsim::Request> requestsWritten() const
    {
        QList<ampsim::Request> out;
        ampsim::wire::FrameCutter cutter;
        for (const QByteArray &w : serial->written) {
            for (const QByteArray &frame : cutter.feed(w))
                out.append(ampsim::wire::decode(frame));
        }
        return out;
    }

    // Lets replies still under way arrive, then forgets what the line carried.
    void settle()
    {
        clock->advance(50);
        serial->written.clear();
        events.clear();
        for (auto &a : serial->amps)
            a->clearReceived();
    }

    const QString COM = QStringLiteral("COM:");
    std::unique_ptr<platform::FakeClock> clock;
    std::unique_ptr<clsProtocol> proto;
    std::unique_ptr<FakeSerialControl> serial;
    FakeNetworkAlive net;
    TestLog log;
    RaisedEvents events;
};

// The fixture with a parameter object bound to the protocol object.
class DspLineTest : public FakeLineTest
{
protected:
    void SetUp() override
    {
        FakeLineTest::SetUp();
        dsp.SetProtocollClass(proto.get());
        dspEvents.attach(dsp);
    }

    CDspProtocoll dsp;
    DspEvents dspEvents;
};

// Emulated amplifiers on UDP loopback, each at an address of its own, and a
// protocol object that broadcasts to their listener.
class UdpLineTest : public ::testing::Test
{
protected:
    struct At
    {
        qint16 id;
        int address; // 127.0.0.<address>
        ampsim::Family family;
    };
    void openLine(std::initializer_list<At> amplifiers)
    {
        port = testenv::freeUdpPort();
        for (const At &a : amplifiers) {
            const QHostAddress address(QStringLiteral("127.0.0.%1").arg(a.address));
            ASSERT_NE(bus.addAmplifier(a.id, address, port, a.family), nullptr) << a.id;
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        proto = std::make_unique<clsProtocol>();
        proto->setNetworkAliveQuery(&net);
        proto->setBroadcastAddress(QStringLiteral("127.0.0.250"));
        proto->setDefaultLocalPort(testenv::freeUdpPort());
        proto->setDefaultRemotePort(port);
        proto->setUseSocket(true);
        ASSERT_NE(proto->boundLocalPort(), 0);
        proto->setLogFile(&log.log);
        proto->setOnLine(true);
    }
    void TearDown() override { destroyQuickly(proto); }

    quint16 port = 0;
    ampsim::UdpBus bus;
    FakeNetworkAlive net;
    TestLog log;
    std::unique_ptr<clsProtocol> proto;
};

// Emulated amplifiers on a pseudo-terminal that stands in for COM1, and a
// protocol object that opens it at creation.
class SerialLineTest : public ::testing::Test
{
protected:
    void openLine(std::initializer_list<std::pair<qint16, ampsim::Family>> amplifiers = {})
    {
        bus = std::make_unique<ampsim::SerialBus>();
        ASSERT_TRUE(bus->isOpen());
        for (const auto &[id, family] : amplifiers)
            bus->addAmplifier(id, family);
        qputenv("CORVANTA_COM1", bus->devicePath().toLocal8Bit());
        proto = std::make_unique<clsProtocol>();
        proto->setLogFile(&log.log);
        proto->setOnLine(true);
    }
    void TearDown() override
    {
        destroyQuickly(proto);
        qunsetenv("CORVANTA_COM1");
    }

    std::unique_ptr<ampsim::SerialBus> bus;
    std::unique_ptr<clsProtocol> proto;
    TestLog log;
};
