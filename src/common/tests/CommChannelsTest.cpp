/*
 * Exercises a collection of channels that can be looked up by one-based position, by identifier
 * regardless of case, and by device id. Each channel holds its own device flags, while the
 * collection holds a separate table from device id to identifier. A lookup by device therefore
 * goes from table entry to identifier to channel, and the tests check both sides after a binding
 * changes. Clones get their own flags and timer state but share the request record with their
 * source. SharedClone adds a cached copy on top of that, and the closing tests cover the text
 * look-ups underneath.
 */
#include "CommChannels.h"
#include "CommonError.h"
#include "ITimerListener.h"
#include "TextSlots.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

// The identifier is set before the channel reaches a collection, because Append takes the key from
// it at that moment.
std::shared_ptr<CommChannel> channel(const QString &id)
{
    auto c = std::make_shared<CommChannel>();
    c->setIdentifier(id);
    return c;
}

// Starts each test with com at position 1 and net at position 2. The fixture keeps its own shared
// pointers, so a test can still inspect a channel after the collection has dropped it.
struct Channels : ::testing::Test
{
    CommChannels list;
    std::shared_ptr<CommChannel> com = channel("COM:");
    std::shared_ptr<CommChannel> net = channel("127.0.0.5:8002");
    void SetUp() override
    {
        list.Append(com);
        list.Append(net);
    }
};

} // namespace

TEST(CommChannel, NewChannelIsEmpty)
{
    CommChannel c;
    EXPECT_TRUE(c.Identifier().isEmpty());
    EXPECT_TRUE(c.Buffer().isEmpty());
    EXPECT_FALSE(c.TimerStopped());
    EXPECT_EQ(c.ConnectedDeviceCount(), 0);
    // Ids 0 to 100 are the full accepted range, both ends included.
    for (qint16 id = 0; id <= 100; ++id)
        EXPECT_FALSE(c.ExistConnectedDevice(id));
    ASSERT_TRUE(c.TxStatus());
    EXPECT_FALSE(c.TxStatus()->TrasmissionInProgress());
    // Two channels built separately must not share a request record; sharing comes from cloning or
    // from setTxStatus.
    EXPECT_NE(CommChannel().TxStatus(), c.TxStatus());
    EXPECT_EQ(c.TimerListener(), nullptr);
}

TEST(CommChannel, DeviceFlags)
{
    CommChannel c;
    // Id 0 is accepted and can be queried, but the listing and the count leave it out. That is why
    // the count is still 0 here and becomes 3, not 4, after the next three ids.
    c.AddConnectedDevice(0);
    EXPECT_TRUE(c.ExistConnectedDevice(0));
    EXPECT_TRUE(c.ConnectedDevice().isEmpty());
    EXPECT_EQ(c.ConnectedDeviceCount(), 0);

    c.AddConnectedDevice(7);
    // Added as 7, 3, 100 but listed as 3, 7, 100: the order follows the id, not the order of
    // insertion.
    c.AddConnectedDevice(3);
    c.AddConnectedDevice(100);
    EXPECT_EQ(c.ConnectedDevice(), (QList<qint16>{3, 7, 100}));
    EXPECT_EQ(c.ConnectedDeviceCount(), 3);
    EXPECT_EQ(CommChannel::connectedDeviceKey(7), "ID7");
    c.RemoveConnectedDevice(100);
    EXPECT_EQ(c.ConnectedDevice(), (QList<qint16>{3, 7}));

    // The values just outside 0 to 100, and both extremes of the type. Asking about such an id
    // answers false, whereas adding or removing it throws.
    for (qint16 bad : {qint16(-1), qint16(101), qint16(-32768), qint16(32767)}) {
        EXPECT_FALSE(c.ExistConnectedDevice(bad));
        EXPECT_THROW(c.AddConnectedDevice(bad), CommonError);
        EXPECT_THROW(c.RemoveConnectedDevice(bad), CommonError);
    }
    // The refused calls must leave the existing flags as they were.
    EXPECT_EQ(c.ConnectedDevice(), (QList<qint16>{3, 7}));
}

