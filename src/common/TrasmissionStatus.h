#pragma once
// The record of the request in flight on one communication channel: what was
// sent, whether its answer is still awaited and what came back. A channel and
// every copy of it share one record (std::shared_ptr), so whoever looks at a
// copy sees the request of the channel it was copied from.
#include <QByteArray>
#include <QtGlobal>
#include <memory>

class TrasmissionStatus
{
public:
    TrasmissionStatus() = default;

    bool TrasmissionInProgress() const { return m_trasmissionInProgress; }
    void setTrasmissionInProgress(bool v) { m_trasmissionInProgress = v; }

    // Character code of the command letter sent (83 for "S").
    qint16 Command() const { return m_command; }
    void setCommand(qint16 v) { m_command = v; }

    // The amplifier addressed; 255 for a broadcast.
    qint16 IDDevice() const { return m_idDevice; }
    void setIDDevice(qint16 v) { m_idDevice = v; }

    // The parameter bytes of the accepted reply; emptied when a request is sent.
    QByteArray ParametriRitorno() const { return m_parametriRitorno; }
    void setParametriRitorno(const QByteArray &v) { m_parametriRitorno = v; }

    bool DSPCommand() const { return m_dspCommand; }
    void setDSPCommand(bool v) { m_dspCommand = v; }

    qint16 LastQueriedChannel() const { return m_lastQueriedChannel; }
    void setLastQueriedChannel(qint16 v) { m_lastQueriedChannel = v; }

    bool ControllaAck() const { return m_controllaAck; }
    void setControllaAck(bool v) { m_controllaAck = v; }

    // Tick count at sending.
    qint32 TickOn() const { return m_tickOn; }
    void setTickOn(qint32 v) { m_tickOn = v; }

    qint32 LastTimeOut() const { return m_lastTimeOut; }
    void setLastTimeOut(qint32 v) { m_lastTimeOut = v; }

    // Result code of the request (a ProtocolConst value).
    qint16 UltimoEsito() const { return m_ultimoEsito; }
    void setUltimoEsito(qint16 v) { m_ultimoEsito = v; }

    bool SyncOperation() const { return m_syncOperation; }
    void setSyncOperation(bool v) { m_syncOperation = v; }

    // A new record with the request's description; LastQueriedChannel,
    // UltimoEsito and SyncOperation start afresh.
    std::shared_ptr<TrasmissionStatus> Clone() const;

private:
    bool m_trasmissionInProgress = false;
    qint16 m_command = 0;
    qint16 m_idDevice = 0;
    QByteArray m_parametriRitorno;
    bool m_dspCommand = false;
    qint16 m_lastQueriedChannel = 0;
    bool m_controllaAck = false;
    qint32 m_tickOn = 0;
    qint32 m_lastTimeOut = 0;
    qint16 m_ultimoEsito = 0;
    bool m_syncOperation = false;
};
