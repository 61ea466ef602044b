// The receive path of clsProtocol: bytes delivered whole and cut into reads
// at arbitrary boundaries must give the same events, the same request
// results and the same channel state.
#include "Clock.h"
#include "FuzzSupport.h"
#include "ProtocolConst.h"
#include "clsProtocol.h"

#include <QList>
#include <QString>
#include <memory>

// Reaches the receive entry and the channels, as the tests' probe does.
class clsProtocolProbe
{
public:
    explicit clsProtocolProbe(clsProtocol &p) : m_p(p) {}
    void receive(const QByteArray &data) { m_p.ProcessReceivedData(data, QString()); }
    CommChannels &channels() { return m_p.channels(); }

private:
    clsProtocol &m_p;
};

namespace {

struct Outcome
{
    QList<QByteArray> events;
    QByteArray record;

    bool operator==(const Outcome &) const = default;
};

Outcome *g_out = nullptr;

// A protocol object of its own for each run, recording its events.
std::unique_ptr<clsProtocol> protocol()
{
    auto p = std::make_unique<clsProtocol>();
    const auto record = [](const char *name) {
        return [name](qint16 who, const QByteArray &text) {
            g_out->events.append(QByteArray(name) + ' ' + QByteArray::number(who) + ' ' + text);
        };
    };
    QObject::connect(p.get(), &clsProtocol::StatusArrival, record("S"));
    QObject::connect(p.get(), &clsProtocol::InformationArrival, record("I"));
    QObject::connect(p.get(), &clsProtocol::LevmonArrival, record("L"));
    QObject::connect(p.get(), &clsProtocol::TechInformationArrival, record("T"));
    QObject::connect(p.get(), &clsProtocol::DSPStatusArrival, [](qint16 who, qint16 ch, const QByteArray &text) {
        g_out->events.append("x " + QByteArray::number(who) + ' ' + QByteArray::number(ch) + ' ' + text);
    });
    return p;
}

Outcome run(quint8 letter, qint16 id, bool ack, const QList<QByteArray> &reads)
{
    Outcome out;
    g_out = &out;
    const std::unique_ptr<clsProtocol> proto = protocol();
    clsProtocolProbe probe(*proto);
    // The serial channel, with a request in flight on it (or none).
    probe.receive("x");
    const std::shared_ptr<CommChannel> channel = probe.channels().Item(QStringLiteral("COM:"));
    const std::shared_ptr<TrasmissionStatus> T = channel->TxStatus();
    if (letter != 0) {
        T->setTrasmissionInProgress(true);
        T->setCommand(letter);
        T->setIDDevice(id);
        T->setControllaAck(ack);
        T->setDSPCommand(letter == 'x');
    }
    for (const QByteArray &read : reads)
        probe.receive(read);
    out.record = QByteArray::number(T->TrasmissionInProgress()) + ' ' + QByteArray::number(T->UltimoEsito()) + ' '
                 + T->ParametriRitorno() + ' ' + channel->Buffer();
    for (qint16 device : channel->ConnectedDevice())
        out.record += ' ' + QByteArray::number(device);
    g_out = nullptr;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    platform::FakeClock clock; // time stands still: no request expires
    fuzz::Input in(data, size);
    static const char letters[] = {0, 'S', 'I', 'L', 'x', 'v', 'T'};
    const quint8 letter = static_cast<quint8>(letters[in.byte() % sizeof letters]);
    const quint8 who = in.byte();
    const qint16 id = who == 255 ? ProtocolConst::C_BROADCAST_ID : static_cast<qint16>(who % 100);
    const bool ack = in.byte() & 1;
    QList<qsizetype> cuts;
    for (int n = in.byte() % 8; n > 0; --n)
        cuts.append(in.word());
    const QByteArray bytes = in.rest();

    QList<QByteArray> reads;
    qsizetype from = 0;
    std::sort(cuts.begin(), cuts.end());
    for (qsizetype cut : cuts) {
        cut = std::min(cut, bytes.size());
        reads.append(bytes.mid(from, cut - from));
        from = std::max(from, cut);
    }
    reads.append(bytes.mid(from));

    const Outcome whole = run(letter, id, ack, {bytes});
    const Outcome pieces = run(letter, id, ack, reads);
    fuzz::check(whole == pieces, "whole and cut delivery agree", bytes);
    return 0;
}