TEST(CommChannel, CloneSharesRecordAndCopiesTheRest)
{
    ITimerListener listener;
    CommChannel c;
    c.setIdentifier("127.0.0.9:8002");
    // The length is passed explicitly because the data contains a zero byte; built from the bare
    // literal, the array would end after its first byte.
    c.setBuffer(QByteArray("\x02\x00\xff", 3));
    c.AddConnectedDevice(0);
    c.AddConnectedDevice(9);
    c.AddConnectedDevice(100);
    c.SetTimerListener(&listener);
    // Stopping the timer gives the clone a value other than the default to carry over.
    c.StopQueryTimer();

    auto copy = c.Clone();
    EXPECT_EQ(copy->Identifier(), "127.0.0.9:8002");
    EXPECT_EQ(copy->Buffer(), QByteArray("\x02\x00\xff", 3));
    EXPECT_EQ(copy->TxStatus(), c.TxStatus());
    // The flag of id 0 is set on the source but is not carried into a clone, unlike those of 9 and
    // 100.
    EXPECT_FALSE(copy->ExistConnectedDevice(0));
    EXPECT_EQ(copy->ConnectedDevice(), (QList<qint16>{9, 100}));
    EXPECT_EQ(copy->TimerListener(), &listener);
    EXPECT_TRUE(copy->TimerStopped());
    // Restarting the source must not restart the copy, which shows that the timer state is held
    // per channel.
    c.StartQueryTimer();
    EXPECT_TRUE(copy->TimerStopped());

    // The request record is one object behind both channels, so a transmission marked on the
    // source is seen through the copy as well.
    c.TxStatus()->setTrasmissionInProgress(true);
    EXPECT_TRUE(copy->TxStatus()->TrasmissionInProgress());

    auto other = std::make_shared<TrasmissionStatus>();
    // Giving the source another record rebinds the source alone; the copy stays with the record it
    // received when cloned.
    c.setTxStatus(other);
    EXPECT_EQ(c.TxStatus(), other);
    EXPECT_NE(copy->TxStatus(), other);
}

TEST_F(Channels, AppendKeepsFirstOfAKeyAndItemFindsByPositionOrKey)
{
    // Both spellings match the key already present and the null pointer is skipped, so the count
    // stays at 2 and com keeps position 1.
    list.Append(channel("COM:"));
    list.Append(channel("com:"));
    list.Append(nullptr);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1), com);
    EXPECT_EQ(list.Item(2), net);
    EXPECT_EQ(list.Item("com:"), com);
    EXPECT_EQ(list.Item("127.0.0.5:8002"), net);
    // Positions run from 1 to Count(). Both 0 and 3 fall outside and give null instead of
    // throwing, as does an unknown key.
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(3), nullptr);
    EXPECT_EQ(list.Item("127.0.0.5:8003"), nullptr);
    EXPECT_EQ(list.NewEnum(), (QList<std::shared_ptr<CommChannel>>{com, net}));

    // The key is the identifier at the moment of appending.
    net->setIdentifier("127.0.0.6:8002");
    EXPECT_EQ(list.Item("127.0.0.5:8002"), net);
    EXPECT_EQ(list.Item("127.0.0.6:8002"), nullptr);
}

TEST_F(Channels, RemoveByIdentifier)
{
    list.AssociateDeviceToCommChannel("COM:", 4);
    // An unknown identifier throws here and leaves the collection as it was, whereas
    // RemoveByConnectedDevice ignores one.
    EXPECT_THROW(list.RemoveByIdentifier("COM:x"), CommonError);
    EXPECT_EQ(list.Count(), 2);
    list.RemoveByIdentifier("Com:");
    EXPECT_EQ(list.Count(), 1);
    // The later channels close the gap, so net moves from position 2 to position 1.
    EXPECT_EQ(list.Item(1), net);
    // The table still names the removed channel; lookups find nothing.
    EXPECT_EQ(list.deviceTableEntry(4), "COM:");
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(4), nullptr);
}

