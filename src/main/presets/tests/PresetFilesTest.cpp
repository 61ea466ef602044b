// Preset files (.pow) and volume preset files (.prs) of the main window, off
// line: what they hold, how a recall applies them, and damaged files refused
// with nothing changed. The slot chooser and the wait window.
#include "PresetFixture.h"

#include "DSPChannelSetting.h"
#include "DSPChannelsSettings.h"
#include "DSPConfig.h"
#include "presets/frmPresetList.h"
#include "CodePageNames.h"
#include "plant/frmWaiting.h"
#include "ProgramLocale.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace presettest;

// An open V/W amplifier window as the preset procedures see it.
class VwWindow : public QWidget
{
    Q_OBJECT
public:
    // Both windows of the tests carry the same object name, so AmplifierId is what tells them
    // apart. Name and property are set before the window joins the open windows, so nothing that
    // walks that list meets it half set up.
    explicit VwWindow(qint16 id)
    {
        setObjectName(QStringLiteral("frmAmplifier"));
        setProperty("AmplifierId", id);
        platform::OpenWindows::add(this);
    }
    // Taken off the list here, or the list would keep a pointer to a window that is gone.
    ~VwWindow() override { platform::OpenWindows::remove(this); }
    // Invokable, so it can be reached by name through the meta-object without knowing this class.
    // The channel is used as the array index with no check: it counts from 0 to 3, unlike the
    // channels from 1 that Volume(c) takes.
    Q_INVOKABLE void AmpInterf_Volume(qint16 channel, qint16 value) { volumes[channel] = value; }
    Q_INVOKABLE void AmpInterf_Mute(qint16 channel, bool value) { mutes[channel] = value; }
    Q_INVOKABLE void AmpInterf_PowerOn(bool value) { power = value; }

    // -1 stands for "never told": a channel still at -1 shows that no call reached this window.
    std::array<qint16, 4> volumes{-1, -1, -1, -1};
    std::array<bool, 4> mutes{};
    bool power = false;
};

// Adds to the main window fixture the file side of saving and recalling. The names it checks live
// in two places, the record of the network control and the item of the plant.
class PresetFileTest : public PresetWindowTest
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the window
    // without checking it for null.
    void SetUp() override { ASSERT_NE(open(), nullptr); }

    // The plant refers to an amplifier as "A" and its id, such as "A4" for id 4. A missing item
    // gives "(no item)", so it can't be taken for an item whose preset name is empty.
    QString itemPreset(qint16 id) const
    {
        for (const Albero &a : w->GroupAdministrator1->structure().items()) {
            if (a.strReference == QStringLiteral("A%1").arg(id))
                return a.strActivePreset;
        }
        return QStringLiteral("(no item)");
    }
    // An empty file name stands for a cancelled dialog. The 0 picks the file side; with 1 the
    // amplifier's own slots are used and the chooser opens.
    bool savePreset(qint16 id, const QString &file, QString &name)
    {
        ui.answerFileName(file.isEmpty() ? QString() : path(file));
        // Starts true so that the expectation below proves SavePreset itself cleared it, after a
        // cancelled dialog as well as after a save.
        bool messageWanted = true;
        const bool saved = w->SavePreset(id, name, 0, messageWanted);
        EXPECT_FALSE(messageWanted);
        return saved;
    }
    // The counterpart of savePreset: the file name is answered ahead of the call, because the
    // dialog is asked for inside it, and an empty one cancels.
    bool loadPreset(qint16 id, const QString &file, QString &name)
    {
        ui.answerFileName(file.isEmpty() ? QString() : path(file));
        return w->LoadPreset(id, name, 0);
    }
};

