/*
 * Switches Qt's default locale and the C library's together, and puts both back on destruction.
 * Objects may be nested but must not overlap, since each restores what it found.
 */
#include "ProgramLocale.h"

#include <clocale>
#include <gtest/gtest.h>

namespace testenv {

const std::vector<const char *> &numberLocales()
{
    static const std::vector<const char *> locales = {
        "C", "en_US.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", "sv_SE.UTF-8",
        "fi_FI.UTF-8", "he_IL.UTF-8", "ar_EG.UTF-8", "fa_IR.UTF-8", "mr_IN.UTF-8",
    };
    return locales;
}

QByteArray localeLabel(const char *lang)
{
    QByteArray name(lang);
    const qsizetype dot = name.indexOf('.');
    return dot < 0 ? name : name.left(dot);
}

// setlocale() with a null locale only asks for the current one; its answer is copied because later
// setlocale() calls may overwrite that string.
ProgramLocale::ProgramLocale(const char *lang)
    : m_locale(QLocale()), m_cLocale(std::setlocale(LC_ALL, nullptr))
{
    const QByteArray label = localeLabel(lang);
    QLocale::setDefault(label == "C" ? QLocale::c() : QLocale(QString::fromLatin1(label)));
    if (!std::setlocale(LC_ALL, lang))
        ADD_FAILURE() << "the C library has no locale " << lang << " (LOCPATH=" << qgetenv("LOCPATH").constData()
                      << ")";
}

ProgramLocale::~ProgramLocale()
{
    std::setlocale(LC_ALL, m_cLocale.constData());
    QLocale::setDefault(m_locale);
}

} // namespace testenv
