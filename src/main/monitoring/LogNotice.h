#pragma once
// Tells the operator that a log cannot be written, once per outage and not
// once per line, and once that it is written again. The messages come from
// the event loop, never from inside the write that failed (a message box
// waits, and the writers run deep in the protocol and the event handlers).
#include <QObject>
#include <QString>

#include <functional>

class LogNotice : public QObject
{
    Q_OBJECT
public:
    // The texts of the two messages; failed gets the system's reason.
    struct Texts
    {
        std::function<QString(const QString &reason)> failed;
        QString resumed;
    };

    explicit LogNotice(Texts texts, QObject *parent = nullptr);

    // The outcome of each write: a change of state is shown once.
    void report(bool written, const QString &reason = QString());
    void failed(const QString &reason) { report(false, reason); }
    void resumed() { report(true); }

    bool failing() const { return m_failing; }

private:
    void showPending();

    Texts m_texts;
    QString m_reason;
    bool m_failing = false;
    bool m_failedSinceShown = false; // an outage the operator has not heard of
    bool m_told = false;             // the last message said "not written"
    bool m_queued = false;
    bool m_showing = false;
};
