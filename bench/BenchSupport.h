#pragma once
// What the benchmarks against the emulator share: a network that is always
// up, and a free UDP port on loopback.
#include "NetworkAlive.h"

#include <QHostAddress>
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

} // namespace bench
