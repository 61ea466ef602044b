#include "PlantStructure.h"

#include <gtest/gtest.h>

using namespace group;

namespace {

struct Row
{
    const char *key;
    const char *parent;
    const char *name;
};

// A structure exactly as listed (element 0 added), groups by their key.
PlantStructure make(std::initializer_list<Row> rows)
{
    QVector<Albero> items(1);
    for (const Row &r : rows) {
        Albero a;
        a.strReference = QString::fromLatin1(r.key);
        a.strParent = QString::fromLatin1(r.parent);
        a.strName = QString::fromLatin1(r.name);
        a.blnIsGroup = !isAmpKey(a.strReference);
        items.append(a);
    }
    PlantStructure s;
    s.replace(items);
    return s;
}

QStringList keys(const PlantStructure &s)
{
    QStringList out;
    for (int i = 1; i <= s.upperBound(); ++i)
        out << s.at(i).strReference + QLatin1Char('<') + s.at(i).strParent;
    return out;
}

// R ─ G2 "Stage" ─ G3 "Wings" ─ A5, A6
//   │            └ A4
//   ├ A7
//   └ G8 "Empty"
PlantStructure plant()
{
    return make({{"R", "", "System"},
                 {"G2", "R", "Stage"},
                 {"G3", "G2", "Wings"},
                 {"A5", "G3", "Amp 5"},
                 {"A6", "G3", "Amp 6"},
                 {"A4", "G2", "Amp 4"},
                 {"A7", "R", "Amp 7"},
                 {"G8", "R", "Empty"}});
}

} // namespace

TEST(PlantStructure, StartsWithTheRootAlone)
{
    PlantStructure s;
    ASSERT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items().at(0), Albero());
    EXPECT_EQ(s.at(1).strReference, "R");
    EXPECT_EQ(s.at(1).strName, "System");
    EXPECT_TRUE(s.at(1).blnIsGroup);
    EXPECT_EQ(s.FindIndex(""), 0); // element 0 has the empty key
    EXPECT_EQ(s.FindIndex("G2"), -1);
    EXPECT_TRUE(s.NameExist(""));
    EXPECT_TRUE(s.NameExist("SYSTEM"));
    EXPECT_FALSE(s.NameExist("Stage"));
}

TEST(PlantStructure, BlocksGiveTheAmplifiersOfAGroupAndItsSubGroups)
{
    const PlantStructure s = plant();
    struct Case { const char *key; IdArray element; int fine; IdArray direct; };
    const Case cases[] = {
        {"R", {0, 5, 6, 4, 7}, 8, {0, 7}},
        {"G2", {0, 5, 6, 4}, 6, {0, 4}},
        {"G3", {0, 5, 6}, 5, {0, 5, 6}},
        {"A6", {0, 6}, 5, {0}},   // an amplifier's block is itself
        {"G8", {0}, 8, {0}},      // a group without children
    };
    for (const Case &c : cases) {
        IdArray ids{99, 99};
        int fine = -5;
        s.GetGroupElement(s.FindIndex(c.key), ids, fine);
        EXPECT_EQ(ids, c.element) << c.key;
        EXPECT_EQ(fine, c.fine) << c.key;
        s.GetGroup(s.FindIndex(c.key), ids);
        EXPECT_EQ(ids, c.direct) << c.key;
    }
    // Element 0 and indices outside the array name no item: nothing comes back.
    for (int index : {-1, 0, 9}) {
        IdArray ids{99};
        int fine = 42;
        s.GetGroupElement(index, ids, fine);
        EXPECT_EQ(ids, IdArray{0}) << index;
        EXPECT_EQ(fine, index);
    }
}

TEST(PlantStructure, ANestedGroupIsNoDirectMember)
{
    const PlantStructure s = make({{"R", "", "S"}, {"G2", "R", "a"}, {"G3", "G2", "b"}, {"A5", "G3", "c"}});
    IdArray ids;
    int fine = 0;
    s.GetGroupElement(2, ids, fine);
    EXPECT_EQ(ids, (IdArray{0, 5}));
    s.GetGroup(2, ids);
    EXPECT_EQ(ids, IdArray{0});
}

