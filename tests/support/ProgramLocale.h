#pragma once
// The locale a test runs the program under, as LANG would give it: QLocale's
// default and the C library's locale both, for the life of the object.
#include <QByteArray>
#include <QLocale>
#include <vector>

namespace testenv {

// The locales every number and date that the program writes and reads back is
// tried under, as LANG names them: point and comma decimals, U+2212 minus,
// bidi marks, Arabic, Persian and Devanagari digits.
const std::vector<const char *> &numberLocales();

// The locale's name without its codeset, for test names and messages.
QByteArray localeLabel(const char *lang);

class ProgramLocale
{
public:
    // Fails the running test when the C library cannot take the locale (the
    // build generates every locale of numberLocales()).
    explicit ProgramLocale(const char *lang);
    ~ProgramLocale();
    ProgramLocale(const ProgramLocale &) = delete;
    ProgramLocale &operator=(const ProgramLocale &) = delete;

private:
    QLocale m_locale;
    QByteArray m_cLocale;
};

} // namespace testenv
