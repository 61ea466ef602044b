/*
 * Lets a waiter still read its own result after a later request reuses the record. Await claims a
 * ticket, NextTicket copies the outgoing result into that claim, and Complete, ResultOf and
 * ParametriOf then use the claim instead of the record. Release ends it.
 */
#include "TrasmissionStatus.h"

std::shared_ptr<TrasmissionStatus> TrasmissionStatus::Clone() const
{
    // The ticket counter and claims are not copied either: the copy starts at ticket 0.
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

TrasmissionStatus::Kept *TrasmissionStatus::kept(quint64 ticket)
{
    for (Kept &k : m_kept) {
        // The pointer goes stale once Await or Release changes the vector.
        if (k.ticket == ticket)
            return &k;
    }
    return nullptr;
}

const TrasmissionStatus::Kept *TrasmissionStatus::kept(quint64 ticket) const
{
    return const_cast<TrasmissionStatus *>(this)->kept(ticket);
}

void TrasmissionStatus::NextTicket()
{
    // Must run before the new request overwrites the result and parameters saved here.
    if (Kept *k = kept(m_ticket)) {
        k->superseded = true;
        k->result = m_ultimoEsito;
        k->params = m_parametriRitorno;
    }
    ++m_ticket;
}

void TrasmissionStatus::Await(quint64 ticket)
{
    if (!kept(ticket))
        m_kept.push_back({ticket, ticket != m_ticket, m_ultimoEsito, m_parametriRitorno});
}

qint16 TrasmissionStatus::ResultOf(quint64 ticket) const
{
    const Kept *k = kept(ticket);
    // An unclaimed or released ticket gets the record's current result, whichever request set it.
    return k && k->superseded ? k->result : m_ultimoEsito;
}

QByteArray TrasmissionStatus::ParametriOf(quint64 ticket) const
{
    const Kept *k = kept(ticket);
    return k && k->superseded ? k->params : m_parametriRitorno;
}

void TrasmissionStatus::Complete(quint64 ticket, qint16 result, const QByteArray &params)
{
    // With ticket 4 claimed and 5 current, completing 4 leaves the record untouched.
    if (Kept *k = kept(ticket); k && k->superseded) {
        k->result = result;
        k->params = params;
    }
    if (ticket == m_ticket) {
        m_parametriRitorno = params;
        m_ultimoEsito = result;
    }
}

void TrasmissionStatus::Release(quint64 ticket)
{
    std::erase_if(m_kept, [ticket](const Kept &k) { return k.ticket == ticket; });
}
