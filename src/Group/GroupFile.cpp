/*
 * Turns a plant into ini text and back. compose writes the plant's details, the item count and one
 * numbered section per item, and unwritable reports the first text that the ANSI encoding cannot
 * hold. parse goes the other way through a Reader made for one call: readItems fills the records
 * and an index from key to position, and checkTree then uses that index to verify the parents and
 * the order. Records count from 1 and the root is record 1, in the file as in memory. The caller's
 * plant is replaced only when the whole text has passed.
 */
#include "GroupFile.h"

#include <AnsiText.h>
#include <ProfileIni.h>

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <utility>

using namespace group;

namespace groupfile {
namespace {

const QByteArray PlantSection = "PLANT INFORMATIONS";
const QByteArray CountSection = "ITEMS NUMBER";
const QByteArray CountKey = "ItemsNumber";

QByteArray itemSection(int i)
{
    return "ITEM" + QByteArray::number(i);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A text as the ini layer gives it back: a line break (LF, or CR LF) would
// split the key's line and is written as blanks, and surrounding blanks or one
// pair of surrounding quotes would be stripped by the reader, so such a value
// is written inside quotes. A lone CR is no line break to the reader: a name
// read with one keeps it when the file is saved again.
QByteArray encodeValue(const QString &text)
{
    QByteArray v = platform::toAnsi(text);
    // CR LF has to go first: replacing LF alone would leave its CR behind in the value. Each byte
    // becomes one blank, so "a\r\nb" turns into "a", two blanks and "b".
    v.replace("\r\n", "  ").replace('\n', ' ');
    // front() and back() below need at least one character.
    if (v.isEmpty())
        return v;
    // The size test keeps a single quote character from counting as a pair. A value that is
    // already quoted gets a second pair, so the reader strips the outer one and the value's own
    // quotes survive.
    const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    if (quoted || isBlank(v.front()) || isBlank(v.back()))
        v = '"' + v + '"';
    return v;
}

QByteArray flag(bool on)
{
    return on ? "1" : "0";
}

// Feeds the growing text back into withValue once per pair, in the order given.
QByteArray sectionText(const QByteArray &name, const QVector<std::pair<QByteArray, QByteArray>> &keys)
{
    QByteArray text;
    for (const auto &[key, value] : keys)
        text = platform::ProfileIni::withValue(text, name, key, value);
    return text;
}

// A number: digits with an optional sign, decimal point and exponent.
bool isNumeric(const QByteArray &text, double *value = nullptr)
{
    // Accepts "5.", ".5" and "1e3", but not an empty text or one with a leading blank.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(QString::fromLatin1(text)).hasMatch())
        return false;
    // On a text that is no number, value is left untouched, so callers set their own default
    // first.
    if (value)
        *value = text.toDouble();
    return true;
}

// A flag: a number (0 false, anything else true) or the word True or False.
bool readFlag(const QByteArray &text, bool *on)
{
    double v = 0;
    if (isNumeric(text, &v)) {
        *on = v != 0;
        return true;
    }
    if (text.compare("True", Qt::CaseInsensitive) == 0 || text.compare("False", Qt::CaseInsensitive) == 0) {
        *on = text.compare("True", Qt::CaseInsensitive) == 0;
        return true;
    }
    // An empty text ends up here too, and the flag then keeps its earlier value.
    return false;
}

enum class KeyKind { Invalid, Root, Group, Amplifier };

// Keys are written as the structure forms them ("G12", "A-101"); any other
// spelling would never be found by the lookups that form them again.
KeyKind kindOf(const QString &key, int *number)
{
    if (key == rootKey())
        return KeyKind::Root;
    if (key.size() < 2)
        return KeyKind::Invalid;
    bool ok = false;
    const int n = key.mid(1).toInt(&ok);
    // The limits are those of qint16, the type in which item ids are passed around.
    if (!ok || n < -32768 || n > 32767)
        return KeyKind::Invalid;
    *number = n;
    // Forming the key again from its number and comparing catches other spellings: "G012" also
    // gives 12, but is not "G12". Group numbers start at 1, while amplifier numbers may be
    // negative.
    if (key.front() == QLatin1Char('G') && n > 0 && key == groupKey(n))
        return KeyKind::Group;
    if (key.front() == QLatin1Char('A') && key == ampKey(n))
        return KeyKind::Amplifier;
    return KeyKind::Invalid;
}

class Reader
{
public:
    // Only the part before the presets is parsed as ini text.
    explicit Reader(const QByteArray &contents) : m_ini(iniPart(contents)) {}

    bool read(Plant &plant, QString *error);

private:
    // Whether findValue found the key is not passed on; callers judge the text alone.
    QByteArray raw(const QByteArray &section, const QByteArray &key) const
    {
        QByteArray v;
        m_ini.findValue(section, key, &v);
        return v;
    }
    QString text(const QByteArray &section, const QByteArray &key) const
    {
        return platform::fromAnsi(raw(section, key));
    }
    // Returns false so that a check can store its message and leave in one statement.
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }
    bool readItems(int n, QVector<Albero> &items);
    bool checkTree(const QVector<Albero> &items);
    // Uses the item's name, so strName must be read before any check that reports through here.
    static QString describe(const QVector<Albero> &items, int i)
    {
        return QStringLiteral("[ITEM%1] (\"%2\")").arg(i).arg(items.at(i).strName);
    }

    platform::ProfileIniContents m_ini;
    QString m_error;
    // Maps a key to its record's position. Positions start at 1, which leaves 0 free to mean "no
    // such key" in the lookups.
    QHash<QString, int> m_indexOfKey;
    // With 5 items and a highest key of "G9", the group counter becomes 9, not 5, so that counting
    // on does not meet "G9" again.
    int m_highestGroup = 0;
};

bool Reader::read(Plant &plant, QString *error)
{
    // Everything is collected in a local plant, so a failure halfway leaves the caller's plant as
    // it was.
    Plant read;
    PlantInfo &info = read.info;
    info.strPlantName = text(PlantSection, "PlantName");
    info.strPlantAddress = text(PlantSection, "PlantAddress");
    info.strPlantZipCode = text(PlantSection, "PlantZipCode");
    info.strPlantCountry = text(PlantSection, "PlantCountry");
    info.strAdminName = text(PlantSection, "AdminName");
    info.strAdminLastName = text(PlantSection, "AdminLastName");
    info.strAdminTelephone = text(PlantSection, "AdminTelephone");
    if (info.strPlantName.isEmpty())
        info.strPlantName = QStringLiteral("Plant");
    double autoSearch = 0;
    // A text that is no number counts as off here and raises no error, whereas a bad flag on an
    // item rejects the file.
    info.blnEnableAutoSearch = isNumeric(raw(PlantSection, "EnableAutoSearch"), &autoSearch) && autoSearch != 0;

    double count = 0;
    const QByteArray countText = raw(CountSection, CountKey);
    bool ok = true;
    if (!isNumeric(countText, &count)) {
        ok = fail(QStringLiteral("The file holds no item count (ItemsNumber)."));
    } else {
        const double rounded = std::nearbyint(count);
        // At least 1, because the root is itself an item; the upper limit also lets the count fit
        // the qint16 group counter.
        if (!(rounded >= 1 && rounded <= 32767)) {
            ok = fail(QStringLiteral("The item count %1 is out of range.").arg(QString::fromLatin1(countText)));
        } else {
            // Converted only once it is known to fit.
            const int n = static_cast<int>(rounded);
            // checkTree needs the complete key index, so it runs only after readItems has
            // succeeded.
            ok = readItems(n, read.items) && checkTree(read.items);
            // New groups count on from the highest group key, also where
            // groups were deleted before the file was saved.
            read.groupCounter = static_cast<qint16>(std::max(n, m_highestGroup));
        }
    }
    if (!ok) {
        if (error)
            *error = m_error;
        return false;
    }
    plant = std::move(read);
    return true;
}

bool Reader::readItems(int n, QVector<Albero> &items)
{
    // One record more than the count: record 0 stays unused, so that [ITEM1] is record 1.
    items = QVector<Albero>(n + 1);
    for (int i = 1; i <= n; ++i) {
        const QByteArray section = itemSection(i);
        if (!m_ini.hasSection(section))
            return fail(QStringLiteral("[ITEM%1] is missing: the file counts %2 items.").arg(i).arg(n));
        Albero &a = items[i];
        a.strName = text(section, "Name");
        a.strReference = text(section, "Reference");
        a.strParent = text(section, "Parent");
        // Pairs each key with the address of its field, so one loop reads and checks all three
        // flags.
        const std::pair<const char *, bool *> flags[] = {
            {"IsGroup", &a.blnIsGroup}, {"Bridged12", &a.blnBridged12}, {"Bridged34", &a.blnBridged34}};
        for (const auto &[key, field] : flags) {
            const QByteArray v = raw(section, key);
            if (!readFlag(v, field))
                return fail(QStringLiteral("%1: %2 is not a flag (\"%3\").")
                                .arg(describe(items, i), QLatin1String(key), platform::fromAnsi(v)));
        }
        int number = 0;
        const KeyKind kind = kindOf(a.strReference, &number);
        if (kind == KeyKind::Invalid)
            return fail(QStringLiteral("%1: \"%2\" is no item key.").arg(describe(items, i), a.strReference));
        // Fails in both directions: a first item that is not the root, and a root at any later
        // position.
        if ((kind == KeyKind::Root) != (i == 1))
            return fail(QStringLiteral("%1: the first item, and only it, is the root \"R\".").arg(describe(items, i)));
        // The root counts as a group here, so its IsGroup has to be set as well.
        if ((kind != KeyKind::Amplifier) != a.blnIsGroup)
            return fail(QStringLiteral("%1: its IsGroup does not match its key \"%2\".")
                            .arg(describe(items, i), a.strReference));
        if (kind == KeyKind::Group)
            m_highestGroup = std::max(m_highestGroup, number);
        if (const int other = m_indexOfKey.value(a.strReference, 0))
            return fail(QStringLiteral("%1: its key \"%2\" is used by [ITEM%3] too.")
                            .arg(describe(items, i), a.strReference)
                            .arg(other));
        // Entered after the duplicate check, so the message above names the item that took the key
        // first.
        m_indexOfKey.insert(a.strReference, i);
    }
    // Looks at the next number only: with a count of 3, an [ITEM4] is refused.
    if (m_ini.hasSection(itemSection(n + 1)))
        return fail(QStringLiteral("The file holds more items than its count of %1.").arg(n));
    return true;
}

// Every item hangs under a group that comes before it, and the items follow in
// pre-order (each block without a gap); anything else would break the block
// rule every query relies on.
bool Reader::checkTree(const QVector<Albero> &items)
{
    const int n = static_cast<int>(items.size()) - 1;
    if (!items.at(1).strParent.isEmpty())
        return fail(QStringLiteral("%1: the root has a parent.").arg(describe(items, 1)));
    QVector<int> path{1}; // the item just read and its ancestors
    for (int i = 2; i <= n; ++i) {
        const Albero &a = items.at(i);
        // An empty parent also gives 0, since no item can have an empty key; only the root may go
        // without a parent.
        const int p = m_indexOfKey.value(a.strParent, 0);
        if (p == 0)
            return fail(QStringLiteral("%1: its parent \"%2\" does not exist.").arg(describe(items, i), a.strParent));
        if (!items.at(p).blnIsGroup)
            return fail(QStringLiteral("%1: its parent \"%2\" is an amplifier.").arg(describe(items, i), a.strParent));
        // Drops finished branches until the parent is on top. For R, G1, A1 in G1, A2 in R, A3 in
        // G1, reading A2 removes A1 and G1 from the path; A3 then no longer finds G1, empties the
        // path and is refused.
        while (!path.isEmpty() && path.back() != p)
            path.removeLast();
        if (path.isEmpty()) {
            // Walk up from the parent, at most once through every item.
            int k = p;
            // Tells a cycle through this item from a mere error of order. The step limit is needed
            // because the parents may form a loop that does not contain item i and would never
            // reach the root.
            for (int steps = 0; k > 1 && steps <= n; ++steps) {
                if (k == i)
                    return fail(QStringLiteral("%1: it is its own ancestor.").arg(describe(items, i)));
                k = m_indexOfKey.value(items.at(k).strParent, 0);
            }
            return fail(QStringLiteral("%1: it does not follow its group \"%2\" in the file's order.")
                            .arg(describe(items, i), a.strParent));
        }
        // Amplifiers go on the path too; they can't be a parent, so the next item always removes
        // them.
        path.append(i);
    }
    return true;
}

} // namespace

QByteArray iniPart(const QByteArray &contents)
{
    static const QByteArray mark = "<Preset";
    // The mark counts only at the start of a line; "<Preset" in the middle of a value cuts
    // nothing.
    qsizetype at = contents.startsWith(mark) ? 0 : contents.indexOf("\n" + mark);
    // The extra 1 keeps the line break that ends the last ini line.
    return at < 0 ? contents : contents.left(at == 0 ? 0 : at + 1);
}

QByteArray compose(const PlantInfo &info, const QVector<Albero> &items)
{
    QByteArray out = sectionText(PlantSection, {
        {"PlantName", encodeValue(info.strPlantName)},
        {"PlantAddress", encodeValue(info.strPlantAddress)},
        {"PlantZipCode", encodeValue(info.strPlantZipCode)},
        {"PlantCountry", encodeValue(info.strPlantCountry)},
        {"AdminName", encodeValue(info.strAdminName)},
        {"AdminLastName", encodeValue(info.strAdminLastName)},
        {"AdminTelephone", encodeValue(info.strAdminTelephone)},
        {"EnableAutoSearch", flag(info.blnEnableAutoSearch)},
    });
    // The vector includes the unused record 0, so 4 records mean 3 items.
    const int n = static_cast<int>(items.size()) - 1;
    out += sectionText(CountSection, {{CountKey, QByteArray::number(n)}});
    // Sections follow the order of the records, and that order is what checkTree tests on reading.
    for (int i = 1; i <= n; ++i) {
        const Albero &a = items.at(i);
        out += sectionText(itemSection(i), {
            {"Name", encodeValue(a.strName)},
            {"Reference", encodeValue(a.strReference)},
            {"Parent", encodeValue(a.strParent)},
            {"IsGroup", flag(a.blnIsGroup)},
            {"Bridged12", flag(a.blnBridged12)},
            {"Bridged34", flag(a.blnBridged34)},
        });
    }
    return out;
}

// Returns a message for the first text that cannot be encoded, or an empty string when there is
// none. compose itself reports nothing of the kind.
QString unwritable(const PlantInfo &info, const QVector<Albero> &items)
{
    QList<std::pair<QString, QString>> texts{
        {info.strPlantName, QStringLiteral("plant name")},       {info.strPlantAddress, QStringLiteral("address")},
        {info.strPlantZipCode, QStringLiteral("zip code")},      {info.strPlantCountry, QStringLiteral("country")},
        {info.strAdminName, QStringLiteral("administrator name")},
        {info.strAdminLastName, QStringLiteral("administrator last name")},
        {info.strAdminTelephone, QStringLiteral("telephone")},
    };
    for (qsizetype i = 1; i < items.size(); ++i)
        texts.append({items.at(i).strName, QStringLiteral("name")});
    for (const auto &[text, what] : texts) {
        const QString why = platform::nonAnsiReason(text);
        if (!why.isEmpty())
            return QStringLiteral("The %1 \"%2\" cannot be saved. %3").arg(what, text, why);
    }
    return QString();
}

// On failure the result is false and plant is unchanged; error may be null when the reason is not
// wanted.
bool parse(const QByteArray &contents, Plant &plant, QString *error)
{
    return Reader(contents).read(plant, error);
}

} // namespace groupfile
