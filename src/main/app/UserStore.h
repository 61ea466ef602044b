#pragma once
// Users.pwd: the operator accounts the login checks, at most 200, one per slot.
//
// Layout: ini sections "1" to "200", each with the keys NAME, LAST NAME,
// SYSTEM ADMINISTRATOR ("1"/"0") and EXPIRE DATE ("yyyy-mm-dd" or empty), and
// the password. Every section name, key name and value is scrambled character
// by character (exclusive-or of its Windows-1252 code with the store key, a
// setting whose default is 143). A slot is free when its NAME and LAST NAME are
// both empty; accounts are told apart by the exact (name, last name) pair.
//
// Passwords are never kept in a form that gives them back: the key
// PASSWORD HASH holds "pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and
// derived key in base64, so the record is plain ASCII and scrambles into bytes
// the ini layer never splits or trims on), a PBKDF2-HMAC-SHA256 digest with a
// random 16-byte salt per account. Files written before hashing keep the
// password itself, scrambled, under PASSWORD; such an account still logs in,
// and the next write of the store replaces it by its hash. Every write also
// empties whatever a freed slot still held.
//
// The store keeps nothing in memory: each call reads the file, and each change
// is saved in one replacement of the file (temporary file renamed over it), so
// an edit never leaves half an account behind. A change that cannot be saved
// says why and leaves the file as it was.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class SettingsFile;

// A stored password: a salted hash, or the plain password of an older file.
// Copies hold no more than the file did.
class StoredPassword
{
public:
    StoredPassword() = default; // matches nothing

    static StoredPassword hashed(const QString &password, int iterations);
    // The record of PASSWORD HASH; a damaged record matches nothing.
    static StoredPassword fromRecord(const QString &record);
    static StoredPassword plain(const QString &password);

    // Compares in time that does not depend on where the texts differ.
    bool matches(const QString &typed) const;

    bool isPlain() const { return m_kind == Kind::Plain; }
    // A PASSWORD HASH record that could not be read (a count above the cap
    // among them): it matches nothing.
    bool isDamaged() const { return m_kind == Kind::None; }
    // The key-derivation rounds one check costs; a plain password's digest
    // costs next to nothing.
    int rounds() const { return m_kind == Kind::Hashed ? m_iterations : 0; }
    QString record() const;   // the PASSWORD HASH text; empty unless hashed

private:
    enum class Kind { None, Plain, Hashed };
    Kind m_kind = Kind::None;
    QByteArray m_salt;
    QByteArray m_key;     // derived key, or the SHA-256 of a plain password
    int m_iterations = 0;
};

struct UserAccount
{
    int slot = 0;
    QString name;
    QString lastName;
    StoredPassword password;
    bool administrator = false;   // SYSTEM ADMINISTRATOR "1"; anything else is a plain user
    QString expireDate;           // as stored: "yyyy-mm-dd", or empty for never

    // The login list's text: last name, a blank, name.
    QString displayName() const;
    // Accepted before the first moment of its expiry day; an expiry text that is
    // not a date refuses the account.
    bool isValidAt(const QDateTime &now) const;
};

struct UserStoreResult
{
    enum class Status { Ok, Full, Refused, WriteFailed };
    Status status = Status::Ok;
    QString reason;   // for the person: why nothing was stored
    explicit operator bool() const { return status == Status::Ok; }
};

class UserStore
{
public:
    static constexpr int MaxUsers = 200;
    static constexpr int DefaultScrambleKey = 143;
    // PBKDF2-HMAC-SHA256 rounds of a new hash. Qt's PBKDF2 was measured at 8
    // to 12 microseconds a round on one core of a busy machine, so this takes
    // about a second: a login checks one account, so the wait is bearable,
    // while a guess costs an attacker the same 100,000 rounds. Each record
    // carries its own count, so raising it later keeps old accounts.
    static constexpr int PasswordIterations = 100000;
    // Records asking for more are taken as damaged, and one login derives no
    // more rounds than this in all (see Login), so that a tampered file
    // cannot stall the login: at the slowest figure above it stays under 2 s.
    static constexpr int MaxPasswordIterations = 150000;
    static_assert(PasswordIterations <= MaxPasswordIterations, "the program's own records must stay readable");

    static inline const QString FullMessage =
        QStringLiteral("Sorry, you have reached the maximum number of users.");

    // Users.pwd in the program folder.
    static QString defaultPath();
    // The store key of settings.ini ([Users] ScrambleKey); a value outside 128
    // to 255 gives the default, as only those keep every plain ASCII character
    // of the fixed section and key names clear of the ini layer's separators.
    static int scrambleKeyFrom(const SettingsFile &settings);
    // The program's store: defaultPath() with the key from settings.ini.
    static UserStore programStore();

    explicit UserStore(const QString &fileName = defaultPath(), int scrambleKey = DefaultScrambleKey,
                       int iterations = PasswordIterations);

    QString fileName() const { return m_fileName; }

    QString Cripta(const QString &text) const;
    QString DeCripta(const QString &text) const { return Cripta(text); }

    // Writes a new account into the first free slot. The expiry is none for a
    // null date. Full (FullMessage), Refused (a name the file cannot hold) or
    // WriteFailed leave the file unchanged.
    UserStoreResult AddUser(const QString &name, const QString &lastName, const QString &password,
                            bool administrator, const QDate &expiry);
    // An edited account: frees every slot of the old pair and writes the new
    // account into the first free slot, in one save.
    UserStoreResult ReplaceUser(const QString &oldName, const QString &oldLastName, const QString &name,
                                const QString &lastName, const QString &password, bool administrator,
                                const QDate &expiry);
    // Frees every slot holding the pair; a freed slot keeps none of its keys.
    UserStoreResult RemoveUser(const QString &name, const QString &lastName);
    UserStoreResult RemoveAllUsers();

    // The accounts in slot order.
    QList<UserAccount> GetUsers() const;
    bool IsAdministrator(const QString &name, const QString &lastName) const;
    qint16 NumTotUsers() const;
    qint16 NumAdministrators() const;
    bool UserExist(const QString &name, const QString &lastName) const;

    // False when the file exists but cannot be read; it then reads as empty,
    // and every change is refused so that nothing overwrites it.
    bool isReadable() const;
    // Why the file cannot be read (empty when it can).
    QString unreadableReason() const;

    // The login: the index of the first account whose display name equals the
    // chosen text (both trimmed, exact case), which is valid now and whose
    // password equals the typed text exactly; -1 when none passes. picked is
    // the list entry the operator chose (-1 for none): when its name is the
    // chosen text, that account is tried first. One login derives keys for at
    // most MaxPasswordIterations rounds in all, so that a file of many
    // accounts of one name cannot stall it: an account whose check would go
    // past that is passed over (never the first one tried), and so is one
    // whose password record is damaged; both are logged.
    static int Login(const QList<UserAccount> &accounts, const QString &chosen, const QString &typed,
                     const QDateTime &now, int picked = -1);

private:
    class Contents;
    UserStoreResult save(Contents &contents) const;

    QString m_fileName;
    quint8 m_key;
    int m_iterations;
};
