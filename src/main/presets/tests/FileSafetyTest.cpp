// The files the main window writes and reads, when the PC misbehaves: a full
// disk (a small file-size limit) keeps every old file and tells the operator
// once, naming the file and the reason; a device or fifo in a file's place
// is refused at once and never replaced; what interrupted saves left beside a
// system file goes when it is opened; a system file whose lines end in LF
// alone opens as with CR LF and is saved with CR LF.
#include "PresetFixture.h"

#include "FileSizeLimit.h"
#include "LockHolder.h"

#include <cerrno>
#include <SafeFile.h>

#include <QAction>
#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using namespace presettest;

class FileSafetyTest : public PresetWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(open(), nullptr);
        PlantInfo info;
        info.strPlantName = QStringLiteral("Plant");
        w->GroupAdministrator1->SetPlantInformations(info);
        addToPlant(4, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Front left"));
        addToPlant(5, Real_Device_Model::REAL_MODEL_V_Amplifier, QStringLiteral("Monitor"));
        addToPlant(8, Real_Device_Model::REAL_MODEL_TAVO, QStringLiteral("Sub array"));
        Amplifiers &dsp = stored(4);
        dsp.intV0 = 12;
        dsp.blnMute1 = true;
        dsp.lngIdleTime = 45;
        dsp.objDspConfig.edit().ChannelsSettings()->Item(1)->setDelay(1234);
        stored(5).intV1 = 8; // a step the V model holds
        stored(8).objTAVOConfig.edit().Item(1)->setDelay(777);
    }

    void saveAs(const QString &name)
    {
        ui.answerFileName(path(name));
        w->mnuGroupSaveAs_Click();
    }
    void load(const QString &name)
    {
        ui.answerFileName(path(name));
        w->mnuGroupLoad_Click();
    }
    QMap<qint16, QByteArray> texts()
    {
        QMap<qint16, QByteArray> out;
        for (qint16 id : {4, 5, 8})
            out.insert(id, w->BuildPresetText(id));
        return out;
    }
    void startAfresh()
    {
        ui.answer(platform::MsgResult::Yes);
        w->mnuNewGroup_Click();
        ASSERT_TRUE(w->IsSystemEmpty());
        InitDampingTable();
        ui.clear();
    }
};

// Each writer the operator starts from the main window, on a disk that holds
// only a few bytes of any file: the old file stays byte for byte, the action
// reports no success, and the operator sees one message naming the file and
// the system's reason.
TEST_F(FileSafetyTest, AFullDiskKeepsEveryOldFileAndTellsTheOperatorOnce)
{
    saveAs(QStringLiteral("plant.grp"));
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    struct Row
    {
        const char *what;
        QString file;
        std::function<void()> act;
        QString message; // the start of the one message
    };
    const QString fileError = QStringLiteral("Error!|An error occurred while accessing the specified file.\r\nError: ");
    const Row rows[] = {
        {"System Save", QStringLiteral("plant.grp"),
         [&] {
             ui.answerFileName(QString()); // offered another name, the operator declines
             w->menuItem(QStringLiteral("mnuGroupSave"))->trigger();
         },
         fileError + QStringLiteral("Could not write ") + path(QStringLiteral("plant.grp"))},
        {"System Save As over a file", QStringLiteral("copy.grp"), [&] { saveAs(QStringLiteral("copy.grp")); },
         fileError + QStringLiteral("Could not write ") + path(QStringLiteral("copy.grp"))},
        {"Save Preset (volume presets)", QStringLiteral("hall.prs"),
         [&] {
             ui.answerFileName(path(QStringLiteral("hall.prs")));
             w->mnuSavePresets_Click();
         },
         QStringLiteral("Error!|Error accessing the file ") + path(QStringLiteral("hall.prs"))},
        {"amplifier preset file", QStringLiteral("amp.pow"),
         [&] {
             ui.answerFileName(path(QStringLiteral("amp.pow")));
             QString name;
             bool wanted = false;
             EXPECT_FALSE(w->SavePreset(4, name, 0, wanted));
         },
         fileError + QStringLiteral("Could not write ") + path(QStringLiteral("amp.pow"))},
        {"settings (log level)", QStringLiteral("settings.ini"), [&] { w->SetLogLevel(2); },
         QStringLiteral("Error!|The settings could not be saved in settings.ini.\r\nCannot write ")
             + path(QStringLiteral("settings.ini"))},
    };
    for (const Row &r : rows) {
        QByteArray old = "old contents of " + r.file.toLatin1() + "\r\n";
        if (QFile::exists(path(r.file)))
            old = readFile(r.file);
        else
            writeFile(r.file, old);
        w->SetAsToSave();
        ui.clear();
        {
            testenv::FileSizeLimit full(old.size() > 16 ? 16 : 1);
            ASSERT_TRUE(full.active());
            r.act();
        }
        EXPECT_EQ(readFile(r.file), old) << r.what;
        const QStringList shown = messages();
        ASSERT_EQ(shown.size(), 1) << r.what << ": " << shown.join('\n').toStdString();
        EXPECT_TRUE(shown.at(0).startsWith(r.message)) << r.what << ": " << shown.at(0).toStdString();
        EXPECT_TRUE(shown.at(0).contains(qt_error_string(EFBIG))) << r.what << ": " << shown.at(0).toStdString();
        EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.saving-*")}, QDir::Files).isEmpty()) << r.what;
    }
    // A system not written stays marked as changed.
    EXPECT_TRUE(w->m_blnDaSalvare);
}

