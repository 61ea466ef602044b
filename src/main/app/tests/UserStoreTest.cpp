#include "app/UserStore.h"

#include "app/SettingsFile.h"

#include "AnsiText.h"
#include "ProfileIni.h"
#include "SafeFile.h"
#include "FileSizeLimit.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr quint8 Key = 143;

// The layout written by hand, so that the tests do not read the store with
// its own code: every byte of names and values exclusive-or the key.
QByteArray scr(const QByteArray &plain, quint8 key = Key)
{
    QByteArray out = plain;
    for (char &c : out)
        c = static_cast<char>(static_cast<quint8>(c) ^ key);
    return out;
}

struct LegacySlot
{
    int slot;
    QByteArray name, lastName, password, administrator, expireDate;
};

// One account's section, its password under the key given.
QByteArray section(int slot, const QByteArray &name, const QByteArray &lastName, const QByteArray &passwordKey,
                   const QByteArray &password, const QByteArray &administrator, const QByteArray &expireDate)
{
    QByteArray out = '[' + scr(QByteArray::number(slot)) + "]\r\n";
    out += scr("NAME") + '=' + scr(name) + "\r\n";
    out += scr("LAST NAME") + '=' + scr(lastName) + "\r\n";
    out += scr(passwordKey) + '=' + scr(password) + "\r\n";
    out += scr("SYSTEM ADMINISTRATOR") + '=' + scr(administrator) + "\r\n";
    out += scr("EXPIRE DATE") + '=' + scr(expireDate) + "\r\n";
    return out;
}

// A file as the program wrote it before passwords were hashed.
QByteArray legacyFile(const QList<LegacySlot> &entries)
{
    QByteArray out;
    for (const LegacySlot &s : entries)
        out += section(s.slot, s.name, s.lastName, "PASSWORD", s.password, s.administrator, s.expireDate);
    return out;
}

struct HashedSlot
{
    int slot;
    QByteArray name, lastName;
    QString record; // PASSWORD HASH
};

// A file as the program writes it now, with password records given.
QByteArray hashedFile(const QList<HashedSlot> &entries)
{
    QByteArray out;
    for (const HashedSlot &s : entries)
        out += section(s.slot, s.name, s.lastName, "PASSWORD HASH", s.record.toLatin1(), "0", "");
    return out;
}

// The warnings logged while it lives.
class LoggedWarnings
{
public:
    LoggedWarnings() { s_lines.clear(); m_previous = qInstallMessageHandler(&LoggedWarnings::take); }
    ~LoggedWarnings() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void take(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

QByteArray fileBytes(const QString &path)
{
    QByteArray b;
    platform::readWholeFile(path, b);
    return b;
}

class UserStoreTest : public ::testing::Test
{
protected:
    // Few rounds keep the tests quick; one test checks the program's count.
    static constexpr int TestIterations = 1000;

    // The unscrambled value of a key of a slot, read with the ini layer alone.
    QByteArray stored(int slot, const QByteArray &key) const
    {
        QByteArray value;
        platform::ProfileIni::findValue(fileBytes(path), scr(QByteArray::number(slot)), scr(key), &value);
        return scr(value);
    }

    void add(const QString &name, const QString &lastName, const QString &password, bool admin = false,
             const QDate &expiry = QDate())
    {
        const UserStoreResult r = store.AddUser(name, lastName, password, admin, expiry);
        ASSERT_TRUE(r) << r.reason.toStdString();
    }

    QTemporaryDir dir;
    QString path = dir.filePath("Users.pwd");
    UserStore store{path, Key, TestIterations};
    const QDateTime now{QDate(2024, 5, 10), QTime(12, 0)};
};

const char *const AllKeys[] = {"NAME", "LAST NAME", "PASSWORD", "PASSWORD HASH", "SYSTEM ADMINISTRATOR",
                               "EXPIRE DATE"};

} // namespace

TEST_F(UserStoreTest, AMissingFileIsAStoreWithoutAccounts)
{
    EXPECT_TRUE(store.GetUsers().isEmpty());
    EXPECT_EQ(store.NumTotUsers(), 0);
    EXPECT_EQ(store.NumAdministrators(), 0);
    EXPECT_FALSE(store.IsAdministrator("Anna", "Rossi"));
    EXPECT_TRUE(store.isReadable());
    EXPECT_EQ(store.Cripta(""), "");
    // Every character of the code page comes back from scrambling twice.
    QByteArray all;
    for (int c = 0; c < 256; ++c)
        all.append(static_cast<char>(c));
    const QString text = platform::fromAnsi(all);
    EXPECT_EQ(store.DeCripta(store.Cripta(text)), text);
    EXPECT_EQ(platform::toAnsi(store.Cripta("NAME")), scr("NAME"));
}

TEST_F(UserStoreTest, TheLoginChecksNamePasswordAndCaseExactly)
{
    add("Anna", "Rossi", "Secret 1", true);
    add("Bruno", "Verdi", "", false);
    const QList<UserAccount> accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts.at(0).displayName(), "Rossi Anna");
    EXPECT_EQ(accounts.at(1).slot, 2);

