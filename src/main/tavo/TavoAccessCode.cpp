/*
 * Builds the ServicePassword for one of two kinds of access code from a SHA-256 digest, preferring
 * a well-formed one in the settings file to the one built in for that kind.
 */
#include "TavoAccessCode.h"

#include "ProfileIni.h"
#include "ProgramFolder.h"

#include <QRegularExpression>

namespace tavoeditors {
namespace {
// Digests of the factory codes.
const QString kAdvancedDigest = QStringLiteral("9887bdfc759b0d685eeec97b4d731893dc0bba9f50b3fa4a1243e88fedf81fa3");
const QString kEqualizerDigest = QStringLiteral("1a6ca861facd4b6adf0c76491f5eee2a19a2f09fa1bcff97c3e7e371fb3e7ce3");
} // namespace

tech::ServicePassword accessCode(AccessCodeKind kind, const QString &settingsFile)
{
    const bool advanced = kind == AccessCodeKind::Advanced;
    const QString file = settingsFile.isEmpty()
                             ? platform::resolveCaseInsensitive(platform::programFolder(), QStringLiteral("settings.ini"))
                             : settingsFile;
    const platform::ProfileIni ini(file);
    const QString stored = ini.readString(QStringLiteral("TAVO"),
                                          advanced ? QStringLiteral("AdvancedCodeSHA256")
                                                   : QStringLiteral("EqualizerCodeSHA256"),
                                          QString(), 100)
                               .trimmed();
    static const QRegularExpression sha256(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Only a text of exactly 64 hex digits, the length of a 32-byte digest, is taken, in upper or
    // lower case. Blanks around it are trimmed beforehand, as the anchored pattern would reject
    // them. Anything else falls through to the built-in digest.
    if (sha256.match(stored).hasMatch())
        return tech::ServicePassword::fromDigestHex(stored);
    return tech::ServicePassword::fromDigestHex(advanced ? kAdvancedDigest : kEqualizerDigest);
}

} // namespace tavoeditors
