/*
 * Drives the whole control through its public calls and checks each result in several places at
 * once: the records, the tree, the list, the event log and the saved bytes. Most tests load the
 * nested plant or build one, act, and then compare complete snapshots, so that an unwanted side
 * effect shows as well as a missing one. Dialog answers are scripted before the call that asks,
 * and timers run only when the fake clock is advanced. The last test stands apart from the fixture
 * and examines the image list alone.
 */
#include "GroupAdministratorFixture.h"
#include "GroupFile.h"
#include "GroupPictures.h"

#include <Clock.h>
#include <LocaleNumber.h>
#include <SafeFile.h>
#include <Screenshot.h>
#include <TransPicBox.h>
#include <Twips.h>
#include <UiScript.h>
#include <VexaSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace group;
using platform::MsgResult;

using namespace grouptest;

// Children are looked up by object name, so renaming a control breaks this test even when the
// screen looks the same.
TEST_F(GroupAdministratorTest, CreatesItsControlsByNameInTheirPlaces)
{
    struct Child { const char *name; bool visible; };
    // The flag is the visibility right after creation. It can be checked with isVisible only
    // because the fixture has already shown the window; children of a hidden window report false.
    const Child children[] = {
        {"Image1", true}, {"Shape1", true}, {"Shape2", true}, {"Line1", true}, {"Label1", true},
        {"Label3", true}, {"tv1", true}, {"ListView1", true}, {"cmdSearch", true}, {"prbAvanzamento", false},
        {"Label(0)", true}, {"OptionButton1", true}, {"Label(2)", true}, {"optButtonAll", true},
        {"Label(1)", false}, {"optSubFolder", false}, {"chkOnLine", true}, {"Label(4)", true},
        {"Label(3)", true}, {"picTxStatus", true}, {"picTxNo", false}, {"picTxInProgress", false},
        {"picTxFailed", false}, {"picTxOk", false}, {"LabelVolumeEnable(0)", false},
        {"CheckBoxVolumeEnable", false}, {"LabelVolumeEnable(1)", false}, {"cmbVolume", false},
        {"VexaSlider1", false}, {"lblVolume", false}, {"lblPower", false}, {"cmdPowerOn", false},
        {"cmdPowerOff", false}, {"lblMute", false}, {"cmdMuteOn", false}, {"cmdMuteOff", false},
    };
    for (const Child &c : children) {
        auto *child = w->findChild<QWidget *>(QLatin1String(c.name));
        ASSERT_NE(child, nullptr) << c.name;
        EXPECT_EQ(child->isVisible(), c.visible) << c.name;
    }
    EXPECT_NE(w->findChild<platform::Timer *>("tmrRefresh"), nullptr);
    EXPECT_EQ(w->objectName(), "GroupAdministrator");
    EXPECT_EQ(w->findChild<QLabel *>("Label(0)")->text(), "Structure");
    EXPECT_EQ(w->cmdSearch->text(), "Find amplifiers");
    EXPECT_EQ(w->cmdPowerOff->text(), "Standby");
    EXPECT_TRUE(w->OptionButton1->isChecked());
    EXPECT_FALSE(w->chkOnLine->isChecked());
    EXPECT_EQ(w->Progress(), w->prbAvanzamento);
    EXPECT_EQ(w->ListView1->columnCount(), 21);
    EXPECT_EQ(w->ListView1->headerItem()->text(14), "Ch1 Ohm(Max-Min)");
    // Column widths from the list's design width: (11295 - 130) x 14 % for "Name".
    EXPECT_EQ(w->ListView1->columnWidth(0), twips::toPixelsX(1563.1));
    // The last column takes 75 % of the same base: 11165 x 0.75 = 8373.75 twips.
    EXPECT_EQ(w->ListView1->columnWidth(20), twips::toPixelsX(8373.75));
}

// The expected numbers follow from the control's size of 15360 x 5850 twips. The list starts at
// 2985, 540 and leaves 250 at the right and 200 below: 15360 - 2985 - 250 = 12125 wide and 5850 -
// 540 - 200 = 5110 high. The divider stands 150 beyond the list's right edge, at 15260, and keeps
// 70 from top and bottom.
TEST_F(GroupAdministratorTest, LaysOutAtTheCreationSizeAsDesigned)
{
    ASSERT_EQ(w->size(), QSize(1024, 390)); // 15360 x 5850 twips at 96 dpi
    w->ResizeControl();
    EXPECT_FLOAT_EQ(w->placeOf(w->ListView1)->Width(), 12125);
    EXPECT_FLOAT_EQ(w->placeOf(w->ListView1)->Height(), 5110);
    EXPECT_FLOAT_EQ(w->Line1->X1(), 15260);
    EXPECT_FLOAT_EQ(w->Line1->Y1(), 70);
    EXPECT_FLOAT_EQ(w->Line1->Y2(), 5780);
    EXPECT_FLOAT_EQ(w->placeOf(w->tv1)->Height(), 3945);
    // The search button and the progress bar share one top edge; at creation only the button is
    // visible.
    EXPECT_FLOAT_EQ(w->placeOf(w->cmdSearch)->Top(), 4535);
    EXPECT_FLOAT_EQ(w->placeOf(w->prbAvanzamento)->Top(), 4535);
    // This checks the widget's real pixel geometry, while the lines above check the stored places
    // in twips.
    EXPECT_EQ(w->ListView1->geometry(), twips::toPixels(QRectF(2985, 540, 12125, 5110)));
    // The hidden panel is centred 75 twips from the right edge.
    const Extender *power = w->placeOf(w->cmdPowerOn);
    EXPECT_FLOAT_EQ(power->Left() + power->Width() / 2, 15360 - 75);
}

