/*
 * Turns command line text into a PlantOptions value and applies that value to amplifiers, both
 * when they are set up and later on timers. addPlantOptions registers the options with their
 * defaults, a parser then reads the arguments, and readPlantOptions converts the strings in a
 * fixed order, because the model list decides the ids, and the id lists need both the ids and the
 * fault seed. The small parse functions report failure by return value, and the readers above them
 * word the reason into `why`. After a refusal the plant may be partly filled, so it should not be
 * used. setUp, setUpSpare and startPlantEvents only read the finished options, while wander works
 * from an amplifier and a step number alone.
 */
#include "PlantOptions.h"

#include "Timer.h"

#include <QCommandLineParser>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace ampsim {
namespace {

// Entries that are not numbers from 1 to 99 are dropped instead of failing the list: "1, x,200,5"
// gives 1 and 5. Order and duplicates are kept. An empty result is the only sign of trouble, and
// readPlantOptions refuses it.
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
    // The remainder of the id picks the family: 1 and 4 are R, 2 and 5 are V/W, 3 and 6 are TAVO.
    if (f == QLatin1String("mixed"))
        return id % 3 == 1 ? Family::RSeries : id % 3 == 2 ? Family::VW : Family::TAVO;
    if (f == QLatin1String("vw"))
        return Family::VW;
    if (f == QLatin1String("tavo"))
        return Family::TAVO;
    // Reached by "r" and by every text not matched above.
    return Family::RSeries;
}

// A model name of --models and --swap-after.
std::optional<PlantModel> parseModel(const QString &text)
{
    // The whole name is compared, after trimming and lowercasing, so "r" can be tested after
    // "r-dsp" without catching it. Only "r-dsp" sets the dsp flag.
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("r-dsp"))
        return PlantModel{Family::RSeries, true};
    if (name == QLatin1String("r"))
        return PlantModel{Family::RSeries, false};
    if (name == QLatin1String("vw"))
        return PlantModel{Family::VW, false};
    if (name == QLatin1String("tavo"))
        return PlantModel{Family::TAVO, false};
    return std::nullopt;
}

// "1=vw,2=r,3=r-dsp,4=tavo"; false on a pair it cannot read.
bool parseModels(const QString &text, QMap<qint16, PlantModel> &models)
{
    // Empty text yields no pairs and succeeds, which is what an unset --models relies on. A
    // repeated id keeps its last model. Pairs read before a bad one stay in the map, so the caller
    // has to discard it on false.
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char('='));
        bool ok = false;
        const int id = parts.value(0).trimmed().toInt(&ok);
        // value() gives an empty string for a part that is not there, so "3" without a model ends
        // in the refusal below instead of reading out of bounds. "1=vw=2" is caught by the count
        // of parts.
        const auto model = parseModel(parts.value(1));
        if (parts.size() != 2 || !ok || id < 1 || id > 99 || !model)
            return false;
        models[static_cast<qint16>(id)] = *model;
    }
    return true;
}

// "2=1500,5=30000"; false on a pair it cannot read.
bool parseJoinLate(const QString &text, QMap<qint16, int> &joins)
{
    // Works like parseModels: empty text succeeds, the last entry of an id wins, and joins may be
    // partly filled on false. A time of 0 is accepted, a negative one is not.
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char('='));
        bool idOk = false, msOk = false;
        const int id = parts.value(0).trimmed().toInt(&idOk);
        const int ms = parts.value(1).trimmed().toInt(&msOk);
        if (parts.size() != 2 || !idOk || !msOk || id < 1 || id > 99 || ms < 0)
            return false;
        joins[static_cast<qint16>(id)] = ms;
    }
    return true;
}

// "700" or "600-2000"; false when it cannot be read or runs backwards.
bool parseRange(const QString &text, int &from, int &to)
{
    // A single number sets both ends, so "700" gives 700 to 700, and "600-2000" gives the two
    // ends. "2000-600" is refused, as is "-5", which splits into an empty part and 5. Both outputs
    // are written even when the result is false.
    const QStringList parts = text.split(QLatin1Char('-'));
    bool fromOk = false, toOk = false;
    from = parts.value(0).trimmed().toInt(&fromOk);
    to = parts.size() == 2 ? parts.value(1).trimmed().toInt(&toOk) : from;
    // There is no second number to read, so the one conversion vouches for both ends.
    if (parts.size() == 1)
        toOk = fromOk;
    return parts.size() <= 2 && fromOk && toOk && from >= 1 && to >= from;
}