TEST_F(Channels, AmplifierMovesToTheChannelItAnswersOn)
{
    list.AssociateDeviceToCommChannel("COM:", 5);
    EXPECT_TRUE(com->ExistConnectedDevice(5));
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(5), com);

    // Binding a device that is already bound moves it: the flag is cleared on com, set on net, and
    // the table entry is rewritten.
    list.AssociateDeviceToCommChannel("127.0.0.5:8002", 5);
    EXPECT_FALSE(com->ExistConnectedDevice(5));
    EXPECT_TRUE(net->ExistConnectedDevice(5));
    EXPECT_EQ(list.deviceTableEntry(5), "127.0.0.5:8002");
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(5), net);

    // To an identifier that is not in the collection: bound to no channel.
    list.AssociateDeviceToCommChannel("127.0.0.7:8002", 5);
    EXPECT_FALSE(com->ExistConnectedDevice(5));
    EXPECT_FALSE(net->ExistConnectedDevice(5));
    // The table keeps the identifier it was given even without a matching channel, so the lookup
    // by device gets its entry and then fails to find a channel for it.
    EXPECT_EQ(list.deviceTableEntry(5), "127.0.0.7:8002");
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(5), nullptr);
}

TEST_F(Channels, AssociateWithTheSameIdentifierChangesNothing)
{
    list.AssociateDeviceToCommChannel("COM:", 5);
    com->RemoveConnectedDevice(5); // flag out of step with the table
    // The entry already equals this identifier, so the call leaves the flags alone. The flag
    // cleared by hand staying cleared is the proof.
    list.AssociateDeviceToCommChannel("COM:", 5);
    EXPECT_FALSE(com->ExistConnectedDevice(5));
    // A different spelling is a different table entry: the flag moves through.
    list.AssociateDeviceToCommChannel("com:", 5);
    EXPECT_TRUE(com->ExistConnectedDevice(5));
    // The entry stores the spelling as given and is compared exactly, while the lookup through it
    // ignores case and still reaches com.
    EXPECT_EQ(list.deviceTableEntry(5), "com:");
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(5), com);
}

TEST_F(Channels, IdsOutsideTheTable)
{
    // 100 has a flag on the channel but no table entry.
    list.AssociateDeviceToCommChannel("COM:", 100);
    EXPECT_TRUE(com->ExistConnectedDevice(100));
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(100), nullptr);
    // The collection tolerates ids that the channel's own methods refuse with an exception, so
    // these calls neither throw nor bind anything.
    for (qint16 bad : {qint16(-1), qint16(101), qint16(255), qint16(-32768)}) {
        EXPECT_NO_THROW(list.AssociateDeviceToCommChannel("COM:", bad));
        EXPECT_NO_THROW(list.RemoveDeviceFromCommChannel("COM:", bad));
        EXPECT_EQ(list.FindCommChannelByConnectedDevice(bad), nullptr);
    }
    EXPECT_EQ(com->ConnectedDevice(), (QList<qint16>{100}));
    // Removal starts from the table entry, and id 100 has none, so its flag on the channel
    // survives.
    list.RemoveDeviceFromCommChannel("COM:", 100);
    EXPECT_TRUE(com->ExistConnectedDevice(100));
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(0), nullptr);
}

TEST_F(Channels, RemoveDeviceUsesTheTableNotTheArgument)
{
    list.AssociateDeviceToCommChannel("127.0.0.5:8002", 5);
    // The identifier passed names the wrong channel on purpose. The table says device 5 is on net,
    // and that is where the flag is cleared.
    list.RemoveDeviceFromCommChannel("COM:", 5);
    EXPECT_FALSE(net->ExistConnectedDevice(5));
    EXPECT_TRUE(list.deviceTableEntry(5).isEmpty());
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(5), nullptr);
    // With the entry already empty, a second removal does nothing and is not an error.
    EXPECT_NO_THROW(list.RemoveDeviceFromCommChannel("COM:", 5));
}

TEST_F(Channels, RemoveByConnectedDeviceUnbindsItsAmplifiers)
{
    list.AssociateDeviceToCommChannel("127.0.0.5:8002", 3);
    list.AssociateDeviceToCommChannel("127.0.0.5:8002", 7);
    list.AssociateDeviceToCommChannel("COM:", 8);
    list.RemoveByConnectedDevice("127.0.0.99:1");
    EXPECT_EQ(list.Count(), 2);

    // Despite the method's name the argument is a channel identifier. Besides the channel, it
    // clears the table entries that name it, here 3 and 7, which RemoveByIdentifier leaves in
    // place.
    list.RemoveByConnectedDevice("127.0.0.5:8002");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item("127.0.0.5:8002"), nullptr);
    EXPECT_TRUE(list.deviceTableEntry(3).isEmpty());
    EXPECT_TRUE(list.deviceTableEntry(7).isEmpty());
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(8), com);
}