TEST_F(GroupAdministratorTest, ANarrowControlKeepsWhatCannotShrinkAndLaysOutTheRest)
{
    const float listWidth = w->placeOf(w->ListView1)->Width();
    // Both are shown first, so that finding them hidden after the resize proves that the resize
    // hid them.
    w->VexaSlider1->setVisible(true);
    w->lblVolume->setVisible(true);
    w->resize(twips::toPixelsX(3000), twips::toPixelsY(3000));
    QCoreApplication::processEvents();
    // 3000 < 2985 + 250: the list keeps its width, the divider follows from it.
    EXPECT_FLOAT_EQ(w->placeOf(w->ListView1)->Width(), listWidth);
    EXPECT_FLOAT_EQ(w->Line1->X1(), 2985 + listWidth + 150);
    EXPECT_FLOAT_EQ(w->placeOf(w->ListView1)->Height(), 3000 - 540 - 200);
    EXPECT_FALSE(w->VexaSlider1->isVisible());
    EXPECT_FALSE(w->lblVolume->isVisible());
    // Too low for the tree: its height stays, the steps after it still run.
    const float treeHeight = w->placeOf(w->tv1)->Height();
    // At 1200 twips the tree cannot shrink any further. The label check at the end shows that the
    // layout did not stop at that step.
    w->resize(twips::toPixelsX(3000), twips::toPixelsY(1200));
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(w->placeOf(w->tv1)->Height(), treeHeight);
    EXPECT_FLOAT_EQ(w->placeOf(w->Label[3])->Top(), w->placeOf(w->Label[4])->Top());
}

// The solo and the enabled mute button are set beforehand so that Clear has something to reset
// beyond the plant itself.
TEST_F(GroupAdministratorTest, ClearLeavesTheRootAndAResetPanel)
{
    buildPlant();
    w->setActiveSolo(4);
    w->cmdMuteOn->setEnabled(true);
    w->Clear();
    EXPECT_EQ(structureKeys(w->SystemStructure()), QStringList{"R<:System"});
    // Element 0 has to be a default record again, as index 0 names no item.
    EXPECT_EQ(w->SystemStructure().at(0), Albero());
    EXPECT_EQ(treeTexts(w->tv1), QStringList{"System"});
    EXPECT_EQ(w->ListView1->itemCount(), 0);
    EXPECT_EQ(w->ListView1->Tag(), "1");
    EXPECT_EQ(w->ActiveSolo(), 0);
    EXPECT_EQ(w->cmbVolume->count(), 16);
    EXPECT_EQ(w->cmbVolume->itemText(15), platform::localeWhole(-30));
    EXPECT_FALSE(w->VexaSlider1->Enabled());
    for (QPushButton *b : {w->cmdPowerOn, w->cmdPowerOff, w->cmdMuteOn, w->cmdMuteOff})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(w->LabelVolumeEnable[0]->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(w->lblMute->palette().color(QPalette::WindowText), QColor(155, 155, 155));
    // The first group after a clear is G2 again.
    w->NewFolder("Stage");
    // Finding G2 at index 2 shows two things: the key counter has started over, and the record
    // stands directly behind the root.
    EXPECT_EQ(w->FindIndex("G2"), 2);
}

TEST_F(GroupAdministratorTest, SavingReportsWhatItDid)
{
    // After a clear: the eight plant keys, one item.
    const QString path = dir.filePath("new.grp");
    ASSERT_TRUE(w->SaveGroup(path)) << w->LastFileError().toStdString();
    EXPECT_EQ(w->FileName(), path);
    // The whole file is compared with one composed from a default plant information and a fresh
    // structure, so any value left over in the control would show.
    EXPECT_EQ(fileBytes(path), groupfile::compose(PlantInfo(), PlantStructure().items()));
    EXPECT_TRUE(fileBytes(path).contains("ItemsNumber=1\r\n[ITEM1]\r\nName=System\r\nReference=R\r\nParent=\r\n"));

    // A failed write: false, the old file and the current name stay.
    buildPlant();
    // The target folder does not exist, so the write fails. The current name must still be that of
    // the earlier successful save, since Save writes to it.
    EXPECT_FALSE(w->SaveGroup(dir.filePath("no folder/plant.grp")));
    EXPECT_FALSE(w->LastFileError().isEmpty());
    EXPECT_EQ(w->FileName(), path);
    EXPECT_FALSE(QFile::exists(dir.filePath("no folder/plant.grp")));
    // The current file's folder replaced by a plain file: Save cannot write.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString inSub = dir.filePath("sub/plant.grp");
    ASSERT_TRUE(w->SaveGroup(inSub));
    const QByteArray before = fileBytes(inSub);
    w->NewFolder("Added later");
    // Renaming the folder and putting a plain file in its place makes the path unwritable without
    // depending on access rights. Save has to fail here and keep its file name; once the folder is
    // moved back, the old bytes must be intact and the next Save must reach the same path.
    ASSERT_TRUE(QDir(dir.path()).rename("sub", "moved"));
    ASSERT_TRUE(platform::saveFileAtomically(dir.filePath("sub"), "not a folder"));
    EXPECT_FALSE(w->Save());
    EXPECT_TRUE(w->LastFileError().contains("plant.grp"));
    EXPECT_EQ(w->FileName(), inSub);
    ASSERT_TRUE(QFile::remove(dir.filePath("sub")));
    ASSERT_TRUE(QDir(dir.path()).rename("moved", "sub"));
    EXPECT_EQ(fileBytes(inSub), before);
    EXPECT_TRUE(w->Save());
    EXPECT_TRUE(fileBytes(inSub).contains("Name=Added later"));

    // The empty name writes nothing, says so and leaves no current file.
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
    // Unlike a failed write, this call also drops the current name, which is why the plain Save
    // after it fails too. The folder listing proves that neither call left a file behind.
    EXPECT_FALSE(w->SaveGroup(QString()));
    EXPECT_FALSE(w->LastFileError().isEmpty());
    EXPECT_EQ(w->FileName(), QString());
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);
}