bool parseTowards(const QString &text, Towards &towards)
{
    // Case does not matter, but spaces are not trimmed. On false, towards keeps its old value.
    const QString t = text.toLower();
    if (t == QLatin1String("pc"))
        towards = Towards::Pc;
    else if (t == QLatin1String("amps"))
        towards = Towards::Amplifiers;
    else if (t == QLatin1String("both"))
        towards = Towards::Both;
    else
        return false;
    return true;
}

// The rates of the noise options, read into their fields.
bool readNoiseRates(const QCommandLineParser &parser, PlantOptions &plant, QString *why)
{
    // Each row ties an option name to the field it fills. The names must match those registered in
    // addPlantOptions: an unregistered one reads as an empty string and fails the number check
    // below.
    const std::pair<const char *, double *> rates[] = {
        {"line-flips", &plant.lineNoise.flips},       {"line-drops", &plant.lineNoise.drops},
        {"line-garbage", &plant.lineNoise.garbage},   {"udp-late", &plant.datagramNoise.late},
        {"udp-double", &plant.datagramNoise.doubled}, {"udp-reorder", &plant.datagramNoise.reordered},
        {"udp-stray", &plant.datagramNoise.stray},    {"udp-cross", &plant.datagramNoise.crossed},
        {"udp-flips", &plant.datagramNoise.flips},
    };
    for (const auto &[name, field] : rates) {
        bool ok = false;
        // An option left out still parses, because its registered default is "0". Both ends of the
        // range are allowed. Fields of earlier rows are already written when a later row is
        // refused.
        const double rate = parser.value(QLatin1String(name)).toDouble(&ok);
        if (!ok || rate < 0.0 || rate > 1.0) {
            *why = QStringLiteral("--%1 wants a share from 0 to 1").arg(QLatin1String(name));
            return false;
        }
        *field = rate;
    }
    return true;
}

// The options only one mode uses, the program's own among them; every option
// not listed applies to both.
struct ModeOnly
{
    // Spelled without the leading dashes, as QCommandLineParser::optionNames() returns it.
    const char *option;
    // Compared as exact text with the mode handed to optionsApplyTo.
    const char *mode;
};
// A new option for one mode needs a row here, otherwise it is accepted in both. The noise
// direction and noise seed have no row because they feed the serial and the UDP noise alike.
constexpr ModeOnly kModeOnly[] = {
    {"line-flips", "serial"},
    {"line-drops", "serial"},
    {"line-garbage", "serial"},
    {"udp-late", "udp"},
    {"udp-late-ms", "udp"},
    {"udp-double", "udp"},
    {"udp-reorder", "udp"},
    {"udp-stray", "udp"},
    {"udp-cross", "udp"},
    {"udp-flips", "udp"},
    {"address", "udp"},
    {"port", "udp"},
    {"broadcast", "udp"},
    {"broadcast-port", "udp"},
};

// Both bounds are inclusive. Text that is no number, or one too large for an int, gives nullopt
// just as a value out of range does.
std::optional<int> parseInt(const QString &text, int from, int to)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < from || v > to)
        return std::nullopt;
    return v;
}

