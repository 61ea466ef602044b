#pragma once
// The program's text files are single-byte Windows-1252 text. These convert
// between that and QString at the edges; bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the matching C1 control so every byte
// survives a round trip.
#include <QByteArray>
#include <QString>

namespace platform {

QString fromAnsi(const QByteArray &bytes);
QByteArray toAnsi(const QString &text); // characters outside the code page become '?'
char toAnsiChar(QChar c, bool *ok = nullptr);

} // namespace platform
