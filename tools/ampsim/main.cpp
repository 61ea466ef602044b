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
//       --moving (with --live: temperatures, meters and loads move),
//       --fault-rate 0.1 [--seed n] (link faults on that share of replies),
//       --factory (processor settings blocks hold factory values, not zeros)
//       noise on the link, each kind at its own rate (0-1), seeded by
//       --noise-seed n and going --noise-towards pc|amps|both (default pc):
//         serial: --line-flips (bytes with a bit flipped), --line-drops (bytes
//         lost), --line-garbage (frames with random bytes ahead of them);
//         udp: --udp-late with --udp-late-ms 700 or 600-2000, --udp-double,
//         --udp-reorder (until the next one, or the longest --udp-late-ms),
//         --udp-stray (from another port of its address),
//         --udp-cross (from the next amplifier's address), --udp-flips
//         (datagram bytes with a bit flipped);
//         an option of the other mode is refused (exit code 2)
//       --join-late 2=5000,3=60000 (those amplifiers hear and answer nothing
//       until that many ms after the start)
//       readings as a rack's, per id: --reading-alternate 2=temperature:1 or
//       --reading-random 3=unread:8 (temperature, limiter or unread, moved on
//       every status read; protection or idle, channels 1 and 2 in turn;
//       processor, an R's processor edit under way), --counter 2=65535 (change counter to start at),
//       --factory-reset-after 2=30000, --swap-after 2=30000:tavo (a fresh
//       spare of r, r-dsp, vw or tavo put in at the id)
//       --state-file <path> (what each amplifier holds, written five times a
//       second, one line per amplifier: "id=2 power=1 mute=1,0 volume=12,0",
//       the mutes and volumes of its channels in order; for scripts that
//       check what a hand run changed)
#include "PlantOptions.h"
#include "SerialBus.h"
#include "UdpBus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <QTimer>
#include <QTextStream>
#include <cstdio>

using namespace ampsim;