// Loading replaces the plant in one go: the log holds a single StructureSelected and no event per
// item.
TEST_F(GroupAdministratorTest, LoadingBuildsTheStructureView)
{
    loadText(NestedPlant);
    EXPECT_EQ(events, QStringList{"StructureSelected"}); // no item or change events
    EXPECT_EQ(w->FileName(), dir.filePath("plant.grp"));
    EXPECT_EQ(w->GetPlantInformations().strPlantName, "Arena");
    // The plant information and the root's name are separate values in the file, so the two
    // getters differ here.
    EXPECT_EQ(w->GetPlantName(), "Arena main");
    EXPECT_TRUE(w->EnableAutoSearch());
    EXPECT_EQ(treeTexts(w->tv1),
              (QStringList{"Arena main", ".Stage", "..Wings", "...Left", "...Right", "..Sub", ".Delay"}));
    // Node indices follow the records.
    const QVector<Albero> items = w->SystemStructure();
    // Tree node i must stand for record i; code that goes from a node index to a record relies on
    // this.
    for (int i = 1; i < items.size(); ++i)
        EXPECT_EQ(GroupTree::key(w->tv1->nodeAt(i)), items.at(i).strReference) << i;
    EXPECT_EQ(w->tv1->selectedNode(), w->tv1->nodeByKey("R"));
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Stage", "Delay"}));
    EXPECT_EQ(w->ListView1->Tag(), "1");
    IdArray ids;
    QVector<QString> groups;
    qint16 fine = 0;
    w->GetGroupElementWithGroup(w->FindIndex("R"), ids, groups, fine);
    // Both arrays have a leading element 0, and the ids follow record order. Each group name is
    // that of the direct parent, so Left and Right give Wings and not Stage, and Delay gives the
    // root's name.
    EXPECT_EQ(ids, (IdArray{0, 5, 6, -101, 7}));
    EXPECT_EQ(groups, (QVector<QString>{"", "Wings", "Wings", "Stage", "Arena main"}));
    // New groups count on past the highest key in the file.
    w->NewFolder("Foyer");
    // The highest group number in the file is 12, from G12, so the next key is G13 although G3 to
    // G11 are free.
    EXPECT_GE(w->FindIndex("G13"), 1);
}

