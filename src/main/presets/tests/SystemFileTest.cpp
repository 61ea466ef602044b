// The system file with its preset blocks and companion files: saved, opened
// and saved again byte for byte; damaged files refused before anything
// changes; a save that fails or is cut off leaves the old file whole.
#include "PresetFixture.h"

#include "DSPChannelSetting.h"
#include "DSPChannelsSettings.h"
#include "DSPConfig.h"
#include "TAVOChannelSetting.h"
#include "TAVOChannelSettings.h"
#include "ProgramLocale.h"

#include <SafeFile.h>

#include <QAction>
#include <QDir>

namespace {

using namespace presettest;

// The ids SetUp() puts in the plant, in the order it adds them. texts() and the block checks walk
// this list, so an amplifier added to SetUp() but not here is never compared. The negative id
// makes the sign in a tag such as <Preset-101> part of the test.
const QList<qint16> kIds{4, 8, 1, 3, -101};

// Fixture for a plant of five amplifiers, each of a different model, and the menu actions that the
// tests chain: save under a name, empty the system, open. File names and the operator's answers
// are queued in ui before the action that asks for them.
class SystemFileTest : public PresetWindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp(), and GoogleTest then skips the test body, so no test
        // runs without a window.
        ASSERT_NE(open(), nullptr);
        PlantInfo info;
        info.strPlantName = QStringLiteral("Plant");
        info.strAdminName = QStringLiteral("Operator");
        w->GroupAdministrator1->SetPlantInformations(info);
        addToPlant(4, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Front left"));
        addToPlant(8, Real_Device_Model::REAL_MODEL_TAVO, QStringLiteral("Sub array"));
        addToPlant(1, Real_Device_Model::REAL_MODEL_V_Amplifier, QStringLiteral("Monitor"));
        addToPlant(3, Real_Device_Model::REAL_MODEL_R4_Amplifier, QStringLiteral("Delay"));
        addToPlant(-101, Real_Device_Model::REAL_MODEL_R3_Amplifier, QStringLiteral("Spare"));
        // Settings other than the defaults, so that a load has something to restore.
        Amplifiers &dsp = stored(4);
        dsp.intV0 = 12;
        dsp.intV1 = 3;
        dsp.blnMute1 = true;
        dsp.blnOn = true;
        dsp.intInputGain[1] = 32;
        dsp.lngIdleTime = 45;
        dsp.objDspConfig.edit().ChannelsSettings()->Item(1)->setDelay(1234);
        // The damping table is a global beside the amplifier records, so emptying the system is
        // not relied on to reset it; startAfresh() does that itself. The length has a fraction so
        // that the decimal separator matters when it is written and read under different locales.
        DampingTable[4][1] = {false, 12.5, 3};
        stored(8).objTAVOConfig.edit().Item(1)->setDelay(777);
        stored(8).blnMute0 = true;
        stored(3).intV1 = 20;
        // Differs from the placeholder id -101, so a load that filled in the placeholder instead
        // of the stored id would be noticed.
        stored(-101).intOriginalIdDevice = 12;
        // Marked as changed, so that a cleared mark after saving is the work of the save.
        w->SetAsToSave();
    }

    // Builds the preset text of each amplifier from what the window holds at the moment of the
    // call. Called before a save and again after a load, it gives two maps that can be compared id
    // by id.
    QMap<qint16, QByteArray> texts()
    {
        QMap<qint16, QByteArray> out;
        for (qint16 id : kIds)
            out.insert(id, w->BuildPresetText(id));
        return out;
    }

    // The answer has to be queued first, because the click handler asks for the file name while it
    // runs. path() gives the full name that the later checks on file names expect.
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
    // Empties the system, so that whatever a test finds after the next load comes from the file.
    // The queued Yes answers the question New asks while amplifiers are present. A failed ASSERT
    // returns only from this helper, not from the calling test.
    void startAfresh()
    {
        ui.answer(platform::MsgResult::Yes);
        w->mnuNewGroup_Click();
        ASSERT_TRUE(w->IsSystemEmpty());
        // Without this reset a length of 12.5 left in the table would let a load that restored
        // nothing pass.
        InitDampingTable();
        // Drops the messages of closing, so that a later check for no messages sees only what came
        // after.
        ui.clear();
    }
};

