#pragma once
// A raw pseudo-terminal pair: the slave side stands in for a serial device
// (a program opens slavePath() as its port), the owner reads and writes the
// master side. No echo, no line editing, every byte as it is. Used by the
// amplifier emulator and by test fixtures that play a device on a serial line.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace platform {

class RawPty : public QObject
{
    Q_OBJECT
public:
    // baud 0 leaves the line speed as the system sets it.
    explicit RawPty(int baud = 0, QObject *parent = nullptr);
    ~RawPty() override;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Writes every byte to the device side (retrying while the line is full).
    void write(const QByteArray &bytes);
    // Reads whatever the device side has written and not been read yet; the
    // same bytes are also announced through received().
    QByteArray readAvailable();
    // Bytes written by either side that the other has not read yet.
    int pendingToMaster() const;
    int pendingToSlave() const;

signals:
    void received(const QByteArray &chunk);

private:
    void onReadable();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