// "reading[:span]" of the moving-reading options.
bool parseMotion(const QString &text, MotionKind kind, qint16 id, PlantOptions &plant)
{
    // For example "limiter:40" gives the limiter reading with a span of 40, while "temperature"
    // alone leaves the span at the default of ReadingMotion.
    const QStringList parts = text.split(QLatin1Char(':'));
    const QString name = parts.value(0).trimmed().toLower();
    ReadingMotion m;
    m.kind = kind;
    if (name == QLatin1String("temperature"))
        m.reading = MovingReading::Temperature;
    else if (name == QLatin1String("limiter"))
        m.reading = MovingReading::TavoLimiter;
    else if (name == QLatin1String("unread"))
        m.reading = MovingReading::UnreadByte;
    else if (name == QLatin1String("protection"))
        m.reading = MovingReading::Protections;
    else if (name == QLatin1String("idle"))
        m.reading = MovingReading::IdleBits;
    else if (name == QLatin1String("processor"))
        m.reading = MovingReading::ProcessorEdit;
    else
        return false;
    if (parts.size() > 2)
        return false;
    // A colon promises a number, so "temperature:" is refused for its empty second part. A span of
    // 0 is allowed.
    if (parts.size() == 2) {
        const auto span = parseInt(parts[1], 0, 255);
        if (!span)
            return false;
        m.span = *span;
    }
    // Repeatable, yet not the same draws for every amplifier.
    m.seed = plant.faults.seed + static_cast<quint32>(id);
    // The alternating and the random option write into the same map, so this also refuses an id
    // named once in each of them, not just twice in one list.
    if (plant.readingMotions.contains(id))
        return false; // one moving reading an amplifier
    plant.readingMotions[id] = m;
    return true;
}

// An option that gives single ids a value: "id=value,...". `read` takes one
// value for its id into the plant, false when it cannot.
struct IdListOption
{
    // Serves both as the registered option name and as the key the value is read back with.
    const char *name;
    const char *help;
    const char *wants; // the form of its value, for the reason of a refusal
    // A plain function pointer, so the lambdas in the table must not capture anything; all they
    // need comes in as arguments.
    bool (*read)(const QString &value, qint16 id, PlantOptions &plant);
};

// One row is enough to add an option: addPlantOptions registers from this table and
// readIdListOptions reads from it. The shared reader deals with the commas and the id, so a row
// only sees the text after the equals sign.
const IdListOption idListOptions[] = {
    {"reading-alternate",
     "A status reading that alternates on every read, base and base+span: id=reading[:span],... "
     "(temperature: degrees, V/W sensor codes; limiter: the TAVO clip limiter; unread: the byte no decoder reads; "
     "protection: channel 1 and 2 in turn; idle: R channel 1 and 2 idle in turn; processor: an R's processor edit; "
     "span 0-255, 1 if left out).",
     "id=temperature|limiter|unread|protection|idle|processor[:span] pairs, one reading an amplifier",
     [](const QString &v, qint16 id, PlantOptions &p) { return parseMotion(v, MotionKind::Alternate, id, p); }},
    {"reading-random",
     "A status reading that jitters at random on every read, base to base+span: id=reading[:span],... "
     "(the readings of --reading-alternate; drawn from --seed).",
     "id=temperature|limiter|unread|protection|idle|processor[:span] pairs, one reading an amplifier",
     [](const QString &v, qint16 id, PlantOptions &p) { return parseMotion(v, MotionKind::Random, id, p); }},
    {"counter", "Change counters to start at: id=n,... (0-65535; the next change after 65535 wraps to 0).",
     "id=n pairs, n from 0 to 65535",
     [](const QString &v, qint16 id, PlantOptions &p) {
         // The upper bound is the largest quint16, so the cast below loses nothing; "70000" is
         // refused rather than wrapped.
         const auto n = parseInt(v, 0, 65535);
         if (n)
             p.startCounters[id] = static_cast<quint16>(*n);
         return n.has_value();
     }},
    {"factory-reset-after",
     "Amplifiers that reset themselves to the factory settings, change counters back to 0, this long after the "
     "start: id=ms,...",
     "id=ms pairs",
     [](const QString &v, qint16 id, PlantOptions &p) {
         // The bound is the whole non-negative int range, since the time is later handed to a
         // timer as an int. 0 is accepted.
         const auto ms = parseInt(v, 0, std::numeric_limits<int>::max());
         if (ms)
             p.factoryResetAfterMs[id] = *ms;
         return ms.has_value();
     }},
    {"swap-after",
     "Spare units put in at ids this long after the start, fresh, of a model (r, r-dsp, vw, tavo): id=ms:model,...",
     "id=ms:r|r-dsp|vw|tavo pairs",
     [](const QString &v, qint16 id, PlantOptions &p) {
         // In "2=5000:vw" this gets "5000:vw": the unit goes in after 5000 ms as a V/W. Time and
         // model are both checked before anything is stored.
         const QStringList parts = v.split(QLatin1Char(':'));
         const auto ms = parseInt(parts.value(0), 0, std::numeric_limits<int>::max());
         const auto model = parseModel(parts.value(1));
         if (parts.size() != 2 || !ms || !model)
             return false;
         p.swapsAfter[id] = PlantOptions::Swap{*ms, *model};
         return true;
     }},
};

