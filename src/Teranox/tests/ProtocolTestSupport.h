#pragma once
// Test doubles around clsProtocol: a serial control whose line is a list in
// memory (optionally with emulated amplifiers answering on it, on the platform
// clock, so that tests can run on a FakeClock), a network-alive answer of the
// test's choosing, a probe that looks at the channels, and a log in a folder.
#include "AmpWire.h"
#include "Amplifier.h"
#include "CLogFile.h"
#include "Clock.h"
#include "NetworkAlive.h"
#include "ProtocolConst.h"
#include "SerialControl.h"
#include "Timer.h"
#include "clsProtocol.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class FakeSerialControl : public platform::SerialControl
{
public:
    bool open = false;
    bool countFails = false;          // InBufferCount reports a broken device
    QByteArray pending;               // bytes waiting to be read
    QList<QByteArray> written;        // every Output, as given
    // Emulated amplifiers answering what is written.
    std::vector<std::unique_ptr<ampsim::Amplifier>> amps;
    // Answers go into `pending` without a receive notice (a lost notice).
    bool silentDelivery = false;
    // What the amplifiers' answers become on their way back, and what the
    // PC's requests become on their way out (a noisy line).
    std::function<QByteArray(const QByteArray &)> towardsPc;
    std::function<QByteArray(const QByteArray &)> towardsAmplifiers;

    ampsim::Amplifier &addAmplifier(qint16 id, ampsim::Family f = ampsim::Family::RSeries)
    {
        amps.push_back(std::make_unique<ampsim::Amplifier>(id, f));
        return *amps.back();
    }

    // No device behind the port: opening fails (an adapter pulled out).
    bool missing = false;
    int opens = 0; // tries to open, failed ones included

    bool PortOpen() const override { return open; }
    bool setPortOpen(bool o) override
    {
        if (o == open)
            return fail(o ? Error::PortAlreadyOpen : Error::PortNotOpen);
        if (o) {
            ++opens;
            if (missing)
                return fail(Error::InvalidPortNumber);
        } else {
            forgetDeviceLost();
        }
        open = o;
        return true;
    }
    // The device goes away under the open port.
    void pullOut()
    {
        missing = true;
        countFails = true;
        raiseDeviceGone();
    }
    // And comes back behind the same name.
    void plugIn()
    {
        missing = false;
        countFails = false;
    }
    qint32 InBufferCount(bool *ok = nullptr) override
    {
        if (ok)
            *ok = open && !countFails;
        if (countFails) {
            fail(Error::ReadFailed);
            return 0;
        }
        return open ? static_cast<qint32>(pending.size()) : 0;
    }
    bool setInBufferCount(qint32) override
    {
        pending.clear();
        return true;
    }
    QByteArray Input() override
    {
        QByteArray out;
        out.swap(pending);
        return out;
    }
    bool Output(const QByteArray &bytes) override
    {
        if (!open)
            return fail(Error::PortNotOpen);
        if (DeviceLost())
            return fail(Error::WriteFailed);
        written.append(bytes);
        for (const QByteArray &frame : m_cutter.feed(towardsAmplifiers ? towardsAmplifiers(bytes) : bytes)) {
            const ampsim::Request request = ampsim::wire::decode(frame);
            for (auto &amp : amps)
                schedule(amp->handle(request));
        }
        return true;
    }

    // Bytes arriving on the line now.
    void inject(const QByteArray &bytes)
    {
        pending += bytes;
        if (!silentDelivery)
            raiseReceive();
    }
    // Bytes arriving after ms milliseconds of the platform clock.
    void injectLater(int ms, const QByteArray &bytes) { schedule({ampsim::Outgoing{ms, bytes}}); }

    int framesWritten() const
    {
        int n = 0;
        for (const QByteArray &w : written)
            n += static_cast<int>(w.count('\x03'));
        return n;
    }

private:
    void schedule(const QList<ampsim::Outgoing> &out)
    {
        for (const ampsim::Outgoing &o : out) {
            const QByteArray bytes = towardsPc ? towardsPc(o.bytes) : o.bytes;
            if (o.atMs <= 0) {
                // Like a real line: what comes back arrives as a later event,
                // never inside the write.
                QMetaObject::invokeMethod(this, [this, bytes] { inject(bytes); }, Qt::QueuedConnection);
                continue;
            }
            auto *timer = new platform::Timer(this);
            timer->setSingleShot(true);
            QObject::connect(timer, &platform::Timer::timeout, this, [this, timer, bytes] {
                inject(bytes);
                timer->deleteLater();
            });
            timer->start(o.atMs);
        }
    }

    ampsim::wire::FrameCutter m_cutter;
};

class FakeNetworkAlive : public platform::NetworkAliveQuery
{
public:
    bool alive = true;
    int asked = 0;
    bool isNetworkAlive() override
    {
        ++asked;
        return alive;
    }
};

// Friend of clsProtocol: reaches the channels and the receive entry.
class clsProtocolProbe
{
public:
    explicit clsProtocolProbe(clsProtocol &p) : m_p(p) {}
    CommChannels &channels() { return m_p.channels(); }
    std::shared_ptr<CommChannel> channel(const QString &id) { return m_p.channels().Item(id); }
    std::shared_ptr<TrasmissionStatus> record(const QString &id)
    {
        auto c = channel(id);
        return c ? c->TxStatus() : nullptr;
    }
    void receive(const QByteArray &data, const QString &identifier = QString()) { m_p.ProcessReceivedData(data, identifier); }
    void setRaiseEvents(bool v) { m_p.m_blnRaiseEvents = v; }
    // Leaves a request in flight on the channel as a send without waiting does.
    void markInFlight(const QString &channelId, char command, qint16 id)
    {
        const std::shared_ptr<TrasmissionStatus> t = m_p.OpenChannel(channelId)->TxStatus();
        t->setTrasmissionInProgress(true);
        t->setCommand(static_cast<quint8>(command));
        t->setIDDevice(id);
        t->setControllaAck(false);
        t->setDSPCommand(false);
        t->setTickOn(static_cast<qint32>(platform::GetTickCount()));
        t->setLastTimeOut(600);
        t->setUltimoEsito(ProtocolConst::UNKNOW_RESULT);
    }
    // Counts as a long run leaves them (row 100: the totals).
    void setCounts(qint16 row, qint64 requests, qint64 timeOuts)
    {
        m_p.m_arrCounters.at(static_cast<std::size_t>(row)).lngNumComandi = requests;
        m_p.m_arrCounters.at(static_cast<std::size_t>(row)).lngNumTimeOut = timeOuts;
    }

private:
    clsProtocol &m_p;
};

// A log at level Debugging in a folder of its own.
class TestLog
{
public:
    TestLog()
    {
        log.initLog(QStringLiteral("CVXCommLog.txt"), dir.path(), 50000);
        log.setLogLevel(LogLevels::Debugging);
    }
    QString text() const
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("CVXCommLog.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll());
    }
    bool contains(const QString &s) const { return text().contains(s); }

    QTemporaryDir dir;
    CLogFile log;
};

// Destroys a protocol object without its two one-second pauses taking real time.
inline void destroyQuickly(std::unique_ptr<clsProtocol> &p)
{
    if (platform::clock().isFake()) {
        p.reset();
        return;
    }
    platform::FakeClock fast;
    p.reset();
}