    struct Case { const char *chosen; const char *typed; int index; };
    const Case cases[] = {
        {"Rossi Anna", "Secret 1", 0},
        {"  Rossi Anna ", "Secret 1", 0},   // blanks around the chosen name do not matter
        {"Rossi Anna", "secret 1", -1},     // letter case of the password
        {"Rossi Anna", "Secret 1 ", -1},    // a trailing blank of the password
        {"Rossi Anna", "", -1},
        {"rossi anna", "Secret 1", -1},     // letter case of the name
        {"Anna Rossi", "Secret 1", -1},
        {"Verdi Bruno", "", 1},             // an empty password is a password
        {"Verdi Bruno", " ", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserStore::Login(accounts, c.chosen, c.typed, now), c.index) << c.chosen << "/" << c.typed;

    EXPECT_TRUE(store.IsAdministrator("Anna", "Rossi"));
    EXPECT_FALSE(store.IsAdministrator("anna", "Rossi"));
    EXPECT_FALSE(store.IsAdministrator("Bruno", "Verdi"));
    EXPECT_TRUE(store.UserExist("Bruno", "Verdi"));
    EXPECT_FALSE(store.UserExist("Bruno", "verdi"));
    EXPECT_EQ(store.NumAdministrators(), 1);
}

TEST_F(UserStoreTest, PasswordsAreKeptOnlyAsSaltedHashes)
{
    add("Anna", "Rossi", "Secret 1", true);
    add("Carla", "Neri", "Secret 1");
    const QByteArray bytes = fileBytes(path);
    EXPECT_FALSE(bytes.contains("Secret"));
    EXPECT_FALSE(bytes.contains(scr("Secret")));
    EXPECT_TRUE(stored(1, "PASSWORD").isEmpty());

    const QByteArray first = stored(1, "PASSWORD HASH");
    const QByteArray second = stored(2, "PASSWORD HASH");
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$1000$")) << first.constData();
    EXPECT_NE(first.split('$').at(2), second.split('$').at(2)) << "every account has its own salt";
    EXPECT_NE(first.split('$').at(3), second.split('$').at(3));

    // The slot as the layout has it.
    EXPECT_EQ(stored(1, "NAME"), "Anna");
    EXPECT_EQ(stored(1, "LAST NAME"), "Rossi");
    EXPECT_EQ(stored(1, "SYSTEM ADMINISTRATOR"), "1");
    EXPECT_EQ(stored(2, "SYSTEM ADMINISTRATOR"), "0");
}

TEST(StoredPassword, TheProgramsHashAndDamagedRecords)
{
    const StoredPassword p = StoredPassword::hashed("Zoë 9", UserStore::PasswordIterations);
    EXPECT_TRUE(p.record().startsWith("pbkdf2-sha256$100000$"));
    // It must fit the 99 characters the ini accessor reads.
    EXPECT_LT(p.record().size(), 99);
    const StoredPassword back = StoredPassword::fromRecord(p.record());
    EXPECT_TRUE(back.matches("Zoë 9"));
    EXPECT_FALSE(back.matches("Zoe 9"));

    // A record that cannot be read matches nothing, the empty text included.
    const QStringList parts = StoredPassword::hashed("", 10).record().split('$');
    const QString salt = parts.at(2);
    const QString key = parts.at(3);
    const QString damaged[] = {
        "",
        "pbkdf2-sha1$10$" + salt + "$" + key,
        "pbkdf2-sha256$0$" + salt + "$" + key,
        "pbkdf2-sha256$99999999$" + salt + "$" + key,
        // Above the cap: a tampered count that would stall the login.
        "pbkdf2-sha256$" + QString::number(UserStore::MaxPasswordIterations + 1) + "$" + salt + "$" + key,
        "pbkdf2-sha256$x$" + salt + "$" + key,
        "pbkdf2-sha256$10$$" + key,
        "pbkdf2-sha256$10$" + salt + "$" + key.left(20),
        "pbkdf2-sha256$10$" + salt + "$!" + key.mid(1),
        "pbkdf2-sha256$10$" + salt,
    };
    EXPECT_TRUE(StoredPassword::fromRecord("pbkdf2-sha256$10$" + salt + "$" + key).matches(""));
    // The cap itself is still a record (not derived here: it takes a second).
    const QString atCap =
        "pbkdf2-sha256$" + QString::number(UserStore::MaxPasswordIterations) + "$" + salt + "$" + key;
    EXPECT_EQ(StoredPassword::fromRecord(atCap).record(), atCap);
    for (const QString &record : damaged)
        EXPECT_FALSE(StoredPassword::fromRecord(record).matches("")) << record.toStdString();
    EXPECT_FALSE(StoredPassword().matches(""));
}

// The cap is pinned with records really derived at their counts: without it
// the record above the cap would match its password.
TEST_F(UserStoreTest, ALoginDerivesNoMoreThanTheCapWhateverTheFileHolds)
{
    const int cap = UserStore::MaxPasswordIterations;
    const QString atCap = StoredPassword::hashed("right", cap).record();
    const QString aboveCap = StoredPassword::hashed("right", cap + 1).record();
    const QString cheap = StoredPassword::hashed("other", 10).record();
    ASSERT_TRUE(platform::saveFileAtomically(path, hashedFile({
                                                       {1, "Over", "Cap", aboveCap},
                                                       {2, "At", "Cap", atCap},
                                                       // A tampered file: one name, many accounts.
                                                       {3, "Anna", "Rossi", atCap},
                                                       {4, "Anna", "Rossi", atCap},
                                                       {5, "Anna", "Rossi", cheap},
                                                   })));
    const QList<UserAccount> accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 5);
    {
        LoggedWarnings log;
        EXPECT_EQ(UserStore::Login(accounts, "Cap Over", "right", now), -1);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().at(0).contains("slot 1")) << log.lines().at(0).toStdString();
        EXPECT_TRUE(log.lines().at(0).contains("damaged")) << log.lines().at(0).toStdString();
    }
    EXPECT_EQ(UserStore::Login(accounts, "Cap At", "right", now), 1);
    {
        // The first account of the name costs a whole cap; the others are
        // passed over, the one whose password was typed among them.
        LoggedWarnings log;
        EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna", "other", now), -1);
        EXPECT_EQ(log.lines().size(), 2) << log.lines().join('\n').toStdString();
    }
    // The entry picked from the list is checked first.
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna", "other", now, 4), 4);
    EXPECT_EQ(UserStore::Login(accounts, " Rossi Anna ", "other", now, 4), 4);
    // A pick of another name is no pick of this one.
    EXPECT_EQ(UserStore::Login(accounts, "Cap Over", "other", now, 4), -1);
}