// A failed load has to be all or nothing: records, plant information, file name and tree are each
// compared with their state before it.
TEST_F(GroupAdministratorTest, ABrokenFileLeavesThePlantAsItWas)
{
    loadText(NestedPlant, "good.grp");
    // The on state is not in the file text, so reloading the good file would lose it. Comparing
    // the records afterwards therefore also rules out a rebuild.
    w->SetItemOn(5, true);
    const QVector<Albero> before = w->SystemStructure();
    const QStringList treeBefore = treeTexts(w->tv1);
    events.clear();

    // Each case spoils one thing in a copy of the valid text. In the first, G2 names G12 as its
    // parent while G12 names G2, so neither leads to the root; in the second, nine items are
    // announced and seven sections follow.
    const std::pair<const char *, QByteArray> broken[] = {
        {"own ancestor", QByteArray(NestedPlant).replace("Reference=G2\r\nParent=R", "Reference=G2\r\nParent=G12")},
        {"count above the sections", QByteArray(NestedPlant).replace("ItemsNumber=7", "ItemsNumber=9")},
        {"no count", QByteArray(NestedPlant).replace("ItemsNumber=7", "ItemsNumber=")},
        {"a word as flag", QByteArray(NestedPlant).replace("Bridged12=1", "Bridged12=yes")},
    };
    for (const auto &[what, text] : broken) {
        ASSERT_TRUE(platform::saveFileAtomically(dir.filePath("bad.grp"), text));
        EXPECT_FALSE(w->LoadGroup(dir.filePath("bad.grp"))) << what;
        EXPECT_FALSE(w->LastFileError().isEmpty()) << what;
        EXPECT_EQ(w->SystemStructure(), before) << what;
        EXPECT_EQ(w->GetPlantInformations().strPlantName, "Arena") << what;
        EXPECT_EQ(w->FileName(), dir.filePath("good.grp")) << what;
        EXPECT_EQ(treeTexts(w->tv1), treeBefore) << what;
    }
    EXPECT_FALSE(w->LoadGroup(dir.filePath("missing.grp")));
    EXPECT_EQ(w->SystemStructure(), before);
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
    // The busy cursor must be gone on the failing paths too.
    EXPECT_FALSE(platform::Ui::busyCursor());
}

// A round trip at size: the plant is built, saved, cleared, loaded and saved again, and the second
// file must match the first byte for byte.
TEST_F(GroupAdministratorTest, APlantOfNinetyNineAmplifiersInTwentyGroupsComesBack)
{
    for (int g = 0; g < 20; ++g) {
        w->NewFolder(QStringLiteral("Group %1").arg(g + 1));
        // The first group key is G2, so group number g, counted from 0, has the key number g + 2.
        selectNode(groupKey(g + 2));
        // Group g takes the ids g * 5 + 1 to g * 5 + 5, cut off at 99, so the last group gets only
        // 96 to 99. Odd ids are bridged and even ones are not, which gives the later comparison of
        // the flags something to tell apart.
        for (int id = g * 5 + 1; id <= std::min(99, g * 5 + 5); ++id)
            ASSERT_TRUE(w->NewAmp(id, QStringLiteral("Amp %1").arg(id), id % 2, false, false, true, 2, "R2"));
    }
    PlantInfo info;
    info.strPlantName = "Stadium";
    w->SetPlantInformations(info);
    const QVector<Albero> built = w->SystemStructure();
    // Element 0, the root, 20 groups and 99 amplifiers make 121 records.
    ASSERT_EQ(built.size(), 1 + 1 + 20 + 99);
    const QString path = dir.filePath("stadium.grp");
    ASSERT_TRUE(w->SaveGroup(path));
    const QByteArray saved = fileBytes(path);

    // The plant is cleared first, so that what is compared below can only come from the file.
    w->Clear();
    ASSERT_TRUE(w->LoadGroup(path)) << w->LastFileError().toStdString();
    const QVector<Albero> loaded = w->SystemStructure();
    EXPECT_EQ(structureKeys(loaded), structureKeys(built));
    for (int i = 1; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded.at(i).blnIsGroup, built.at(i).blnIsGroup);
        EXPECT_EQ(loaded.at(i).blnBridged12, built.at(i).blnBridged12);
    }
    IdArray ids;
    qint16 fine = 0;
    w->GetGroupElement(1, ids, fine);
    // 99 amplifiers and the leading element 0.
    EXPECT_EQ(ids.size(), 100);
    w->GetGroupElementByName("Group 20", ids, fine);
    // The ids run backwards because a new record goes directly behind its parent, ahead of the
    // older children.
    EXPECT_EQ(ids, (IdArray{0, 99, 98, 97, 96}));
    ASSERT_TRUE(w->SaveGroup(path));
    EXPECT_EQ(fileBytes(path), saved);
}

