#pragma once
// One queued request of the network control: which amplifier, which kind of
// query and the one argument that kind needs.
#include "CommonEnums.h"

class Command
{
public:
    Command() = default;

    qint16 IDDevice() const { return m_idDevice; }
    void setIDDevice(qint16 v) { m_idDevice = v; }

    ProtocolCmd ProtCmd() const { return m_protCmd; }
    void setProtCmd(ProtocolCmd v) { m_protCmd = v; }

    // An event-memory address, an amplifier channel, ... depending on ProtCmd.
    qint16 Param1() const { return m_param1; }
    void setParam1(qint16 v) { m_param1 = v; }

private:
    qint16 m_idDevice = 0;
    ProtocolCmd m_protCmd = ProtocolCmd::ProtocolCmd_NoCOMMAND;
    qint16 m_param1 = 0;
};
