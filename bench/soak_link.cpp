// Soak run of the poll over faulty links: emulated amplifiers at their own
// loopback addresses, one reply in ten dropped, late (past the time-out),
// corrupted or sent in another amplifier's name, until at least 10,000
// requests went out (SOAK_REQUESTS to change it; SOAK_SEED for other faults).
//
// Every amplifier reports readings that are its alone (temperatures,
// impedances, meters derived from its id), so a reply handed to the program
// as another device's shows. Printed at the end:
//   hangs         the event loop kept from running for 2 s or more, or a
//                 channel left without a request for 5 s or more (want 0)
//   misdelivered  replies whose content belongs to another device (want 0)
//   lost          requests that ended with neither a reply nor a time-out
//                 (sent - replies - time-outs - still in flight)
#include "BenchSupport.h"
#include "Clock.h"
#include "NetworkAlive.h"
#include "UdpBus.h"
#include "Wait.h"
#include "clsProtocol.h"
#include "ocxTeranox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>

using namespace ampsim;

namespace {

constexpr qint16 kAmplifiers = 20;

using bench::AlwaysAlive;
using bench::freePort;

Family familyOf(qint16 id)
{
    return id % 3 == 1 ? Family::RSeries : id % 3 == 2 ? Family::VW : Family::TAVO;
}

Real_Device_Model modelOf(qint16 id)
{
    switch (familyOf(id)) {
    case Family::RSeries: return Real_Device_Model::REAL_MODEL_R3_Amplifier;
    case Family::VW: return Real_Device_Model::REAL_MODEL_V_Amplifier;
    case Family::TAVO: return Real_Device_Model::REAL_MODEL_TAVO;
    }
    return Real_Device_Model::REAL_MODEL_UNKNOWN;
}

// Readings of an amplifier that no other one reports.
void giveSignature(Amplifier &amp)
{
    const qint16 id = amp.id();
    LiveStatus &l = amp.live();
    l.temperature = {static_cast<quint8>(id + 10), static_cast<quint8>(id), static_cast<quint8>(id)};
    l.impedance = {static_cast<quint16>(id * 100), 0xFFFF};
    l.meterIn = {id, 0, 0, 0, 0, 0};
    if (amp.family() == Family::VW)
        l.meterIn = {static_cast<qint16>(id / 16), static_cast<qint16>(id % 16), 0, 0, 0, 0};
}

int hexAt(const QByteArray &text, int position, int length = 2)
{
    bool ok = false;
    const int v = text.mid(position - 1, length).toInt(&ok, 16);
    return ok ? v : -1;
}

// The id whose signature a status or level-meter text carries (-1: none).
int statusOwner(const QByteArray &text)
{
    if (text.startsWith("R"))
        return hexAt(text, 9) - 10;
    if (text.startsWith("T"))
        return hexAt(text, 5) - 10;
    return text.size() == 28 ? hexAt(text, 17) : -1; // V/W: the sensor code of channels 3-4
}

int meterOwner(const QByteArray &text)
{
    if (text.startsWith("R"))
        return hexAt(text, 3);
    if (text.startsWith("T"))
        return hexAt(text, 3, 4);
    return text.size() == 12 ? hexAt(text, 1, 1) * 16 + hexAt(text, 2, 1) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("CORVANTA_TEST", "1"); // loopback only
    QCoreApplication app(argc, argv);
    const qint64 wanted = qEnvironmentVariableIsSet("SOAK_REQUESTS") ? qEnvironmentVariableIntValue("SOAK_REQUESTS")
                                                                     : 10000;
    const quint32 seed = qEnvironmentVariableIsSet("SOAK_SEED") ? qEnvironmentVariableIntValue("SOAK_SEED") : 1;

    const quint16 port = freePort();
    UdpBus bus;
    if (!bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.2.250")), port)) {
        std::fprintf(stderr, "soak: cannot listen for broadcasts\n");
        return 1;
    }
    LinkFaults faults;
    faults.rate = 0.1;
    faults.seed = seed;
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        Amplifier *amp = bus.addAmplifier(id, QHostAddress(QStringLiteral("127.0.2.%1").arg(id)), port, familyOf(id));
        if (!amp) {
            std::fprintf(stderr, "soak: cannot bind amplifier %d\n", id);
            return 1;
        }
        amp->live().enabled = true;
        amp->state().power = true;
        giveSignature(*amp);
    }

