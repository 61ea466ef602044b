/*
 * Checks how plants are turned into group file bytes and back: groupfile::parse fills a Plant from
 * text, groupfile::compose writes plant information and items, and groupfile::iniPart cuts off
 * appended preset blocks. Inputs come from small raw records that fileOf prints as sections, and
 * with() swaps one field, so a broken case can differ from a valid one in a single value. Parsed
 * item lists count from 1 like the [ITEMn] sections, with a blank entry at index 0. The tests
 * cover exact output, tolerated variants, refusals with their reasons, and round trips in which
 * composing a parsed plant must give the same bytes again.
 */
#include "GroupFile.h"
#include "PlantStructure.h"

#include <AnsiText.h>
#include <ProfileIni.h>
#include <SafeFile.h>
#include <TestEnv.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace group;

namespace {

// Values are raw bytes and not typed fields, so a test can write text that no valid item has, such
// as a flag of "yes". The constants below fill the members by position, so their order matters.
// Left alone, the flags describe an unbridged amplifier.
struct Item
{
    QByteArray name, reference, parent, isGroup = "0", bridged12 = "0", bridged34 = "0";
};

// A group file as the control writes it, from its items.
QByteArray fileOf(const QList<Item> &items, const QByteArray &count = QByteArray())
{
    // A null count, the default, writes the real number of items. An empty count is not null, so
    // passing "" leaves "ItemsNumber=" with no value, which the "empty count" case needs.
    QByteArray out = "[PLANT INFORMATIONS]\r\nPlantName=Arena\r\nPlantAddress=1 Quay\r\nPlantZipCode=0042\r\n"
                     "PlantCountry=Nowhere\r\nAdminName=Ada\r\nAdminLastName=Byron\r\nAdminTelephone=+1 555\r\n"
                     "EnableAutoSearch=1\r\n[ITEMS NUMBER]\r\nItemsNumber=" +
                     (count.isNull() ? QByteArray::number(items.size()) : count) + "\r\n";
    for (int i = 0; i < items.size(); ++i) {
        // Sections are numbered from 1, so list index 0 becomes [ITEM1]. The number follows the
        // position in the list, whatever the item's own key is.
        const Item &it = items.at(i);
        out += "[ITEM" + QByteArray::number(i + 1) + "]\r\nName=" + it.name + "\r\nReference=" + it.reference +
               "\r\nParent=" + it.parent + "\r\nIsGroup=" + it.isGroup + "\r\nBridged12=" + it.bridged12 +
               "\r\nBridged34=" + it.bridged34 + "\r\n";
    }
    return out;
}

const Item Root{"System", "R", "", "1"};
const Item Stage{"Stage", "G2", "R", "1"};
const Item Wings{"Wings", "G3", "G2", "1"};
const Item Amp5{"Amp 5", "A5", "G3"};
const Item Amp7{"Amp 7", "A7", "R", "0", "1", "0"};

// The order is part of being valid: a group's members come directly after it. G2 holds G3, G3
// holds A5, and A7 hangs on the root after that whole branch. Parsed, these become entries 1 to 5.
const QList<Item> Good{Root, Stage, Wings, Amp5, Amp7};

// A preset block as the host appends it: raw parameter bytes 0-255, line
// breaks and text that looks like sections and keys included.
QByteArray presetBlocks()
{
    QByteArray raw;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        raw.append(static_cast<char>(b));
    // Read as ini text, the false [ITEM6] would exceed a count of 5 and the false [ITEM1] would
    // rename the root, so a parser that runs past the first block shows up in the tests.
    return "<Preset5><Model>\r\n2\r\n</Model>\r\n<DspCh1>" + raw +
           "\r\n[ITEM6]\r\nName=evil\r\n[ITEM1]\r\nName=evil\r\n</DspCh1></Preset5><Preset7><Model>\r\n1\r\n</Model></Preset7>\r\n";
}

// The item is taken by value, so the shared constants stay as they are and only the returned copy
// carries the new field.
Item with(Item it, QByteArray Item::*field, const QByteArray &value)
{
    it.*field = value;
    return it;
}

} // namespace

