#pragma once
// One emulated amplifier: its id and family, the state its commands read and
// change, what it received, and the faults a test asks of it. It knows
// nothing of the transport: a bus hands it each request and writes out what
// it answers, when it says so.
#include "AmpState.h"
#include "AmpWire.h"
#include "DspParameters.h"
#include "FirmwareStore.h"
#include "FrontPanel.h"
#include "LinkFaults.h"
#include "LiveStatus.h"
#include "ReadingMotion.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>

namespace ampsim {

enum class Family {
    RSeries,
    VW,
    TAVO,
};

// What to do to one reply (or to every reply, see Amplifier::setFault).
struct Fault
{
    bool silent = false;               // answer nothing
    bool answerLost = false;           // take the command, its answer lost on the way back
    char refuse = 0;                   // answer this byte alone (NAK, ENQ) and keep nothing (0: no)
    int delayMs = -1;                  // answer after this long (-1: the amplifier's own delay)
    bool corruptChecksum = false;      // a wrong checksum byte
    int parts = 1;                     // write the reply in this many pieces...
    int partGapMs = 5;                 // ...this far apart
    QByteArray before;                 // bytes written just ahead of the frame
    QByteArray after;                  // bytes written just after it
    qint16 asId = -1;                  // answer in the name of another id
    char command = 0;                  // answer with another command letter (0: no)
    bool replaceParams = false;        // answer with `params` instead of the real ones
    QByteArray params;
};

// Bytes to put on the line, and when (milliseconds after the request).
struct Outgoing
{
    int atMs = 0;
    QByteArray bytes;
};

class Amplifier
{
public:
    Amplifier(qint16 id, Family family);

    qint16 id() const { return m_id; }
    Family family() const { return m_family; }

    // Text of the status reply ('S'): a canned text of the family by default,
    // built from the state and the readings while live().enabled is set.
    // Every call is a read: a moving reading moves on it.
    QByteArray statusText() const;
    // A reading that moves on every read of the live status (nothing: the
    // readings stay as live() holds them). Setting one starts it afresh.
    void setReadingMotion(std::optional<ReadingMotion> motion);
    std::optional<ReadingMotion> readingMotion() const;
    void setStatusText(const QByteArray &t) { m_statusText = t; }
    static QByteArray defaultStatusText(Family f);

    // Answer byte of commands that are acknowledged (ACK by default; NAK or
    // ENQ to refuse).
    char ackByte() const { return m_ackByte; }
    void setAckByte(char b) { m_ackByte = b; }

    // The parameters of its processor ('x').
    DspParameters &dsp() { return m_dsp; }
    const DspParameters &dsp() const { return m_dsp; }
    // Fills its processor's settings blocks with the factory settings of its
    // family (FactorySettings.h) instead of the blank blocks it starts with.
    void loadFactorySettings();
    // Selects its input (0..5: analog, AES3, Cobranet, each without and with
    // the processor). With a processor, its common block routes the same
    // input: the processor bypassed or not, and the input multiplexer.
    void selectInput(quint8 input);
    // Its front panel (target "00" of 'x').
    FrontPanel &front() { return m_front; }
    const FrontPanel &front() const { return m_front; }

    // Delay of every reply.
    int replyDelayMs() const { return m_delayMs; }
    void setReplyDelayMs(int ms) { m_delayMs = ms; }

    // A fault applied to every reply, until cleared.
    void setFault(const Fault &f) { m_fault = f; }
    void clearFault() { m_fault.reset(); }
    // A fault for the next request only (of that command letter, or any with 0).
    void queueFault(const Fault &f, char command = 0) { m_queued.push_back({command, f}); }
    // Silence for the next n requests.
    void dropNext(int n, char command = 0);

    // What it received: addressed to it or to everyone, with a good checksum.
    // The counts cover every request; the requests themselves only the most
    // recent RequestHistory, so that a long run does not grow without end.
    static constexpr qsizetype RequestHistory = 256;
    int received(char command) const { return m_counts.value(command); }
    int receivedTotal() const { return m_total; }
    QList<Request> requests() const { return QList<Request>(m_requests.begin(), m_requests.end()); }
    std::optional<Request> lastRequest() const;
    void clearReceived();

    // The standby button of its front panel: a setting made at the
    // amplifier, which advances its change counter as a command does.
    void setPowerAtFrontPanel(bool on);
    // The amplifier's own factory reset: its settings (AmpState's and, with a
    // processor, its blocks) back to its family's factory state, its change
    // counter and the R-series DSP counter back to 0. Its readings, texts,
    // flash and lifetime counters stay.
    void factoryReset();

    // The settings and counters its commands change and report.
    AmpState &state() { return m_state; }
    const AmpState &state() const { return m_state; }
    // The model prefix its status, level-meter, information, counter and event
    // replies begin with; the V/W series puts none in front of its replies.
    QByteArray modelPrefix() const
    {
        if (m_family == Family::VW)
            return {};
        return m_live.enabled ? m_live.prefix : m_statusText.left(2);
    }
    // What its status and level-meter replies report (see LiveStatus).
    LiveStatus &live() { return m_live; }
    const LiveStatus &live() const { return m_live; }

    // An amplifier that joins late (switched on later, its cable plugged in
    // later, out of reach until then): until it joins it hears nothing and
    // answers nothing. setJoinAfter counts from now on the platform clock, the
    // clock its reply delays run on; join() joins at once.
    void setJoinAfter(qint64 ms);
    void join() { m_joinAtMs = 0; }
    bool joined() const;
    // Requests for it (or for everyone) that went by while it was away.
    int unheard() const { return m_unheard; }

    // Faults of the link at a set rate, and how many it has suffered so far.
    void setLinkFaults(const LinkFaults &faults);
    LinkFaultCounts linkFaultCounts() const { return m_linkCounts; }
    // The flash a firmware transfer fills: the amplifier's own ("") or a board's.
    FirmwareStore &firmware(const QByteArray &target = QByteArray()) { return m_firmware[target]; }

    // Called by the bus with every good request on its line; returns what to
    // write (nothing when the request is not for it or it stays silent).
    QList<Outgoing> handle(const Request &request);

    // Called with every request it heard, once the request has changed what
    // it holds (a test's watch on its state frame by frame; none: no call).
    using RequestWatch = std::function<void(const Amplifier &, const Request &)>;
    void setRequestWatch(RequestWatch watch) { m_watch = std::move(watch); }

private:
    QList<Outgoing> answer(const Request &request);
    Fault takeFault(char command);
    Fault drawLinkFault();

    qint16 m_id;
    Family m_family;
    QByteArray m_statusText;
    char m_ackByte = 6;
    DspParameters m_dsp;
    FrontPanel m_front;
    int m_delayMs = 0;
    std::optional<Fault> m_fault;
    std::deque<std::pair<char, Fault>> m_queued;
    QMap<char, int> m_counts;
    std::deque<Request> m_requests; // the most recent ones
    int m_total = 0;
    AmpState m_state;
    std::map<QByteArray, FirmwareStore> m_firmware;
    LiveStatus m_live;
    // Reading a status moves the reading; it changes nothing the amplifier holds.
    mutable std::optional<MovingReadings> m_motion;
    LinkFaults m_linkFaults;
    LinkFaultCounts m_linkCounts;
    std::mt19937 m_random;
    qint64 m_joinAtMs = 0;
    int m_unheard = 0;
    RequestWatch m_watch;
};

} // namespace ampsim