TEST(PlantStructure, LooksAmplifiersUpByIdAndGroupsByName)
{
    const PlantStructure s = plant();
    EXPECT_EQ(s.GetDeviceName(5), "Amp 5");
    EXPECT_EQ(s.GetDeviceName(9), "");
    EXPECT_EQ(s.GetDeviceParent(5), "Wings"); // the name, not the key
    EXPECT_EQ(s.GetDeviceParent(7), "System");
    EXPECT_EQ(s.GetDeviceParent(9), "");

    IdArray ids;
    QVector<QString> groups{"caller"};
    int fine = 0;
    s.GetGroupElementWithGroup(1, ids, groups, fine);
    EXPECT_EQ(groups, (QVector<QString>{"", "Wings", "Wings", "Stage", "System"}));
    groups = {"caller"};
    s.GetGroupElementWithGroup(s.FindIndex("G8"), ids, groups, fine);
    EXPECT_EQ(groups, QVector<QString>{"caller"}); // no amplifier: left as passed

    s.GetGroupElementByName("Stage", ids, fine);
    EXPECT_EQ(ids, (IdArray{0, 5, 6, 4}));
    // A name no item bears, or the empty name, selects nothing (not the plant).
    for (const char *name : {"", "Nowhere", "stage"}) {
        s.GetGroupElementByName(name, ids, fine);
        EXPECT_EQ(ids, IdArray{0}) << name;
    }

    bool b12 = true, b34 = true;
    EXPECT_FALSE(s.GetBridged(9, b12, b34));
    EXPECT_TRUE(b12 && b34);
}

TEST(PlantStructure, InsertsDirectlyAfterTheParentAndKeepsKeysUnique)
{
    PlantStructure s;
    EXPECT_EQ(s.insertItemRecord("R", "G2", "Stage", true, false, false, 2, "Group"), 2);
    EXPECT_EQ(s.insertItemRecord("R", "G3", "Hall", true, false, false, 2, "Group"), 2);
    EXPECT_EQ(s.insertItemRecord("G2", "A7", "Amp", false, true, false, 4, "R4"), 4);
    EXPECT_EQ(keys(s), (QStringList{"R<", "G3<R", "G2<R", "A7<G2"}));
    const Albero &amp = s.at(4);
    EXPECT_TRUE(amp.blnBridged12);
    EXPECT_EQ(amp.intNumCanali, 4);
    EXPECT_EQ(amp.strModelDescription, "R4");
    for (float bound : {amp.sngMinLoad1, amp.sngMaxLoad1, amp.sngMinLoad2, amp.sngMaxLoad2})
        EXPECT_EQ(bound, NoLoadValue);

    // Refused, nothing changed: a parent that is missing, empty or an
    // amplifier, a key already in use, an empty key.
    const QVector<Albero> before = s.items();
    EXPECT_EQ(s.insertItemRecord("G9", "A8", "x", false, false, false, 2, ""), -1);
    EXPECT_EQ(s.insertItemRecord("", "A8", "x", false, false, false, 2, ""), -1);
    EXPECT_EQ(s.insertItemRecord("A7", "A8", "x", false, false, false, 2, ""), -1);
    EXPECT_EQ(s.insertItemRecord("R", "A7", "x", false, false, false, 2, ""), -1);
    EXPECT_EQ(s.insertItemRecord("R", "", "x", false, false, false, 2, ""), -1);
    EXPECT_EQ(s.items(), before);
}

TEST(PlantStructure, RemovesABlockButNeverTheRoot)
{
    PlantStructure s = plant();
    EXPECT_EQ(s.removeBlock(s.FindIndex("G2")), (IdArray{0, 5, 6, 4}));
    EXPECT_EQ(keys(s), (QStringList{"R<", "A7<R", "G8<R"}));
    EXPECT_EQ(s.removeBlock(s.FindIndex("A7")), (IdArray{0, 7}));
    for (int index : {-1, 0, 1, 3}) {
        EXPECT_EQ(s.removeBlock(index), IdArray{0}) << index;
        EXPECT_EQ(s.upperBound(), 2);
    }
}

