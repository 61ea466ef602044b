#pragma once
// The program's text files are single-byte Windows-1252 text. These convert
// between that and QString at the edges; bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the matching C1 control so every byte
// survives a round trip.
#include <QByteArray>
#include <QString>

namespace platform {

QString fromAnsi(const QByteArray &bytes);
// Characters outside the code page become '?': only for text the program
// composed itself from code-page text, or that is matched, never stored.
QByteArray toAnsi(const QString &text);
char toAnsiChar(QChar c, bool *ok = nullptr);

// Where the first character of text that the code page cannot hold starts,
// or -1 when every character fits.
qsizetype firstNonAnsi(const QString &text);
// The character that starts at that index, for a person: "Σ" (U+03A3); a
// character beyond the basic plane is named whole, not by its halves.
QString characterName(const QString &text, qsizetype at);
// Why text cannot go into a file or to an amplifier, naming its first such
// character; empty when it can.
QString nonAnsiReason(const QString &text);
// For text only people read (logs, reports): numbers in ASCII digits, '-'
// and '.' whatever digits the screen shows them in, direction marks left
// out, and any other character outside the code page written as its number,
// "<U+03A3>", never as a '?' that hides it.
QByteArray toAnsiReadable(const QString &text);
// The bytes of text, or false (and *reason says why) when a character does
// not fit: for writers that must never store a '?' in a character's place.
bool toAnsiExact(const QString &text, QByteArray *bytes, QString *reason = nullptr);

} // namespace platform
