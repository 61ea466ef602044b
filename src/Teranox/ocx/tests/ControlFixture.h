#pragma once
// A network control on a fake clock whose serial port is a line in memory
// with emulated amplifiers on it, on line, its serial channel open and its
// log at level Debugging; a record of the events it raises; and a probe that
// reaches the control's table and state.
#include "HandlerTools.h"
#include "ProtocolConst.h"
#include "ProtocolTestSupport.h"
#include "ProgramFolder.h"
#include "TestEnv.h"
#include "Timer.h"
#include "Wait.h"
#include "DeviceCommands.h"
#include "DevicesCommands.h"
#include "ocxTeranox.h"

#include <QFile>
#include <stdexcept>
#include <gtest/gtest.h>
#include <tuple>

class ocxTeranoxProbe
{
public:
    explicit ocxTeranoxProbe(ocxTeranox &c) : m_c(c) {}
    Amplifiers &record(qint16 id) { return m_c.device(id); }
    Amplifiers *findRecord(qint16 id) { return m_c.findDevice(id); }
    platform::Timer &timer() { return *m_c.m_tmrVuMeter; }
    qint16 timerTick() const { return m_c.m_intTimerTick; }
    void setScanning(bool v) { m_c.m_blnScanning = v; }
    void setSolo(qint16 id) { m_c.m_intSolo = id; }
    qint16 trasmissionState() const { return m_c.m_intTrasmissionState; }
    QList<qint16> openDevices() const { return m_c.m_arrOpenDevices; }
    QList<udtCheckGainReduction> gainReductionChecks() const { return m_c.m_arrGainReductionChecks; }
    std::size_t tableSize() const { return m_c.m_arrDevices.size(); }
    DevicesCommands *queues() const { return m_c.m_objDevicesCommands.get(); }
    void incrementDspChangeCounter(qint16 id) { m_c.IncrementDspChangeCounter(id); }
    CDspProtocoll &dsp() { return m_c.dsp(); }
    void appendEvent(qint16 id, ChannelConst ch, EventConst e) { m_c.AppendEvent(id, ch, e); }
    void setTimerTick(qint16 t) { m_c.m_intTimerTick = t; }
    qint16 pollCounter(const QString &channel = QStringLiteral("COM:")) const
    {
        return m_c.m_pollCounters.value(channel);
    }
    void setPollCounter(qint16 v, const QString &channel = QStringLiteral("COM:")) { m_c.m_pollCounters.insert(channel, v); }
    void rediscover(qint16 tick) { m_c.RediscoverDevices(tick); }
    // Forgets what the control learnt of the device's statuses (none decoded yet).
    void forgetStatuses(qint16 id) { m_c.m_statusMemory.remove(id); }
    // Whether something the device's last status decided waits for the next one to confirm it.
    bool statusHeld(qint16 id) const
    {
        const auto it = m_c.m_statusMemory.constFind(id);
        return it != m_c.m_statusMemory.cend() && it->pending;
    }
    void pollTick(const QString &channel) { m_c.PollChannelTick(channel); }
    // The pending requests of a channel's queue: device, kind, parameter.
    QList<std::tuple<qint16, ProtocolCmd, qint16>> queued(const QString &channel) const
    {
        QList<std::tuple<qint16, ProtocolCmd, qint16>> out;
        const auto queue = m_c.m_objDevicesCommands ? m_c.m_objDevicesCommands->Item(channel) : nullptr;
        for (qint16 slot = 1; queue && slot <= DeviceCommands::SlotCount; ++slot) {
            const auto c = queue->GetCommandRequest(slot);
            if (c->ProtCmd() == ProtocolCmd::ProtocolCmd_NoCOMMAND)
                break;
            out.append({c->IDDevice(), c->ProtCmd(), c->Param1()});
        }
        return out;
    }

private:
    ocxTeranox &m_c;
};

// Every event of the control, in order: its name, the device id and, for the
// events that carry one, the record.
struct ControlEvents
{
    struct Raised
    {
        QString name;
        qint16 id = 0;
        Amplifiers record;
    };
    QList<Raised> list;

    void attach(ocxTeranox &c)
    {
        const auto withRecord = [&c, this](auto signal, const char *name) {
            QObject::connect(&c, signal, [this, name](qint16 id, const Amplifiers &a) {
                list.append({QString::fromLatin1(name), id, a});
            });
        };
        withRecord(&ocxTeranox::StatusChanged, "StatusChanged");
        withRecord(&ocxTeranox::ReadOnlyStatusChanged, "ReadOnlyStatusChanged");
        withRecord(&ocxTeranox::StatusManuallyChanged, "StatusManuallyChanged");
        withRecord(&ocxTeranox::NewEvent, "NewEvent");
        withRecord(&ocxTeranox::TemperaturesChanged, "TemperaturesChanged");
        const auto withId = [&c, this](auto signal, const char *name) {
            QObject::connect(&c, signal, [this, name](qint16 id) { list.append({QString::fromLatin1(name), id, {}}); });
        };
        withId(&ocxTeranox::DeviceNotConnected, "DeviceNotConnected");
        withId(&ocxTeranox::MismatchFound, "MismatchFound");
        // The channel of these two goes into the name: "Protection 1".
        const auto withChannel = [&c, this](auto signal, const char *name) {
            QObject::connect(&c, signal, [this, name](qint16 id, qint16 channel) {
                list.append({QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(channel), id, {}});
            });
        };
        withChannel(&ocxTeranox::Protection, "Protection");
        withChannel(&ocxTeranox::TemperatureTreshold, "TemperatureTreshold");
        QObject::connect(&c, &ocxTeranox::ComError, [this] { list.append({QStringLiteral("ComError"), 0, {}}); });
    }
    int count(const QString &name, qint16 id = -1) const
    {
        int n = 0;
        for (const Raised &r : list)
            n += r.name == name && (id < 0 || r.id == id) ? 1 : 0;
        return n;
    }
    QStringList names() const
    {
        QStringList out;
        for (const Raised &r : list)
            out.append(r.name);
        return out;
    }
    const Raised *last(const QString &name) const
    {
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (it->name == name)
                return &*it;
        }
        return nullptr;
    }
};

