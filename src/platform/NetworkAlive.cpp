/*
 * Walks the interfaces afresh on each call and stops at the first that qualifies; no answer is
 * kept between calls.
 */
#include "NetworkAlive.h"

#include <QNetworkInterface>

namespace platform {

bool SystemNetworkAlive::isNetworkAlive()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            // An interface with nothing but IPv6 addresses does not count.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return true;
        }
    }
    return false;
}

NetworkAliveQuery &systemNetworkAlive()
{
    static SystemNetworkAlive instance;
    return instance;
}

} // namespace platform
