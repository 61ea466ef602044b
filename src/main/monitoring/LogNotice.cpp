/*
 * Turns the results of single log writes into messages for the operator. report() notes a change
 * of state and queues showPending() on the event loop; showPending() compares what was last told
 * with what holds now and goes on until nothing is left to tell. An outage that begins and ends
 * before its message appears is still told, with the resumed message right after it.
 */
#include "LogNotice.h"

#include <Ui.h>

#include <QMetaObject>
#include <QPointer>

LogNotice::LogNotice(Texts texts, QObject *parent)
    : QObject(parent)
    , m_texts(std::move(texts))
{
}

void LogNotice::report(bool written, const QString &reason)
{
    if (written == !m_failing)
        return;
    m_failing = !written;
    if (m_failing) {
        m_reason = reason;
        m_failedSinceShown = true;
    }
    if (!m_queued && !m_showing) {
        m_queued = true;
        QMetaObject::invokeMethod(this, &LogNotice::showPending, Qt::QueuedConnection);
    }
}

void LogNotice::showPending()
{
    m_queued = false;
    const QPointer<LogNotice> self(this);
    // While a message is open the state may change again: what it changed to
    // is shown after it, not one message per change.
    for (;;) {
        bool fail;
        if (!m_told && m_failedSinceShown)
            fail = true;
        else if (m_told && !m_failing)
            fail = false;
        else
            return;
        m_told = fail;
        // Cleared before the box opens, because report() may run while it is open: an outage that
        // begins then sets the flag again and is not lost.
        m_failedSinceShown = false;
        m_showing = true;
        if (fail)
            platform::Ui::msgBox(m_texts.failed(m_reason), platform::MsgButtons::Ok, platform::MsgIcon::Exclamation,
                                 QStringLiteral("Warning!"));
        else
            platform::Ui::msgBox(m_texts.resumed, platform::MsgButtons::Ok, platform::MsgIcon::Information,
                                 QStringLiteral("Information"));
        if (!self)
            return;
        m_showing = false;
    }
}