// Saves one amplifier's settings, recalls them onto a second of the same model and compares the
// two texts, then checks the two cancelled dialogs.
TEST_F(PresetFileTest, APresetFileHoldsTheTextAndRecallsOntoAnotherAmplifier)
{
    addToPlant(4, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Left"));
    addToPlant(5, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Right"));
    // Values unlike those of a new record, from several parts of the preset: volume, mute, power,
    // the processor's channel 2 and the damping length. A part that got lost would show in the
    // comparison.
    stored(4).intV0 = 14;
    stored(4).blnMute1 = true;
    stored(4).blnOn = true;
    stored(4).objDspConfig.edit().ChannelsSettings()->Item(2)->setDelay(250);
    // The damping lengths are kept in a global table by amplifier id and channel, not in the
    // record, so they are set and checked apart from it.
    DampingTable[4][2] = {false, 7.25, 2};

    QString name;
    ASSERT_TRUE(savePreset(4, QStringLiteral("Hall.pow"), name));
    EXPECT_EQ(name, QStringLiteral("Hall.pow"));
    const QByteArray text = w->BuildPresetText(4);
    // The file is the preset text with one line end after it and nothing else, so the other tests
    // can make a good file by adding "\r\n" to BuildPresetText.
    EXPECT_EQ(readFile(QStringLiteral("Hall.pow")), text + "\r\n");
    EXPECT_EQ(status(4).strActivePresetName, QStringLiteral("Hall.pow"));
    EXPECT_EQ(itemPreset(4), QStringLiteral("Hall.pow"));

    // Recalled onto the other amplifier, with the file's name in other case.
    name.clear();
    ASSERT_TRUE(loadPreset(5, QStringLiteral("HALL.POW"), name));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // The name kept is the one the dialog gave, HALL.POW, not the spelling used when the file was
    // saved.
    EXPECT_EQ(name, QStringLiteral("HALL.POW"));
    // The amplifiers differ in id, plant name and active preset name, so the texts can be equal
    // only because none of the three is part of a preset.
    EXPECT_EQ(w->BuildPresetText(5), text);
    EXPECT_EQ(status(5).objDspConfig->ChannelsSettings()->Item(2)->Delay(), 250);
    EXPECT_EQ(DampingTable[5][2].dblLen, 7.25);
    EXPECT_EQ(status(5).strActivePresetName, QStringLiteral("HALL.POW"));
    EXPECT_EQ(itemPreset(5), QStringLiteral("HALL.POW"));
    // The loading flag and the busy cursor last only as long as the recall; both must be down
    // again once it returns.
    EXPECT_FALSE(control().LoadingPreset());
    EXPECT_FALSE(platform::Ui::busyCursor());

    // A cancelled dialog changes nothing.
    EXPECT_FALSE(savePreset(4, QString(), name));
    EXPECT_FALSE(loadPreset(5, QString(), name));
    EXPECT_EQ(status(5).strActivePresetName, QStringLiteral("HALL.POW"));
}

// A preset file saved under any locale writes the damping length with ASCII
// digits, and loads under every locale with the same length.
TEST_F(PresetFileTest, APresetFileSavedUnderOneLocaleLoadsUnderEvery)
{
    addToPlant(4, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Left"));
    addToPlant(5, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Right"));
    // Every locale in the list writes a file of its own, which is then read under every locale,
    // the writer's included.
    for (const char *writer : testenv::numberLocales()) {
        const QString file = QString::fromLatin1(testenv::localeLabel(writer)) + QStringLiteral(".pow");
        {
            SCOPED_TRACE(testing::Message() << "saved under " << writer);
            // Lasts to the end of the inner block, so the writer's locale is gone before a
            // reader's is set.
            testenv::ProgramLocale locale(writer);
            // 12.5 has a fraction, so the decimal separator of the locale matters, and it is exact
            // in binary, so the length read back can be compared for equality.
            DampingTable[4][2] = {false, 12.5, 2};
            QString name;
            ASSERT_TRUE(savePreset(4, file, name));
            const QByteArray bytes = readFile(file);
            const QByteArray length = preset::GetPresetParameter(bytes, "DampingLen2");
            EXPECT_TRUE(length == "12.5" || length == "12,5") << length.constData();
        }
        for (const char *reader : testenv::numberLocales()) {
            SCOPED_TRACE(testing::Message() << "saved under " << writer << ", loaded under " << reader);
            testenv::ProgramLocale locale(reader);
            // Wiped before each load; otherwise the 12.5 left by the previous reader would pass
            // for a length just read.
            DampingTable[5][2] = {true, 0, 0};
            QString name;
            EXPECT_TRUE(loadPreset(5, file, name));
            EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
            // Messages add up until cleared, and one left by this reader would count against the
            // next.
            ui.clear();
            EXPECT_EQ(DampingTable[5][2].dblLen, 12.5);
        }
    }
}

// Damages a good file in one way per row and expects one error message with the record, its active
// preset name and the caller's name left alone.
TEST_F(PresetFileTest, DamagedPresetFilesAreRefusedAndChangeNothing)
{
    addToPlant(4, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Left"));
    // The 9 becomes the second number of the volumes line, "0;9;0;0;0;0;", which the "five
    // volumes" row below searches for.
    stored(4).intV1 = 9;
    const QByteArray good = w->BuildPresetText(4) + "\r\n";
    const QByteArray common = preset::GetPresetParameter(good, "DspCommon");
    // Gives the amplifier an active preset name, so that a refused file that cleared or replaced
    // it would be noticed.
    w->ocxTeranox1->SetActivePreset(4, QStringLiteral("Before.pow"));
    struct Row
    {
        const char *what;
        QByteArray bytes;
    };
    // Works on a copy, because replace changes the array in place and each row needs the whole
    // text. If the searched text isn't found, the copy stays undamaged and the row expects a
    // refusal of a good file, so these strings must follow the written format exactly.
    const auto edited = [&](const QByteArray &from, const QByteArray &to) { return QByteArray(good).replace(from, to); };
    const Row rows[] = {
        {"empty", ""},
        {"a system file", "[PLANT INFORMATIONS]\r\nPlantName=x\r\n"},
        {"five volumes", edited("<Volumes>\r\n0;9;0;0;0;0;", "<Volumes>\r\n0;9;0;0;0;")},
        {"power not a number", edited("<OnOff>\r\n0\r\n", "<OnOff>\r\non\r\n")},
        {"settings without their end", edited("</Settings>", "")},
        {"DSP block cut short", edited(common, common.left(common.size() - 3))},
        {"cut in the middle", good.left(good.size() / 2)},
    };
    for (const Row &r : rows) {
        writeFile(QStringLiteral("bad.pow"), r.bytes);
        ui.clear();
        // The name is passed by reference; a refused load must not write to it.
        QString name = QStringLiteral("unchanged");
        EXPECT_FALSE(loadPreset(4, QStringLiteral("bad.pow"), name)) << r.what;
        EXPECT_EQ(name, QStringLiteral("unchanged")) << r.what;
        // Fatal, because the next check takes the first message and an empty list has none.
        ASSERT_EQ(messages().size(), 1) << r.what;
        EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("Error!|"))) << r.what;
        EXPECT_EQ(status(4).strActivePresetName, QStringLiteral("Before.pow")) << r.what;
        EXPECT_EQ(status(4).intV1, 9) << r.what;
        EXPECT_FALSE(status(4).blnMute0) << r.what; // nothing was sent, not even the first mute
    }
}

// Takes an R4 preset to two other models: a TAVO amplifier refuses it outright, while another R
// amplifier leaves the choice to the operator.
TEST_F(PresetFileTest, APresetOfAnotherModelAsksOrIsRefused)
{
    addToPlant(3, Real_Device_Model::REAL_MODEL_R4_Amplifier, QStringLiteral("R4"));
    addToPlant(6, Real_Device_Model::REAL_MODEL_R3_Amplifier, QStringLiteral("R3"));
    addToPlant(8, Real_Device_Model::REAL_MODEL_TAVO, QStringLiteral("TAVO"));
    stored(3).intV0 = 33;
    QString name;
    ASSERT_TRUE(savePreset(3, QStringLiteral("r4.pow"), name));

    // Onto a TAVO amplifier: refused with the models named.
    ui.clear();
    // No answer is prepared here: this case ends in a plain warning, not a question.
    EXPECT_FALSE(loadPreset(8, QStringLiteral("r4.pow"), name));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(
        QStringLiteral("Warning!|The preset you selected is not suited for this amplifier model.\r\n\r\nPreset model: ")));
    EXPECT_TRUE(messages().at(0).endsWith(QStringLiteral("\r\n\r\nThe present could not be loaded.")));
    EXPECT_EQ(status(8).intV0, 0);

    // Onto another R amplifier: asked; No sends nothing, Yes applies it
    // without changing the amplifier's model.
    ui.clear();
    // The answer is given ahead, since the question comes up inside LoadPreset.
    ui.answer(platform::MsgResult::No);
    EXPECT_FALSE(loadPreset(6, QStringLiteral("r4.pow"), name));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(
        QStringLiteral("Overwrite device settings?|Preset model does not match connected model.")));
    EXPECT_EQ(status(6).intV0, 0);
    ui.clear();
    ui.answer(platform::MsgResult::Yes);
    EXPECT_TRUE(loadPreset(6, QStringLiteral("r4.pow"), name));
    EXPECT_EQ(status(6).intV0, 33);
    EXPECT_EQ(status(6).deviceModel->ID(), Real_Device_Model::REAL_MODEL_R3_Amplifier);
    EXPECT_EQ(status(6).strActivePresetName, QStringLiteral("r4.pow"));
}

// ---- volume presets ------------------------------------------------------------

class VolumePresetTest : public PresetFileTest
{
protected:
    // The base class opens the window first, because addToPlant needs it. The plant then holds a
    // two-channel, a four-channel and a six-channel amplifier, with different values per channel
    // so that a swapped channel shows.
    void SetUp() override
    {
        PresetFileTest::SetUp();
        addToPlant(5, Real_Device_Model::REAL_MODEL_R3_Amplifier, QStringLiteral("Two"));
        addToPlant(1, Real_Device_Model::REAL_MODEL_V_Amplifier, QStringLiteral("Four"));
        addToPlant(9, Real_Device_Model::REAL_MODEL_R3_Amplifier, QStringLiteral("Six"));
        stored(5).intV0 = 10;
        stored(5).intV1 = 12;
        stored(5).blnMute0 = true;
        stored(5).blnOn = true;
        // The tests rely on channels 3 and 4 of this amplifier, so stop here if its model doesn't
        // give it four.
        ASSERT_EQ(stored(1).intNChannel, 4);
        stored(1).intV0 = 1;
        stored(1).intV1 = 2;
        stored(1).intV2 = 3;
        stored(1).intV3 = 4;
        stored(1).blnMute0 = true;
        stored(1).blnMute3 = true;
        stored(9).intNChannel = 6; // six channels: no line
    }
    void save(const QString &file)
    {
        ui.answerFileName(path(file));
        w->mnuSavePresets_Click();
    }
    void load(const QString &file)
    {
        ui.answerFileName(path(file));
        w->mnuLoadPresets_Click();
    }
    // Splits at '\n' only, so each line keeps its '\r'. The text "a\r\nb\r\n" gives "a\r", "b\r"
    // and an empty piece after the last line end, which is dropped.
    QList<QByteArray> lines(const QString &file) const
    {
        QList<QByteArray> out = readFile(file).split('\n');
        out.removeLast();
        return out;
    }
};

// Saves the volume presets, checks the written lines field by field, then overwrites the records
// and loads the file back.
TEST_F(VolumePresetTest, OneLinePerTwoOrFourChannelAmplifierAndBackInChannelOrder)
{
    save(QStringLiteral("show.prs"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    QList<QByteArray> saved = lines(QStringLiteral("show.prs"));
    // Sorted because the order of the lines in the file is not what is tested.
    std::sort(saved.begin(), saved.end());
    // Fields are id, volumes, mutes from field 7 and power in field 13. Four channels are written
    // in the order 3, 4, 1, 2: volumes 1, 2, 3, 4 become 3,4,1,2, and mutes of channels 1 and 4
    // become 0,1,1,0. Two channels keep their own order, 10,12. Amplifier 9 has no line.
    EXPECT_EQ(saved, (QList<QByteArray>{"1,3,4,1,2,0,0,0,1,1,0,0,0,0\r", "5,10,12,0,0,0,0,1,0,0,0,0,0,1\r"}));

    // Everything changed, then loaded back: every channel has its own values again.
    for (qint16 id : {1, 5}) {
        for (qint16 c = 1; c <= 4; ++c) {
            // Volume and Mute count channels from 1 and give a reference to the stored field, so
            // intV0 is Volume(1).
            stored(id).Volume(c) = 50;
            stored(id).Mute(c) = false;
        }
        stored(id).blnOn = false;
    }
    load(QStringLiteral("show.prs"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    const Amplifiers four = status(1);
    // The V amplifier holds them in its 2 dB steps, an odd one as the next even one.
    EXPECT_EQ((QList<qint16>{four.intV0, four.intV1, four.intV2, four.intV3}), (QList<qint16>{2, 2, 4, 4}));
    EXPECT_EQ((QList<bool>{four.blnMute0, four.blnMute1, four.blnMute2, four.blnMute3}),
              (QList<bool>{true, false, false, true}));
    const Amplifiers two = status(5);
    EXPECT_EQ(two.intV0, 10);
    EXPECT_EQ(two.intV1, 12);
    EXPECT_TRUE(two.blnMute0);
    EXPECT_TRUE(two.blnOn);
    EXPECT_FALSE(two.blnInitialized) << "a preset makes no record the control's own: its status is still read";
    EXPECT_FALSE(platform::Ui::busyCursor());
}

// Two windows are open, and a line for amplifier 1 must reach the window of amplifier 1 alone.
TEST_F(VolumePresetTest, OpenVwWindowsOfTheAmplifierShowTheValuesAtOnce)
{
    VwWindow mine(1);
    VwWindow other(5);
    // Volumes 5,6,7,8 and mutes 1,0,0,1 belong to channels 3, 4, 1, 2. By channel that is volumes
    // 7,8,5,6 and mutes off, on, on, off; the final 1 is power on.
    writeFile(QStringLiteral("vw.prs"), "1,5,6,7,8,0,0,1,0,0,1,0,0,1\r\n");
    load(QStringLiteral("vw.prs"));
    // The window gets the values as the file has them, odd ones included, while the record rounds
    // them up to its 2 dB steps, 7 to 8.
    EXPECT_EQ(mine.volumes, (std::array<qint16, 4>{7, 8, 5, 6})); // the line's channels 3, 4, 1, 2
    EXPECT_EQ(mine.mutes, (std::array<bool, 4>{false, true, true, false}));
    EXPECT_TRUE(mine.power);
    // Still at the start value: amplifier 5 has no line in the file, so its window was not called.
    EXPECT_EQ(other.volumes, (std::array<qint16, 4>{-1, -1, -1, -1}));

    // A preset recall shows them too.
    stored(1).intV0 = 11;
    stored(1).blnMute2 = true;
    QString name;
    ASSERT_TRUE(savePreset(1, QStringLiteral("vw.pow"), name));
    // Reset so that the 11 checked below can only come from the recall.
    mine.volumes = {-1, -1, -1, -1};
    ASSERT_TRUE(loadPreset(1, QStringLiteral("vw.pow"), name));
    EXPECT_EQ(mine.volumes[0], 11);
    EXPECT_TRUE(mine.mutes[2]);
}

// Loads lines written by hand rather than by a save, then calls the line parser on its own.
TEST_F(VolumePresetTest, WrittenLinesLoadAsTheirFieldsSay)
{
    struct Row
    {
        QByteArray line;
        QList<qint16> volumes; // channels 1, 2
        bool mute1;
        bool on;
    };
    const Row rows[] = {
        {"5,10,12,0,0,0,0,1,0,0,0,0,0,1", {10, 12}, true, true},
        {"5,7,8,0,0,0,0,0,0,0,0,0,0,-1", {7, 8}, false, true}, // any number other than 0 is true
        {"5,0,3,0,0,0,0,0,0,0,0,0,0,0", {0, 3}, false, false},
    };
    // All rows go to the same amplifier, so each load must also undo the previous one: the last
    // row has to clear the volume and power the second row set.
    for (const Row &r : rows) {
        writeFile(QStringLiteral("one.prs"), r.line + "\r\n");
        ui.clear();
        load(QStringLiteral("one.prs"));
        EXPECT_TRUE(messages().isEmpty()) << r.line.constData();
        const Amplifiers a = status(5);
        EXPECT_EQ((QList<qint16>{a.intV0, a.intV1}), r.volumes) << r.line.constData();
        EXPECT_EQ(a.blnMute0, r.mute1) << r.line.constData();
        EXPECT_EQ(a.blnOn, r.on) << r.line.constData();
    }
    // A line has exactly 14 fields, from 0 (id) through 7 (first mute) to 13 (power). The second
    // call has only 13 and is refused.
    std::array<QByteArray, 14> fields;
    EXPECT_TRUE(frmGroup::ParseLine("5,10,12,0,0,0,0,1,0,0,0,0,0,1", fields));
    EXPECT_EQ(fields[0], "5");
    EXPECT_EQ(fields[7], "1");
    EXPECT_EQ(fields[13], "1");
    EXPECT_FALSE(frmGroup::ParseLine("5,10,12,0,0,0,0,1,0,0,0,0,0", fields));
}

// Puts a good line in front of each damaged one. Nothing may be applied, so the whole file has to
// be checked before its first line takes effect.
TEST_F(VolumePresetTest, DamagedVolumePresetFilesChangeNothing)
{
    // Would set the volumes to 1 and 2. SetUp stored 10 and 12, so a volume still at 10 shows that
    // this line was not applied.
    const QByteArray good = "5,1,2,0,0,0,0,0,0,0,0,0,0,1\r\n";
    struct Row
    {
        const char *what;
        QByteArray bytes;
    };
    // The bad volume 70000 is above 32767, the largest qint16. The last row still has 14 fields,
    // the last of them empty, so counting fields doesn't catch it.
    const Row rows[] = {
        {"too few fields", good + "5,10,12\r\n"},
        {"an empty line", good + "\r\n" + good},
        {"id not a number", good + "x,1,2,0,0,0,0,0,0,0,0,0,0,1\r\n"},
        {"volume not a number", good + "5,1,abc,0,0,0,0,0,0,0,0,0,0,1\r\n"},
        {"volume beyond 16 bits", good + "5,1,70000,0,0,0,0,0,0,0,0,0,0,1\r\n"},
        {"mute not a number", good + "5,1,2,0,0,0,0,m,0,0,0,0,0,1\r\n"},
        {"power missing", good + "5,1,2,0,0,0,0,0,0,0,0,0,0,\r\n"},
    };
    for (const Row &r : rows) {
        writeFile(QStringLiteral("bad.prs"), r.bytes);
        ui.clear();
        load(QStringLiteral("bad.prs"));
        ASSERT_EQ(messages().size(), 1) << r.what;
        EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("Error!|Error accessing the file ") + path(QStringLiteral("bad.prs"))))
            << r.what;
        // Not even the good first line was applied.
        EXPECT_EQ(status(5).intV0, 10) << r.what;
        EXPECT_FALSE(platform::Ui::busyCursor()) << r.what;
    }
}

// ---- the slot chooser and the wait window ---------------------------------------------

TEST_F(PresetFileTest, TheSlotChooserListsSlotsAndChecksTheChoice)
{
    frmPresetList list(w);
    list.setAmplifierId(4);
    list.setAmplifierName(QStringLiteral("Front left"));
    list.setAmplifierModel(QStringLiteral("R3 DSP Amplifier"));
    list.setSave(true);
    // Flags and names run side by side by slot index from 0, and the list shows each index plus
    // one: index 3 is the row numbered 4.
    QList<bool> used(16, false);
    QStringList names(16, QString());
    used[0] = true;
    names[0] = QStringLiteral("Concert");
    used[3] = true;
    names[3] = QStringLiteral("Speech");
    list.FillList(used, names);
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Preset list - Front left - R3 DSP Amplifier - ID4"));
    ASSERT_EQ(list.lstPreset->topLevelItemCount(), 16);
    for (int row = 0; row < 16; ++row) {
        const QTreeWidgetItem *item = list.lstPreset->topLevelItem(row);
        EXPECT_EQ(item->text(0), QString::number(row + 1));
        EXPECT_EQ(item->text(1), row == 0 ? "Concert" : row == 3 ? "Speech" : "<empty>");
        EXPECT_EQ(item->font(1).bold(), row == 0 || row == 3) << row;
    }
    // The first row is chosen at once; a free row leaves the name box empty.
    EXPECT_EQ(list.txtPresetName->text(), QStringLiteral("Concert"));
    // Row 2 is free and stays chosen through all the refused names below, until the confirm that
    // is accepted.
    list.lstPreset->setCurrentItem(list.lstPreset->topLevelItem(2));
    EXPECT_EQ(list.txtPresetName->text(), QString());
    testenv::saveScreenshot(&list, QStringLiteral("preset_list_save"));

    // Save mode: only a name that the amplifier can keep.
    for (const QString &typed : {QString(), QStringLiteral("<empty>")}) {
        list.txtPresetName->setText(typed);
        ui.clear();
        list.cmdConfirm->click();
        // "<empty>" is what the list shows for a free slot, so a preset of that name would look
        // like no preset at all.
        EXPECT_EQ(messages(), QStringList{"Warning!|Insert a valid preset name!"}) << typed.toStdString();
        EXPECT_FALSE(list.Confirmed());
    }
    list.txtPresetName->clear();
    QTest::keyClicks(list.txtPresetName, QStringLiteral("Hall"));
    // An accented letter, é (U+00E9), lies above 127, so typing it must leave no trace between
    // "Hall" and " A".
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
    QCoreApplication::sendEvent(list.txtPresetName, &accented);
    QTest::keyClicks(list.txtPresetName, QStringLiteral(" A"));
    EXPECT_EQ(list.txtPresetName->text(), QStringLiteral("Hall A")); // outside 32-127 is dropped
    // A name pasted or set otherwise goes to the amplifier too: what it
    // cannot hold is refused, named, and never sent as '?'.
    ui.clear();
    QApplication::clipboard()->setText(QStringLiteral("Σκηνή"));
    list.txtPresetName->paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.txtPresetName->text(), QStringLiteral("Hall A"));
    // Setting the text skips the typing filter, so the name stands in the box until confirming
    // refuses it.
    list.txtPresetName->setText(QStringLiteral("Işık"));
    list.cmdConfirm->click();
    EXPECT_EQ(messages(), (QStringList{testenv::codePageWarning("\"Σ\" (U+03A3)"),
                                       testenv::codePageWarning("\"ş\" (U+015F)")}));
    EXPECT_FALSE(list.Confirmed());
    list.txtPresetName->setText(QStringLiteral("Hall A"));
    list.cmdConfirm->click();
    EXPECT_TRUE(list.Confirmed());
    // The number counts from 0, so the row shown as 3 is reported as 2.
    EXPECT_EQ(list.SelectedPresetNumber(), 2);
    EXPECT_EQ(list.SelectedPresetName(), QStringLiteral("Hall A"));

    // Recall mode: the name box is locked and a free slot holds nothing to recall.
    frmPresetList recall(w);
    recall.setSave(false);
    recall.FillList(used, names);
    recall.show();
    EXPECT_TRUE(recall.txtPresetName->isReadOnly());
    // Row 1 is free, so confirming it must be refused and leave the window open for another
    // choice.
    recall.lstPreset->setCurrentItem(recall.lstPreset->topLevelItem(1));
    ui.clear();
    recall.cmdConfirm->click();
    EXPECT_EQ(messages(), QStringList{"Warning!|Select a valid preset slot!"});
    recall.lstPreset->setCurrentItem(recall.lstPreset->topLevelItem(3));
    testenv::saveScreenshot(&recall, QStringLiteral("preset_list_recall"));
    recall.cmdConfirm->click();
    EXPECT_TRUE(recall.Confirmed());
    EXPECT_EQ(recall.SelectedPresetNumber(), 3);
    EXPECT_EQ(recall.SelectedPresetName(), QStringLiteral("Speech"));
}

TEST_F(PresetFileTest, TheWaitWindowRunsItsBarAndOffersCancelWhenAsked)
{
    // A QPointer turns null when its window is deleted, which the end of the test uses to see that
    // unload really destroys it.
    const QPointer<frmWaiting> plain = new frmWaiting(w, w->ocxTeranox1);
    plain->start(QStringLiteral("Saving selected preset. Please wait ..."));
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(plain->cmdAnnulla->isVisible());
    EXPECT_EQ(plain->prbAvanzamento->maximum(), 10);
    // The bar moves by one per tick of the test's clock, so the test needs no real waiting.
    clock.advance(frmWaiting::AutoTickMs * 3);
    EXPECT_EQ(plain->prbAvanzamento->value(), 3);
    // Eleven ticks in all: the tenth fills the bar to its maximum of 10 and the eleventh starts it
    // at 0 again.
    clock.advance(frmWaiting::AutoTickMs * 8);
    EXPECT_EQ(plain->prbAvanzamento->value(), 0); // full, then from the start again
    clock.advance(frmWaiting::AutoTickMs * 4);
    testenv::saveScreenshot(plain, QStringLiteral("waiting_plain"));

    const QPointer<frmWaiting> cancellable = new frmWaiting(w, w->ocxTeranox1);
    // Set before start, which shows the window; without it the cancel button stays hidden, as in
    // the plain window above.
    cancellable->setShowDiscard(true);
    cancellable->start(QStringLiteral("Loading preset list. Please wait ..."));
    EXPECT_TRUE(cancellable->cmdAnnulla->isVisible());
    clock.advance(frmWaiting::AutoTickMs * 7);
    testenv::saveScreenshot(cancellable, QStringLiteral("waiting_cancel"));
    // Cancelling only marks the window as discarded. It stays alive, so the caller can still ask
    // it, until unload.
    cancellable->cmdAnnulla->click();
    EXPECT_TRUE(cancellable->Discarded());

    plain->unload();
    cancellable->unload();
    // The deletion is deferred and no event loop runs between here and the checks, so the pending
    // deletes are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plain.isNull());
    EXPECT_TRUE(cancellable.isNull());
}

} // namespace

#include "PresetFilesTest.moc"
