#pragma once
// Something that wants to hear of a remote device's query timer. Channels keep
// one (the protocol object) and hand it on to their copies; they never call it.
#include <QString>

class ITimerListener
{
public:
    virtual ~ITimerListener() = default;
    virtual void QueryRemoteDeviceTimerOccurred(const QString &strRemoteDeviceId) { Q_UNUSED(strRemoteDeviceId); }
};