TEST(GroupFile, AClearedPlantWritesItsEightKeysAndTheRoot)
{
    PlantStructure cleared;
    const QByteArray expected = "[PLANT INFORMATIONS]\r\nPlantName=\r\nPlantAddress=\r\nPlantZipCode=\r\n"
                                "PlantCountry=\r\nAdminName=\r\nAdminLastName=\r\nAdminTelephone=\r\n"
                                "EnableAutoSearch=0\r\n[ITEMS NUMBER]\r\nItemsNumber=1\r\n"
                                "[ITEM1]\r\nName=System\r\nReference=R\r\nParent=\r\nIsGroup=1\r\n"
                                "Bridged12=0\r\nBridged34=0\r\n";
    // The comparison is byte for byte, so key order, CR LF line ends and keys with empty values
    // all count. The blank entry at index 0 is not written: ItemsNumber is 1 and the root is
    // [ITEM1].
    EXPECT_EQ(groupfile::compose(PlantInfo(), cleared.items()), expected);
}

TEST(GroupFile, WritesWhatTheIniLayerWritesKeyByKey)
{
    groupfile::Plant plant;
    ASSERT_TRUE(groupfile::parse(fileOf(Good), plant, nullptr));
    const QByteArray composed = groupfile::compose(plant.info, plant.items);

    QTemporaryDir dir;
    platform::ProfileIni ini(dir.filePath("plant.grp"));
    QByteArray section, key, value;
    int at = 0;
    // Replays the composed text through the ini layer. Splitting at LF leaves a CR that trimmed()
    // removes, and the empty piece after the last line matches neither branch. A section name
    // holds until the next one is met.
    for (const QByteArray &line : composed.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith('['))
            section = l.mid(1, l.size() - 2);
        else if (const int eq = l.indexOf('='); eq > 0) {
            ASSERT_TRUE(ini.writeBytes(section, l.left(eq), l.mid(eq + 1))) << at;
        }
        ++at;
    }
    QByteArray written;
    ASSERT_TRUE(platform::readWholeFile(ini.fileName(), written));
    // Reads the file from disk and not through the ini object, so the order of sections and the
    // separators are compared as well as the values.
    EXPECT_EQ(written, composed);
}

TEST(GroupFile, ReadsWellFormedFiles)
{
    groupfile::Plant plant;
    QString error;
    ASSERT_TRUE(groupfile::parse(fileOf(Good), plant, &error)) << error.toStdString();
    EXPECT_EQ(plant.info.strPlantName, "Arena");
    // The zip code is kept as text; as a number, "0042" would lose its zeros.
    EXPECT_EQ(plant.info.strPlantZipCode, "0042");
    EXPECT_EQ(plant.info.strAdminTelephone, "+1 555");
    EXPECT_TRUE(plant.info.blnEnableAutoSearch);
    // Five items plus the blank entry at index 0.
    ASSERT_EQ(plant.items.size(), 6);
    EXPECT_EQ(plant.items.at(0), Albero());
    EXPECT_EQ(plant.items.at(3).strReference, "G3");
    EXPECT_EQ(plant.items.at(3).strParent, "G2");
    EXPECT_TRUE(plant.items.at(3).blnIsGroup);
    EXPECT_TRUE(plant.items.at(5).blnBridged12);
    EXPECT_FALSE(plant.items.at(5).blnBridged34);
    // Nothing else is stored: live state, windows and model come back empty.
    Albero bare = plant.items.at(4);
    EXPECT_EQ(bare.sngMaxLoad1, 0);
    // Entry 4 is A5, an amplifier with no bridging, so these three strings are all that the file
    // gave it. With them cleared it must equal a new Albero.
    bare.strName = bare.strReference = bare.strParent = QString();
    EXPECT_EQ(bare, Albero());
    EXPECT_EQ(plant.groupCounter, 5); // the item count, above every group key

    struct Variant { const char *what; QByteArray text; bool autoSearch; QString plantName; };
    QByteArray caseless = fileOf(Good);
    // The second pattern runs on to [ITEM4] so that only the flags of item 3 change.
    // QByteArray::replace does nothing when the text is not found, so these patterns must follow
    // the layout that fileOf writes.
    caseless.replace("[ITEM3]", "[item3]").replace("IsGroup=1\r\nBridged12=0\r\nBridged34=0\r\n[ITEM4]",
                                                      "isgroup=True\r\nBRIDGED12=false\r\nBridged34=0\r\n[ITEM4]");
    // Deviations that are accepted and must still give the same items as the plain file. Auto
    // search is read leniently: 2 counts as on, while a word such as "yes" or a missing key counts
    // as off. Item flags are stricter, as the refusal cases show for the same word. An empty plant
    // name becomes "Plant".
    const Variant variants[] = {
        {"preset blocks appended", fileOf(Good) + presetBlocks(), true, "Arena"},
        {"names of sections and keys in any case, flags as words", caseless, true, "Arena"},
        {"empty plant name", QByteArray(fileOf(Good)).replace("PlantName=Arena", "PlantName="), true, "Plant"},
        {"auto search 2", QByteArray(fileOf(Good)).replace("EnableAutoSearch=1", "EnableAutoSearch=2"), true, "Arena"},
        {"auto search a word", QByteArray(fileOf(Good)).replace("EnableAutoSearch=1", "EnableAutoSearch=yes"), false,
         "Arena"},
        {"auto search missing", QByteArray(fileOf(Good)).replace("EnableAutoSearch=1\r\n", ""), false, "Arena"},
        {"flags as -1", QByteArray(fileOf(Good)).replace("Bridged12=1", "Bridged12=-1"), true, "Arena"},
    };
    for (const Variant &v : variants) {
        groupfile::Plant p;
        ASSERT_TRUE(groupfile::parse(v.text, p, &error)) << v.what << ": " << error.toStdString();
        EXPECT_EQ(p.info.blnEnableAutoSearch, v.autoSearch) << v.what;
        EXPECT_EQ(p.info.strPlantName, v.plantName) << v.what;
        EXPECT_EQ(p.items, plant.items) << v.what;
    }
}

