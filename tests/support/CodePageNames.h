#pragma once
// Names operators give in their own languages: some the files' code page
// (Windows-1252) holds, some it cannot, with the character a refusal names.
#include <QString>
#include <QStringList>

#include <ostream>

namespace testenv {

struct CodePageName
{
    const char *name;
    const char *refused; // as the warning names it; nullptr: the name is kept
};

inline const CodePageName kCodePageNames[] = {
    {"Σκηνή", "\"Σ\" (U+03A3)"},  // Greek
    {"Сцена", "\"С\" (U+0421)"},  // Cyrillic
    {"Işık", "\"ş\" (U+015F)"},   // Turkish: the first letter fits, the second does not
    {"منصة", "\"م\" (U+0645)"},   // Arabic
    {"Scène", nullptr},
    {"Bühne 2", nullptr},
    {"Wedges", nullptr},
};

inline void PrintTo(const CodePageName &n, std::ostream *os) { *os << n.name; }

// The refusal as the message list shows it: "title|prompt".
inline QString codePageWarning(const char *refused)
{
    return QStringLiteral("Warning!|The character %1 cannot be used: the program's files and the amplifiers hold "
                          "only Western European (Windows-1252) characters.")
        .arg(QString::fromUtf8(refused));
}

} // namespace testenv