TEST_F(UserStoreTest, AnExpiredOrUnreadableExpiryRefusesTheLogin)
{
    add("Anna", "Rossi", "pw", true, QDate(2024, 5, 10));   // today
    add("Bruno", "Verdi", "pw", false, QDate(2024, 5, 11)); // tomorrow
    add("Carla", "Neri", "pw");                              // never
    EXPECT_EQ(stored(1, "EXPIRE DATE"), "2024-05-10");
    EXPECT_EQ(stored(3, "EXPIRE DATE"), "");

    QList<UserAccount> accounts = store.GetUsers();
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna", "pw", now), -1);
    EXPECT_EQ(UserStore::Login(accounts, "Verdi Bruno", "pw", now), 1);
    EXPECT_EQ(UserStore::Login(accounts, "Neri Carla", "pw", now), 2);
    // From the first moment of the expiry day on.
    EXPECT_TRUE(accounts.at(1).isValidAt(QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59))));
    EXPECT_FALSE(accounts.at(1).isValidAt(QDateTime(QDate(2024, 5, 11), QTime(0, 0))));

    // Expiry texts that are not dates fail closed.
    for (const char *text : {"garbage", "2024-02-30", "10/05/2030", "2030-13-01"}) {
        UserAccount a = accounts.at(2);
        a.expireDate = text;
        EXPECT_FALSE(a.isValidAt(now)) << text;
    }
    ASSERT_TRUE(platform::saveFileAtomically(
        path, legacyFile({{1, "Anna", "Rossi", "pw", "1", "31/12/2099"}})));
    accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts.at(0).expireDate, "31/12/2099");
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna", "pw", now), -1);
}