// Reads every id-list option, after the ids of the plant are known.
bool readIdListOptions(const QCommandLineParser &parser, PlantOptions &plant, QString *why)
{
    // The maps are emptied first so that a plant can be read into again. Without this, old entries
    // would survive, and parseMotion would refuse an id that still had its reading from the
    // previous run.
    plant.readingMotions.clear();
    plant.startCounters.clear();
    plant.factoryResetAfterMs.clear();
    plant.swapsAfter.clear();
    for (const IdListOption &option : idListOptions) {
        const QString name = QLatin1String(option.name);
        for (const QString &pair : parser.value(name).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Splits at the first equals sign. "3=temperature:4" gives id 3 and the value
            // "temperature:4"; a pair with no equals sign, or nothing ahead of it, gets no id and
            // is refused.
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const auto id = eq > 0 ? parseInt(pair.left(eq), 1, 99) : std::nullopt;
            // The short circuit matters: the id is dereferenced only once it is known to be there.
            // The value is read before the id is looked up in the plant, so a malformed value is
            // reported ahead of an unknown id, and a refused id may already be in its map.
            if (!id || !option.read(pair.mid(eq + 1), static_cast<qint16>(*id), plant)) {
                *why = QStringLiteral("--%1 wants %2").arg(name, QLatin1String(option.wants));
                return false;
            }
            if (!plant.ids.contains(static_cast<qint16>(*id))) {
                *why = QStringLiteral("--%1: amplifier %2 is not in the plant").arg(name).arg(*id);
                return false;
            }
        }
    }
    return true;
}

} // namespace

// A first unit gets all that a spare gets, plus the two things a spare goes without: a chosen
// change counter and a late join. Settings meant for both belong in setUpSpare.
void PlantOptions::setUp(Amplifier &amp) const
{
    // modelOf falls back to a plain R series model for an id that has no entry.
    setUpSpare(amp, modelOf(amp.id()));
    if (startCounters.contains(amp.id()))
        amp.live().changeCounter = startCounters.value(amp.id());
    if (joinLateMs.contains(amp.id()))
        amp.setJoinAfter(joinLateMs.value(amp.id()));
}

// Only the dsp flag of the model is applied here. The family is not touched, so the amplifier must
// already have been created with the right one.
void PlantOptions::setUpSpare(Amplifier &amp, const PlantModel &model) const
{
    amp.setReplyDelayMs(delayMs);
    amp.state().hasDsp = model.dsp;
    amp.live().enabled = live;
    amp.state().power = on;
    amp.setLinkFaults(faults);
    if (factory)
        amp.loadFactorySettings();
    // Looked up by id, not by unit, so a spare goes on with the moving reading of the amplifier it
    // replaces.
    if (readingMotions.contains(amp.id()))
        amp.setReadingMotion(readingMotions.value(amp.id()));
}

