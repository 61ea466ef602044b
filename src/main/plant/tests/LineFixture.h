#pragma once
// The main window whose network control talks over a serial line in memory
// with emulated amplifiers on it (on the fake clock), on line.
#include "ItemsFixture.h"

#include "ProtocolTestSupport.h"

#include <memory>

// The line in memory; onOutput runs for every frame the program writes, before
// the amplifiers answer it.
class WatchedLine : public FakeSerialControl
{
public:
    std::function<void(const ampsim::Request &)> onOutput;
    // Only on this port number do the amplifiers hear anything (0: any).
    qint16 answeringPort = 0;

    bool Output(const QByteArray &bytes) override
    {
        if (onOutput || answeringPort) {
            for (const QByteArray &frame : m_watch.feed(bytes)) {
                const ampsim::Request r = ampsim::wire::decode(frame);
                if (onOutput)
                    onOutput(r);
            }
        }
        if (answeringPort && CommPort() != answeringPort) {
            if (!open)
                return fail(Error::PortNotOpen);
            written.append(bytes);
            return true;
        }
        return FakeSerialControl::Output(bytes);
    }

private:
    ampsim::wire::FrameCutter m_watch;
};

// An emulated amplifier that reports its real state (model, channels) in its
// status replies.
inline ampsim::Amplifier &live(ampsim::Amplifier &amp)
{
    amp.live().enabled = true;
    amp.state().channels = 2;
    return amp;
}

class LineTest : public ItemsTest
{
protected:
    ~LineTest() override
    {
        // The network control closes its line as it goes: it goes first.
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void attachLine()
    {
        line = std::make_unique<WatchedLine>();
        net()->ProtocollClass()->setNewCom(line.get());
        ASSERT_TRUE(net()->CommPort(1));
        line->inject("xxx"); // the serial channel is born with its first byte
        clock.advance(50);
    }

    // Frames of that command letter the program wrote, as "id:params".
    QStringList sent(char command) const
    {
        QStringList out;
        ampsim::wire::FrameCutter cutter;
        for (const QByteArray &bytes : line->written) {
            for (const QByteArray &frame : cutter.feed(bytes)) {
                const ampsim::Request r = ampsim::wire::decode(frame);
                if (r.command == command)
                    out << QStringLiteral("%1:%2").arg(r.id).arg(QString::fromLatin1(r.params));
            }
        }
        return out;
    }

    std::unique_ptr<WatchedLine> line;
};