// A fifo or a link to a character device where the operator's file should be:
// a load is refused at once with the reason, a save is refused and the node
// stays what it was.
TEST_F(FileSafetyTest, AFileThatIsNoRegularFileIsRefusedAtOnceAndNeverReplaced)
{
    const QByteArray zero = QFile::encodeName(path(QStringLiteral("zero")));
    const bool device = ::mknod(zero.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    if (!device)
        std::fprintf(stderr, "mknod is not allowed here: the character device rows are skipped\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0666), 0);
    QStringList targets{QStringLiteral("fifo")};
    if (device)
        targets << QStringLiteral("zero");
    const auto typeOf = [&](const QString &name) {
        struct stat st {};
        return ::stat(QFile::encodeName(path(name)).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0u;
    };
    for (const QString &target : targets) {
        const QString kind = target == QStringLiteral("fifo") ? QStringLiteral("a fifo") : QStringLiteral("a character device");
        const mode_t type = typeOf(target);
        for (const char *name : {"plant.grp", "hall.prs"})
            ASSERT_TRUE(QFile::link(path(target), path(QLatin1String(name))));

        ui.clear();
        load(QStringLiteral("plant.grp"));
        ASSERT_EQ(messages().size(), 1) << target.toStdString();
        EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("Error!|Can't open ") + path(QStringLiteral("plant.grp"))))
            << messages().at(0).toStdString();
        EXPECT_TRUE(messages().at(0).contains(QStringLiteral("Not a regular file: it is ") + kind))
            << messages().at(0).toStdString();
        EXPECT_TRUE(w->GroupAdministrator1->FileName().isEmpty());

        ui.clear();
        ui.answerFileName(path(QStringLiteral("hall.prs")));
        w->mnuSavePresets_Click();
        ASSERT_EQ(messages().size(), 1) << target.toStdString();
        EXPECT_EQ(messages().at(0), QStringLiteral("Error!|Error accessing the file ") + path(QStringLiteral("hall.prs"))
                                        + QStringLiteral("\r\nNot a regular file: it is ") + kind);
        EXPECT_EQ(typeOf(target), type);
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("hall.prs"))).isSymLink());
        for (const char *name : {"plant.grp", "hall.prs"})
            ASSERT_TRUE(QFile::remove(path(QLatin1String(name))));
    }
}

// Copies that saves of a system left when a kill cut them short go when the
// system is opened from the folder this copy holds; files of other names
// stay, and so does the older form of a temporary name.
TEST_F(FileSafetyTest, OpeningASystemRemovesWhatInterruptedSavesLeftBesideIt)
{
    ASSERT_TRUE(StartUp::LockProgramFolder());
    saveAs(QStringLiteral("big.grp"));
    const QStringList ours{QStringLiteral("big.grp.saving-Zz9Yy8"), QStringLiteral("big.grp.schd.saving-Ab12Cd"),
                           QStringLiteral("big.grp.lyt.saving-frOVEs")};
    const QStringList others{QStringLiteral("big.grp.frOVEs"), QStringLiteral("big.grp.schd.Ab12Cd"),
                             QStringLiteral("other.grp.saving-frOVEs"), QStringLiteral("big.grp.notes"),
                             QStringLiteral("big.grp.before")};
    for (const QStringList &names : {ours, others}) {
        for (const QString &name : names)
            writeFile(name, "left over");
    }
    startAfresh();
    load(QStringLiteral("big.grp"));
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    for (const QString &gone : ours)
        EXPECT_FALSE(QFile::exists(path(gone))) << gone.toStdString();
    for (const QString &kept : others)
        EXPECT_EQ(readFile(kept), "left over") << kept.toStdString();
}

