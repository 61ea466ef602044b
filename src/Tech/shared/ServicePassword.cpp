/*
 * Turns passwords into SHA-256 digests and checks typed answers against the one digest an object
 * holds. The factory functions differ in where the digest comes from: a plain text, a hex string
 * or an ini file, the last passing through the hex check.
 */
#include "ServicePassword.h"

#include <ProfileIni.h>

#include <QCryptographicHash>
#include <QRegularExpression>

namespace tech {
namespace {
const QString kFactoryPassword = QStringLiteral("283954");
}

ServicePassword::ServicePassword() : m_digest(digestOf(kFactoryPassword)) {}

QByteArray ServicePassword::digestOf(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

QString ServicePassword::digestHex(const QString &password)
{
    return QString::fromLatin1(digestOf(password).toHex());
}

ServicePassword ServicePassword::fromText(const QString &password)
{
    return ServicePassword(digestOf(password));
}

ServicePassword ServicePassword::fromDigestHex(const QString &hex)
{
    // The format is checked up front because QByteArray::fromHex skips invalid characters instead
    // of reporting them, which would yield a digest of the wrong length.
    static const QRegularExpression sha256(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString trimmed = hex.trimmed();
    if (!sha256.match(trimmed).hasMatch())
        return ServicePassword();
    return ServicePassword(QByteArray::fromHex(trimmed.toLatin1()));
}

ServicePassword ServicePassword::fromSettings(const QString &iniFile)
{
    const platform::ProfileIni ini(iniFile);
    return fromDigestHex(ini.readString(QStringLiteral("Service"), QStringLiteral("PasswordSHA256"), QString(), 100));
}

bool ServicePassword::matches(const QString &answer) const
{
    // Tested before hashing, so an empty answer fails even when the stored digest is that of an
    // empty text.
    if (answer.isEmpty())
        return false;
    const QByteArray d = digestOf(answer);
    // Compare every byte whatever the first difference, so the time taken does
    // not tell how much of a guess was right.
    if (d.size() != m_digest.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < d.size(); ++i)
        diff |= static_cast<unsigned char>(d[i] ^ m_digest[i]);
    return diff == 0;
}

} // namespace tech