namespace {

QByteArray stateLine(const Amplifier &amp)
{
    const AmpState &s = amp.state();
    QByteArray mutes, volumes;
    for (int ch = 0; ch < s.channels && ch < kMaxChannels; ++ch) {
        if (ch) {
            mutes += ',';
            volumes += ',';
        }
        mutes += s.mute[ch] ? '1' : '0';
        volumes += QByteArray::number(s.volume[ch]);
    }
    return "id=" + QByteArray::number(amp.id()) + " power=" + (s.power ? "1" : "0") + " mute=" + mutes +
           " volume=" + volumes + '\n';
}

// Replaced whole each time, so that a reader never sees half of it.
void writeState(const QString &path, const QList<Amplifier *> &amps)
{
    QByteArray text;
    for (const Amplifier *amp : amps) {
        if (amp)
            text += stateLine(*amp);
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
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
    parser.addOption({QStringLiteral("address"), QStringLiteral("First amplifier address (udp)."), QStringLiteral("ip"), QStringLiteral("127.0.0.11")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Amplifier port (udp)."), QStringLiteral("port"), QStringLiteral("8002")});
    parser.addOption({QStringLiteral("broadcast"), QStringLiteral("Address that stands for broadcasts (udp)."), QStringLiteral("ip")});
    parser.addOption({QStringLiteral("broadcast-port"), QStringLiteral("Port of the broadcast address."), QStringLiteral("port"), QStringLiteral("8002")});
    parser.addOption({QStringLiteral("state-file"), QStringLiteral("File that shows what each amplifier holds."), QStringLiteral("path")});
    addPlantOptions(parser);
    parser.process(app);

    QTextStream out(stdout);
    const QStringList args = parser.positionalArguments();
    const QString mode = args.isEmpty() ? QStringLiteral("serial") : args.first();
    if (mode != QLatin1String("serial") && mode != QLatin1String("udp")) {
        std::fprintf(stderr, "ampsim: mode must be serial or udp\n");
        return 2;
    }
    PlantOptions plant;
    QString why;
    if (!optionsApplyTo(parser, mode, &why) || !readPlantOptions(parser, plant, &why)) {
        std::fprintf(stderr, "ampsim: %s\n", qPrintable(why));
        return 2;
    }
    // Looked up on every use: a swapped unit replaces the one before it.
    PlantBus plantBus;
    const auto amps = [&plant, &plantBus] {
        QList<Amplifier *> all;
        for (qint16 id : plant.ids)
            all.append(plantBus.amplifier(id));
        return all;
    };

    if (mode == QLatin1String("serial")) {
        auto *bus = new SerialBus(&app);
        if (!bus->isOpen()) {
            std::fprintf(stderr, "ampsim: cannot open a pseudo-terminal\n");
            return 1;
        }
        for (qint16 id : plant.ids) {
            Amplifier &amp = bus->addAmplifier(id, plant.modelOf(id).family);
            plant.setUp(amp);
        }
        plantBus.amplifier = [bus](qint16 id) { return bus->amplifier(id); };
        plantBus.swap = [bus](qint16 id, Family family) -> Amplifier & { return bus->swapAmplifier(id, family); };
        bus->setNoise(plant.lineNoise);
        out << "serial line: " << bus->devicePath() << Qt::endl;
        out << "start the program with CORVANTA_COM1=" << bus->devicePath() << Qt::endl;
    } else {
        auto *bus = new UdpBus(&app);
        const QHostAddress base(parser.value(QStringLiteral("address")));
        const quint16 port = static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt());
        if (base.protocol() != QAbstractSocket::IPv4Protocol) {
            std::fprintf(stderr, "ampsim: --address must be an IPv4 address\n");
            return 2;
        }
        quint32 next = base.toIPv4Address();
        for (qint16 id : plant.ids) {
            Amplifier *amp = bus->addAmplifier(id, QHostAddress(next++), port, plant.modelOf(id).family);
            if (!amp) {
                std::fprintf(stderr, "ampsim: cannot bind amplifier %d\n", id);
                return 1;
            }
            plant.setUp(*amp);
            out << "amplifier " << id << ": " << bus->endpointOf(id) << Qt::endl;
        }
        plantBus.amplifier = [bus](qint16 id) { return bus->amplifier(id); };
        plantBus.swap = [bus](qint16 id, Family family) -> Amplifier & { return bus->swapAmplifier(id, family); };
        bus->setNoise(plant.datagramNoise);
        if (parser.isSet(QStringLiteral("broadcast"))) {
            const quint16 bport = static_cast<quint16>(parser.value(QStringLiteral("broadcast-port")).toUInt());
            if (!bus->listenForBroadcasts(QHostAddress(parser.value(QStringLiteral("broadcast"))), bport)) {
                std::fprintf(stderr, "ampsim: cannot listen for broadcasts\n");
                return 1;
            }
            out << "broadcasts: " << parser.value(QStringLiteral("broadcast")) << ':' << bport << Qt::endl;
        }
    }
    if (parser.isSet(QStringLiteral("state-file"))) {
        const QString path = parser.value(QStringLiteral("state-file"));
        auto *tick = new QTimer(&app);
        QObject::connect(tick, &QTimer::timeout, &app, [path, amps] { writeState(path, amps()); });
        writeState(path, amps());
        tick->start(200);
    }
    if (plant.moving) {
        auto *tick = new QTimer(&app);
        int step = 0;
        auto move = [amps, step]() mutable {
            for (Amplifier *amp : amps()) {
                if (amp)
                    wander(*amp, step);
            }
            ++step;
        };
        move();
        QObject::connect(tick, &QTimer::timeout, &app, move);
        tick->start(1000);
    }
    startPlantEvents(plant, &app, plantBus, [&out](Amplifier &spare) {
        out << "amplifier " << spare.id() << " swapped for a spare" << Qt::endl;
    });
    return app.exec();
}