TEST_F(GroupAdministratorTest, NewItemsGoWhereTheSelectionSaysAndReportIt)
{
    w->NewFolder("Stage");
    w->NewFolder("Hall");
    // The records list the newest group first, while the tree shows the groups in the order they
    // were added.
    EXPECT_EQ(structureKeys(w->SystemStructure()), (QStringList{"R<:System", "G3<R:Hall", "G2<R:Stage"}));
    EXPECT_EQ(treeTexts(w->tv1), (QStringList{"System", ".Stage", ".Hall"}));
    EXPECT_TRUE(events.isEmpty());

    // Into a group: the question first; No adds nothing.
    selectNode("G2");
    // The answer has to be queued before the call, as the question is asked and answered inside
    // NewAmp.
    ui.answer(MsgResult::No);
    EXPECT_FALSE(w->NewAmp(1, "Amp 1", false, false, false, false, 2, "R2"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).title, "Align amplifier to group?");
    EXPECT_EQ(ui.shown().at(0).prompt, "Original device settings will be aligned to the group settings. Continue? ");
    EXPECT_EQ(w->FindIndex("A1"), -1);
    EXPECT_TRUE(events.isEmpty());

    ui.answer(MsgResult::Yes);
    EXPECT_TRUE(w->NewAmp(1, "Amp 1", false, false, false, false, 2, "R2"));
    // GroupChanged comes before NewItem, and both come only after the record is in place.
    EXPECT_EQ(events, (QStringList{"GroupChanged(1,Stage)", "NewItem(1)"}));
    EXPECT_EQ(w->tv1->selectedNode(), w->tv1->nodeByKey("A1"));
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Stage", "Hall"})); // the list still shows the root
    const Albero amp = w->SystemStructure().at(w->FindIndex("A1"));
    EXPECT_EQ(amp.strParent, "G2");
    // No status has arrived yet, so the load limit still holds the value that stands for no load.
    EXPECT_EQ(amp.sngMaxLoad2, NoLoadValue);

    // With an amplifier selected: into its group; forced: no question.
    events.clear();
    EXPECT_TRUE(w->NewAmp(2, "Amp 2", false, false, false, true, 2, "R2"));
    EXPECT_EQ(events, (QStringList{"GroupChanged(2,Stage)", "NewItem(2)"}));
    // Two questions in all, the one answered No and the one answered Yes; the forced call has
    // added none.
    EXPECT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(treeTexts(w->tv1), (QStringList{"System", ".Stage", "..Amp 1", "..Amp 2", ".Hall"}));

    // Into the root: no question, an empty group name.
    events.clear();
    EXPECT_TRUE(w->NewAmp(3, "Amp 3", false, false, true, false, 2, "R2"));
    EXPECT_EQ(events, (QStringList{"GroupChanged(3,)", "NewItem(3)"}));
    EXPECT_EQ(ui.shown().size(), 2);
    // The new row appears at once because the list is showing the root, where the amplifier was
    // put.
    EXPECT_EQ(listTexts(w->ListView1), (QStringList{"Stage", "Hall", "Amp 3"}));

    // An id already in the plant is not added twice.
    events.clear();
    EXPECT_FALSE(w->NewAmp(3, "Again", false, false, true, true, 2, "R2"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(w->GetDeviceName(3), "Amp 3");
}

// The dialog lets other calls run while it waits, so a target found before the question may be
// gone after it. NewAmp must notice this and add nothing.
TEST_F(GroupAdministratorTest, TheAlignmentQuestionMayOutliveTheGroup)
{
    buildPlant();
    selectNode("A1");
    // While the question is open the host deletes the amplifier's group.
    ui.onShown = [this](const platform::UiRecord &) {
        selectNode("G2");
        // Delete acts on the view that has the focus, so selecting the group is not enough.
        focus(w->tv1);
        w->Delete();
    };
    // The answer is Yes, so the refusal below comes from the vanished group and not from the user.
    ui.answer(MsgResult::Yes);
    EXPECT_FALSE(w->NewAmp(9, "Amp 9", false, false, false, false, 2, "R2"));
    EXPECT_EQ(w->FindIndex("A9"), -1);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(GroupAdministratorTest, DeletesTheSelectedItemOfTheFocusedView)
{
    loadText(NestedPlant);
    // Without a focused view nothing is deleted.
    focus(w->chkOnLine);
    selectNode("G12");
    // An array with just element 0 means that nothing was deleted; the size of 8 is the seven
    // items and element 0.
    EXPECT_EQ(w->Delete(), IdArray{0});
    EXPECT_EQ(w->SystemStructure().size(), 8);

    focus(w->tv1);
    selectNode("G12");
    // The whole block goes with the group: G12 and both amplifiers under it. Only amplifier ids
    // are returned.
    EXPECT_EQ(w->Delete(), (IdArray{0, 5, 6}));
    EXPECT_EQ(structureKeys(w->SystemStructure()),
              (QStringList{"R<:Arena main", "G2<R:Stage", "A-101<G2:Sub", "A7<R:Delay"}));
    EXPECT_EQ(treeTexts(w->tv1), (QStringList{"Arena main", ".Stage", "..Sub", ".Delay"}));
    EXPECT_EQ(listTexts(w->ListView1), QStringList{"Sub"}); // the list shows the parent

    // The root is never deleted.
    selectNode("R");
    EXPECT_EQ(w->Delete(), IdArray{0});
    // Element 0, the root, Stage, Sub and Delay are left.
    EXPECT_EQ(w->SystemStructure().size(), 5);

    // From the list: its selected row.
    focus(w->ListView1);
    // Selecting the root in the tree by code has not refilled the list, so the row of Sub under
    // Stage can still be chosen.
    w->ListView1->setSelectedItem(w->ListView1->itemByTag("A-101"));
    EXPECT_EQ(w->GetSelectedKey(), "A-101");
    EXPECT_EQ(w->Delete(), (IdArray{0, -101}));
    EXPECT_EQ(treeTexts(w->tv1), (QStringList{"Arena main", ".Stage", ".Delay"}));
    // The one event allowed here is from loading the plant; deleting reports through its return
    // value.
    EXPECT_TRUE(events.isEmpty() || events == QStringList{"StructureSelected"});
}

TEST_F(GroupAdministratorTest, RenamesAndChangesAmplifiersByTheirId)
{
    loadText(NestedPlant);
    focus(w->tv1);
    selectNode("G12");
    w->Rename("Side fills");
    // Wings is the third item of the plant, hence index 3.
    EXPECT_EQ(w->SystemStructure().at(3).strName, "Side fills");
    EXPECT_EQ(w->tv1->nodeByKey("G12")->text(0), "Side fills");

    // The root's name is not the plant information's until the host sets it.
    selectNode("R");
    // Renaming the root changes only the record. The other direction is linked: setting the plant
    // information renames the root and its tree node.
    w->Rename("Main");
    EXPECT_EQ(w->GetPlantName(), "Main");
    EXPECT_EQ(w->GetPlantInformations().strPlantName, "Arena");
    PlantInfo info = w->GetPlantInformations();
    info.strPlantName = "Arena 2";
    w->SetPlantInformations(info);
    EXPECT_EQ(w->GetPlantName(), "Arena 2");
    EXPECT_EQ(w->tv1->nodeByKey("R")->text(0), "Arena 2");

    // The amplifier of the old id changes, whatever the views select.
    selectNode("A7");
    // The arguments are the new id, then the old one. Delay is selected in the tree to show that
    // the old id, not the selection, decides which amplifier changes.
    EXPECT_TRUE(w->ChangeAmpParameters(8, 5, "Left hang", false, true));
    EXPECT_EQ(w->FindIndex("A5"), -1);
    const Albero changed = w->SystemStructure().at(w->FindIndex("A8"));
    EXPECT_EQ(changed.strName, "Left hang");
    EXPECT_FALSE(changed.blnBridged12);
    EXPECT_TRUE(changed.blnBridged34);
    EXPECT_EQ(w->tv1->nodeByKey("A8")->text(0), "Left hang");
    EXPECT_EQ(w->tv1->nodeByKey("A7")->text(0), "Delay");
    EXPECT_EQ(w->tv1->nodeByKey("A5"), nullptr);

    // Refused whole: an id in use (with the message), a name in use, a missing amplifier.
    const QVector<Albero> before = w->SystemStructure();
    // Every refusal must leave the records untouched, even though the name and both flags in the
    // call would be new. A change made step by step, with the id checked last, would fail the
    // comparison below.
    EXPECT_FALSE(w->ChangeAmpParameters(7, 8, "Other", true, true));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).prompt, "Id not available.");
    EXPECT_EQ(ui.shown().at(0).title, "Warning!");
    // The name differs from Delay in case only and still counts as taken.
    EXPECT_FALSE(w->ChangeAmpParameters(9, 8, "DELAY", true, true));
    EXPECT_FALSE(w->ChangeAmpParameters(9, 42, "Fresh", true, true));
    EXPECT_EQ(w->SystemStructure(), before);
    // The same id as old and new is not a conflict, so a name or a flag can be changed alone.
    EXPECT_TRUE(w->ChangeAmpParameters(8, 8, "Left hang 2", false, false));
    EXPECT_EQ(w->GetDeviceName(8), "Left hang 2");

    // A nickname the amplifier reports keeps the plant's names unique.
    EXPECT_FALSE(w->ChangeNameAmp(8, "Delay"));
    EXPECT_TRUE(w->ChangeNameAmp(8, "Left flown"));
    EXPECT_EQ(w->tv1->nodeByKey("A8")->text(0), "Left flown");
    // The tree node must take the new key together with the record, or a later lookup by key would
    // miss it.
    EXPECT_TRUE(w->ChangeIdAmp(8, 9));
    EXPECT_EQ(GroupTree::key(w->tv1->nodeByKey("A9")), "A9");
}

TEST_F(GroupAdministratorTest, StatusForAnUnknownIdChangesNothing)
{
    loadText(NestedPlant);
    const QVector<Albero> before = w->SystemStructure();
    ItemStatus st;
    st.blnOnOff = true;
    // Each call is compared on its own, so a failure names the one that changed something.
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"SetItemStatus", [&] { w->SetItemStatus(42, st); }},
        {"SetItemPreset", [&] { w->SetItemPreset(42, "P"); }},
        {"SetScheduledAmp", [&] { w->SetScheduledAmp(42, "a", "b"); }},
        {"SetItemOn", [&] { w->SetItemOn(42, true); }},
        {"SetItemOk", [&] { w->SetItemOk(42, true); }},
        {"SetItemReady", [&] { w->SetItemReady(42, true); }},
        {"SetItemIdle", [&] { w->SetItemIdle(42, true, true); }},
        {"SetAlertOnItem", [&] { w->SetAlertOnItem(42, true); }},
        {"EnableParallelOnItem", [&] { w->EnableParallelOnItem(42, true); }},
        {"SetMismatch", [&] { w->SetMismatch(42, true); }},
    };
    for (const auto &[what, call] : calls) {
        call();
        EXPECT_EQ(w->SystemStructure(), before) << what;
    }
    // An unknown id must not arm the list refresh either.
    EXPECT_FALSE(w->tmrRefresh->isActive());
    // The starting values are mixed on purpose: if the call wrote the same value to all three, at
    // least one would differ.
    bool on = true, ready = false, ok = true;
    w->GetItemStaus(42, on, ready, ok);
    EXPECT_TRUE(on && !ready && ok);
}