TEST_F(SystemFileTest, ASystemIsSavedOpenedAndSavedAgainByteForByte)
{
    const QMap<qint16, QByteArray> before = texts();
    saveAs(QStringLiteral("plant.grp"));
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_FALSE(w->m_blnDaSalvare);
    const QByteArray saved = readFile(QStringLiteral("plant.grp"));
    // One block per amplifier, placeholder id with its sign, and a line end last.
    for (qint16 id : kIds) {
        // The closing bracket belongs to the search: without it a short id would also match a
        // longer one that begins with the same digits.
        const QByteArray open = "<Preset" + QByteArray::number(id) + '>';
        EXPECT_EQ(saved.count(open), 1) << id;
        // The text, then what the record only made up or was asked (no amplifier answered here).
        EXPECT_TRUE(preset::GetPresetParameter(saved, "Preset" + QByteArray::number(id)).startsWith(before.value(id))) << id;
    }
    // The file ends with exactly one line end: the second check rules out an empty line after the
    // last block.
    EXPECT_TRUE(saved.endsWith(">\r\n"));
    EXPECT_FALSE(saved.endsWith(">\r\n\r\n"));

    startAfresh();
    load(QStringLiteral("plant.grp"));
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("plant.grp - ") + w->AppName());
    EXPECT_FALSE(control().OnLine());
    // Built from the opened system, while the first map dates from before the save; equal texts
    // mean the trip through the file lost nothing that the text holds.
    const QMap<qint16, QByteArray> after = texts();
    for (qint16 id : kIds)
        EXPECT_EQ(after.value(id), before.value(id)) << id;
    // Read from the records as well: a setting that the preset text left out would be missing on
    // both sides above and go unnoticed there.
    EXPECT_EQ(status(4).objDspConfig->ChannelsSettings()->Item(1)->Delay(), 1234);
    EXPECT_EQ(status(8).objTAVOConfig->Item(1)->Delay(), 777);
    EXPECT_EQ(DampingTable[4][1].dblLen, 12.5);
    EXPECT_EQ(status(-101).intOriginalIdDevice, 12);

    // Saved again under its name and under another: the same bytes.
    w->menuItem(QStringLiteral("mnuGroupSave"))->trigger();
    EXPECT_EQ(readFile(QStringLiteral("plant.grp")), saved);
    saveAs(QStringLiteral("copy.grp"));
    EXPECT_EQ(readFile(QStringLiteral("copy.grp")), saved);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// A system saved under any locale writes the damping length with ASCII digits
// and opens under the same and under another locale with that length.
TEST_F(SystemFileTest, ASystemSavedUnderOneLocaleOpensUnderAnother)
{
    const std::vector<const char *> &locales = testenv::numberLocales();
    for (size_t i = 0; i < locales.size(); ++i) {
        const QString file = QString::fromLatin1(testenv::localeLabel(locales[i])) + QStringLiteral(".grp");
        {
            // The inner block ends the life of the writing locale before the reading one is set up
            // below.
            SCOPED_TRACE(testing::Message() << "saved under " << locales[i]);
            testenv::ProgramLocale locale(locales[i]);
            DampingTable[4][1] = {false, 12.5, 3};
            saveAs(file);
            ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
            const QByteArray bytes = readFile(file);
            // Narrowed to the block of amplifier 4, so that the length found is not that of
            // another amplifier.
            const qsizetype from = bytes.indexOf("<Preset4>");
            const QByteArray block = bytes.mid(from, bytes.indexOf("</Preset4>") - from);
            const QByteArray length = preset::GetPresetParameter(block, "DampingLen1");
            // The separator may be a point or a comma, but the digits must be ASCII; digits of the
            // locale's own script would match neither form.
            EXPECT_TRUE(length == "12.5" || length == "12,5") << length.constData();
        }
        // Each file is opened under its own locale and under the next in the list, wrapping at the
        // end: with three locales, i = 2 gives (2 + 1) % 3 = 0, so the last file is read under the
        // first locale.
        for (const char *reader : {locales[i], locales[(i + 1) % locales.size()]}) {
            SCOPED_TRACE(testing::Message() << "saved under " << locales[i] << ", opened under " << reader);
            testenv::ProgramLocale locale(reader);
            startAfresh();
            load(file);
            EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
            ui.clear();
            EXPECT_EQ(DampingTable[4][1].dblLen, 12.5);
        }
    }
}