TEST_F(UserStoreTest, TwoAccountsOfOneDisplayNameAreTriedInSlotOrder)
{
    // Two different pairs that the login list shows as "Rossi Anna Maria".
    add("Anna Maria", "Rossi", "first", false, QDate(2024, 1, 1));  // expired
    add("Maria", "Rossi Anna", "second", true);
    const QList<UserAccount> accounts = store.GetUsers();
    EXPECT_EQ(accounts.at(0).displayName(), accounts.at(1).displayName());
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna Maria", "first", now), -1);
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna Maria", "second", now), 1);
    EXPECT_FALSE(store.IsAdministrator("Anna Maria", "Rossi"));
    EXPECT_TRUE(store.IsAdministrator("Maria", "Rossi Anna"));
}

TEST_F(UserStoreTest, FreeingAnAccountClearsEveryKeyAndItsSlotIsReusedFirst)
{
    for (int i = 1; i <= 5; ++i)
        add(QString("User%1").arg(i), "Test", "pw", i == 3, QDate(2030, 1, i));
    ASSERT_TRUE(store.RemoveUser("User3", "Test"));
    for (const char *key : AllKeys)
        EXPECT_TRUE(stored(3, key).isEmpty()) << key;
    EXPECT_EQ(stored(4, "NAME"), "User4");

    const QList<UserAccount> accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 4);
    EXPECT_EQ(accounts.at(2).name, "User4");
    EXPECT_EQ(accounts.at(2).slot, 4);
    EXPECT_EQ(store.NumAdministrators(), 0);

    // The next account takes slot 3, without the expiry its former owner had.
    add("New", "Person", "pw");
    EXPECT_EQ(store.GetUsers().at(2).name, "New");
    EXPECT_EQ(store.GetUsers().at(2).expireDate, "");

    // Removing an unknown pair changes nothing.
    const QByteArray before = fileBytes(path);
    ASSERT_TRUE(store.RemoveUser("user4", "Test"));
    EXPECT_EQ(fileBytes(path), before);

    ASSERT_TRUE(store.RemoveAllUsers());
    EXPECT_EQ(store.NumTotUsers(), 0);
    for (int slot = 1; slot <= 5; ++slot)
        for (const char *key : AllKeys)
            EXPECT_TRUE(stored(slot, key).isEmpty()) << slot << key;
}

TEST_F(UserStoreTest, AnOlderFileIsReadAndItsPasswordsAreHashedAtTheNextWrite)
{
    ASSERT_TRUE(platform::saveFileAtomically(
        path, legacyFile({{1, "Anna", "Rossi", "Alpha", "1", ""},
                          // freed the old way: the password and flags stayed
                          {2, "", "", "Leftover", "1", "2030-01-01"},
                          {3, "Bruno", "Verdi", "", "0", "2099-12-31"},
                          {4, "Carla", "Neri", "Gamma", "yes", ""}})));
    QList<UserAccount> accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_TRUE(accounts.at(0).password.isPlain());
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna", "Alpha", now), 0);
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna", "alpha", now), -1);
    EXPECT_EQ(UserStore::Login(accounts, "Verdi Bruno", "", now), 1);
    // A flag that is neither "1" nor "0" makes a plain user.
    EXPECT_FALSE(accounts.at(2).administrator);
    EXPECT_EQ(store.NumAdministrators(), 1);

    // Any write: the new account takes the freed slot, and no password is left
    // readable anywhere in the file.
    add("Dario", "Bianchi", "Delta");
    const QByteArray bytes = fileBytes(path);
    for (const char *secret : {"Alpha", "Gamma", "Leftover", "Delta"})
        EXPECT_FALSE(bytes.contains(scr(secret)) || bytes.contains(secret)) << secret;
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_TRUE(stored(slot, "PASSWORD").isEmpty()) << slot;
        EXPECT_TRUE(stored(slot, "PASSWORD HASH").startsWith("pbkdf2-sha256$")) << slot;
    }
    EXPECT_EQ(stored(2, "NAME"), "Dario");
    EXPECT_EQ(stored(2, "EXPIRE DATE"), "");

    accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 4);
    EXPECT_FALSE(accounts.at(0).password.isPlain());
    EXPECT_EQ(UserStore::Login(accounts, "Rossi Anna", "Alpha", now), 0);
    EXPECT_EQ(UserStore::Login(accounts, "Verdi Bruno", "", now), 2);
    EXPECT_EQ(UserStore::Login(accounts, "Neri Carla", "Gamma", now), 3);
    EXPECT_EQ(UserStore::Login(accounts, "Bianchi Dario", "Delta", now), 1);
    EXPECT_EQ(accounts.at(2).expireDate, "2099-12-31");
}

