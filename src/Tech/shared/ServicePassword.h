#pragma once
// The password that opens the service entry of the technical assistant panels.
// It is a setting: section [Service] of settings.ini may hold the SHA-256 of
// another password as PasswordSHA256 (64 hex digits); without a usable entry
// the factory password applies. Only the digest is kept in memory, and neither
// the password nor its digest is ever logged.
#include <QByteArray>
#include <QString>

namespace tech {

class ServicePassword
{
public:
    // The factory password.
    ServicePassword();

    static ServicePassword fromText(const QString &password);
    // A digest as 64 hex digits (either case); the factory password when the
    // text is not one.
    static ServicePassword fromDigestHex(const QString &hex);
    // From [Service] PasswordSHA256 of the ini file; the factory password when
    // the file, the key or a usable digest is missing.
    static ServicePassword fromSettings(const QString &iniFile);

    // True when the answer is the password, character for character. An empty
    // answer never matches.
    bool matches(const QString &answer) const;

    // The digest that a settings file holds for a password.
    static QString digestHex(const QString &password);

private:
    explicit ServicePassword(const QByteArray &digest) : m_digest(digest) {}
    static QByteArray digestOf(const QString &password);

    QByteArray m_digest;
};

} // namespace tech
