#include "AnsiText.h"

namespace platform {
namespace {
// Windows-1252 0x80..0x9F; zero entries are the undefined positions (kept as C1).
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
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
    char32_t code = text.at(at).unicode();
    qsizetype length = 1;
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
        length = 2;
    }
    // A mark that shows nothing on its own (a direction mark, a joiner, a
    // lone half of a pair) is named by its number only.
    const QString shown = QChar::isPrint(code) ? text.mid(at, length) : QString();
    const QString number = QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
    return shown.isEmpty() ? number : QStringLiteral("\"%1\" (%2)").arg(shown, number);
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

QByteArray toAnsiReadable(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        const char c = toAnsiChar(text.at(i), &ok);
        if (ok) {
            out.append(c);
            continue;
        }
        char32_t code = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        out += "<U+" + QByteArray::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, '0') + '>';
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