TEST_F(Channels, CloneAnswersLikeTheSourceAndSharesRecords)
{
    list.AssociateDeviceToCommChannel("COM:", 1);
    list.AssociateDeviceToCommChannel("127.0.0.5:8002", 5);
    list.AssociateDeviceToCommChannel("127.0.0.5:8002", 99);
    list.AssociateDeviceToCommChannel("127.0.0.8:8002", 6); // no such channel
    list.AssociateDeviceToCommChannel("COM:", 0);            // entry 0 is not copied
    net->StopQueryTimer();

    auto copy = list.Clone();
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_NE(copy->Item(1), com);
    EXPECT_EQ(copy->Item(1)->Identifier(), "COM:");
    EXPECT_TRUE(copy->Item(2)->TimerStopped());
    // Ids 1 to 99 are compared one by one. For id 6 both sides give null, because its table entry
    // names no channel in either collection.
    for (qint16 id = 1; id <= 99; ++id) {
        auto src = list.FindCommChannelByConnectedDevice(id);
        auto dst = copy->FindCommChannelByConnectedDevice(id);
        ASSERT_EQ(src == nullptr, dst == nullptr) << id;
        if (src) {
            EXPECT_EQ(src->Identifier(), dst->Identifier()) << id;
        }
    }
    EXPECT_EQ(copy->deviceTableEntry(6), "127.0.0.8:8002");
    EXPECT_TRUE(copy->deviceTableEntry(0).isEmpty());
    EXPECT_EQ(copy->Item(2)->ConnectedDevice(), (QList<qint16>{5, 99}));

    // Records are shared channel by channel: marking net shows up in the copy's second channel and
    // not in its first.
    net->TxStatus()->setTrasmissionInProgress(true);
    EXPECT_TRUE(copy->Item("127.0.0.5:8002")->TxStatus()->TrasmissionInProgress());
    EXPECT_FALSE(copy->Item("COM:")->TxStatus()->TrasmissionInProgress());

    // Changing the copy leaves the source alone.
    copy->RemoveByConnectedDevice("127.0.0.5:8002");
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(5), net);
}

TEST_F(Channels, ClearEmptiesChannelsAndTable)
{
    list.AssociateDeviceToCommChannel("COM:", 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.deviceTableEntry(2).isEmpty());
    // Appending com again does not bring the binding back, since a lookup by device starts from
    // the table that Clear emptied.
    list.Append(com);
    EXPECT_EQ(list.FindCommChannelByConnectedDevice(2), nullptr);
}

