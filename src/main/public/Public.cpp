/*
 * Stores and restores window positions, finds and cycles through open windows, reads typed numbers
 * and works out cable values. Positions go to LayoutIni as whole twips, under a section built from
 * the window's name and two numbers, and are converted to pixels only when a window is read or
 * placed. The window functions fetch the list of open windows afresh on each call, so an index
 * holds only while no window opens or closes. LayoutIni and DampingTable are the state shared with
 * callers.
 */
#include "Public.h"

#include "LocaleNumber.h"
#include "OpenWindows.h"
#include "Twips.h"
#include "Wait.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

clsIni LayoutIni;

namespace {

QString layoutSection(const QString &formName, qint16 first, qint16 second)
{
    // Form "Main" with 3 and 1 gives "Main-3-1". Saving and loading both go through here, so a
    // change of the pattern loses the positions already stored.
    return formName + QLatin1Char('-') + QString::number(first) + QLatin1Char('-') + QString::number(second);
}

// A window's whole-number property read by name; false when it has none.
bool intProperty(const QWidget *form, const char *name, int *value)
{
    const QVariant v = form->property(name);
    if (!v.isValid())
        return false;
    // A property that is there but does not read as a number also gives false, and *value is
    // overwritten even then.
    bool ok = false;
    *value = v.toInt(&ok);
    return ok;
}

QWidget *windowAt(qint16 index)
{
    const QList<QWidget *> list = platform::OpenWindows::list();
    return (index >= 0 && index < list.size()) ? list.at(index) : nullptr;
}

// Imperial wire gauges AWG 6 to 24: ohms per 1000 feet of one conductor.
constexpr double kAwgOhmsPer1000Ft[] = {0.3952, 0.4981, 0.6281, 0.7924, 0.9988, 1.261, 1.589,
                                        2.001,  2.524,  3.181,  4.019,  5.054,  6.386, 8.047,
                                        10.13,  12.77,  16.2,   20.31,  25.67};
constexpr qint16 kMetricSizes = 40;
// Taken from the table, so the index check follows when a row is added. Row 0 must stay AWG 6,
// because CableSizeFromIndex adds 6 to the index.
constexpr qint16 kImperialSizes = static_cast<qint16>(std::size(kAwgOhmsPer1000Ft));
constexpr double kCopperResistivity = 0.0175; // ohm mm² per metre

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// "&H" and "&O" numbers read as the original did: up to 16 bits they are Integers
// (so &HFFFF is -1), up to 32 bits Longs; beyond that they do not fit (0).
double radixNumber(QStringView digits, int radix)
{
    quint64 value = 0;
    bool any = false;
    for (QChar c : digits) {
        const int d = digitValue(c);
        // The first character that is no digit of this radix ends the number: "12G" in hexadecimal
        // reads as 0x12, which is 18.
        if (d < 0 || d >= radix)
            break;
        any = true;
        value = value * radix + static_cast<quint64>(d);
        // Tested after each digit, so the value stays below 2^32 before the next multiplication
        // and cannot overflow its 64 bits.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    if (!any)
        return 0;
    // The size of the value decides, not the number of digits written: 8000 gives -32768, 0000FFFF
    // gives -1 and 10000 gives 65536.
    if (value <= 0xFFFF)
        return static_cast<qint16>(static_cast<quint16>(value));
    return static_cast<qint32>(static_cast<quint32>(value));
}

// The index steps places away from index, going round the list of count windows.
qint16 around(qint16 index, int steps, qint16 count)
{
    // The remainder of a negative number is negative in C++, hence the added count: from index 0
    // one step back among 3 windows, -1 becomes 2. count must not be 0.
    return static_cast<qint16>(((index + steps) % count + count) % count);
}

} // namespace

double MaxOfThree(double a, double b, double c)
{
    if (a >= b && a >= c)
        return a;
    if (b >= a && b >= c)
        return b;
    return c;
}

void WaitMilliseconds(qint16 milliseconds)
{
    if (milliseconds <= 0)
        return;
    platform::waitMs(milliseconds);
}

void SaveFormPosition(const QString &formName, qint16 first, qint16 second, qint32 left, qint32 top)
{
    const QString section = layoutSection(formName, first, second);
    // Both edges in one save: never a left edge without its top.
    clsIni::Batch batch(LayoutIni);
    LayoutIni.SetKey(section, QStringLiteral("Left"), QString::number(left));
    LayoutIni.SetKey(section, QStringLiteral("Top"), QString::number(top));
    batch.commit();
}

void SaveFormPosition(const QWidget *form, qint16 first, qint16 second)
{
    if (!form)
        return;
    const QPoint at = platform::placement::framePosition(form);
    // Twips are rounded to whole numbers because LoadFormPosition reads the values back as
    // integers.
    SaveFormPosition(form->objectName(), first, second, static_cast<qint32>(std::nearbyint(twips::fromPixelsX(at.x()))),
                     static_cast<qint32>(std::nearbyint(twips::fromPixelsY(at.y()))));
}

void LoadFormPosition(const QString &formName, qint16 first, qint16 second, qint32 &left, qint32 &top)
{
    const QString section = layoutSection(formName, first, second);
    QString text;
    qint32 value = 0;
    // left and top change only when their key exists and holds a number. PlaceForm relies on this
    // to tell a missing edge from a stored one.
    if (LayoutIni.GetKey(section, QStringLiteral("Left"), text) && platform::numericToInt32(text, &value))
        left = value;
    if (LayoutIni.GetKey(section, QStringLiteral("Top"), text) && platform::numericToInt32(text, &value))
        top = value;
}

void PlaceForm(QWidget *form, qint16 first, qint16 second)
{
    if (!form)
        return;
    // A value no real position has. 0 or -1 would not do, as windows can stand at the screen's
    // edge or on a screen to its left.
    constexpr qint32 kNone = std::numeric_limits<qint32>::min();
    qint32 left = kNone;
    qint32 top = kNone;
    LoadFormPosition(form->objectName(), first, second, left, top);
    if (form->isMinimized() || form->isMaximized() || form->isFullScreen())
        return;
    // Without a stored position the window opens where the program's window
    // placement puts it; a stored one is kept, inside the screen.
    if (left == kNone && top == kNone)
        return;
    // With only one edge stored, the other is filled in from where the window is now, so it moves
    // along one axis only.
    if (left == kNone)
        left = static_cast<qint32>(std::nearbyint(twips::fromPixelsX(form->x())));
    if (top == kNone)
        top = static_cast<qint32>(std::nearbyint(twips::fromPixelsY(form->y())));
    // The stored point is the frame's, as the window's x() and y() give it
    // when it closes: a window reopened comes back where it was.
    platform::placement::placeFrameAt(form, QPoint(twips::toPixelsX(left), twips::toPixelsY(top)));
}

bool FindOpenForm(const QString &namePart, qint16 amplifierId, qint16 channel, QWidget *&form)
{
    // The name needs only to contain the part, in any case, and the first match in list order
    // wins. An id or channel of 0 means it was not asked for. Without a match, form keeps its old
    // value, whereas IsFormLoaded sets it to null.
    const QString part = namePart.toLower();
    for (QWidget *w : platform::OpenWindows::list()) {
        if (!w->objectName().toLower().contains(part))
            continue;
        bool found = true;
        int value = 0;
        // A window without the property does not match a number asked for.
        if (amplifierId != 0)
            found = intProperty(w, "AmplifierId", &value) && value == amplifierId;
        if (found && channel != 0)
            found = intProperty(w, "Channel", &value) && value == channel;
        if (found) {
            form = w;
            return true;
        }
    }
    return false;
}

bool IsFormLoaded(const QString &formName, QWidget *&form)
{
    const QString name = formName.toLower();
    for (QWidget *w : platform::OpenWindows::list()) {
        if (w->objectName().toLower() == name) {
            form = w;
            return true;
        }
    }
    form = nullptr;
    return false;
}

bool SetTopMost(QWidget *form, bool topMost)
{
    if (!form)
        return false;
    // Returning early spares a window that already has the right flag from being hidden and shown
    // again.
    if (form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost)
        return true;
    // Changing a window's flags hides it; put it back where and as it was.
    const bool visible = form->isVisible();
    // Visibility and position are read before the flag changes, because afterwards the window is
    // hidden and may have lost its place.
    const QPoint pos = platform::placement::framePosition(form);
    const bool placed = visible || form->testAttribute(Qt::WA_Moved);
    form->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    // A window not yet placed stays unplaced, so that it opens where the
    // program's placement puts it rather than at the screen's corner.
    if (placed)
        form->move(pos);
    if (visible)
        form->show();
    return true;
}

QString GetActiveFormPrefix(QWidget *&active)
{
    QWidget *current = QApplication::activeWindow();
    if (!current)
        return QString();
    for (QWidget *w : platform::OpenWindows::list()) {
        if (w == current) {
            active = w;
            // The first six characters of the name are the window's kind, the same six that
            // FormHasPrefix compares. active is set only when the active window is in the list.
            return w->objectName().left(6);
        }
    }
    return QString();
}

void CycleForms(bool forward)
{
    QWidget *active = nullptr;
    const QString kind = GetActiveFormPrefix(active);
    if (kind.isEmpty())
        return;
    const QList<QWidget *> list = platform::OpenWindows::list();
    const qsizetype current = list.indexOf(active);
    if (current < 0)
        return;
    const auto last = static_cast<qint16>(list.size() - 1);
    if (forward) {
        // The search goes round the end of the list: with kinds A, B, A and the last one active,
        // it starts at 0. Windows that cannot take the focus are passed over by moving on to the
        // next index.
        for (qint16 i = NextFormOfKind(static_cast<qint16>(current), kind); i <= last; ++i)
            if (FocusFormIfSameKind(i, kind, active))
                return;
    } else {
        for (qint16 i = PreviousFormOfKind(static_cast<qint16>(current), kind); i >= 0; --i)
            if (FocusFormIfSameKind(i, kind, active))
                return;
    }
}

qint16 NextFormOfKind(qint16 index, const QString &kind)
{
    const QList<QWidget *> list = platform::OpenWindows::list();
    const auto count = static_cast<qint16>(list.size());
    // For an empty list the loop does not run, which keeps around() from dividing by 0. The last
    // step comes back to index itself, so the search ends there.
    for (int step = 1; step <= count; ++step) {
        const qint16 i = around(index, step, count);
        if (i == index)
            return 0;
        if (FormHasPrefix(list.at(i), kind))
            return i;
    }
    // 0 can mean the first window or no match. FocusFormIfSameKind therefore checks the kind again
    // before it touches the window.
    return 0;
}

qint16 PreviousFormOfKind(qint16 index, const QString &kind)
{
    const QList<QWidget *> list = platform::OpenWindows::list();
    const auto count = static_cast<qint16>(list.size());
    for (int step = 1; step <= count; ++step) {
        const qint16 i = around(index, -step, count);
        if (i == index)
            return 0;
        if (FormHasPrefix(list.at(i), kind))
            return i;
    }
    return 0;
}

bool FormHasPrefix(const QWidget *form, const QString &kind)
{
    return form && form->objectName().left(6) == kind;
}

bool FocusFormIfSameKind(qint16 index, const QString &kind, QWidget *active)
{
    QWidget *form = windowAt(index);
    // The active window is refused too, so cycling goes on to another one instead of stopping
    // where it is.
    if (!form || !FormHasPrefix(form, kind) || form == active || !form->isVisible())
        return false;
    form->raise();
    form->activateWindow();
    return true;
}

double ParseLocaleNumber(const QString &text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        // Blanks inside the number go as well as those around it, so "1 234" is read as 1234.
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            t.append(c);
    }
    // Two characters are needed before the letter after "&" may be read. "&HFF" gives 255 and
    // "&O17" gives 15; any other text goes to the locale's number reader.
    if (t.size() >= 2 && t.at(0) == QLatin1Char('&')) {
        const QChar p = t.at(1).toUpper();
        if (p == QLatin1Char('H'))
            return radixNumber(QStringView(t).mid(2), 16);
        if (p == QLatin1Char('O'))
            return radixNumber(QStringView(t).mid(2), 8);
    }
    return platform::leadingValue(t);
}