TEST(PlantStructure, MovesABlockDirectlyAfterItsNewParent)
{
    // Towards the start: G8 under G2.
    PlantStructure s = plant();
    ASSERT_TRUE(s.moveItemBlock(s.FindIndex("G8"), s.FindIndex("G2")));
    EXPECT_EQ(keys(s), (QStringList{"R<", "G2<R", "G8<G2", "G3<G2", "A5<G3", "A6<G3", "A4<G2", "A7<R"}));

    // Towards the end: G3 (with its amplifiers, in their order) under G8.
    s = plant();
    ASSERT_TRUE(s.moveItemBlock(s.FindIndex("G3"), s.FindIndex("G8")));
    EXPECT_EQ(keys(s), (QStringList{"R<", "G2<R", "A4<G2", "A7<R", "G8<R", "G3<G8", "A5<G3", "A6<G3"}));

    // Moves that would change nothing or break the tree are refused whole.
    s = plant();
    const QVector<Albero> before = s.items();
    const std::pair<const char *, const char *> refused[] = {
        {"G2", "G2"},  // onto itself
        {"G2", "G3"},  // into its own sub-group
        {"G3", "G2"},  // already the first child of its parent
        {"A7", "A5"},  // onto an amplifier
        {"R", "G8"},   // the root
    };
    for (const auto &[what, onto] : refused) {
        EXPECT_FALSE(s.moveItemBlock(s.FindIndex(what), s.FindIndex(onto))) << what << " onto " << onto;
        EXPECT_EQ(s.items(), before) << what << " onto " << onto;
    }
}

TEST(PlantStructure, ChangesAnAmplifierByItsId)
{
    PlantStructure s = plant();
    EXPECT_TRUE(s.changeIdAmp(5, 5));
    EXPECT_TRUE(s.changeIdAmp(42, 42)); // same id: nothing to do, even when absent
    EXPECT_FALSE(s.changeIdAmp(5, 6));  // taken
    EXPECT_FALSE(s.changeIdAmp(9, 10)); // absent
    EXPECT_TRUE(s.changeIdAmp(5, -101));
    EXPECT_EQ(s.FindIndex("A-101"), 4);
    EXPECT_EQ(PlantStructure::keyId("A-101"), -101);

    // Names stay unique, compared without regard to case; an item may change
    // the case of its own name.
    EXPECT_FALSE(s.changeNameAmp(6, "AMP 7"));
    EXPECT_FALSE(s.changeNameAmp(6, "wings"));
    EXPECT_FALSE(s.changeNameAmp(6, ""));
    EXPECT_FALSE(s.changeNameAmp(9, "New"));
    EXPECT_TRUE(s.changeNameAmp(6, "AMP 6"));
    EXPECT_TRUE(s.changeNameAmp(6, "Front left"));
    EXPECT_EQ(s.GetDeviceName(6), "Front left");

    EXPECT_TRUE(s.changeBridged(6, true, true));
    EXPECT_FALSE(s.changeBridged(9, true, true));
    bool b12 = false, b34 = false;
    EXPECT_TRUE(s.GetBridged(6, b12, b34));
    EXPECT_TRUE(b12 && b34);
}

TEST(PlantStructure, SetGroupWritesTheAmplifiersOfTheBlock)
{
    PlantStructure s = plant();
    s.setGroup(s.FindIndex("G2"), true, true, true);
    for (int id : {5, 6, 4})
        EXPECT_TRUE(s.at(s.ampIndex(id)).blnOn && s.at(s.ampIndex(id)).blnReady && s.at(s.ampIndex(id)).blnOk) << id;
    EXPECT_FALSE(s.at(s.ampIndex(7)).blnOn);
    EXPECT_FALSE(s.at(s.FindIndex("G2")).blnOn); // groups are not written
    s.setGroup(-1, true, true, true);             // no item: nothing
}

TEST(PlantStructure, LoadWindowFollowsTheLearnedAverage)
{
    struct Case { float average, percent, max, min; };
    const Case cases[] = {
        {655.35f, 20, 655.35f, 655.35f}, // not learned: no window
        {8, 20, 9.6f, 6.4f},
        {20, 20, 24, 16},                // exactly 20 is not high impedance
        {20.5f, 20, 655.34f, 20},
        {20.5f, 0, 655.34f, 20},
        {8, 0, 8, 8},
        {8, -10, 7.2f, 8.8f},            // not reordered
    };
    PlantStructure s = plant();
    for (const Case &c : cases) {
        ItemStatus st;
        st.sngAverageLoadCh1 = c.average;
        st.sngAverageLoadCh2 = 655.35f;
        st.sngPercentageLoad = c.percent;
        ASSERT_TRUE(s.setItemStatus(5, st));
        const Albero &a = s.at(s.ampIndex(5));
        EXPECT_FLOAT_EQ(a.sngMaxLoad1, c.max) << c.average << " " << c.percent;
        EXPECT_FLOAT_EQ(a.sngMinLoad1, c.min) << c.average << " " << c.percent;
        EXPECT_EQ(a.sngMaxLoad2, NoLoadValue);
        EXPECT_EQ(a.sngMinLoad2, NoLoadValue);
    }
    EXPECT_FALSE(s.setItemStatus(9, ItemStatus()));
}