// One status reply as the answer of a status request on the channel ("COM:"
// for the line).
inline void answerStatus(ocxTeranox &control, qint16 id, const QByteArray &text,
                         const QString &channel = QStringLiteral("COM:"))
{
    clsProtocolProbe probe(*control.ProtocollClass());
    probe.markInFlight(channel, 'S', id);
    probe.receive(ampsim::wire::encode(id, 'S', text), channel == QStringLiteral("COM:") ? QString() : channel);
    platform::processPendingEvents();
}

// The same, once more when the control holds it for confirmation, as it does
// with any status whose settings differ from the last one taken.
inline void deliverStatus(ocxTeranox &control, qint16 id, const QByteArray &text,
                          const QString &channel = QStringLiteral("COM:"))
{
    for (int delivery = 0; delivery < 2; ++delivery) {
        answerStatus(control, id, text, channel);
        if (!ocxTeranoxProbe(control).statusHeld(id))
            return;
    }
}

inline QString controlLogPath()
{
    return platform::programFilePath(QStringLiteral("CVXCommLog.txt"));
}

inline QString controlLog()
{
    QFile f(controlLogPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Puts a control on UDP loopback: broadcasts to 127.0.0.250, amplifiers
// answering on `remotePort`, a free local port, on line. The network is
// reported alive by `net`.
inline void useUdpLoopback(ocxTeranox &control, platform::NetworkAliveQuery &net, quint16 remotePort)
{
    clsProtocol &p = *control.ProtocollClass();
    p.setNetworkAliveQuery(&net);
    p.setBroadcastAddress(QStringLiteral("127.0.0.250"));
    p.setDefaultLocalPort(testenv::freeUdpPort());
    p.setDefaultRemotePort(remotePort);
    control.setUseSocket(true);
    ASSERT_NE(p.boundLocalPort(), 0);
    control.setOnLine(true);
}

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(controlLogPath());
        clock = std::make_unique<platform::FakeClock>();
        serial = std::make_unique<FakeSerialControl>();
        control = std::make_unique<ocxTeranox>();
        proto().setNewCom(serial.get());
        ASSERT_TRUE(control->CommPort(1));
        proto().setNetworkAliveQuery(&net);
        control->setLogLevel(toInt(LogLevels::Debugging));
        control->setOnLine(true);
        // The periodic poll runs only in the tests that turn it on; the
        // event loop still turns every 30 ms of fake time as under the tick,
        // so replies posted without a timer of their own arrive while a test
        // advances the clock.
        probe().timer().setEnabled(false);
        eventLoopTurn = std::make_unique<platform::Timer>();
        eventLoopTurn->start(30);
        events.attach(*control);
    }
    void TearDown() override
    {
        control.reset();
        eventLoopTurn.reset();
        serial.reset();
        clock.reset();
    }

    clsProtocol &proto() { return *control->ProtocollClass(); }
    ocxTeranoxProbe probe() { return ocxTeranoxProbe(*control); }
    Amplifiers &record(qint16 id) { return probe().record(id); }

    // An amplifier on the line, in the table with its model, countdown full.
    ampsim::Amplifier &addAmplifier(qint16 id, ampsim::Family family, Real_Device_Model model)
    {
        ampsim::Amplifier &amp = serial->addAmplifier(id, family);
        control->AddDevice(id, model);
        control->Connect(id, true);
        return amp;
    }

    // The emulated amplifier at the id on the line (its slot, to put another unit in).
    std::unique_ptr<ampsim::Amplifier> &onTheLine(qint16 id)
    {
        for (auto &a : serial->amps)
            if (a->id() == id)
                return a;
        throw std::out_of_range("no such amplifier");
    }

    // The requests the line carried since the last settle(), decoded.
    QList<ampsim::Request> sent() const
    {
        QList<ampsim::Request> out;
        ampsim::wire::FrameCutter cutter;
        for (const QByteArray &w : serial->written) {
            for (const QByteArray &frame : cutter.feed(w))
                out.append(ampsim::wire::decode(frame));
        }
        return out;
    }
    QByteArray letters() const
    {
        QByteArray out;
        for (const ampsim::Request &r : sent())
            out += r.command;
        return out;
    }

    void deliverStatus(qint16 id, const QByteArray &text, const QString &channel = QStringLiteral("COM:"))
    {
        ::deliverStatus(*control, id, text, channel);
    }
    void answerStatus(qint16 id, const QByteArray &text, const QString &channel = QStringLiteral("COM:"))
    {
        ::answerStatus(*control, id, text, channel);
    }

    // Lets replies under way arrive, then forgets the line's traffic and the events.
    void settle()
    {
        clock->advance(50);
        platform::processPendingEvents(); // replies posted without a timer of their own
        serial->written.clear();
        events.list.clear();
    }

    std::unique_ptr<platform::FakeClock> clock;
    std::unique_ptr<platform::Timer> eventLoopTurn;
    std::unique_ptr<FakeSerialControl> serial;
    std::unique_ptr<ocxTeranox> control;
    FakeNetworkAlive net;
    ControlEvents events;
};