TEST_F(Channels, SharedCloneServesUntilSomethingItCopiesChanges)
{
    list.AssociateDeviceToCommChannel("127.0.0.5:8002", 5);
    // Held until the end of the test, where it must still show the state from before all the
    // changes.
    const auto first = list.SharedClone();
    ASSERT_EQ(first->Count(), 2);
    EXPECT_NE(first->Item(1), com);
    EXPECT_EQ(first->Item(1)->TxStatus(), com->TxStatus()) << "request records stay shared";
    EXPECT_EQ(first->FindCommChannelByConnectedDevice(5)->Identifier(), "127.0.0.5:8002");
    EXPECT_EQ(list.SharedClone(), first);

    // Bytes received and consumed meanwhile leave the channel as it was.
    net->setBuffer("\x02" "05L");
    // Emptying the buffer restores the state the cached copy was made from, so that copy is still
    // valid although the channel was written to twice in between.
    net->setBuffer(QByteArray());
    EXPECT_EQ(list.SharedClone(), first);

    // Each change gives a fresh copy; the one handed out before stays as it was.
    ITimerListener listener;
    // One step of the sequence: a label for failure messages and the action to apply.
    struct Change
    {
        const char *what;
        std::function<void()> apply;
    };
    // The steps run in this order on one collection and build on each other: the unbinding needs
    // the binding before it, and the removal needs the channel added before it. Two steps alter
    // the handed-out copy itself, after which the source must make a new one rather than return
    // the altered one.
    const Change changes[] = {
        {"polling stopped", [&] { net->StopQueryTimer(); }},
        {"bytes waiting", [&] { com->setBuffer("\x02"); }},
        {"a device flag", [&] { com->AddConnectedDevice(100); }},
        {"a binding", [&] { list.AssociateDeviceToCommChannel("COM:", 5); }},
        {"an unbinding", [&] { list.RemoveDeviceFromCommChannel(QString(), 5); }},
        {"a channel added", [&] { list.Append(channel("127.0.0.9:8002")); }},
        {"a channel removed", [&] { list.RemoveByIdentifier("127.0.0.9:8002"); }},
        {"the copy's channel changed", [&] { list.SharedClone()->Item(2)->StartQueryTimer(); }},
        {"the copy's set changed", [&] { list.SharedClone()->RemoveByIdentifier("COM:"); }},
        {"an identifier", [&] { net->setIdentifier("127.0.0.7:8002"); }},
        {"the listener", [&] { net->SetTimerListener(&listener); }},
        {"the request record", [&] { net->setTxStatus(std::make_shared<TrasmissionStatus>()); }},
        {"the request record as it was", [&] { net->setTxStatus(first->Item(2)->TxStatus()); }},
    };
    auto before = list.SharedClone();
    for (const Change &c : changes) {
        c.apply();
        const auto after = list.SharedClone();
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(after->Count(), list.Count()) << c.what;
        for (qint32 i = 1; i <= list.Count(); ++i) {
            // The source channel is cloned before comparing, because a clone leaves some state
            // behind, such as the flag of id 0.
            EXPECT_TRUE(after->Item(i)->sameState(*list.Item(i)->Clone())) << c.what << " " << i;
        }
        // Asking again without a change must return the same copy, so one change costs one copy.
        EXPECT_EQ(list.SharedClone(), after) << c.what;
        // Holding the previous copy also keeps its address in use, so the pointer comparison in
        // the next round cannot match by accident.
        before = after;
    }
    // Setting what is already there changes nothing.
    const auto settled = list.SharedClone();
    net->StopQueryTimer();
    com->AddConnectedDevice(100);
    net->SetTimerListener(&listener);
    // Device 7 was never flagged on net, so removing it counts as no change.
    net->RemoveConnectedDevice(7);
    net->setIdentifier(net->Identifier());
    net->setTxStatus(net->TxStatus());
    EXPECT_EQ(list.SharedClone(), settled);

    EXPECT_TRUE(list.SharedClone()->Item(2)->TimerStopped());
    // Device 5 was moved from net to com and then unbound by the steps above, so the newest copy
    // finds no channel for it.
    EXPECT_EQ(list.SharedClone()->FindCommChannelByConnectedDevice(5), nullptr);
    EXPECT_FALSE(first->Item(2)->TimerStopped()) << "a copy handed out earlier keeps its state";
    EXPECT_TRUE(first->Item(2)->ExistConnectedDevice(5));
}

TEST_F(Channels, LookupsAndEnumerationFollowEveryChangeOfTheSet)
{
    // Asked twice in a row (the second time answered from the last look-up),
    // around each change.
    const auto twice = [&](const QString &key) {
        // Compares the answer of a first look-up with its immediate repetition, then returns it so
        // the caller can check it against the expected channel.
        const auto first = list.Item(key);
        EXPECT_EQ(list.Item(key), first) << key.toStdString();
        return first;
    };
    // The miss comes first on purpose: if it were still remembered after the Append below, the new
    // channel would not be found.
    EXPECT_EQ(twice("127.0.0.9:8002"), nullptr);
    const auto added = channel("127.0.0.9:8002");
    list.Append(added);
    EXPECT_EQ(twice("127.0.0.9:8002"), added);
    EXPECT_EQ(twice("127.0.0.9:8002"), added);
    const auto before = list.NewEnum();
    EXPECT_EQ(before, (QList<std::shared_ptr<CommChannel>>{com, net, added}));

    // Removing the first channel shifts the added one from position 3 to 2, so a position
    // remembered from before would now point past the end.
    list.RemoveByConnectedDevice("COM:");
    EXPECT_EQ(twice("127.0.0.9:8002"), added);
    EXPECT_EQ(twice("COM:"), nullptr);
    EXPECT_EQ(list.NewEnum(), (QList<std::shared_ptr<CommChannel>>{net, added}));
    EXPECT_EQ(before.size(), 3) << "a list handed out earlier stays as it was";

    list.Clear();
    EXPECT_EQ(twice("127.0.0.9:8002"), nullptr);
    EXPECT_TRUE(list.NewEnum().isEmpty());
    list.Append(com);
    EXPECT_EQ(twice("Com:"), com);
    EXPECT_EQ(list.NewEnum(), (QList<std::shared_ptr<CommChannel>>{com}));
}