QString GetFileName(const QString &path, bool withoutExtension)
{
    // lastIndexOf gives -1 for a separator that is missing, so the larger result is the last one
    // of either kind. With neither, the name starts at 0.
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString name = path.mid(separator + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "logo.png" the dot is at 4 and p is 5: left(4) gives "logo" and left(8) gives the whole
    // name. Without a dot p lies past the end, and both forms return the full name.
    const qsizetype p = dot < 0 ? name.size() + 1 : dot + 1; // 1-based, as the original counted
    return withoutExtension ? name.left(p - 1) : name.left(p + 3);
}

double CableResistance(bool metric, qint16 sizeIndex, double length)
{
    if (metric) {
        if (sizeIndex < 0 || sizeIndex >= kMetricSizes)
            return 0;
        const double section = (sizeIndex + 1) * 0.25;
        // Doubled because the current runs out and back. Index 9 is 2.5 mm², so 10 m give 10 *
        // 0.0175 / 2.5 * 2 = 0.14 ohm.
        return (length * kCopperResistivity) / section * 2;
    }
    if (sizeIndex < 0 || sizeIndex >= kImperialSizes)
        return 0;
    // The length is in feet here. Index 6 is AWG 12, so 100 feet give 1.589 * 100 / 1000 * 2 =
    // 0.3178 ohm.
    return kAwgOhmsPer1000Ft[sizeIndex] * length / 1000 * 2;
}

double CableSizeFromIndex(bool metric, qint16 sizeIndex)
{
    if (metric)
        return (sizeIndex < 0 || sizeIndex >= kMetricSizes) ? 0 : (sizeIndex + 1) * 0.25;
    return (sizeIndex < 0 || sizeIndex >= kImperialSizes) ? 0 : sizeIndex + 6;
}

void FilterEditKey(qint16 &keyAscii)
{
    switch (keyAscii) {
    case 3: case 8: case 9: case 13: case 37: case 38: case 39: case 40: case 46:
        return;
    default:
        keyAscii = 0;
    }
}

bool ValidateSpeakerFields(const QLineEdit *b1, const QLineEdit *b2, const QLineEdit *b3, const QLineEdit *b4)
{
    struct Field { const QLineEdit *box; double low; double high; };
    // Both limits are exclusive: exactly 50 in the second box is refused.
    const Field fields[] = {{b1, 0.00001, 1}, {b2, 0.2, 50}, {b3, 1, 500}, {b4, 0.001, 1}};
    for (const Field &f : fields) {
        if (!f.box || !platform::isNumeric(f.box->text()))
            return false;
        const double v = ParseLocaleNumber(f.box->text());
        // Written as a negated test so that a value that is not a number fails as well.
        if (!(v > f.low && v < f.high))
            return false;
    }
    return true;
}

// Sized one larger than needed so that ids 1 to 99 and channels 1 to 2 index it directly. All
// entries are zero until InitDampingTable runs.
std::array<std::array<DampingEntry, 3>, 100> DampingTable{};

void InitDampingTable()
{
    for (int id = 1; id <= 99; ++id) {
        for (int channel = 1; channel <= 2; ++channel) {
            // Only the unit and the size are set, so a length stored earlier stays.
            DampingTable[id][channel].blnMetric = true;
            DampingTable[id][channel].dblSize = 9;
        }
    }
}

void SetAmpDampingValues(qint16 intId, qint16 intChannel, bool blnMetric, double dblSize, double dblLen)
{
    // Ids and channels outside the table are ignored without a report to the caller.
    if (intId < 1 || intId > 99 || intChannel < 1 || intChannel > 2)
        return;
    // The braces fill the entry by position, with the length before the size, the reverse of the
    // parameters. Both are doubles, so swapping them would compile unnoticed.
    DampingTable[intId][intChannel] = {blnMetric, dblLen, dblSize};
}