// A status reply replaces the live values of a record, and the setters after it change one aspect
// each. What the reply does not carry, such as the bridging from the file, has to survive.
TEST_F(GroupAdministratorTest, StoresTheLiveStateOfAnAmplifier)
{
    loadText(NestedPlant);
    ItemStatus st;
    st.blnOnOff = st.blnReady = st.blnConnection = true;
    st.intNumCanali = 4;
    st.blnMute[2] = true;
    st.intTemperature = 55;
    st.sngLoadCh1 = 8.3f;
    st.sngAverageLoadCh1 = 8;
    st.sngAverageLoadCh2 = 30;
    st.sngPercentageLoad = 20;
    st.strModelDesc = "R4 DSP";
    st.intOrId = 5;
    w->SetItemStatus(5, st);
    const int i = w->FindIndex("A5");
    Albero a = w->SystemStructure().at(i);
    EXPECT_TRUE(a.blnOn && a.blnReady && a.blnConnection && a.blnMute3 && !a.blnMute1);
    EXPECT_EQ(a.intTemp, 55);
    EXPECT_EQ(a.strModelDescription, "R4 DSP");
    EXPECT_TRUE(a.blnBridged12); // not a status value: kept
    float load1 = 0, load2 = 0, max1 = 0, min1 = 0, max2 = 0, min2 = 0;
    w->GetDeviceLoadParameter(5, load1, load2, max1, min1, max2, min2);
    EXPECT_FLOAT_EQ(load1, 8.3f);
    // The window is the average plus and minus the percentage: 8 x 1.2 = 9.6 and 8 x 0.8 = 6.4.
    // For channel 2, with an average of 30, the same rule would give 36 and 24; the limits
    // expected there are 655.34 and 20 instead, so a high average is not treated by the
    // percentage.
    EXPECT_FLOAT_EQ(max1, 9.6f);
    EXPECT_FLOAT_EQ(min1, 6.4f);
    EXPECT_FLOAT_EQ(max2, 655.34f);
    EXPECT_FLOAT_EQ(min2, 20);

    w->SetItemOn(5, false);
    w->SetItemOk(5, true);
    w->SetItemReady(5, false);
    bool on = true, ready = true, ok = false;
    // The three values are the reverse of what the variables start with, so each must really have
    // been written.
    w->GetItemStaus(5, on, ready, ok);
    EXPECT_TRUE(!on && !ready && ok);
    w->SetItemIdle(5, true, false);
    w->SetAlertOnItem(5, true);
    w->EnableParallelOnItem(5, true);
    w->SetMismatch(5, true);
    w->SetItemPreset(5, "Concert");
    a = w->SystemStructure().at(i);
    EXPECT_TRUE(a.blnIdleCh1 && !a.blnIdleCh2 && a.blnOnAlert && a.blnEnableParallel && a.blnMismatch);
    EXPECT_EQ(a.strActivePreset, "Concert");

    // The schedule arms the list's refresh; a second request leaves its countdown running.
    w->SetScheduledAmp(5, "Mon 08:00", "Mon 23:00");
    EXPECT_EQ(w->SystemStructure().at(i).strDateOn, "Mon 08:00");
    EXPECT_TRUE(w->tmrRefresh->isActive());
    // The timer is armed by the schedule at 0 and asked for again at 600. At 1050 it must have run
    // out; a restart at 600 would have given it only 450 by then. Requests that keep coming
    // therefore cannot put the refresh off for ever.
    clock.advance(600);
    w->RefreshList();
    clock.advance(450);
    EXPECT_FALSE(w->tmrRefresh->isActive());
}

