#pragma once
// A pseudo-terminal for tests: the code under test opens slavePath() as its
// serial device; the test reads and writes the master side. Bytes from the
// code under test are collected as they arrive (through the event loop), so a
// test waits for them with platform::waitUntil.
#include <QByteArray>
#include <QObject>
#include <QString>

#include "RawPty.h"

namespace testenv {

class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    PseudoTerminal();

    bool isOpen() const { return m_pty.isOpen(); }
    QString slavePath() const { return m_pty.slavePath(); }

    // Writes to the code under test.
    void write(const QByteArray &bytes);
    // Everything received so far (and clears it).
    QByteArray takeReceived();
    const QByteArray &received() const { return m_received; }
    // Waits (running the event loop) until at least n bytes were received.
    bool waitForBytes(qsizetype n, int timeoutMs = 2000);

signals:
    void bytesArrived();

private:
    platform::RawPty m_pty;
    QByteArray m_received;
};

} // namespace testenv
