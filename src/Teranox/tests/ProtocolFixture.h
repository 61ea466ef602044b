#pragma once
// A protocol object on a fake clock with an in-memory serial line (emulated
// amplifiers answer on it), its serial channel already open for business, a
// log, and a record of the events it raises.
#include "ProtocolConst.h"
#include "ProtocolTestSupport.h"
#include "TestEnv.h"
#include "Wait.h"

#include <gtest/gtest.h>

struct RaisedEvents
{
    // Every reply event as (event name, id, text), in the order raised.
    QList<std::tuple<QString, qint16, QByteArray>> replies;
    QList<std::pair<qint16, QString>> timeouts;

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
        replies.clear();
        timeouts.clear();
    }
};

class FakeLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_unique<platform::FakeClock>();
        proto = std::make_unique<clsProtocol>();
        serial = std::make_unique<FakeSerialControl>();
        proto->setNewCom(serial.get());
        ASSERT_TRUE(proto->Inizializza_Com(1));
        proto->setLogFile(&log.log);
        proto->setNetworkAliveQuery(&net);
        proto->setOnLine(true);
        events.attach(*proto);
        serial->inject("xxx"); // the serial channel is born with its first byte
        ASSERT_TRUE(probe().channel(COM));
    }
    void TearDown() override
    {
        destroyQuickly(proto);
        serial.reset();
        clock.reset();
    }

    clsProtocolProbe probe() { return clsProtocolProbe(*proto); }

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