TEST_F(GroupAdministratorTest, ShowsTheTransmissionState)
{
    EXPECT_EQ(w->picTxStatus->Picture(), txPicture(TxPicture::No));
    // The last entry goes back to the picture the control started with.
    const std::pair<int, TxPicture> states[] = {
        {0, TxPicture::InProgress}, {1, TxPicture::Ok}, {2, TxPicture::Failed}, {-1, TxPicture::No}};
    for (const auto &[status, picture] : states) {
        w->SetTxStatus(status);
        EXPECT_EQ(w->picTxStatus->Picture(), txPicture(picture)) << status;
    }
    // Failed is set first so that any change made by 3 or 4 would be visible; both must leave the
    // picture alone.
    w->SetTxStatus(2);
    w->SetTxStatus(3);
    w->SetTxStatus(4);
    EXPECT_EQ(w->picTxStatus->Picture(), txPicture(TxPicture::Failed));
}

TEST_F(GroupAdministratorTest, AnswersWhatIsSelected)
{
    loadText(NestedPlant);
    focus(w->chkOnLine); // neither view holds the focus
    EXPECT_EQ(w->GetSelectedKey(), "");
    EXPECT_EQ(w->GetSelectedName(), "");
    struct Case { const char *key; bool inGroup; };
    // A group counts as being in a group, even one directly under the root like G2; the root and
    // an amplifier directly under it do not. The focus is on neither view during this loop, so the
    // answer comes from the tree's selection alone.
    for (const Case &c : {Case{"R", false}, Case{"A7", false}, Case{"G2", true}, Case{"G12", true},
                          Case{"A5", true}, Case{"A-101", true}}) {
        selectNode(c.key);
        EXPECT_EQ(w->IsSelectedInGroup(), c.inGroup) << c.key;
    }
    focus(w->tv1);
    selectNode("A6");
    EXPECT_EQ(w->GetSelectedKey(), "A6");
    EXPECT_EQ(w->GetSelectedName(), "Right");
    // With the focus on the list, the answer comes from its selected row, although Right is still
    // selected in the tree.
    focus(w->ListView1);
    w->ListView1->setSelectedItem(w->ListView1->itemByTag("A7"));
    EXPECT_EQ(w->GetSelectedKey(), "A7");
    EXPECT_EQ(w->GetSelectedName(), "Delay");

    IdArray ids;
    // Amplifiers in sub-groups are included, in record order and behind the leading element 0.
    w->SubGroupSelected(ids); // the list shows the root
    EXPECT_EQ(ids, (IdArray{0, 5, 6, -101, 7}));
}