TEST(FoldedKeyPositions, TheLastLookUpNeverOutlivesAChange)
{
    folded_key::Positions positions;
    // A missing key gives -1, which leaves 0 free as a real position; the value stored as 0
    // further down depends on that.
    EXPECT_EQ(positions.find("Com:"), -1);
    positions.emplace("COM:", 3);
    EXPECT_EQ(positions.find("Com:"), 3) << "a key added after a miss of it";
    EXPECT_EQ(positions.find("Com:"), 3);
    positions.emplace("com:", 7);
    EXPECT_EQ(positions.find("Com:"), 3) << "an equal key adds nothing";
    positions.clear();
    EXPECT_EQ(positions.find("Com:"), -1);
    positions.emplace("COM:", 0);
    EXPECT_EQ(positions.find("Com:"), 0);
    EXPECT_EQ(positions.find(QStringLiteral("\u212Aa")), -1);
    positions.emplace("ka", 5);
    EXPECT_EQ(positions.find(QStringLiteral("\u212Aa")), 5) << "KELVIN SIGN folds to k";

    // Copies of one text, as the poll passes a channel's identifier around.
    const QString held = QString::fromLatin1("127.0.0.5:8002");
    // A QString copy shares its character data with the original until one of them is written to,
    // so both refer to the same text in memory.
    const QString copy = held;
    EXPECT_EQ(positions.find(copy), -1);
    positions.emplace(held, 1);
    EXPECT_EQ(positions.find(copy), 1);
    EXPECT_EQ(positions.find(copy), 1);
    positions.clear();
    EXPECT_EQ(positions.find(copy), -1);
    // This key has equal characters in separate storage, so the copy must be found by comparing
    // text and not just by where the text is stored.
    positions.emplace(QString::fromLatin1("127.0.0.5:8002"), 4);
    EXPECT_EQ(positions.find(copy), 4);
    EXPECT_EQ(positions.find(QStringLiteral("127.0.0.5:8002")), 4) << "a literal, by its text";
    QString changed = copy;
    // Writing detaches this string from the shared data first, so held and copy keep their text.
    changed[0] = u'2';
    EXPECT_EQ(positions.find(changed), -1) << "a copy written to is a text of its own";
}

TEST(TextSlots, ACopyFindsItsValueUntilForgottenAndOtherTextsNever)
{
    // Unlike the positions above, these slots recognise a text by its shared storage and not by
    // its characters. A copy is found, while an equal text built separately is not.
    TextSlots<int> remembered;
    const QString text = QString::fromLatin1("127.0.0.5");
    const QString copy = text;
    EXPECT_EQ(remembered.find(copy), nullptr);
    remembered.store(text, 7);
    ASSERT_NE(remembered.find(copy), nullptr);
    EXPECT_EQ(*remembered.find(copy), 7);
    EXPECT_EQ(remembered.find(QString::fromLatin1("127.0.0.5")), nullptr) << "equal text elsewhere";
    remembered.store(QStringLiteral("127.0.0.5"), 9);
    EXPECT_EQ(remembered.find(QStringLiteral("127.0.0.5")), nullptr) << "a literal is never remembered";
    QString written = copy;
    written[0] = u'2';
    EXPECT_EQ(remembered.find(written), nullptr);
    EXPECT_EQ(*remembered.find(copy), 7);

    // Many texts at once: each finds its own value or none, never another's.
    std::vector<QString> many;
    // The vector keeps all the strings alive, so no two of them can occupy the same storage during
    // the check.
    for (int i = 0; i < 5000; ++i) {
        many.push_back(QString::number(i));
        remembered.store(many.back(), i);
    }
    int found = 0;
    for (int i = 0; i < 5000; ++i) {
        // A value may have been displaced by a later one, so a miss is accepted here; a hit must
        // carry the number stored for that very text.
        if (const int *v = remembered.find(many[static_cast<std::size_t>(i)])) {
            EXPECT_EQ(*v, i);
            ++found;
        }
    }
    // Without this check, slots that never find anything would pass the loop above.
    EXPECT_GT(found, 0);
    remembered.forget();
    EXPECT_EQ(remembered.find(copy), nullptr);
    EXPECT_EQ(remembered.find(many.back()), nullptr);
}