TEST_F(UserStoreTest, AFullStoreRefusesTheNextAccountAndLeavesTheFile)
{
    QList<LegacySlot> entries;
    for (int slot = 1; slot <= UserStore::MaxUsers; ++slot)
        entries.append({slot, "User" + QByteArray::number(slot), "Test", "pw", "1", ""});
    ASSERT_TRUE(platform::saveFileAtomically(path, legacyFile(entries)));
    const QByteArray before = fileBytes(path);
    EXPECT_EQ(store.NumTotUsers(), 200);

    const UserStoreResult r = store.AddUser("One", "More", "pw", false, QDate());
    EXPECT_EQ(r.status, UserStoreResult::Status::Full);
    EXPECT_EQ(r.reason, "Sorry, you have reached the maximum number of users.");
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(UserStoreTest, AnEditIsOneSaveAndLandsInTheFirstFreeSlot)
{
    add("Anna", "Rossi", "old", true);
    add("Bruno", "Verdi", "pw");
    add("Carla", "Neri", "pw");
    ASSERT_TRUE(store.RemoveUser("Anna", "Rossi"));

    ASSERT_TRUE(store.ReplaceUser("Carla", "Neri", "Carla", "Neri-Bianchi", "new", true, QDate(2030, 1, 1)));
    QList<UserAccount> accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts.at(0).slot, 1);
    EXPECT_EQ(accounts.at(0).lastName, "Neri-Bianchi");
    EXPECT_TRUE(accounts.at(0).administrator);
    EXPECT_EQ(UserStore::Login(accounts, "Neri-Bianchi Carla", "new", now), 0);
    for (const char *key : AllKeys)
        EXPECT_TRUE(stored(3, key).isEmpty()) << key;

    // Unchanged name: the account stays where it is, with the new password.
    ASSERT_TRUE(store.ReplaceUser("Bruno", "Verdi", "Bruno", "Verdi", "", false, QDate()));
    accounts = store.GetUsers();
    EXPECT_EQ(accounts.at(1).slot, 2);
    EXPECT_EQ(UserStore::Login(accounts, "Verdi Bruno", "", now), 1);
    EXPECT_EQ(UserStore::Login(accounts, "Verdi Bruno", "pw", now), -1);
}