TEST(GroupFile, RefusesBrokenFilesAndSaysWhy)
{
    // The reason is a fragment that must occur in the error text, so each case also pins down
    // which check refused the file.
    struct Broken { const char *what; QByteArray text; const char *reason; };
    // Some cases break two rules, and the expected reason fixes which is reported. A child placed
    // before its group gets the order message and not "does not exist", so parents are looked up
    // in the whole file. Two groups that name each other also break the order, since G2 comes
    // before its parent G3, yet the loop is what must be reported. In the gap case, G3 belongs to
    // the root and separates A5 from its group G2.
    const Broken cases[] = {
        {"no count", QByteArray(fileOf(Good)).replace("ItemsNumber=5\r\n", ""), "no item count"},
        {"empty count", fileOf(Good, ""), "no item count"},
        {"count not a number", fileOf(Good, "five"), "no item count"},
        {"count 0", fileOf(Good, "0"), "out of range"},
        {"negative count", fileOf(Good, "-3"), "out of range"},
        {"count beyond 16 bits", fileOf(Good, "40000"), "out of range"},
        // Beyond what an int holds: refused without a conversion (the
        // sanitizer build sees one).
        {"count beyond an int", fileOf(Good, "3e9"), "out of range"},
        {"negative count beyond an int", fileOf(Good, "-3e9"), "out of range"},
        {"count beyond a double", fileOf(Good, "1e400"), "out of range"},
        {"count above the sections", fileOf(Good, "6"), "[ITEM6] is missing"},
        {"count below the sections", fileOf(Good, "4"), "more items than its count of 4"},
        {"a flag that is a word", fileOf({Root, with(Stage, &Item::isGroup, "yes")}), "IsGroup is not a flag"},
        {"an empty flag", fileOf({Root, with(Amp7, &Item::bridged34, "")}), "Bridged34 is not a flag"},
        {"no key", fileOf({Root, with(Amp7, &Item::reference, "")}), "is no item key"},
        {"a key of no kind", fileOf({Root, with(Amp7, &Item::reference, "X7")}), "is no item key"},
        {"a key with a leading zero", fileOf({Root, with(Amp7, &Item::reference, "A07")}), "is no item key"},
        {"group 0", fileOf({Root, with(Stage, &Item::reference, "G0")}), "is no item key"},
        {"an id beyond 16 bits", fileOf({Root, with(Amp7, &Item::reference, "A70000")}), "is no item key"},
        {"no root first", fileOf({Stage, Root}), "is the root"},
        {"a second root", fileOf({Root, Stage, with(Wings, &Item::reference, "R")}), "is the root"},
        {"a root with a parent", fileOf({with(Root, &Item::parent, "G2"), Stage}), "the root has a parent"},
        {"a group marked as amplifier", fileOf({Root, with(Stage, &Item::isGroup, "0")}), "does not match"},
        {"an amplifier marked as group", fileOf({Root, with(Amp7, &Item::isGroup, "1")}), "does not match"},
        {"a key used twice", fileOf({Root, Stage, with(Wings, &Item::reference, "G2")}), "used by [ITEM2] too"},
        {"a missing parent", fileOf({Root, Stage, with(Amp5, &Item::parent, "G9")}), "\"G9\" does not exist"},
        {"an item without parent", fileOf({Root, with(Amp7, &Item::parent, "")}), "\"\" does not exist"},
        {"an amplifier as parent", fileOf({Root, Amp7, with(Amp5, &Item::parent, "A7")}), "is an amplifier"},
        {"its own parent", fileOf({Root, with(Stage, &Item::parent, "G2")}), "its own ancestor"},
        {"two groups each other's parent", fileOf({Root, with(Stage, &Item::parent, "G3"), Wings}),
         "its own ancestor"},
        {"a child before its group", fileOf({Root, with(Amp5, &Item::parent, "G2"), Stage}),
         "does not follow its group \"G2\""},
        {"a block with a gap", fileOf({Root, Stage, with(Wings, &Item::parent, "R"), with(Amp5, &Item::parent, "G2")}),
         "does not follow its group \"G2\""},
    };
    for (const Broken &b : cases) {
        groupfile::Plant plant;
        // A marker that none of these files could yield, so a parse that fills the caller's plant
        // before its last check has passed is caught.
        plant.groupCounter = 77;
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        QString error;
        EXPECT_FALSE(groupfile::parse(b.text, plant, &error)) << b.what;
        EXPECT_TRUE(error.contains(QLatin1String(b.reason))) << b.what << ": " << error.toStdString();
        EXPECT_EQ(plant.groupCounter, 77) << b.what; // the caller's plant untouched
        EXPECT_TRUE(plant.items.isEmpty()) << b.what;
    }
}