// Returns at once; the events run later from the event loop. The timers hold copies of the bus
// functions, so whatever those functions refer to must stay valid until the last timer has fired
// or owner is destroyed.
void startPlantEvents(const PlantOptions &plant, QObject *owner, const PlantBus &bus,
                      const std::function<void(Amplifier &)> &swapped)
{
    // Runs `then` once after ms. The timer is a child of owner, so destroying owner also cancels
    // events still to come.
    const auto at = [owner](int ms, std::function<void()> then) {
        auto *timer = new platform::Timer(owner);
        timer->setSingleShot(true);
        // The timer is released with deleteLater because this code runs inside its own timeout
        // signal, where deleting it directly would pull it away from under the emitter.
        QObject::connect(timer, &platform::Timer::timeout, owner, [timer, then = std::move(then)] {
            then();
            timer->deleteLater();
        });
        timer->start(ms);
    };
    for (auto it = plant.factoryResetAfterMs.cbegin(); it != plant.factoryResetAfterMs.cend(); ++it) {
        // The amplifier is looked up when the timer fires, not now, because a swap may have
        // changed the unit at that id in the meantime. A null result skips the reset.
        at(it.value(), [bus, id = it.key()] {
            if (Amplifier *amp = bus.amplifier(id))
                amp->factoryReset();
        });
    }
    for (auto it = plant.swapsAfter.cbegin(); it != plant.swapsAfter.cend(); ++it) {
        // The plant is captured by copy, as the caller's options may be gone by the time the swap
        // is due.
        at(it.value().afterMs, [plant, bus, swapped, id = it.key(), model = it.value().model] {
            // The order counts: the unit is put in, then set up, and only then announced, so that
            // `swapped` sees its final starting state.
            Amplifier &spare = bus.swap(id, model.family);
            plant.setUpSpare(spare, model);
            if (swapped)
                swapped(spare);
        });
    }
}

