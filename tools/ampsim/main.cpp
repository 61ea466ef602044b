// ampsim: emulated amplifiers for trying the program by hand.
//   ampsim serial [--ids 1,2,3] [--family r|vw|tavo|mixed] [--models 1=vw,2=r-dsp] [--delay ms]
//       --models gives single ids their own model (vw, r, r-dsp, tavo); the
//       others take --family. Without --ids the ids of --models are the plant.
//       prints the pseudo-terminal to give the program, e.g. CORVANTA_COM1=<path>
//   ampsim udp --address 127.0.0.11 [--port 8002] [--ids 1,2]
//              [--broadcast 127.0.0.250 [--broadcast-port 8002]]
//       amplifier i of --ids listens on --address + i, all on --port
//   common options: --live (status and meters from the amplifier's state and
//       readings instead of the canned status), --on (amplifiers switched on),
//       --fault-rate 0.1 [--seed n] (link faults on that share of replies),
//       --factory (processor settings blocks hold factory values, not zeros)
#include "SerialBus.h"
#include "UdpBus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QTextStream>
#include <cstdio>

using namespace ampsim;

namespace {

QList<qint16> parseIds(const QString &text)
{
    QList<qint16> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id >= 1 && id <= 99)
            ids.append(static_cast<qint16>(id));
    }
    return ids;
}

// The family of an amplifier: the one asked for, or with "mixed" R, V/W and
// TAVO in turn by id.
Family parseFamily(const QString &text, qint16 id)
{
    const QString f = text.toLower();
    if (f == QLatin1String("mixed"))
        return id % 3 == 1 ? Family::RSeries : id % 3 == 2 ? Family::VW : Family::TAVO;
    if (f == QLatin1String("vw"))
        return Family::VW;
    if (f == QLatin1String("tavo"))
        return Family::TAVO;
    return Family::RSeries;
}

struct Model
{
    Family family = Family::RSeries;
    bool dsp = false;
};

