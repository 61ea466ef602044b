/*
 * Writes an amplifier record as preset text, checks such a text without touching a record, and
 * moves these texts in and out of the preset blocks behind the ini part of a system file. The text
 * is a row of tagged elements joined by CR LF; BuildPresetText writes them through one helper, and
 * GetPresetParameter and GetDelimitedField take them apart again for the checker. Nothing is kept
 * between calls, though writing reads the shared DampingTable. Checking and block reading report
 * failure as false with a reason and a position, while writing throws when a needed object is not
 * set.
 */
#include "PresetText.h"

#include "Amplifiers.h"
#include "DSPChannelSetting.h"
#include "DSPChannelsSettings.h"
#include "DSPConfig.h"
#include "DspSettings.h"
#include "app/Globals.h"
#include "GroupFile.h"
#include "TAVOChannelSetting.h"
#include "TAVOChannelSettings.h"
#include "TAVOLimiters.h"
#include "Tools.h"

#include <AnsiText.h>
#include <LocaleNumber.h>

#include <QSet>

#include <cmath>

namespace preset {

namespace {

const QByteArray kLineEnd = "\r\n";

// Damping of a channel the table does not describe: a metric cable of size 9
// and no length, the table's own start values.
const QByteArray kNoDamping[3] = {"1", "0", "9"};

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray flagText(bool value)
{
    return value ? "1" : "0";
}

// Puts a semicolon behind each value, the last one too, so 7 and 9 become 7;9; and
// GetDelimitedField, which needs a separator after a field, can read them all. The writer function
// decides how a value looks.
template <typename T>
QByteArray list(std::initializer_list<T> values, QByteArray (*write)(T))
{
    QByteArray out;
    for (T v : values)
        out += write(v) + ';';
    return out;
}

// Gives number() the qint16 signature that list needs for its function pointer.
QByteArray wholeText(qint16 v)
{
    return number(v);
}

// Turns a missing object into a CommonError instead of a null access. The reference is valid only
// as long as the owner of the shared pointer keeps the object.
template <typename T>
const T &need(const std::shared_ptr<T> &object)
{
    if (!object)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *object;
}

// Appends one element: a line end before every element but the first.
void element(QByteArray &text, const QByteArray &tag, const QByteArray &value)
{
    if (!text.isEmpty())
        text += kLineEnd;
    // The value goes in unescaped, so it must not contain its own close tag: a reader ends the
    // element at the first one.
    text += '<' + tag + '>' + kLineEnd + value + kLineEnd + "</" + tag + '>';
}

} // namespace

// Returns the value of the first element with that tag, without the one line end on each side. A
// missing element, one without a close tag and one with an empty value all give an empty array, so
// callers cannot tell them apart.
QByteArray GetPresetParameter(const QByteArray &text, const QByteArray &tag, const Log &log)
{
    const QByteArray open = '<' + tag + '>';
    const QByteArray close = "</" + tag + '>';
    const qsizetype openAt = text.indexOf(open);
    if (openAt < 0)
        return {};
    const qsizetype start = openAt + open.size();
    // The search starts behind the open tag, so a close tag standing earlier in the text cannot
    // match.
    const qsizetype closeAt = text.indexOf(close, start);
    if (closeAt < 0)
        return {};
    QByteArray value = text.mid(start, closeAt - start);
    if (value.startsWith(kLineEnd))
        value.remove(0, kLineEnd.size());
    // Measured after the leading line end is gone. An empty value still has its closing CR LF
    // here, two bytes, and passes; a single digit written directly between the tags is one byte,
    // and is logged and returned as it is.
    if (value.size() < kLineEnd.size()) {
        if (log)
            log(QStringLiteral("Errore in GetPresetParameter:the value of %1 is too short to end with a line end")
                    .arg(QString::fromLatin1(tag)));
        return value;
    }
    if (value.endsWith(kLineEnd))
        value.chop(kLineEnd.size());
    return value;
}

// Returns field n, counted from 1. A field counts only when a separator follows it: in 7;9; field
// 2 is 9, but in 7;9 it is empty. An empty result can therefore mean an empty field or a missing
// one.
QByteArray GetDelimitedField(const QByteArray &text, qint16 n, const QByteArray &separator)
{
    if (n < 1 || separator.isEmpty())
        return {};
    // Both start one separator length before the text, so that the first search begins at 0 and
    // field 1 starts at 0. For field 2 of 7;9; the position goes from -1 to 1 to 3, and the field
    // is the single byte at 2.
    qsizetype previous = -separator.size();
    qsizetype at = -separator.size();
    for (qint16 count = 0; count < n; ++count) {
        previous = at;
        at = text.indexOf(separator, at + separator.size());
        if (at < 0)
            return {};
    }
    const qsizetype from = previous + separator.size();
    return text.mid(from, at - from);
}

QByteArray BuildPresetText(const Amplifiers &record)
{
    const qint16 id = record.intIdDevice;
    // The text describes the specified model, not the connected one. The record must have it; it
    // is not checked here.
    const ModelType &model = *record.uiDeviceModel;
    QByteArray text;
    element(text, "Model", number(static_cast<qint32>(model.InnerModel())));
    // Negative ids belong to placeholders, so the id the amplifier was configured under is written
    // along with them.
    if (id < 0)
        element(text, "OriginalID", number(record.intOriginalIdDevice));
    element(text, "Channels", number(model.Channels()));
    // All six volumes are written whatever the number of channels, and CheckPresetText insists on
    // all six. The mutes below follow the same rule.
    element(text, "Volumes",
            list<qint16>({record.intV0, record.intV1, record.intV2, record.intV3, record.intV4, record.intV5},
                         &wholeText));
    element(text, "Mute",
            list<bool>({record.blnMute0, record.blnMute1, record.blnMute2, record.blnMute3, record.blnMute4,
                        record.blnMute5},
                       &flagText));
    element(text, "OnOff", flagText(record.blnOn));
    const QByteArray settings[] = {
        list<bool>({record.blnGate[0], record.blnGate[1]}, &flagText),
        list<bool>({record.blnClipLimiter[0], record.blnClipLimiter[1]}, &flagText),
        list<qint16>({record.intInputGain[0], record.intInputGain[1]}, &wholeText),
        list<qint16>({record.intMaxOutputVoltage[0], record.intMaxOutputVoltage[1]}, &wholeText),
        number(record.intMaxMainsCurrent) + ';',
        number(static_cast<qint32>(record.InputSelection)) + ';',
        number(record.lngIdleTime) + ';',
    };
    QByteArray settingsValue;
    for (const QByteArray &line : settings)
        settingsValue += (settingsValue.isEmpty() ? QByteArray() : kLineEnd) + line;
    element(text, "Settings", settingsValue);

    const Tools tools;
    // Both conditions are needed: a DSP configuration left in the record of a model without DSP is
    // not written.
    if (model.HasDSP() && record.objDspConfig) {
        const DSPConfig &dsp = *record.objDspConfig;
        element(text, "DspCommon", tools.GetGlobalProtocolString(dsp));
        const DSPChannelsSettings &channels = need(dsp.ChannelsSettings());
        for (qint16 c = 1; c <= 2; ++c) {
            // Channel blocks stop at the number of channels in the record, so a one-channel record
            // has no DspCh2. A channel that should exist but is not set throws.
            if (record.intNChannel >= c)
                element(text, "DspCh" + number(c), tools.GetChannelProtocolString(need(channels.Item(c))));
        }
        for (qint16 c = 1; c <= 2; ++c) {
            const QByteArray digit = number(c);
            // Placeholders have no row in the damping table, which is indexed by id, so they get
            // the start values for both channels.
            if (id <= 0) {
                element(text, "DampingMetric" + digit, kNoDamping[0]);
                element(text, "DampingLen" + digit, kNoDamping[1]);
                element(text, "DampingSize" + digit, kNoDamping[2]);
            } else if (record.intNChannel >= c && id < static_cast<qint16>(DampingTable.size())) {
                // Rows are ids and columns are channel numbers, used from 1. An id beyond the
                // table writes no damping elements at all, which the checker accepts.
                const DampingEntry &d = DampingTable[static_cast<std::size_t>(id)][static_cast<std::size_t>(c)];
                element(text, "DampingMetric" + digit, flagText(d.blnMetric));
                element(text, "DampingLen" + digit, formatDecimal(d.dblLen));
                element(text, "DampingSize" + digit, formatDecimal(d.dblSize));
            }
        }
    }
    // Depends on the TAVO configuration alone, and takes its settings from item 1. A configuration
    // without limiter or equalizer throws instead of giving half a preset.
    if (record.objTAVOConfig) {
        const TAVOChannelSetting &channel = need(record.objTAVOConfig->Item(1));
        element(text, "TAVOCommon", tools.GetTAVOChannelProtocolString(channel));
        element(text, "TAVOLimiters", tools.GetTAVOChannelLimProtocolString(need(channel.TAVOLimiter())));
        element(text, "TAVOEqualizer", tools.GetTAVOChannelEqProtocolString(need(channel.Equalizer())));
    }
    return text;
}

// ---- numbers ------------------------------------------------------------------

std::optional<qint64> wholeNumber(const QByteArray &text, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    // Blanks around the number are allowed, but nothing else: 7.5, an empty text and 7; are all
    // refused. Both limits belong to the range.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<double> decimal(const QByteArray &text)
{
    QByteArray plain = text.trimmed();
    // A decimal comma is read as a point, so 1,5 gives 1.5. With a thousands point as well,
    // 1.000,5 turns into a text with two points and is refused.
    plain.replace(',', '.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // The conversion also accepts the words for infinity and not-a-number, which have no place in
    // a preset.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Any number other than zero is true, so -1 and 0,5 are true as well. An empty result means
// unreadable, which is not the same as false: a caller that negates the optional asks whether the
// text is bad, not whether the flag is off.
std::optional<bool> flag(const QByteArray &text)
{
    const std::optional<double> value = decimal(text);
    if (!value)
        return std::nullopt;
    return *value != 0.0;
}

QByteArray formatDecimal(double value)
{
    // Asks for fifteen significant digits, as many as a double holds reliably, so 0.1 is written
    // as 0.1 without stray digits at its end.
    return platform::toAnsi(platform::fileNumber(value, 'g', 15));
}

// ---- checking a text ------------------------------------------------------------

namespace {

// Collects the first failure while CheckPresetText goes through the text. It refers to the text
// and does not copy it, so it must not outlive it.
struct Checker
{
    const QByteArray &text;
    QString why;
    qsizetype where = -1; // where the first failure stands: the open tag of its element

    QByteArray value(const char *tag) const { return GetPresetParameter(text, tag); }
    // Returns false in every case, so a check can fail and leave in one statement. Only the first
    // reason and position are kept; later failures do not replace them.
    bool fail(const QString &reason, const char *tag = nullptr)
    {
        if (why.isEmpty()) {
            why = reason;
            // If the element is absent the position stays -1, which the caller turns into the
            // start of the text.
            if (tag)
                where = text.indexOf('<' + QByteArray(tag) + '>');
        }
        return false;
    }
    // The element a list field belongs to: "Settings line 3" is in Settings.
    static QByteArray tagOf(const char *what)
    {
        const QByteArray name(what);
        const qsizetype blank = name.indexOf(' ');
        return blank < 0 ? name : name.left(blank);
    }
    // One field of a list is a number in the range, or a flag.
    bool field(const char *what, const QByteArray &list, qint16 n, qint64 minimum, qint64 maximum)
    {
        // A missing field comes back empty and is refused like a malformed one, so one message
        // covers both.
        if (!wholeNumber(GetDelimitedField(list, n, ";"), minimum, maximum))
            return fail(QStringLiteral("%1: value %2 is missing or not a whole number from %3 to %4")
                            .arg(QLatin1String(what)).arg(n).arg(minimum).arg(maximum),
                        tagOf(what).constData());
        return true;
    }
    bool flagField(const char *what, const QByteArray &list, qint16 n)
    {
        if (!flag(GetDelimitedField(list, n, ";")))
            return fail(QStringLiteral("%1: value %2 is missing or not a number").arg(QLatin1String(what)).arg(n),
                        tagOf(what).constData());
        return true;
    }
    // Without the element there is nothing to point at, so the first failure names no tag; a bad
    // value points at its element.
    bool required(const char *tag, qint64 minimum, qint64 maximum)
    {
        const QByteArray v = value(tag);
        if (v.isEmpty())
            return fail(QStringLiteral("the element %1 is missing").arg(QLatin1String(tag)));
        if (!wholeNumber(v, minimum, maximum))
            return fail(QStringLiteral("%1 is not a whole number from %2 to %3").arg(QLatin1String(tag)).arg(minimum).arg(maximum),
                        tag);
        return true;
    }
    // An absent or empty block is an error only if mandatory. Otherwise parse gets the value, and
    // a false result or a standard exception both mean that it cannot be read.
    template <typename Parse>
    bool block(const char *tag, bool mandatory, Parse &&parse)
    {
        const QByteArray v = value(tag);
        if (v.isEmpty())
            return mandatory ? fail(QStringLiteral("the block %1 is missing").arg(QLatin1String(tag))) : true;
        bool read = false;
        try {
            read = parse(v);
        } catch (const std::exception &) {
            read = false;
        }
        return read ? true : fail(QStringLiteral("the block %1 cannot be read").arg(QLatin1String(tag)), tag);
    }
};

// Every byte of the text belongs to a whole element ("<Tag>" to the first
// "</Tag>" after it), elements joined by CR LF, one line end at most after
// the last: a file cut short or with something appended is caught here even
// where the elements the applier reads are all still there.
bool wholeElements(const QByteArray &text, QString *why, qsizetype *where)
{
    const qsizetype end = text.endsWith(kLineEnd) ? text.size() - kLineEnd.size() : text.size();
    qsizetype at = 0;
    // The position passed back follows the element being examined, so on a failure in its tags it
    // stands at its first byte.
    while (at < end) {
        const qsizetype nameEnd = text.indexOf('>', at);
        const QByteArray tag = nameEnd < 0 ? QByteArray() : text.mid(at + 1, nameEnd - at - 1);
        *where = at;
        if (text.at(at) != '<' || tag.isEmpty() || tag.size() > 40 || tag.contains('/') || tag.contains('<')) {
            *why = QStringLiteral("at byte %1 no element begins").arg(at);
            return false;
        }
        const QByteArray close = "</" + tag + '>';
        // Looks just for the close tag of this name, so the bytes of a value may resemble other
        // tags without ending the element.
        const qsizetype closeAt = text.indexOf(close, nameEnd + 1);
        if (closeAt < 0 || closeAt + close.size() > end) {
            *why = QStringLiteral("the element %1 has no end").arg(QString::fromLatin1(tag));
            return false;
        }
        at = closeAt + close.size();
        if (at < end) {
            if (text.mid(at, kLineEnd.size()) != kLineEnd) {
                *where = at;
                *why = QStringLiteral("after the element %1 comes something else").arg(QString::fromLatin1(tag));
                return false;
            }
            at += kLineEnd.size();
        }
    }
    return true;
}

} // namespace

// Goes from the form of the whole text to single values and then to the parameter blocks, and
// stops at the first failure. Both output pointers may be null and are written only when the check
// fails.
bool CheckPresetText(const QByteArray &text, QString *why, qsizetype *where)
{
    Checker c{text, {}};
    const Tools tools;
    const auto done = [&](bool ok) {
        if (!ok && why)
            *why = c.why.isEmpty() ? QStringLiteral("it is no preset") : c.why;
        // A failure without a position, such as a missing element, is reported at byte 0.
        if (!ok && where)
            *where = std::max<qsizetype>(c.where, 0);
        return ok;
    };
    if (text.trimmed().isEmpty())
        return done(c.fail(QStringLiteral("it is empty")));
    QString structure;
    if (qsizetype structureAt = 0; !wholeElements(text, &structure, &structureAt)) {
        // Set before fail(), which leaves the position alone when it is given no tag.
        c.where = structureAt;
        return done(c.fail(structure));
    }
    if (!c.required("Model", 0, 8) || !c.required("Channels", 0, 6))
        return done(false);
    // Optional, but if present it must fit the 16-bit id that BuildPresetText writes there.
    if (!c.value("OriginalID").isEmpty() && !wholeNumber(c.value("OriginalID"), -32768, 32767))
        return done(c.fail(QStringLiteral("OriginalID is not a whole number"), "OriginalID"));

    const QByteArray volumes = c.value("Volumes");
    const QByteArray mutes = c.value("Mute");
    for (qint16 n = 1; n <= 6; ++n) {
        if (!c.field("Volumes", volumes, n, -32768, 32767) || !c.flagField("Mute", mutes, n))
            return done(false);
    }
    if (!flag(c.value("OnOff")))
        return done(c.fail(QStringLiteral("OnOff is missing or not a number"), "OnOff"));

    // Splitting at the line feed and dropping a carriage return before it accepts lines with
    // either ending.
    const QList<QByteArray> lines = c.value("Settings").split('\n');
    QList<QByteArray> settings;
    for (const QByteArray &line : lines)
        settings.append(line.endsWith('\r') ? line.chopped(1) : line);
    // Six lines are enough: the seventh, the idle time, is checked below only if it is there.
    if (settings.size() < 6)
        return done(c.fail(QStringLiteral("Settings has fewer than six lines"), "Settings"));
    // The first four lines hold a pair of values each, two of flags and two of numbers.
    for (qint16 n = 1; n <= 2; ++n) {
        if (!c.flagField("Settings line 1", settings.at(0), n) || !c.flagField("Settings line 2", settings.at(1), n)
            || !c.field("Settings line 3", settings.at(2), n, -32768, 32767)
            || !c.field("Settings line 4", settings.at(3), n, -32768, 32767))
            return done(false);
    }
    if (!c.field("Settings line 5", settings.at(4), 1, -32768, 32767)
        || !c.field("Settings line 6", settings.at(5), 1, 0, 5)
        || (settings.size() >= 7 && !c.field("Settings line 7", settings.at(6), 1, INT32_MIN, INT32_MAX)))
        return done(false);

    // Damping is optional per element, since BuildPresetText leaves it out for some records. What
    // is present must be a number, and a decimal comma will do.
    for (const char *name : {"DampingMetric1", "DampingLen1", "DampingSize1", "DampingMetric2", "DampingLen2",
                             "DampingSize2"}) {
        const QByteArray v = c.value(name);
        if (!v.isEmpty() && !decimal(v))
            return done(c.fail(QStringLiteral("%1 is not a number").arg(QLatin1String(name)), name));
    }

    const bool dsp = !c.value("DspCommon").isEmpty();
    const bool tavo = wholeNumber(c.value("Model"), 0, 8) == static_cast<qint64>(Device_Model::MODEL_TAVO);
    // The parsers fill scratch objects that are thrown away; what counts is whether they succeed.
    // The chain ends at the first block that fails. The three TAVO blocks are mandatory for the
    // TAVO model and optional for others, but are parsed wherever they occur.
    const bool blocksRead =
        c.block("DspCommon", false, [&](const QByteArray &b) {
            DSPConfig scratch;
            return tools.ParseGlobalParameters(b, scratch);
        })
        && c.block("DspCh1", false, [&](const QByteArray &b) {
               DSPChannelSetting scratch;
               return tools.ParseChannelParameters(b, scratch);
           })
        && c.block("DspCh2", false, [&](const QByteArray &b) {
               DSPChannelSetting scratch;
               return tools.ParseChannelParameters(b, scratch);
           })
        && c.block("TAVOCommon", tavo, [&](const QByteArray &b) {
               TAVOChannelSetting scratch;
               return tools.ParseTAVOChannelParameters(b, scratch);
           })
        && c.block("TAVOLimiters", tavo, [&](const QByteArray &b) {
               TAVOLimiters scratch;
               return tools.ParseTAVOChannelLimParameters(b, scratch);
           })
        && c.block("TAVOEqualizer", tavo, [&](const QByteArray &b) {
               DspSettings scratch;
               return tools.ParseTAVOChannelEqParameters(b, scratch);
           });
    if (!blocksRead)
        return done(false);
    // Channel blocks make no sense without the common one. The position is that of the first
    // channel block present, DspCh1 before DspCh2.
    if (!dsp && (!c.value("DspCh1").isEmpty() || !c.value("DspCh2").isEmpty()))
        return done(c.fail(QStringLiteral("DSP channel blocks without the block DspCommon"),
                           c.value("DspCh1").isEmpty() ? "DspCh2" : "DspCh1"));
    return done(true);
}

// A CommonError carries its own description; for other exceptions the text of what() is read in
// the local 8-bit encoding.
QString errorText(const std::exception &e)
{
    if (const auto *common = dynamic_cast<const CommonError *>(&e))
        return common->description();
    return QString::fromLocal8Bit(e.what());
}

// ---- system file blocks -----------------------------------------------------------

qsizetype LineAt(const QByteArray &text, qsizetype at)
{
    return QByteArrayView(text).first(std::clamp<qsizetype>(at, 0, text.size())).count('\n') + 1;
}

// No line end is put between the block tags and the text, and ReadSystemPresetBlocks takes the
// bytes between them as the whole preset.
QByteArray SystemPresetBlock(qint16 id, const QByteArray &text)
{
    return "<Preset" + number(id) + '>' + text + "</Preset" + number(id) + '>';
}

QByteArray WithSettingsMarks(const QByteArray &text, const QByteArrayList &unset, const QByteArrayList &asked)
{
    QByteArray out = text;
    for (const auto &[tag, names] : {std::pair{QByteArray(kUnsetTag), &unset}, std::pair{QByteArray(kAskedTag), &asked}}) {
        // An empty list adds no element, and an empty text stays empty, so marks alone never make
        // a preset.
        if (names->isEmpty() || out.isEmpty())
            continue;
        QByteArray list;
        // Each name ends with a semicolon, the separator SettingsMark splits at, so a name must
        // not contain one.
        for (const QByteArray &name : *names)
            list += name + ';';
        out += kLineEnd + '<' + tag + '>' + kLineEnd + list + kLineEnd + "</" + tag + '>';
    }
    return out;
}

QByteArrayList SettingsMark(const QByteArray &text, const char *tag)
{
    // One pass over the list, whatever its length: a file edited by hand may
    // hold an empty item (";;"), blanks around a name or a name twice, and
    // every name after them still counts, once.
    const QByteArray list = GetPresetParameter(text, tag);
    QByteArrayList names;
    QSet<QByteArrayView> seen; // views into list, which outlives them
    for (qsizetype from = 0; from < list.size();) {
        qsizetype end = list.indexOf(';', from);
        // The last name counts even without a semicolon behind it, unlike in GetDelimitedField. A
        // list A;; B ;A gives A and B, in the order of their first appearance.
        if (end < 0)
            end = list.size();
        const QByteArrayView name = QByteArrayView(list).sliced(from, end - from).trimmed();
        from = end + 1;
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        names << name.toByteArray();
    }
    return names;
}

// Gives a preset text whose line ends are bare line feeds its CR LF back, so that
// GetPresetParameter and the checker can read it. The work goes element by element, because
// replacing every line feed would also change bytes inside parameter blocks.
QByteArray WithCrLfLineEnds(const QByteArray &text)
{
    const qsizetype firstTagEnd = text.indexOf('>');
    // The byte behind the first open tag decides: unless it is a line feed, the text is returned
    // untouched, which covers a text that already has CR LF.
    if (!text.startsWith('<') || firstTagEnd < 0 || text.mid(firstTagEnd + 1, 1) != "\n")
        return text;
    QByteArray out;
    qsizetype at = 0;
    while (at < text.size() && text.at(at) == '<') {
        const qsizetype nameEnd = text.indexOf('>', at);
        const QByteArray tag = nameEnd < 0 ? QByteArray() : text.mid(at + 1, nameEnd - at - 1);
        if (tag.isEmpty() || tag.contains('/') || tag.contains('<'))
            break;
        const QByteArray close = "</" + tag + '>';
        const qsizetype closeAt = text.indexOf(close, nameEnd + 1);
        if (closeAt < 0)
            break;
        QByteArray value = text.mid(nameEnd + 1, closeAt - nameEnd - 1);
        // One LF each side of the value is the line end the text had there;
        // the bytes in between are the value's own (a parameter block may
        // hold any byte), but the lines of Settings end as they end around it.
        if (value.size() < 2 || !value.startsWith('\n') || !value.endsWith('\n'))
            break;
        // Takes off the one line feed on each side; the CR LF pairs are put around the value again
        // below.
        value = value.mid(1, value.size() - 2);
        if (tag == "Settings")
            value.replace("\n", kLineEnd);
        out += '<' + tag + '>' + kLineEnd + value + kLineEnd + close;
        at = closeAt + close.size();
        // Behind the last element there is no line feed, so the loop ends here with nothing left
        // to append. Anything else found here goes over unchanged.
        if (text.mid(at, 1) != "\n")
            break;
        out += kLineEnd;
        ++at;
    }
    // What does not follow the form stays as it is, for the checker to name.
    return out + text.mid(at);
}

// Reads the blocks behind the ini part into a map from amplifier id to preset text. Only the block
// frame is checked here, not the preset inside it.
bool ReadSystemPresetBlocks(const QByteArray &contents, QMap<qint16, QByteArray> &blocks, QString *why,
                            QMap<qint16, qsizetype> *offsets)
{
    static const QByteArray open = "<Preset";
    const auto fail = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    QMap<qint16, QByteArray> found;
    QMap<qint16, qsizetype> foundAt;
    // The search starts where the ini part ends, so a similar tag within the ini part is not taken
    // for a block.
    qsizetype at = groupfile::iniPart(contents).size();
    for (;;) {
        // Blanks and line ends between blocks are skipped; any other byte that does not begin a
        // block makes the whole read fail.
        while (at < contents.size() && QByteArrayView(" \t\r\n").contains(contents.at(at)))
            ++at;
        if (at >= contents.size())
            break;
        if (!QByteArrayView(contents).sliced(at).startsWith(open))
            return fail(QStringLiteral("after the preset blocks, at byte %1, the file holds something else (line %2)")
                            .arg(at)
                            .arg(LineAt(contents, at)));
        const qsizetype idFrom = at + open.size();
        const qsizetype idEnd = contents.indexOf('>', idFrom);
        // Six characters are enough for the longest id, -32768, so a longer stretch before the
        // bracket is refused without converting it.
        const std::optional<qint64> id =
            idEnd < 0 || idEnd - idFrom > 6 ? std::nullopt : wholeNumber(contents.mid(idFrom, idEnd - idFrom), -32768, 32767);
        // wholeNumber trims its text, so blanks around the id would pass it; comparing with the
        // trimmed form refuses them.
        if (!id || contents.mid(idFrom, idEnd - idFrom).trimmed() != contents.mid(idFrom, idEnd - idFrom))
            return fail(QStringLiteral("a preset block at byte %1 has no readable amplifier id (line %2)")
                            .arg(at)
                            .arg(LineAt(contents, at)));
        // The close tag is built from the number read, in the form SystemPresetBlock writes.
        const QByteArray close = "</Preset" + number(*id) + '>';
        const qsizetype closeAt = contents.indexOf(close, idEnd + 1);
        if (closeAt < 0)
            return fail(QStringLiteral("the preset block of amplifier %1 has no end (line %2)")
                            .arg(*id)
                            .arg(LineAt(contents, at)));
        // When an id occurs twice the first block stays. The later one is skipped, but it must
        // still have its end or the read fails.
        if (!found.contains(static_cast<qint16>(*id))) {
            found.insert(static_cast<qint16>(*id), WithCrLfLineEnds(contents.mid(idEnd + 1, closeAt - idEnd - 1)));
            // Counts in the contents as read. If WithCrLfLineEnds lengthened the line ends, a
            // position inside the converted text lies further on than the same place in the file.
            foundAt.insert(static_cast<qint16>(*id), idEnd + 1);
        }
        at = closeAt + close.size();
    }
    // The results are handed over only after every block was read, so on failure the caller's maps
    // keep what they held.
    blocks = found;
    if (offsets)
        *offsets = foundAt;
    return true;
}

} // namespace preset
