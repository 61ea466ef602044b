#pragma once
// "Is the network alive?", asked before sending over UDP. Behind an interface
// so that tests can give the answer they need.
namespace platform {

class NetworkAliveQuery
{
public:
    virtual ~NetworkAliveQuery() = default;
    virtual bool isNetworkAlive() = 0;
};

// The system's answer: some interface other than loopback is up, running and
// has an IPv4 address.
class SystemNetworkAlive : public NetworkAliveQuery
{
public:
    bool isNetworkAlive() override;
};

// One shared instance of the system query.
NetworkAliveQuery &systemNetworkAlive();

} // namespace platform
