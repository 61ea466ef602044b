#pragma once
// A serial line with emulated amplifiers on it, as on an RS-485 bus: a
// pseudo-terminal whose other end (devicePath()) the program opens as its
// serial port. Every request on the line reaches every amplifier; each one
// answers what is addressed to it (or to everyone) on the same line.
#include "Amplifier.h"
#include "LineNoise.h"
#include "RawPty.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace ampsim {

class SerialBus : public QObject
{
    Q_OBJECT
public:
    explicit SerialBus(QObject *parent = nullptr);

    bool isOpen() const { return m_pty.isOpen(); }
    // The device the program opens (e.g. through CORVANTA_COM1).
    QString devicePath() const { return m_pty.slavePath(); }

    Amplifier &addAmplifier(qint16 id, Family family = Family::RSeries);
    Amplifier *amplifier(qint16 id);
    // Another unit put in at the id (a spare of the same or another family):
    // fresh state, counter 0, the caller sets it up as it likes; the old unit
    // is gone (its references with it), though a reply it had already begun
    // still reaches the line. An id not on the line is added.
    Amplifier &swapAmplifier(qint16 id, Family family);

    // Frames the amplifiers heard on the line (good and bad checksum, after
    // any noise towards them), and the raw bytes as the program wrote them.
    int framesReceived() const { return m_frames; }
    int badFrames() const { return m_badFrames; }
    QByteArray rawReceived() const { return m_raw; }
    void clearReceived();

    // Puts bytes on the line as they are (noise, a reply nobody asked for).
    void inject(const QByteArray &bytes);

    // Noise on the line from now on (LineNoise.h); LineNoise{} is a clean line.
    // The counts start again.
    void setNoise(const LineNoise &noise);
    // What the noise did: towards the PC, towards the amplifiers, or both summed.
    LineNoiseCounts noiseCounts(Towards way) const;

signals:
    void requestSeen(const ampsim::Request &request);

private:
    void onChunk(const QByteArray &chunk);
    void deliver(const QList<Outgoing> &out);
    void writeNow(const QByteArray &bytes);

    platform::RawPty m_pty{19200};
    wire::FrameCutter m_cutter;
    LineNoiseFilter m_toPc;
    LineNoiseFilter m_toAmplifiers;
    std::vector<std::unique_ptr<Amplifier>> m_amps;
    int m_frames = 0;
    int m_badFrames = 0;
    QByteArray m_raw;
};

} // namespace ampsim