// A system opened from a folder this copy does not hold: whatever lies
// beside it may be a save under way of the copy that holds that folder (or
// of any copy that saves there), and stays.
TEST_F(FileSafetyTest, OpeningASystemFromAFolderThisCopyDoesNotHoldRemovesNothingThere)
{
    ASSERT_TRUE(StartUp::LockProgramFolder());
    for (const bool heldByOther : {true, false}) {
        SCOPED_TRACE(heldByOther ? "held by another copy" : "held by none");
        QTemporaryDir elsewhere;
        LockHolder other;
        if (heldByOther) {
            ASSERT_EQ(other.start(elsewhere.path()), QStringLiteral("held"));
        }
        const QString system = elsewhere.filePath(QStringLiteral("show.grp"));
        ui.answerFileName(system);
        w->mnuGroupSaveAs_Click();
        ASSERT_TRUE(QFile::exists(system));
        const QStringList underWay{QStringLiteral("show.grp.saving-Zz9Yy8"), QStringLiteral("show.grp.schd.saving-Ab12Cd")};
        for (const QString &name : underWay) {
            QFile f(elsewhere.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the other copy's save");
        }
        startAfresh();
        ui.answerFileName(system);
        w->mnuGroupLoad_Click();
        ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        for (const QString &name : underWay) {
            QFile f(elsewhere.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(f.readAll(), "the other copy's save") << name.toStdString();
        }
        startAfresh();
    }
}

// A system file as a Linux text editor or version control leaves it (LF
// alone), with a byte order mark, a blank line at the end or without its last
// line end: it opens with every setting, and a save writes the file as this
// program writes it, CR LF throughout.
TEST_F(FileSafetyTest, LineEndsAsOtherToolsLeaveThemOpenAndSaveBackWithCrLf)
{
    const QMap<qint16, QByteArray> before = texts();
    saveAs(QStringLiteral("plant.grp"));
    const QByteArray saved = readFile(QStringLiteral("plant.grp"));
    ASSERT_TRUE(saved.endsWith(">\r\n"));
    QByteArray lf = saved;
    lf.replace("\r\n", "\n");
    ASSERT_FALSE(lf.contains('\r')) << "the test's parameter blocks must hold no CR";
    struct Row
    {
        const char *what;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"LF line ends", lf},
        {"LF without the last line end", lf.chopped(1)},
        {"CR LF with a byte order mark", "\xEF\xBB\xBF" + saved},
        {"CR LF and a blank line at the end", saved + "\r\n"},
        {"CR LF without the last line end", saved.chopped(2)},
    };
    for (const Row &r : rows) {
        startAfresh();
        writeFile(QStringLiteral("edited.grp"), r.bytes);
        load(QStringLiteral("edited.grp"));
        ASSERT_TRUE(messages().isEmpty()) << r.what << ": " << messages().join('\n').toStdString();
        const QMap<qint16, QByteArray> after = texts();
        for (qint16 id : before.keys())
            EXPECT_EQ(QString::fromLatin1(after.value(id)).toStdString(), QString::fromLatin1(before.value(id)).toStdString())
                << r.what << " amplifier " << id;
        EXPECT_EQ(status(4).objDspConfig->ChannelsSettings()->Item(1)->Delay(), 1234) << r.what;
        w->menuItem(QStringLiteral("mnuGroupSave"))->trigger();
        EXPECT_EQ(readFile(QStringLiteral("edited.grp")), saved) << r.what;
    }
}

// A refusal of an LF file keeps its words and names the line it stopped at.
TEST_F(FileSafetyTest, ARefusedSystemFileNamesTheLineWhereReadingStopped)
{
    saveAs(QStringLiteral("plant.grp"));
    QByteArray lf = readFile(QStringLiteral("plant.grp")).replace("\r\n", "\n");
    const QByteArray volumes = "<Volumes>\n0;8;0;0;0;0;\n";
    ASSERT_EQ(lf.count(volumes), 1);
    const qsizetype at = lf.indexOf(volumes);
    const int line = lf.left(at).count('\n') + 1;
    const QByteArray between = QByteArray(lf).replace("</Volumes>\n<Mute>", "</Volumes> <Mute>");
    struct Row
    {
        const char *what;
        QByteArray bytes;
        QString reason;
    };
    const Row rows[] = {
        {"five volumes", QByteArray(lf).replace(volumes, "<Volumes>\n0;8;0;0;0;\n"),
         QStringLiteral("The preset of amplifier 5 cannot be used: Volumes: value 6 is missing or not a whole number "
                        "from -32768 to 32767 (line %1)")
             .arg(line)},
        {"something between two elements", between,
         QStringLiteral("The preset of amplifier 4 cannot be used: after the element Volumes comes something else (line %1)")
             .arg(between.left(between.indexOf("</Volumes> <Mute>", between.indexOf("<Preset4>"))).count('\n') + 1)},
    };
    for (const Row &r : rows) {
        writeFile(QStringLiteral("damaged.grp"), r.bytes);
        ui.clear();
        load(QStringLiteral("damaged.grp"));
        ASSERT_EQ(messages().size(), 1) << r.what;
        EXPECT_EQ(messages().at(0), QStringLiteral("Error!|Can't open ") + path(QStringLiteral("damaged.grp"))
                                        + QStringLiteral(" file!\r\n") + r.reason)
            << r.what;
    }
}

} // namespace