TEST_F(SystemFileTest, LargeSystemsAreReadWhole)
{
    // Adds ids 20 to 59, forty amplifiers on top of the five. The first and the last of them get
    // values of their own, so that a load that stops early shows up.
    for (qint16 id = 20; id < 60; ++id)
        addToPlant(id, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Line %1").arg(id));
    stored(59).intV0 = 77;
    stored(20).intV1 = 66;
    saveAs(QStringLiteral("big.grp"));
    // The largest signed 16-bit number. The test means something only while the file is longer
    // than that, hence a check that stops it.
    ASSERT_GT(readFile(QStringLiteral("big.grp")).size(), 32767);
    startAfresh();
    load(QStringLiteral("big.grp"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(status(59).intV0, 77);
    EXPECT_EQ(status(20).intV1, 66);
}

TEST_F(SystemFileTest, TheDemoPlantGetsItsPresetBlocksAndOpensAgain)
{
    // The plant of SetUp() is left behind here; this test works on the demo system alone.
    w->SetAsSaved();
    startAfresh();
    // A copy: nothing here may write into the source tree.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANTA_SOURCE_DIR "/scripts/demo/Demo.grp"), path(QStringLiteral("Demo.grp"))));
    load(QStringLiteral("Demo.grp"));
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // A change made through the control has to reach the file as well: after the reload it is
    // expected as intV1 of amplifier 2.
    w->ocxTeranox1->SetVolume(2, 2, 5);
    saveAs(QStringLiteral("demo-saved.grp"));
    const QByteArray saved = readFile(QStringLiteral("demo-saved.grp"));
    for (const char *block : {"<Preset1><Model>", "<Preset2><Model>", "<Preset3><Model>", "<Preset4><Model>"})
        EXPECT_EQ(saved.count(block), 1) << block;
    startAfresh();
    load(QStringLiteral("demo-saved.grp"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(status(2).intV1, 5);
    saveAs(QStringLiteral("demo2.grp"));
    // Compared with the first saved copy and not with the demo file, which holds neither the new
    // volume nor the blocks as written here.
    EXPECT_EQ(readFile(QStringLiteral("demo2.grp")), saved);
}

TEST_F(SystemFileTest, CompanionFilesFollowTheSystemFile)
{
    // The working files, used by the stores as long as the system has no name. Saving under a name
    // gives it companions named after the system file with .schd and .lyt added.
    writeFile(QStringLiteral("Scheduled.schd"), "[Amp4]\r\nDays=1\r\n");
    writeFile(QStringLiteral("layout.lyt"), "[frmGroup-0-0]\r\nLeft=2400\r\n");
    saveAs(QStringLiteral("plant.grp"));
    EXPECT_EQ(readFile(QStringLiteral("plant.grp.schd")), "[Amp4]\r\nDays=1\r\n");
    EXPECT_EQ(readFile(QStringLiteral("plant.grp.lyt")), "[frmGroup-0-0]\r\nLeft=2400\r\n");
    EXPECT_EQ(w->m_objIni.FileName(), path(QStringLiteral("plant.grp.schd")));
    EXPECT_EQ(LayoutIni.FileName(), path(QStringLiteral("plant.grp.lyt")));

    // Saved as a copy: the first system's companions stay, the copy gets its own.
    saveAs(QStringLiteral("copy.grp"));
    for (const char *name : {"plant.grp.schd", "plant.grp.lyt", "copy.grp.schd", "copy.grp.lyt"})
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(w->m_objIni.FileName(), path(QStringLiteral("copy.grp.schd")));

    // Opened, the stores point at its companions, also when they are missing.
    QFile::remove(path(QStringLiteral("plant.grp.lyt")));
    load(QStringLiteral("plant.grp"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(w->m_objIni.FileName(), path(QStringLiteral("plant.grp.schd")));
    EXPECT_EQ(LayoutIni.FileName(), path(QStringLiteral("plant.grp.lyt")));

    // A named system whose stores are still the working files moves them along.
    startAfresh();
    writeFile(QStringLiteral("Scheduled.schd"), "[Amp9]\r\n");
    saveAs(QStringLiteral("third.grp"));
    EXPECT_EQ(readFile(QStringLiteral("third.grp.schd")), "[Amp9]\r\n");
    // Sets up by hand the case of a system that has a name while its store still uses the working
    // file. The plain Save below must replace the [Amp9] companion and remove the working file.
    w->m_objIni.setFileName(path(QStringLiteral("Scheduled.schd")));
    writeFile(QStringLiteral("Scheduled.schd"), "[Amp10]\r\n");
    w->menuItem(QStringLiteral("mnuGroupSave"))->trigger();
    EXPECT_EQ(readFile(QStringLiteral("third.grp.schd")), "[Amp10]\r\n");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Scheduled.schd"))));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SystemFileTest, DamagedSystemFilesAreRefusedAndChangeNothing)
{
    saveAs(QStringLiteral("plant.grp"));
    const QByteArray good = readFile(QStringLiteral("plant.grp"));
    const QByteArray text4 = w->BuildPresetText(4);
    const QByteArray common = preset::GetPresetParameter(text4, "DspCommon");
    // Returns the good file with every occurrence of a piece replaced. The check that the piece is
    // there matters: otherwise the replacement would do nothing and the row would offer an
    // undamaged file.
    const auto edited = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = good;
        EXPECT_TRUE(bytes.contains(from)) << from.constData();
        return bytes.replace(from, to);
    };
    struct Row
    {
        const char *what;
        QByteArray bytes;
    };
    // Each row spoils one thing. For the volumes, the 12 and 3 of SetUp() and four zeros make six
    // fields, and the edit takes one zero away.
    const Row rows[] = {
        {"block without its end", edited("</Preset-101>", "")},
        {"end of another id", edited("</Preset3>", "</Preset5>")},
        {"garbage after the blocks", good + "trailing words"},
        {"DSP block cut short", edited(common, common.left(10))},
        {"five volumes", edited("<Volumes>\r\n12;3;0;0;0;0;\r\n", "<Volumes>\r\n12;3;0;0;0;\r\n")},
        {"model not a number", edited("<Model>\r\n7\r\n</Model>", "<Model>\r\nTAVO\r\n</Model>")},
        {"cut in the middle", good.left(good.size() * 2 / 3)},
    };
    const QString title = w->windowTitle();
    for (const Row &r : rows) {
        writeFile(QStringLiteral("damaged.grp"), r.bytes);
        // The file holds 12 for this volume and memory now holds 40, so a load that applied a
        // block before finding the damage would be seen.
        stored(4).intV0 = 40; // what the operator has now
        ui.clear();
        load(QStringLiteral("damaged.grp"));
        ASSERT_EQ(messages().size(), 1) << r.what;
        EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("Error!|Can't open ") + path(QStringLiteral("damaged.grp"))
                                                + QStringLiteral(" file!")))
            << r.what;
        EXPECT_EQ(w->windowTitle(), title) << r.what;
        // The system keeps its old name too; otherwise the next Save would go into the damaged
        // file.
        EXPECT_EQ(w->GroupAdministrator1->FileName(), path(QStringLiteral("plant.grp"))) << r.what;
        EXPECT_EQ(status(4).intV0, 40) << r.what;
        EXPECT_EQ(status(-101).intOriginalIdDevice, 12) << r.what;
        EXPECT_FALSE(platform::Ui::busyCursor()) << r.what;
    }
}

TEST_F(SystemFileTest, ASaveThatCannotBeWrittenIsReportedAndTheOldFileStays)
{
    saveAs(QStringLiteral("plant.grp"));
    const QByteArray old = readFile(QStringLiteral("plant.grp"));
    // The file's place is taken by a folder: nothing can be written there.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("plant.grp"))));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("plant.grp")));
    w->SetAsToSave();
    ui.clear();
    ui.answerFileName(QString()); // the operator then declines another name
    w->menuItem(QStringLiteral("mnuGroupSave"))->trigger();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(
        QStringLiteral("Error!|An error occurred while accessing the specified file.\r\nError: ")));
    // After a failed save the system still counts as changed, and the title keeps its star.
    EXPECT_TRUE(w->m_blnDaSalvare);
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));

    // An interrupted save: the process ends between writing the new contents
    // and putting them in place, as a kill or a power cut would end it.
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("plant.grp")));
    writeFile(QStringLiteral("plant.grp"), old);
    stored(4).intV0 = 50;
    // Forked where it stands (the "fast" style), so the child saves into
    // this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The hook is set only in the child process, so the parent's later save runs to its end. Exit
    // code 77 proves that the hook was reached; a child that returned from GroupSave() would fail
    // the test.
    EXPECT_EXIT(
        {
            platform::setSaveInterruptionForTests([](const QString &) { std::_Exit(77); });
            w->GroupSave();
        },
        ::testing::ExitedWithCode(77), "");
    EXPECT_EQ(readFile(QStringLiteral("plant.grp")), old);
    // The same save, not interrupted, writes the change.
    EXPECT_TRUE(w->GroupSave());
    EXPECT_NE(readFile(QStringLiteral("plant.grp")), old);
    EXPECT_TRUE(readFile(QStringLiteral("plant.grp")).contains("<Volumes>\r\n50;"));
}

TEST_F(SystemFileTest, NewAsksOnlyWhenTheSystemHoldsAmplifiers)
{
    // With nothing unsaved, the question about closing is the only message expected.
    w->SetAsSaved();
    ui.answer(platform::MsgResult::No);
    w->mnuNewGroup_Click();
    EXPECT_EQ(messages(), QStringList{"Close system?|Are you sure to close the system?"});
    EXPECT_FALSE(w->IsSystemEmpty());
    ui.clear();
    ui.answer(platform::MsgResult::Yes);
    w->mnuNewGroup_Click();
    EXPECT_TRUE(w->IsSystemEmpty());
    // A negative index means that the device was not found.
    EXPECT_LT(control().intFindDevice(4), 0);
    ui.clear();
    // No answer is queued this time, as an empty system must be replaced without a question.
    w->mnuNewGroup_Click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(w->windowTitle(), w->AppName() + QStringLiteral(" - (new)"));
}

} // namespace