// Only the saving of the two pictures is checked; how they look is left to a person.
TEST_F(GroupAdministratorTest, PictureWithALoadedPlant)
{
    loadText(NestedPlant);
    w->setOnLine(true);
    ItemStatus st;
    st.blnConnection = true;
    w->SetItemStatus(7, st);
    w->SetAlertOnItem(6, true);
    w->SetMismatch(-101, true);
    // The status reply carries its own mismatch flag, so the flag is set in it again; otherwise
    // the reply would take back the call before it.
    w->SetItemStatus(-101, [] { ItemStatus s; s.blnConnection = true; s.blnMismatch = true; return s; }());
    w->SetTxStatus(1);
    w->RefreshList();
    // RefreshList only arms the timer, so the clock has to move before the rows show the new
    // states.
    clock.advance(1000);
    focus(w->tv1);
    selectNode("A7");
    w->ListView1->setSelectedItem(w->ListView1->itemByTag("A7"));
    EXPECT_FALSE(testenv::saveScreenshot(w.get(), "group_administrator_plant").isEmpty());
    w->resize(twips::toPixelsX(11000), twips::toPixelsY(7000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(testenv::saveScreenshot(w.get(), "group_administrator_resized").isEmpty());
}

TEST(GroupPictures, TheImageListHoldsTwentyEightPictures)
{
    // Picture numbers start at 1; 0 and the number after the last one give a null image.
    EXPECT_TRUE(listPicture(0).isNull());
    EXPECT_TRUE(listPicture(Pic::Count + 1).isNull());
    // All 28 side by side, four times their size, for a person to look at.
    QImage sheet(Pic::Count * 72, 72, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(236, 236, 240));
    QPainter p(&sheet);
    for (int n = 1; n <= Pic::Count; ++n) {
        const QImage pic = listPicture(n);
        ASSERT_EQ(pic.size(), QSize(16, 16)) << n;
        // Each picture is compared with picture 1, and picture 1 with picture 2. This catches a
        // number that falls back to the first picture, but not two equal pictures further on.
        EXPECT_NE(pic, listPicture(n == 1 ? 2 : 1)) << n;
        // Each cell is 72 wide: the 16 pixel picture drawn at 64, with a margin of 4 on either
        // side.
        p.drawImage(QRect((n - 1) * 72 + 4, 4, 64, 64), pic);
    }
    // The painter has to finish with the sheet before it is turned into a pixmap.
    p.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(sheet));
    label.resize(sheet.size());
    EXPECT_FALSE(testenv::saveScreenshot(&label, "group_image_list").isEmpty());
}
