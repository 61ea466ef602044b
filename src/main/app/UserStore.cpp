/*
 * Keeps the user accounts in an ini file whose section names, key names and values are XORed byte
 * by byte with one key, and checks logins against them. The calls that read or change accounts
 * each parse the file into a fresh Contents and work on numbered slots, 1 to MaxUsers, so nothing
 * parsed is kept between calls. The changing ones end in save, which also replaces passwords still
 * stored as themselves by PBKDF2 records and writes only when the bytes differ. Login works on a
 * list already fetched, not on the file. An unreadable file yields empty lists and zero counts, so
 * isReadable has to be asked first.
 */
#include "UserStore.h"

#include "SettingsFile.h"

#include "AnsiText.h"
#include "ProfileIni.h"
#include "ProgramFolder.h"
#include "SafeFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr char KeyName[] = "NAME";
constexpr char KeyLastName[] = "LAST NAME";
constexpr char KeyPassword[] = "PASSWORD";           // older files: the password itself
constexpr char KeyPasswordHash[] = "PASSWORD HASH";
constexpr char KeyAdministrator[] = "SYSTEM ADMINISTRATOR";
constexpr char KeyExpireDate[] = "EXPIRE DATE";

// Everything but the name pair, which a freed slot must not keep either.
constexpr const char *AccountKeys[] = {KeyPassword, KeyPasswordHash, KeyAdministrator, KeyExpireDate};

// First field of a stored record. Changing this text or DerivedKeyBytes makes fromRecord reject
// the records already on disk; SaltBytes may change, since each record carries its own salt.
constexpr char HashScheme[] = "pbkdf2-sha256";
constexpr int SaltBytes = 16;
constexpr int DerivedKeyBytes = 32;

// The ini accessor reads values into a 100-character buffer.
constexpr int ValueCut = 99;

// XOR with one byte is its own inverse, so the same call scrambles and restores. The argument is a
// copy; the caller's bytes stay as they were.
QByteArray scramble(QByteArray bytes, quint8 key)
{
    for (char &c : bytes)
        c = static_cast<char>(static_cast<quint8>(c) ^ key);
    return bytes;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Same length in, same time out: the loop never stops early.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Only the length can end the comparison early; both callers compare digests or keys of fixed
    // size, so it tells nothing about the password.
    if (a.size() != b.size())
        return false;
    // Volatile keeps the compiler from leaving the loop once a difference is known.
    volatile quint8 difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | (static_cast<quint8>(a.at(i)) ^ static_cast<quint8>(b.at(i)));
    return difference == 0;
}

// The password goes in as UTF-8, so unlike the names it is not limited to ANSI characters or to
// ValueCut.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, DerivedKeyBytes);
}