TEST_F(UserStoreTest, NamesWhoseScrambledFormTheIniLayerWouldBreak)
{
    // With key 143 these characters scramble to a blank, a tab or a quote: at
    // the ends of a value the ini layer would trim or strip them.
    const QString kept[] = {
        QString::fromUtf8("¯Anna¯"),      // 0xAF -> ' '
        QString::fromUtf8("†Bruno†"),     // 0x86 -> tab
        QString::fromUtf8("\u00ADCarla\u00AD"), // soft hyphen 0xAD -> '"'
        QString::fromUtf8("¨Dario¨"),     // 0xA8 -> '\''
        QString::fromUtf8(" Elena "),
    };
    for (const QString &name : kept)
        add(name, "X", "pw");
    const QList<UserAccount> accounts = store.GetUsers();
    ASSERT_EQ(accounts.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(accounts.at(i).name, kept[i]) << i;

    // These scramble to a line break: refused, the file untouched.
    const QByteArray before = fileBytes(path);
    for (const QString &name : {QString::fromUtf8("Anna…"), QString::fromUtf8("‚Bruno")}) {
        const UserStoreResult r = store.AddUser(name, "X", "pw", false, QDate());
        EXPECT_EQ(r.status, UserStoreResult::Status::Refused) << name.toStdString();
        EXPECT_FALSE(r.reason.isEmpty());
    }
    EXPECT_EQ(store.AddUser("", "", "pw", true, QDate()).status, UserStoreResult::Status::Refused);
    EXPECT_EQ(store.AddUser(QString(100, 'a'), "X", "pw", true, QDate()).status, UserStoreResult::Status::Refused);
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(UserStoreTest, WritesThatCannotBeDoneAreReported)
{
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserStore lost(dir.filePath("blocker/Users.pwd"), Key, TestIterations);
    const UserStoreResult r = lost.AddUser("Anna", "Rossi", "pw", true, QDate());
    EXPECT_EQ(r.status, UserStoreResult::Status::WriteFailed);
    EXPECT_FALSE(r.reason.isEmpty());

    // A store that exists but cannot be read is never overwritten.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Users.pwd"));
    EXPECT_FALSE(store.isReadable());
    EXPECT_EQ(store.AddUser("Anna", "Rossi", "pw", true, QDate()).status, UserStoreResult::Status::WriteFailed);
    EXPECT_EQ(store.RemoveAllUsers().status, UserStoreResult::Status::WriteFailed);
}

// A full disk (a file-size limit): each change of the store is refused with
// the system's reason and the file keeps every account byte for byte.
TEST_F(UserStoreTest, AFullDiskKeepsEveryAccount)
{
    add("Anna", "Rossi", "pw", true);
    add("Bruno", "Verdi", "pw2");
    QByteArray old;
    ASSERT_TRUE(platform::readWholeFile(path, old));
    const std::function<UserStoreResult()> changes[] = {
        [&] { return store.AddUser("Carla", "Neri", "pw3", false, QDate()); },
        [&] { return store.RemoveUser("Bruno", "Verdi"); },
        [&] { return store.RemoveAllUsers(); },
    };
    for (const auto &change : changes) {
        UserStoreResult r;
        {
            testenv::FileSizeLimit full(16);
            ASSERT_TRUE(full.active());
            r = change();
        }
        EXPECT_EQ(r.status, UserStoreResult::Status::WriteFailed);
        EXPECT_EQ(r.reason, QStringLiteral("The user file %1 cannot be written: %2").arg(path, qt_error_string(EFBIG)));
        QByteArray now;
        ASSERT_TRUE(platform::readWholeFile(path, now));
        EXPECT_EQ(now, old);
    }
    EXPECT_EQ(store.NumTotUsers(), 2);
}

TEST_F(UserStoreTest, TheStoreKeyIsASettingWithItsDefault)
{
    const QString settingsPath = dir.filePath("settings.ini");
    SettingsFile settings(settingsPath);
    EXPECT_EQ(UserStore::scrambleKeyFrom(settings), 143);
    struct Case { const char *value; int key; };
    for (const Case &c : {Case{"200", 200}, Case{"128", 128}, Case{"5", 143}, Case{"256", 143}, Case{"x", 143}}) {
        ASSERT_TRUE(platform::saveFileAtomically(settingsPath, QByteArray("[Users]\r\nScrambleKey=") + c.value + "\r\n"));
        EXPECT_EQ(UserStore::scrambleKeyFrom(settings), c.key) << c.value;
    }

    // A store under another key reads its own file and not one of the default key.
    ASSERT_TRUE(platform::saveFileAtomically(path, legacyFile({{1, "Anna", "Rossi", "pw", "1", ""}})));
    EXPECT_EQ(UserStore(path, 200, TestIterations).NumTotUsers(), 0);
    UserStore other(dir.filePath("Other.pwd"), 200, TestIterations);
    ASSERT_TRUE(other.AddUser("Anna", "Rossi", "pw", true, QDate()));
    EXPECT_EQ(other.GetUsers().at(0).name, "Anna");
    EXPECT_TRUE(fileBytes(dir.filePath("Other.pwd")).startsWith('[' + scr("1", 200) + "]\r\n"));
}