    AlwaysAlive alive;
    auto control = std::make_unique<ocxTeranox>();
    const auto closeQuickly = qScopeGuard([&] {
        platform::FakeClock quick;
        control.reset();
    });
    clsProtocol &proto = *control->ProtocollClass();
    proto.setNetworkAliveQuery(&alive);
    proto.setBroadcastAddress(QStringLiteral("127.0.2.250"));
    proto.setDefaultLocalPort(freePort());
    proto.setDefaultRemotePort(port);
    control->setUseSocket(true);
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        control->AddDevice(id, modelOf(id));
        control->OpenDevice(id);
    }

    qint64 replies = 0;
    qint64 timeouts = 0;
    qint64 misdelivered = 0;
    const auto reply = [&](auto signal) {
        QObject::connect(&proto, signal, [&](auto &&...) { ++replies; });
    };
    reply(&clsProtocol::InformationArrival);
    reply(&clsProtocol::TechInformationArrival);
    reply(&clsProtocol::DSPStatusArrival);
    reply(&clsProtocol::TemperatureArrival);
    QObject::connect(&proto, &clsProtocol::StatusArrival, [&](qint16 id, const QByteArray &text) {
        ++replies;
        misdelivered += statusOwner(text) == id ? 0 : 1;
    });
    QObject::connect(&proto, &clsProtocol::LevmonArrival, [&](qint16 id, const QByteArray &text) {
        ++replies;
        misdelivered += meterOwner(text) == id ? 0 : 1;
    });
    QObject::connect(&proto, &clsProtocol::Timeout, [&](auto &&...) { ++timeouts; });

    // Hangs: the event loop kept away, or a channel left unpolled.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qint64 worstWait = 0;
    int hangs = 0;
    QHash<qint16, qint64> lastAsked;
    QHash<qint16, bool> starving;
    QElapsedTimer run;
    run.start();
    QObject::connect(&bus, &UdpBus::requestSeen, [&](const Request &r) { lastAsked[r.id] = run.elapsed(); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const qint64 waited = sinceTurn.restart();
        worstWait = std::max(worstWait, waited);
        hangs += waited >= 2000 ? 1 : 0;
        for (qint16 id = 1; id <= kAmplifiers; ++id) {
            const bool now = lastAsked.contains(id) && run.elapsed() - lastAsked.value(id) >= 5000;
            hangs += now && !starving.value(id) ? 1 : 0;
            starving[id] = now;
        }
    });

    control->SetOnLine(true, true);
    if (!platform::waitUntil(
            [&] {
                for (qint16 id = 1; id <= kAmplifiers; ++id) {
                    if (proto.GetChannelForDevice(id).isEmpty())
                        return false;
                }
                return true;
            },
            30000)) {
        std::fprintf(stderr, "soak: not every amplifier was found\n");
        return 1;
    }

    const qint32 sentBefore = control->PacketSent(100);
    replies = 0;
    timeouts = 0;
    misdelivered = 0;
    for (qint16 id = 1; id <= kAmplifiers; ++id)
        bus.amplifier(id)->setLinkFaults(faults);
    watchdog.start(100);
    QElapsedTimer soak;
    soak.start();
    platform::waitUntil([&] { return control->PacketSent(100) - sentBefore >= wanted; }, 600000);
    const double seconds = static_cast<double>(soak.elapsed()) / 1000.0;

    // Let late replies come in, then end what is left in flight.
    control->setOnLine(false);
    watchdog.stop();
    platform::waitMs(1500);
    const qint64 sent = control->PacketSent(100) - sentBefore;
    int inFlight = 0;
    for (const auto &channel : proto.GetAvailableCommChannels()->NewEnum()) {
        proto.ChannelStatusReady(channel->Identifier());
        inFlight += channel->TxStatus()->TrasmissionInProgress() ? 1 : 0;
    }
    LinkFaultCounts injected;
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        const LinkFaultCounts c = bus.amplifier(id)->linkFaultCounts();
        injected.drops += c.drops;
        injected.delays += c.delays;
        injected.corrupted += c.corrupted;
        injected.foreignIds += c.foreignIds;
    }
    int connected = 0;
    for (qint16 id = 1; id <= kAmplifiers; ++id)
        connected += control->IsConnected(id) ? 1 : 0;
    const qint64 lost = sent - replies - timeouts - inFlight;

    std::printf("soak: %d amplifiers over UDP loopback, %.1f s, link faults on %.0f%% of replies (seed %u)\n",
                kAmplifiers, seconds, faults.rate * 100, seed);
    std::printf("  requests sent       %lld\n", static_cast<long long>(sent));
    std::printf("  faults injected     %d (dropped %d, late %d, corrupted %d, another id %d)\n", injected.total(),
                injected.drops, injected.delays, injected.corrupted, injected.foreignIds);
    std::printf("  replies delivered   %lld\n", static_cast<long long>(replies));
    std::printf("  time-outs           %lld\n", static_cast<long long>(timeouts));
    std::printf("  still in flight     %d\n", inFlight);
    std::printf("  hangs               %d (longest wait for the event loop %lld ms)\n", hangs,
                static_cast<long long>(worstWait));
    std::printf("  misdelivered        %lld\n", static_cast<long long>(misdelivered));
    std::printf("  lost                %lld\n", static_cast<long long>(lost));
    std::printf("  connected at end    %d of %d\n", connected, kAmplifiers);
    return hangs == 0 && misdelivered == 0 ? 0 : 2;
}