// Blanks only, as the login compares names.
QString trimBlanks(const QString &text)
{
    // Needed because displayName joins the two names with a blank: an account with only a last
    // name would otherwise end in one and not match the trimmed choice.
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

QByteArray plainDigest(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

// --- passwords -----------------------------------------------------------------

StoredPassword StoredPassword::hashed(const QString &password, int iterations)
{
    // A fresh random salt is drawn each time, so hashing the same password twice gives two
    // different records.
    StoredPassword p;
    p.m_kind = Kind::Hashed;
    p.m_iterations = iterations;
    p.m_salt.resize(SaltBytes);
    QRandomGenerator::system()->generate(p.m_salt.begin(), p.m_salt.end());
    p.m_key = derive(password, p.m_salt, iterations);
    return p;
}

// Reads "scheme$iterations$salt$key" back. Anything malformed gives a default-constructed password
// rather than an error, and the caller does not fall back to the plain key.
StoredPassword StoredPassword::fromRecord(const QString &record)
{
    const QStringList parts = record.split(QLatin1Char('$'));
    // Base64 text never contains "$", so a well-formed record splits into exactly four parts.
    if (parts.size() != 4 || parts.at(0) != QLatin1String(HashScheme))
        return {};
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The upper limit bounds what one login attempt can cost, whatever number the file holds.
    if (!ok || iterations < 1 || iterations > UserStore::MaxPasswordIterations)
        return {};
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The key must have the length derive produces, or the comparison in matches could never
    // succeed. The salt may have any length but zero.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != DerivedKeyBytes)
        return {};
    StoredPassword p;
    p.m_kind = Kind::Hashed;
    p.m_iterations = iterations;
    p.m_salt = salt.decoded;
    p.m_key = key.decoded;
    return p;
}

StoredPassword StoredPassword::plain(const QString &password)
{
    StoredPassword p;
    p.m_kind = Kind::Plain;
    // Only its digest is kept, so that the comparison takes the same time
    // whatever the lengths.
    p.m_key = plainDigest(password);
    return p;
}

bool StoredPassword::matches(const QString &typed) const
{
    switch (m_kind) {
    case Kind::Hashed:
        return equalInConstantTime(derive(typed, m_salt, m_iterations), m_key);
    case Kind::Plain:
        return equalInConstantTime(plainDigest(typed), m_key);
    case Kind::None:
        break;
    }
    return false;
}

QString StoredPassword::record() const
{
    // Only a hashed password has a record; the other kinds give an empty text, which account and
    // tidy would take for a missing one. A record made by hashed fits the 99 characters of a
    // value: 13 for the scheme, 3 separators, 24 for the salt and 44 for the key make 84, leaving
    // 15 for the iterations.
    if (m_kind != Kind::Hashed)
        return QString();
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(HashScheme))
        .arg(m_iterations)
        .arg(QString::fromLatin1(m_salt.toBase64()), QString::fromLatin1(m_key.toBase64()));
}

// --- accounts ------------------------------------------------------------------

QString UserAccount::displayName() const
{
    return lastName + QLatin1Char(' ') + name;
}

bool UserAccount::isValidAt(const QDateTime &now) const
{
    if (expireDate.isEmpty())
        return true;
    const QDate date = QDate::fromString(expireDate, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return false;
    // The account ends as its expiry day begins: with 2030-05-10 the last valid moment is just
    // before midnight at the end of 2030-05-09. No date means no expiry, while a date that cannot
    // be parsed counts as expired.
    return now < QDateTime(date, QTime(0, 0));
}

// --- the file --------------------------------------------------------------------

// One reading of the file, changed in memory and saved as a whole.
class UserStore::Contents
{
public:
    Contents(const QString &fileName, quint8 key)
        : m_key(key)
    {
        m_path = platform::ProfileIni(fileName).resolvedPath();
        m_exists = !m_path.isEmpty() && QFileInfo::exists(m_path);
        QByteArray bytes;
        // A missing file counts as readable and empty, so the first account can create it. A path
        // that cannot be resolved counts as unreadable and leaves no reason text.
        m_readable = !m_path.isEmpty() && (!m_exists || platform::readWholeFile(m_path, bytes, &m_unread));
        if (!m_readable)
            bytes.clear();
        m_document = platform::ProfileIniDocument(bytes);
        m_asRead = bytes;
    }

    bool readable() const { return m_readable; }
    // Why the file could not be read (empty when it could).
    const QString &unread() const { return m_unread; }
    // Compares whole contents, so edits that end in the same bytes do not cause a write.
    bool changed() const { return m_document.contents() != m_asRead; }
    const QString &path() const { return m_path; }
    QByteArray bytes() const { return m_document.contents(); }

    // The stored bytes, still scrambled; empty when missing.
    QByteArray raw(int slot, const char *key) const
    {
        // Section and key names are scrambled in the file too, so both are scrambled before the
        // lookup. A failed lookup leaves the value empty, the same as a key stored empty.
        QByteArray value;
        m_document.findValue(section(slot), scramble(key, m_key), &value);
        return value.left(ValueCut);
    }

    QString value(int slot, const char *key) const
    {
        return platform::fromAnsi(scramble(raw(slot, key), m_key));
    }

    // Either name is enough to occupy a slot; leftover password or expiry values do not count.
    bool occupied(int slot) const
    {
        return !raw(slot, KeyName).isEmpty() || !raw(slot, KeyLastName).isEmpty();
    }

    // Exact comparison, case and blanks included, unlike Login. An empty pair matches every free
    // slot, so callers test occupied first.
    bool holds(int slot, const QString &name, const QString &lastName) const
    {
        return value(slot, KeyName) == name && value(slot, KeyLastName) == lastName;
    }

    // Gaps are reused: with slots 1 and 3 occupied it gives 2. Zero means that all slots are
    // taken.
    int firstFreeSlot() const
    {
        for (int slot = 1; slot <= MaxUsers; ++slot)
            if (!occupied(slot))
                return slot;
        return 0;
    }

    UserAccount account(int slot) const
    {
        UserAccount a;
        a.slot = slot;
        a.name = value(slot, KeyName);
        a.lastName = value(slot, KeyLastName);
        const QString record = value(slot, KeyPasswordHash);
        // The older PASSWORD key counts only when there is no hash record at all; a damaged record
        // does not bring it back into use.
        a.password = record.isEmpty() ? StoredPassword::plain(value(slot, KeyPassword))
                                      : StoredPassword::fromRecord(record);
        a.administrator = value(slot, KeyAdministrator) == QLatin1String("1");
        a.expireDate = value(slot, KeyExpireDate);
        return a;
    }

    // Why the text cannot be stored as a value, or empty when it can.
    QString unstorable(const QString &text, const char *what) const
    {
        if (const QString why = platform::nonAnsiReason(text); !why.isEmpty())
            return QStringLiteral("The %1 cannot be stored. %2").arg(QLatin1String(what), why);
        const QByteArray plain = platform::toAnsi(text);
        // Measured in ANSI bytes against the cut raw applies, since a longer value would come back
        // shortened.
        if (plain.size() > ValueCut)
            return QStringLiteral("The %1 is longer than %2 characters.").arg(QLatin1String(what)).arg(ValueCut);
        const QByteArray scrambled = scramble(plain, m_key);
        for (qsizetype i = 0; i < scrambled.size(); ++i) {
            const char c = scrambled.at(i);
            // These bytes would break or end the line in the file. Which characters are hit
            // depends on the key: with 200, byte 194 becomes a line feed (194 XOR 200 = 10) and
            // byte 200 becomes zero.
            if (c == '\n' || c == '\r' || c == '\0')
                return QStringLiteral("The character \"%1\" cannot be stored in the %2.")
                    .arg(i < text.size() ? QString(text.at(i)) : QString(), QLatin1String(what));
        }
        return QString();
    }

    // The text must have passed unstorable first; the assertion is gone in release builds. For
    // example, with key 200 a value starting with byte 232 scrambles to a leading blank (232 XOR
    // 200 = 32) and is therefore quoted.
    void set(int slot, const char *key, const QString &text)
    {
        Q_ASSERT(unstorable(text, key).isEmpty());
        QByteArray value = scramble(platform::toAnsi(text), m_key);
        // The ini layer trims blanks around a value and strips one pair of
        // quotes; a scrambled value that would lose either is quoted.
        if (!value.isEmpty()
            && (isBlank(value.front()) || isBlank(value.back())
                || (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())))
            value = '"' + value + '"';
        m_document.setValue(section(slot), scramble(key, m_key), value);
    }

    void clear(int slot, const char *key)
    {
        // Empties the value instead of removing the key. An absent or already empty key is left
        // alone, so that clearing does not by itself make the contents count as changed.
        if (!raw(slot, key).isEmpty())
            m_document.setValue(section(slot), scramble(key, m_key), QByteArray());
    }

    // The other accounts keep their slot numbers; nothing is moved up to fill the gap.
    void free(int slot)
    {
        clear(slot, KeyName);
        clear(slot, KeyLastName);
        for (const char *key : AccountKeys)
            clear(slot, key);
    }

    // Hashes every password still kept as itself and empties what freed slots
    // still hold; a damaged hash record is left as it is (it matches nothing).
    void tidy(int iterations)
    {
        for (int slot = 1; slot <= MaxUsers; ++slot) {
            if (!occupied(slot)) {
                for (const char *key : AccountKeys)
                    clear(slot, key);
                continue;
            }
            if (raw(slot, KeyPasswordHash).isEmpty())
                set(slot, KeyPasswordHash, StoredPassword::hashed(value(slot, KeyPassword), iterations).record());
            // Must come after the hashing above, which reads the password from this key.
            clear(slot, KeyPassword);
        }
    }

private:
    QByteArray section(int slot) const { return scramble(QByteArray::number(slot), m_key); }

    quint8 m_key;
    QString m_path;
    bool m_exists = false;
    bool m_readable = false;
    QString m_unread;
    // Held by section, so that a save, which looks at every slot, costs about
    // one pass over the file rather than one per key.
    platform::ProfileIniDocument m_document;
    // Set once, at construction, and not renewed by a save: one Contents serves one read and at
    // most one save.
    QByteArray m_asRead;
};

QString UserStore::defaultPath()
{
    return platform::programFilePath(QStringLiteral("Users.pwd"));
}

// The key must be the one the user file was written with, since sections and keys are looked up
// under it; nothing here rescrambles an existing file.
int UserStore::scrambleKeyFrom(const SettingsFile &settings)
{
    const qint16 key = settings.readWholeNumber(Setting::UserStoreKey).value_or(DefaultScrambleKey);
    // From 128 up the key has its top bit set, so ASCII text scrambles to bytes of 128 and above
    // and cannot turn into line breaks, blanks, quotes or brackets. A setting of 127 or 256 gives
    // the default instead.
    return key >= 128 && key <= 255 ? key : DefaultScrambleKey;
}

UserStore UserStore::programStore()
{
    return UserStore(defaultPath(), scrambleKeyFrom(SettingsFile()));
}

UserStore::UserStore(const QString &fileName, int scrambleKey, int iterations)
    : m_fileName(fileName)
    , m_key(static_cast<quint8>(scrambleKey))
    , m_iterations(iterations)
{
    // Checked on the int, because the cast above would silently wrap a larger key.
    Q_ASSERT(scrambleKey >= 0 && scrambleKey <= 255);
    // With more iterations than this, fromRecord would refuse the records this store writes.
    Q_ASSERT(iterations >= 1 && iterations <= MaxPasswordIterations);
}

QString UserStore::Cripta(const QString &text) const
{
    // Applying it twice gives the text back as long as its characters survive the conversion to
    // ANSI and back.
    return platform::fromAnsi(scramble(platform::toAnsi(text), m_key));
}

UserStoreResult UserStore::save(Contents &contents) const
{
    // The contents of an unreadable file are an empty document; writing that would wipe the
    // accounts.
    if (!contents.readable())
        return {UserStoreResult::Status::WriteFailed,
                QStringLiteral("The user file %1 cannot be read (%2), so it is not changed.")
                    .arg(contents.path(), contents.unread())};
    // Runs before the change test, so a file that only needs its old passwords hashed is written
    // too.
    contents.tidy(m_iterations);
    if (!contents.changed())
        return {};
    QString why;
    if (!platform::saveFileAtomically(contents.path(), contents.bytes(), &why))
        return {UserStoreResult::Status::WriteFailed,
                QStringLiteral("The user file %1 cannot be written: %2").arg(contents.path(), why)};
    return {};
}

namespace {

UserStoreResult refused(const QString &why)
{
    return {UserStoreResult::Status::Refused, why};
}

} // namespace

UserStoreResult UserStore::AddUser(const QString &name, const QString &lastName, const QString &password,
                                   bool administrator, const QDate &expiry)
{
    // The empty old pair tells ReplaceUser to free nothing. An account with the same names is not
    // looked for here; UserExist answers that.
    return ReplaceUser(QString(), QString(), name, lastName, password, administrator, expiry);
}

// Everything happens in memory until save, so a refusal or a full store leaves the file as it was.
// If the old pair is not found, the new account is still added.
UserStoreResult UserStore::ReplaceUser(const QString &oldName, const QString &oldLastName, const QString &name,
                                       const QString &lastName, const QString &password, bool administrator,
                                       const QDate &expiry)
{
    Contents contents(m_fileName, m_key);
    if (name.isEmpty() && lastName.isEmpty())
        return refused(QStringLiteral("The name or the last name must be filled."));
    for (const auto &[text, what] : {std::pair{name, "name"}, std::pair{lastName, "last name"}}) {
        const QString why = contents.unstorable(text, what);
        if (!why.isEmpty())
            return refused(why);
    }
    // A new account frees nothing: no occupied slot holds an empty pair.
    if (!oldName.isEmpty() || !oldLastName.isEmpty())
        for (int slot = 1; slot <= MaxUsers; ++slot)
            if (contents.occupied(slot) && contents.holds(slot, oldName, oldLastName))
                contents.free(slot);
    // Searched after the old account is freed, so a replacement works in a full store. The account
    // may move: replacing slot 5 while slot 2 is free puts it in 2.
    const int slot = contents.firstFreeSlot();
    if (slot == 0)
        return {UserStoreResult::Status::Full, FullMessage};
    contents.set(slot, KeyName, name);
    contents.set(slot, KeyLastName, lastName);
    contents.clear(slot, KeyPassword);
    contents.set(slot, KeyPasswordHash, StoredPassword::hashed(password, m_iterations).record());
    contents.set(slot, KeyAdministrator, administrator ? QStringLiteral("1") : QStringLiteral("0"));
    // An invalid date is stored as an empty value, which isValidAt reads as no expiry.
    contents.set(slot, KeyExpireDate, expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    return save(contents);
}

// Frees every slot with this exact pair. Without a match it still goes through save, which may
// write the tidying alone.
UserStoreResult UserStore::RemoveUser(const QString &name, const QString &lastName)
{
    Contents contents(m_fileName, m_key);
    for (int slot = 1; slot <= MaxUsers; ++slot)
        if (contents.occupied(slot) && contents.holds(slot, name, lastName))
            contents.free(slot);
    return save(contents);
}

UserStoreResult UserStore::RemoveAllUsers()
{
    Contents contents(m_fileName, m_key);
    for (int slot = 1; slot <= MaxUsers; ++slot)
        contents.free(slot);
    return save(contents);
}

QList<UserAccount> UserStore::GetUsers() const
{
    const Contents contents(m_fileName, m_key);
    QList<UserAccount> accounts;
    // Accounts come in slot order without gaps, so a list index is not a slot number; the slot is
    // kept in each account.
    for (int slot = 1; slot <= MaxUsers; ++slot)
        if (contents.occupied(slot))
            accounts.append(contents.account(slot));
    return accounts;
}

bool UserStore::IsAdministrator(const QString &name, const QString &lastName) const
{
    const Contents contents(m_fileName, m_key);
    // When several slots hold the same pair, the lowest one decides.
    for (int slot = 1; slot <= MaxUsers; ++slot)
        if (contents.occupied(slot) && contents.holds(slot, name, lastName))
            return contents.account(slot).administrator;
    return false;
}

// Also 0 for an unreadable file, which is why AfterSplash tests isReadable before it opens the
// program without a login.
qint16 UserStore::NumTotUsers() const
{
    const Contents contents(m_fileName, m_key);
    qint16 count = 0;
    for (int slot = 1; slot <= MaxUsers; ++slot)
        if (contents.occupied(slot))
            ++count;
    return count;
}

// Counts expired administrators and those with a damaged password record as well.
qint16 UserStore::NumAdministrators() const
{
    qint16 count = 0;
    for (const UserAccount &account : GetUsers())
        if (account.administrator)
            ++count;
    return count;
}

bool UserStore::UserExist(const QString &name, const QString &lastName) const
{
    const Contents contents(m_fileName, m_key);
    for (int slot = 1; slot <= MaxUsers; ++slot)
        if (contents.occupied(slot) && contents.holds(slot, name, lastName))
            return true;
    return false;
}

bool UserStore::isReadable() const
{
    return Contents(m_fileName, m_key).readable();
}

QString UserStore::unreadableReason() const
{
    // Reads the file again, apart from any earlier isReadable call. It can be empty even for an
    // unreadable store, when the path could not be resolved.
    return Contents(m_fileName, m_key).unread();
}

// Returns the index in accounts of the first candidate that passes, or -1. The picked index only
// sets which candidate is tried first; it is ignored when that account does not show the chosen
// name.
int UserStore::Login(const QList<UserAccount> &accounts, const QString &chosen, const QString &typed,
                     const QDateTime &now, int picked)
{
    const QString wanted = trimBlanks(chosen);
    QList<qsizetype> order;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (trimBlanks(accounts.at(i).displayName()) == wanted)
            order.append(i);
    }
    // Two accounts may show the same name; the one picked from the list is
    // the one meant, and it must be reachable whatever the budget left for it.
    if (const qsizetype at = order.indexOf(picked); at > 0)
        order.move(at, 0);
    qint64 spent = 0;
    bool tried = false;
    for (const qsizetype i : std::as_const(order)) {
        const UserAccount &account = accounts.at(i);
        if (account.password.isDamaged()) {
            qWarning("Login: the account in slot %d is passed over: its password record is damaged", account.slot);
            continue;
        }
        // The expiry costs nothing and decides as much as the password: it
        // goes first, so that no key is derived for an account that cannot
        // log in anyway.
        if (!account.isValidAt(now))
            continue;
        const int rounds = account.password.rounds();
        // The first password check is made whatever it costs; later ones only while the total
        // stays within the limit. If two candidates each need 60 percent of it, the second is
        // skipped, but a cheaper one after it can still be checked.
        if (tried && spent + rounds > MaxPasswordIterations) {
            qWarning("Login: the account in slot %d is passed over: this login has checked as many password rounds "
                     "as it may",
                     account.slot);
            continue;
        }
        tried = true;
        spent += rounds;
        if (account.password.matches(typed))
            return static_cast<int>(i);
    }
    return -1;
}
