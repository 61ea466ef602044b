#pragma once
// The record of the request in flight on one communication channel: what was
// sent, whether its answer is still awaited and what came back. A channel and
// every copy of it share one record (std::shared_ptr), so whoever looks at a
// copy sees the request of the channel it was copied from.
#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <vector>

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

    // Every request put in flight takes a ticket of its own. A sender that
    // waits for its reply claims its ticket: once its request ends, a later
    // request on the channel (sent from the same event processing, before the
    // waiter looks again) takes the record over, and the ended request's
    // result and reply parameters stay kept for the waiter until it takes
    // them. Requests nobody waits for keep nothing.
    quint64 Ticket() const { return m_ticket; }
    void NextTicket();
    void Await(quint64 ticket);
    // Whether a sender waits for the request's result and has not taken it yet.
    bool Awaited(quint64 ticket) const { return kept(ticket) != nullptr; }
    // The result and reply parameters of a request: the record's while it is
    // the last one put in flight, then what was kept of it.
    qint16 ResultOf(quint64 ticket) const;
    QByteArray ParametriOf(quint64 ticket) const;
    // Ends a request with this result: the record, if the request is still
    // the last one, and what is kept for its waiter.
    void Complete(quint64 ticket, qint16 result, const QByteArray &params);
    // The waiter took its result: nothing of the request is kept any longer.
    void Release(quint64 ticket);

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
    quint64 m_ticket = 0;
    struct Kept
    {
        quint64 ticket;
        bool superseded; // a later request took the record over
        qint16 result;
        QByteArray params;
    };
    std::vector<Kept> m_kept;
    Kept *kept(quint64 ticket);
    const Kept *kept(quint64 ticket) const;
};