// "1=vw,2=r,3=r-dsp,4=tavo"; false on a pair it cannot read.
bool parseModels(const QString &text, QMap<qint16, Model> &models)
{
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char('='));
        bool ok = false;
        const int id = parts.value(0).trimmed().toInt(&ok);
        const QString name = parts.value(1).trimmed().toLower();
        if (parts.size() != 2 || !ok || id < 1 || id > 99)
            return false;
        if (name == QLatin1String("r-dsp"))
            models[static_cast<qint16>(id)] = Model{Family::RSeries, true};
        else if (name == QLatin1String("r") || name == QLatin1String("vw") || name == QLatin1String("tavo"))
            models[static_cast<qint16>(id)] = Model{parseFamily(name, static_cast<qint16>(id)), false};
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ampsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Emulated amplifiers on a pseudo-terminal or on UDP."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("serial or udp"));
    parser.addOption({QStringLiteral("ids"), QStringLiteral("Amplifier ids (1-99), comma separated."), QStringLiteral("ids"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("family"), QStringLiteral("r, vw, tavo, or mixed (by id: r, vw, tavo in turn)."), QStringLiteral("family"), QStringLiteral("r")});
    parser.addOption({QStringLiteral("models"), QStringLiteral("Models of single ids: 1=vw,2=r,3=r-dsp,4=tavo."), QStringLiteral("list")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("Reply delay in ms."), QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("address"), QStringLiteral("First amplifier address (udp)."), QStringLiteral("ip"), QStringLiteral("127.0.0.11")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Amplifier port (udp)."), QStringLiteral("port"), QStringLiteral("8002")});
    parser.addOption({QStringLiteral("broadcast"), QStringLiteral("Address that stands for broadcasts (udp)."), QStringLiteral("ip")});
    parser.addOption({QStringLiteral("broadcast-port"), QStringLiteral("Port of the broadcast address."), QStringLiteral("port"), QStringLiteral("8002")});
    parser.addOption({QStringLiteral("live"), QStringLiteral("Status and meters from the state and readings.")});
    parser.addOption({QStringLiteral("on"), QStringLiteral("Amplifiers switched on.")});
    parser.addOption({QStringLiteral("factory"), QStringLiteral("Processor settings start with factory values instead of zeros.")});
    parser.addOption({QStringLiteral("fault-rate"), QStringLiteral("Share of replies with a link fault (0-1)."), QStringLiteral("rate"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the link faults."), QStringLiteral("n"), QStringLiteral("1")});
    parser.process(app);

    QTextStream out(stdout);
    const QStringList args = parser.positionalArguments();
    const QString mode = args.isEmpty() ? QStringLiteral("serial") : args.first();
    QMap<qint16, Model> models;
    if (!parseModels(parser.value(QStringLiteral("models")), models)) {
        std::fprintf(stderr, "ampsim: --models wants id=vw|r|r-dsp|tavo pairs\n");
        return 2;
    }
    const QList<qint16> ids = parser.isSet(QStringLiteral("ids")) || models.isEmpty()
                                  ? parseIds(parser.value(QStringLiteral("ids")))
                                  : models.keys();
    const QString family = parser.value(QStringLiteral("family"));
    const auto modelOf = [&](qint16 id) { return models.value(id, Model{parseFamily(family, id), false}); };
    const int delay = parser.value(QStringLiteral("delay")).toInt();
    if (ids.isEmpty()) {
        std::fprintf(stderr, "ampsim: no valid id in --ids\n");
        return 2;
    }
    LinkFaults faults;
    faults.rate = parser.value(QStringLiteral("fault-rate")).toDouble();
    faults.seed = parser.value(QStringLiteral("seed")).toUInt();
    const bool live = parser.isSet(QStringLiteral("live"));
    const bool on = parser.isSet(QStringLiteral("on"));
    const bool factory = parser.isSet(QStringLiteral("factory"));
    const auto setUp = [&](Amplifier &amp, const Model &model) {
        amp.setReplyDelayMs(delay);
        amp.state().hasDsp = model.dsp;
        amp.live().enabled = live;
        amp.state().power = on;
        amp.setLinkFaults(faults);
        if (factory)
            amp.loadFactorySettings();
    };

    if (mode == QLatin1String("serial")) {
        auto *bus = new SerialBus(&app);
        if (!bus->isOpen()) {
            std::fprintf(stderr, "ampsim: cannot open a pseudo-terminal\n");
            return 1;
        }
        for (qint16 id : ids)
            setUp(bus->addAmplifier(id, modelOf(id).family), modelOf(id));
        out << "serial line: " << bus->devicePath() << Qt::endl;
        out << "start the program with CORVANTA_COM1=" << bus->devicePath() << Qt::endl;
    } else if (mode == QLatin1String("udp")) {
        auto *bus = new UdpBus(&app);
        const QHostAddress base(parser.value(QStringLiteral("address")));
        const quint16 port = static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt());
        if (base.protocol() != QAbstractSocket::IPv4Protocol) {
            std::fprintf(stderr, "ampsim: --address must be an IPv4 address\n");
            return 2;
        }
        quint32 next = base.toIPv4Address();
        for (qint16 id : ids) {
            Amplifier *amp = bus->addAmplifier(id, QHostAddress(next++), port, modelOf(id).family);
            if (!amp) {
                std::fprintf(stderr, "ampsim: cannot bind amplifier %d\n", id);
                return 1;
            }
            setUp(*amp, modelOf(id));
            out << "amplifier " << id << ": " << bus->endpointOf(id) << Qt::endl;
        }
        if (parser.isSet(QStringLiteral("broadcast"))) {
            const quint16 bport = static_cast<quint16>(parser.value(QStringLiteral("broadcast-port")).toUInt());
            if (!bus->listenForBroadcasts(QHostAddress(parser.value(QStringLiteral("broadcast"))), bport)) {
                std::fprintf(stderr, "ampsim: cannot listen for broadcasts\n");
                return 1;
            }
            out << "broadcasts: " << parser.value(QStringLiteral("broadcast")) << ':' << bport << Qt::endl;
        }
    } else {
        std::fprintf(stderr, "ampsim: mode must be serial or udp\n");
        return 2;
    }
    return app.exec();
}
