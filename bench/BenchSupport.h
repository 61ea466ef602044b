#pragma once
// What the benchmarks against the emulator share: a network that is always
// up, and a free UDP port on loopback.
#include "NetworkAlive.h"
#include "Wait.h"

#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>

namespace bench {

class AlwaysAlive : public platform::NetworkAliveQuery
{
public:
    bool isNetworkAlive() override { return true; }
};

inline quint16 freePort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// Starts the ampsim program with amplifiers 1 to `count` of `family`, live
// and switched on, at `firstAddress` and the addresses after it (the last
// byte is the id), answering broadcasts to `broadcast`, all on `port`; single
// ids may have models of their own (`models`, as ampsim's --models takes
// them). True once it says it listens.
inline bool startEmulatedPlant(QProcess &emulator, const QString &program, int count, const QString &family,
                               const QString &firstAddress, const QString &broadcast, quint16 port,
                               const QString &models = QString())
{
    QStringList ids;
    for (int id = 1; id <= count; ++id)
        ids.append(QString::number(id));
    QStringList arguments{QStringLiteral("udp"), QStringLiteral("--address"), firstAddress, QStringLiteral("--port"),
                          QString::number(port), QStringLiteral("--ids"), ids.join(QLatin1Char(',')),
                          QStringLiteral("--family"), family, QStringLiteral("--live"), QStringLiteral("--on"),
                          QStringLiteral("--broadcast"), broadcast, QStringLiteral("--broadcast-port"),
                          QString::number(port)};
    if (!models.isEmpty())
        arguments << QStringLiteral("--models") << models;
    emulator.setProcessChannelMode(QProcess::MergedChannels);
    emulator.start(program, arguments);
    QByteArray banner;
    while (!banner.contains("broadcasts:") && emulator.waitForReadyRead(5000))
        banner += emulator.readAll();
    return banner.contains("broadcasts:");
}

// Waits (up to 20 s) until amplifiers 1 to `count` have a channel and count as
// connected.
template <typename Protocol, typename Control>
bool waitForPlant(Protocol &proto, Control &control, int count)
{
    return platform::waitUntil(
        [&] {
            for (qint16 id = 1; id <= count; ++id) {
                if (proto.GetChannelForDevice(id).isEmpty() || !control.IsConnected(id))
                    return false;
            }
            return true;
        },
        20000);
}

// Waits for the plant as waitForPlant does, then 5 s more: every amplifier's
// first status confirmed and taken. False when not every amplifier was found.
template <typename Protocol, typename Control>
bool waitForPlantRead(Protocol &proto, Control &control, int count)
{
    if (!waitForPlant(proto, control, count))
        return false;
    platform::waitMs(5000);
    return true;
}

} // namespace bench
