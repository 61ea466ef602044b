#pragma once
// A pseudo-terminal for tests: the code under test opens slavePath() as its
// serial device; the test reads and writes the master side. Bytes from the
// code under test are collected as they arrive (through the event loop), so a
// test waits for them with platform::waitUntil.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace testenv {

class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    PseudoTerminal();
    ~PseudoTerminal() override;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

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
    void onReadable();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_received;
};

} // namespace testenv
