/*
 * Composes the texts the program shows about itself from the three release numbers, which come
 * from build constants, and looks up the edition through Tools.
 */
#include "ProgramVersion.h"

#include "Tools.h"

namespace ProgramVersion {

int Major() { return CORVANTA_VERSION_MAJOR; }
int Minor() { return CORVANTA_VERSION_MINOR; }
int Revision() { return CORVANTA_VERSION_REVISION; }

namespace {
// Joins the numbers with dots, so 3, 1 and 4 give "3.1.4"; ReleaseText() and AppName() share it
// and cannot disagree.
QString numbers()
{
    return QString::number(Major()) + QLatin1Char('.') + QString::number(Minor()) + QLatin1Char('.')
           + QString::number(Revision());
}
} // namespace

QString ReleaseText()
{
    return QStringLiteral("Release ") + numbers();
}

QString Title()
{
    return QStringLiteral("Corvanta");
}

QString AppName(CustomerVersion edition)
{
    // The edition that only breaks gets the return after the switch, as does a value outside the
    // enumeration.
    switch (edition) {
    case CustomerVersion::Brevio:
        return QStringLiteral("Selvar Manager rel. ") + numbers();
    case CustomerVersion::Castrane:
        return QStringLiteral("Castrane Control Manager rel. ") + numbers();
    case CustomerVersion::Quorvel:
        break;
    }
    return QStringLiteral("Corvanta rel. ") + numbers();
}

QString LegalCopyright()
{
    return QStringLiteral("Copyright \u00A9 the Corvanta developers. All rights reserved.");
}

QString FileDescription()
{
    return QStringLiteral("Amplifier network control and monitoring");
}

CustomerVersion Edition()
{
    return Tools().GetCustomerVersion();
}

} // namespace ProgramVersion