TEST(GroupFile, NewGroupsCountOnFromTheHighestGroupKey)
{
    groupfile::Plant plant;
    ASSERT_TRUE(groupfile::parse(fileOf({Root, with(Stage, &Item::reference, "G12"), with(Amp7, &Item::parent, "G12")}),
                                 plant, nullptr));
    // There are three items but the highest group key is G12, so the counter is 12. In the
    // well-formed file the highest is G3 and the count of 5 wins: the counter is the larger of the
    // two.
    EXPECT_EQ(plant.groupCounter, 12);
}

TEST(GroupFile, AFileItWroteComesBackByteForByte)
{
    // Names that a plain key=value line would not carry: surrounding blanks
    // and quotes, '=' and brackets, every byte of the code page, long names.
    QByteArray allBytes;
    // Starts at the blank because control bytes include LF, which would end the line. Line breaks
    // in names are tested separately.
    for (int b = 0x20; b < 256; ++b)
        allBytes.append(static_cast<char>(b));
    const QStringList names = {
        QStringLiteral("\"Quoted\""), QStringLiteral("  lead and trail  "), QStringLiteral("'single'"),
        QStringLiteral("a=b=c"), QStringLiteral("[not a section]"), QStringLiteral("Caf\u00e9 \u20ac 5"),
        platform::fromAnsi(allBytes), QString(150, QLatin1Char('x')), QStringLiteral("\""), QStringLiteral("'a\"")};
    PlantStructure s;
    s.at(1).strName = QStringLiteral(" Main hall ");
    int id = 0;
    for (const QString &name : names) {
        ++id;
        // The id drives the two bridging arguments so that all four pairs occur: 1 gives on and
        // off, 2 off and off, 3 on and on, 6 off and on.
        ASSERT_GE(s.insertItemRecord("R", ampKey(id), name, false, id % 2, id % 3 == 0, 2, "R2"), 0);
    }
    ASSERT_GE(s.insertItemRecord("R", "G2", "Group \"B\"", true, false, false, 2, "Group"), 0);
    PlantInfo info;
    info.strPlantName = QStringLiteral("\"The\" plant");
    info.strPlantAddress = QStringLiteral(" Quay 1 ");
    info.strAdminTelephone = QStringLiteral("'+1'");
    info.blnEnableAutoSearch = true;

    const QByteArray first = groupfile::compose(info, s.items());
    groupfile::Plant plant;
    QString error;
    ASSERT_TRUE(groupfile::parse(first + presetBlocks(), plant, &error)) << error.toStdString();
    EXPECT_EQ(plant.info, info);
    ASSERT_EQ(plant.items.size(), s.items().size());
    // Fields are compared one at a time because the file stores six keys per item; anything else
    // an inserted item holds does not come back. Index 0 is the blank entry.
    for (int i = 1; i < plant.items.size(); ++i) {
        EXPECT_EQ(plant.items.at(i).strName, s.at(i).strName) << i;
        EXPECT_EQ(plant.items.at(i).strReference, s.at(i).strReference) << i;
        EXPECT_EQ(plant.items.at(i).blnBridged12, s.at(i).blnBridged12) << i;
        EXPECT_EQ(plant.items.at(i).blnBridged34, s.at(i).blnBridged34) << i;
    }
    // Saving the parsed plant gives the first bytes without the preset blocks, since compose
    // receives only the information and the items.
    EXPECT_EQ(groupfile::compose(plant.info, plant.items), first);

    // A line break cannot live in a key's line: it is written as a blank.
    s.at(1).strName = QStringLiteral("Two\r\nlines");
    ASSERT_TRUE(groupfile::parse(groupfile::compose(info, s.items()), plant, &error));
    // CR and LF are each replaced by one blank, hence two blanks between the words.
    EXPECT_EQ(plant.items.at(1).strName, "Two  lines");
}

