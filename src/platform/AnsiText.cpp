#include "AnsiText.h"

#include <algorithm>

namespace platform {
namespace {
// Windows-1252 0x80..0x9F; zero entries are the undefined positions (kept as C1).
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
// The character that starts at an index: a pair of halves is one character.
char32_t codePointAt(const QString &text, qsizetype at, qsizetype *length)
{
    *length = 1;
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    }
    return text.at(at).unicode();
}

// "03A3": at least four upper-case hexadecimal digits.
QByteArray codePointNumber(char32_t code)
{
    return QByteArray::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, '0');
}

} // namespace

QString fromAnsi(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

char toAnsiChar(QChar c, bool *ok)
{
    const char16_t u = c.unicode();
    if (ok)
        *ok = true;
    if (u < 0x100 && !(u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] != 0))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u && u != 0)
            return static_cast<char>(0x80 + i);
    if (ok)
        *ok = false;
    return '?';
}

QByteArray toAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(toAnsiChar(c));
    return out;
}

qsizetype firstNonAnsi(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        toAnsiChar(text.at(i), &ok);
        if (!ok)
            return i;
    }
    return -1;
}

QString characterName(const QString &text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return QString();
    qsizetype length = 1;
    const char32_t code = codePointAt(text, at, &length);
    // A mark that shows nothing on its own (a direction mark, a joiner, a
    // lone half of a pair) is named by its number only.
    const QString number = QStringLiteral("U+") + QString::fromLatin1(codePointNumber(code));
    return QChar::isPrint(code) ? QStringLiteral("\"%1\" (%2)").arg(text.mid(at, length), number) : number;
}

QString nonAnsiReason(const QString &text)
{
    const qsizetype at = firstNonAnsi(text);
    if (at < 0)
        return QString();
    return QStringLiteral("The character %1 cannot be used: the program's files and the amplifiers hold only "
                          "Western European (Windows-1252) characters.")
        .arg(characterName(text, at));
}

namespace {

// Marks that only steer the direction of what is drawn: a file has no
// direction to steer, and they would stand between a number's digits.
bool isDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// A number shown in the locale's digits is written with ASCII digits, as
// every number in the program's files is; 0 for any other character.
char plainNumberCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return 0;
    if (c.category() == QChar::Number_DecimalDigit && c.digitValue() >= 0)
        return static_cast<char>('0' + c.digitValue());
    if (u == 0x2212)
        return '-';
    if (u == 0x066B)
        return '.';
    return 0;
}

} // namespace

QByteArray toAnsiReadable(const QString &text)
{
    // Log lines come by the thousand a second and are nearly always plain
    // ASCII, which is its own Windows-1252 text.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar q = text.at(i);
        if (isDirectionMark(q))
            continue;
        if (const char plain = plainNumberCharacter(q)) {
            out.append(plain);
            continue;
        }
        bool ok = false;
        const char c = toAnsiChar(q, &ok);
        if (ok) {
            out.append(c);
            continue;
        }
        qsizetype length = 1;
        out += "<U+" + codePointNumber(codePointAt(text, i, &length)) + '>';
        i += length - 1;
    }
    return out;
}

bool toAnsiExact(const QString &text, QByteArray *bytes, QString *reason)
{
    const QString why = nonAnsiReason(text);
    if (reason)
        *reason = why;
    if (!why.isEmpty())
        return false;
    if (bytes)
        *bytes = toAnsi(text);
    return true;
}

} // namespace platform
