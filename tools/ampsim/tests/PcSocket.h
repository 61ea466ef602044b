#pragma once
// The PC's end of a UDP link to emulated amplifiers: a socket on loopback
// that keeps every datagram that comes back and where it came from.
#include "TestEnv.h"
#include "UdpSocketControl.h"

#include <QList>
#include <QStringList>

namespace ampsim::testsupport {

struct PcSocket
{
    PcSocket()
    {
        bound = socket.bind(testenv::freeUdpPort());
        QObject::connect(&socket, &platform::UdpSocketControl::DataArrival,
                         [this](const QByteArray &d, const QString &host, quint16 port) {
                             replies.append(d);
                             from.append(host + QLatin1Char(':') + QString::number(port));
                         });
    }

    platform::UdpSocketControl socket;
    bool bound = false;
    QList<QByteArray> replies;
    QStringList from; // "address:port" of each reply
};

} // namespace ampsim::testsupport