TEST(GroupFile, ALoneCrInAValueIsKeptWhenTheFileIsSavedAgain)
{
    // The reader ends lines at LF only, so a CR inside a value is part of it;
    // saving must give the same bytes back, not a blank in its place.
    const struct
    {
        // inFile is the raw text after "Name=", and name is what the parser must make of it.
        // Quotes around the value are not part of the name, so a quoted A and CR gives a two-byte
        // name that ends in the CR.
        QByteArray inFile, name;
    } cases[] = {
        {"A\rB", "A\rB"},
        {"\"A\r\"", "A\r"},
        {"\"\rA\"", "\rA"},
        {"A\r\rB", "A\r\rB"},
    };
    for (const auto &c : cases) {
        groupfile::Plant plant;
        ASSERT_TRUE(groupfile::parse(fileOf({with(Root, &Item::name, c.inFile)}), plant, nullptr)) << c.inFile.toHex().data();
        ASSERT_EQ(platform::toAnsi(plant.items.at(1).strName), c.name) << c.inFile.toHex().data();
        const QByteArray saved = groupfile::compose(plant.info, plant.items);
        groupfile::Plant again;
        ASSERT_TRUE(groupfile::parse(saved, again, nullptr));
        EXPECT_EQ(platform::toAnsi(again.items.at(1).strName), c.name) << saved.toHex().data();
        // The second save is compared with the first and not with the text from fileOf, as the two
        // may quote a name differently.
        EXPECT_EQ(groupfile::compose(again.info, again.items), saved);
    }
}

TEST(GroupFile, TheIniPartEndsAtTheFirstPresetBlock)
{
    const QByteArray ini = fileOf(Good);
    EXPECT_EQ(groupfile::iniPart(ini + presetBlocks()), ini);
    EXPECT_EQ(groupfile::iniPart(ini), ini);
    // With a preset block at the very start nothing is left. QByteArray equality treats null and
    // empty alike, so either result passes.
    EXPECT_EQ(groupfile::iniPart(presetBlocks()), QByteArray());
}
