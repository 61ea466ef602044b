#include "TrasmissionStatus.h"

std::shared_ptr<TrasmissionStatus> TrasmissionStatus::Clone() const
{
    auto copy = std::make_shared<TrasmissionStatus>();
    copy->m_trasmissionInProgress = m_trasmissionInProgress;
    copy->m_command = m_command;
    copy->m_idDevice = m_idDevice;
    copy->m_parametriRitorno = m_parametriRitorno;
    copy->m_dspCommand = m_dspCommand;
    copy->m_controllaAck = m_controllaAck;
    copy->m_tickOn = m_tickOn;
    copy->m_lastTimeOut = m_lastTimeOut;
    return copy;
}