// Defaults are given as text and pass through the same conversions as typed values, so each must
// be valid for its reader. Options without a value name are plain switches, read with isSet.
void addPlantOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("ids"), QStringLiteral("Amplifier ids (1-99), comma separated."), QStringLiteral("ids"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("family"), QStringLiteral("r, vw, tavo, or mixed (by id: r, vw, tavo in turn)."), QStringLiteral("family"), QStringLiteral("r")});
    // Has no default, so it reads as empty text when left out, and parseModels takes that as no
    // pairs.
    parser.addOption({QStringLiteral("models"), QStringLiteral("Models of single ids: 1=vw,2=r,3=r-dsp,4=tavo."), QStringLiteral("list")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("Reply delay in ms."), QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("live"), QStringLiteral("Status and meters from the state and readings.")});
    parser.addOption({QStringLiteral("on"), QStringLiteral("Amplifiers switched on.")});
    parser.addOption({QStringLiteral("moving"), QStringLiteral("Temperatures, meters and loads move as in a working amplifier (with --live).")});
    parser.addOption({QStringLiteral("factory"), QStringLiteral("Processor settings start with factory values instead of zeros.")});
    parser.addOption({QStringLiteral("fault-rate"), QStringLiteral("Share of replies with a link fault (0-1)."), QStringLiteral("rate"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the link faults."), QStringLiteral("n"), QStringLiteral("1")});
    // Gives every noise share the default "0", which readNoiseRates needs to accept an option that
    // was left out.
    const auto rate = [&parser](const char *name, const char *what) {
        parser.addOption({QLatin1String(name), QLatin1String(what), QStringLiteral("rate"), QStringLiteral("0")});
    };
    rate("line-flips", "Serial line noise: share of bytes with one bit flipped (0-1).");
    rate("line-drops", "Serial line noise: share of bytes lost (0-1).");
    rate("line-garbage", "Serial line noise: share of frames with 1-8 random bytes, framing bytes among them, ahead of them (0-1).");
    rate("udp-late", "UDP noise: share of datagrams held back by --udp-late-ms (0-1).");
    parser.addOption({QStringLiteral("udp-late-ms"), QStringLiteral("How long a late datagram is held back: ms, or a range min-max drawn from evenly; "
                                     "the longest is also the most a reordered one waits."),
                      QStringLiteral("ms[-ms]"), QStringLiteral("700")});
    rate("udp-double", "UDP noise: share of datagrams sent twice (0-1).");
    rate("udp-reorder", "UDP noise: share of datagrams held back until the next one of that amplifier has gone, "
                         "or the longest --udp-late-ms if none follows sooner (0-1).");
    rate("udp-stray", "UDP noise: share of datagrams misrouted by port: a reply sent from another port of the amplifier's "
                      "address, a request answered to the next port of its sender (0-1).");
    rate("udp-cross", "UDP noise: share of datagrams through the next amplifier: a reply sent from its address and port, "
                      "a request heard by it instead (0-1).");
    rate("udp-flips", "UDP noise: share of datagram bytes with one bit flipped, as behind a gateway to a noisy serial "
                      "segment (0-1).");
    parser.addOption({QStringLiteral("noise-towards"), QStringLiteral("Way of the line and UDP noise: pc (the replies), amps (the requests) or both."),
                      QStringLiteral("way"), QStringLiteral("pc")});
    parser.addOption({QStringLiteral("noise-seed"), QStringLiteral("Seed of the line and UDP noise."), QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("join-late"), QStringLiteral("Amplifiers that hear and answer nothing until this long after the start: id=ms,..."),
                      QStringLiteral("list")});
    // These have no default either; the empty text splits into no pairs, and the option then
    // changes nothing.
    for (const IdListOption &option : idListOptions)
        parser.addOption({QLatin1String(option.name), QLatin1String(option.help), QStringLiteral("list")});
}

bool readPlantOptions(const QCommandLineParser &parser, PlantOptions &plant, QString *why)
{
    // Read into a local map first, because the ids of the plant may come from it.
    QMap<qint16, PlantModel> models;
    if (!parseModels(parser.value(QStringLiteral("models")), models)) {
        *why = QStringLiteral("--models wants id=vw|r|r-dsp|tavo pairs");
        return false;
    }
    // --ids wins when given. Otherwise the ids are the keys of --models in ascending order, so
    // "4=tavo,2=r" gives 2 and 4. With neither option, the default of --ids applies.
    plant.ids = parser.isSet(QStringLiteral("ids")) || models.isEmpty() ? parseIds(parser.value(QStringLiteral("ids")))
                                                                         : models.keys();
    if (plant.ids.isEmpty()) {
        *why = QStringLiteral("no valid id in --ids");
        return false;
    }
    const QString family = parser.value(QStringLiteral("family"));
    plant.models.clear();
    // Every id gets an entry: its own model from --models, or else the one --family gives, without
    // dsp. With "--ids 1,2 --models 2=vw,7=r", id 1 follows --family, 2 is a V/W, and 7 is left
    // out of the plant.
    for (qint16 id : plant.ids)
        plant.models[id] = models.value(id, PlantModel{parseFamily(family, id), false});
    plant.delayMs = parser.value(QStringLiteral("delay")).toInt();
    plant.faults.rate = parser.value(QStringLiteral("fault-rate")).toDouble();
    // Must be set before readIdListOptions runs, since parseMotion adds the id to it. With seed 1,
    // the readings of amplifiers 3 and 5 draw from seeds 4 and 6.
    plant.faults.seed = parser.value(QStringLiteral("seed")).toUInt();
    if (!readNoiseRates(parser, plant, why))
        return false;
    if (!parseRange(parser.value(QStringLiteral("udp-late-ms")), plant.datagramNoise.lateMinMs,
                    plant.datagramNoise.lateMaxMs)) {
        *why = QStringLiteral("--udp-late-ms wants ms or min-max");
        return false;
    }
    Towards towards = Towards::Pc;
    if (!parseTowards(parser.value(QStringLiteral("noise-towards")), towards)) {
        *why = QStringLiteral("--noise-towards wants pc, amps or both");
        return false;
    }
    bool seedOk = false;
    // Negative, empty or non-numeric text fails the unsigned conversion and is refused below.
    const quint32 seed = parser.value(QStringLiteral("noise-seed")).toUInt(&seedOk);
    if (!seedOk) {
        *why = QStringLiteral("--noise-seed wants a number");
        return false;
    }
    plant.lineNoise.towards = plant.datagramNoise.towards = towards;
    plant.lineNoise.seed = plant.datagramNoise.seed = seed;
    // parseJoinLate only inserts, so entries of an earlier read have to go first.
    plant.joinLateMs.clear();
    if (!parseJoinLate(parser.value(QStringLiteral("join-late")), plant.joinLateMs)) {
        *why = QStringLiteral("--join-late wants id=ms pairs");
        return false;
    }
    // Has to follow the ids and the fault seed, both of which it uses. It sets the reason itself.
    if (!readIdListOptions(parser, plant, why))
        return false;
    plant.live = parser.isSet(QStringLiteral("live"));
    plant.on = parser.isSet(QStringLiteral("on"));
    plant.moving = parser.isSet(QStringLiteral("moving"));
    plant.factory = parser.isSet(QStringLiteral("factory"));
    return true;
}

bool readPlantOptions(const QStringList &arguments, PlantOptions &plant, QString *why)
{
    QCommandLineParser parser;
    addPlantOptions(parser);
    // parse() takes the first entry as the program name and skips it, so a name is put in front;
    // without it the first real option would be lost. Unlike process(), it reports an error by its
    // return value and does not end the program.
    if (!parser.parse(QStringList{QStringLiteral("ampsim")} + arguments)) {
        *why = parser.errorText();
        return false;
    }
    return readPlantOptions(parser, plant, why);
}

// With mode "serial", a given --port is refused as applying to udp only. The first conflict ends
// the search, so `why` names one option even when several do not fit.
bool optionsApplyTo(const QCommandLineParser &parser, const QString &mode, QString *why)
{
    // Only the options given: a default value applies to nothing.
    for (const QString &given : parser.optionNames()) {
        for (const ModeOnly &row : kModeOnly) {
            if (given == QLatin1String(row.option) && mode != QLatin1String(row.mode)) {
                *why = QStringLiteral("--%1 applies to %2 only, not to %3").arg(given, QLatin1String(row.mode), mode);
                return false;
            }
        }
    }
    return true;
}

// Keeps no state between calls: the readings follow from the step, the id, the family and the
// power state, so steps can be repeated or skipped freely.
void wander(Amplifier &amp, int step)
{
    LiveStatus &l = amp.live();
    // Decides between moving and resting values below: the temperature base swings or stands
    // still, the signal flag may be set or stays false, and the load reads 760 to 840 or 0xFFFF.
    const bool on = amp.state().power;
    // Each amplifier has its own phase, so that the rows of a plant differ.
    const double t = step / 20.0 + amp.id() * 1.3;
    const auto around = [&](double centre, double swing, double speed) {
        return centre + swing * std::sin(t * speed);
    };
    // R and TAVO report degrees; V/W a sensor code, kept near its usual one.
    const bool vw = amp.family() == Family::VW;
    // Switched on, the base runs from 33 to 37 for V/W and from 34 to 42 for the others; switched
    // off, it rests at 33 or 25. Each further entry of the array reads one higher than the one
    // before.
    const int warm = on ? static_cast<int>(std::lround(vw ? around(35, 2, 1.0) : around(38, 4, 1.0))) : (vw ? 33 : 25);
    for (std::size_t i = 0; i < l.temperature.size(); ++i)
        l.temperature[i] = static_cast<quint8>(warm + static_cast<int>(i));
    // Full scale of the level meters in each family's own units. It must stay within qint16, which
    // the meter fields are cast to.
    const int maxLevel = amp.family() == Family::TAVO ? 20000 : amp.family() == Family::RSeries ? 120 : 14;
    for (std::size_t c = 0; c < l.meterIn.size(); ++c) {
        // Swings between 0.2 and 0.9 of full scale, with the channel index shifting the phase so
        // that channels differ. At the TAVO peak the input is 18000 and the output, nine tenths of
        // it, 16200. The signal flag drops while the level is at 0.3 or below.
        const double level = 0.55 + 0.35 * std::sin(t * 3.1 + static_cast<double>(c));
        l.meterIn[c] = static_cast<qint16>(std::lround(maxLevel * level));
        l.meterOut[c] = static_cast<qint16>(std::lround(maxLevel * level * 0.9));
        l.signal[c] = on && level > 0.3;
    }
    // Eight ohm loads, a few per cent either way; nothing is measured while off.
    for (std::size_t c = 0; c < l.impedance.size(); ++c)
        l.impedance[c] = on ? static_cast<quint16>(std::lround(around(800, 40, 0.7 + 0.2 * static_cast<double>(c))))
                            : quint16(0xFFFF);
}

} // namespace ampsim
