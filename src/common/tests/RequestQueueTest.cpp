/*
 * Checks the objects that hold outgoing requests: the record of one transmission, a table of 100
 * numbered command slots, and a list of such tables found by key or position. The recurring
 * question is whether a call hands out the stored object itself or copies values, so the tests
 * compare pointers as well as contents. Slots and list positions count from 1. No device or
 * connection takes part.
 */
#include "CommonError.h"
#include "DeviceCommands.h"
#include "DevicesCommands.h"
#include "TrasmissionStatus.h"

#include <gtest/gtest.h>
#include <vector>

// Clone carries the request over, but the last queried channel, the outcome and the synchronous
// flag start again at their initial values.
TEST(TrasmissionStatus, NewRecordIsEmptyAndCloneDropsResultAndChannel)
{
    TrasmissionStatus fresh;
    EXPECT_FALSE(fresh.TrasmissionInProgress());
    EXPECT_EQ(fresh.Command(), 0);
    EXPECT_EQ(fresh.IDDevice(), 0);
    EXPECT_TRUE(fresh.ParametriRitorno().isEmpty());
    EXPECT_FALSE(fresh.DSPCommand());
    EXPECT_EQ(fresh.LastQueriedChannel(), 0);
    EXPECT_FALSE(fresh.ControllaAck());
    EXPECT_EQ(fresh.TickOn(), 0);
    EXPECT_EQ(fresh.LastTimeOut(), 0);
    EXPECT_EQ(fresh.UltimoEsito(), 0);
    EXPECT_FALSE(fresh.SyncOperation());

    // Each field gets a value that differs from a new record's, so a field that was carried over
    // can be told from one that was reset.
    TrasmissionStatus r;
    r.setTrasmissionInProgress(true);
    r.setCommand(120);
    r.setIDDevice(255);
    // The length is given because the first byte is zero; read as a C string this would be an
    // empty array.
    r.setParametriRitorno(QByteArray("\x00\xff\x80", 3));
    r.setDSPCommand(true);
    r.setLastQueriedChannel(2);
    r.setControllaAck(true);
    r.setTickOn(-5);
    r.setLastTimeOut(1000);
    r.setUltimoEsito(4);
    r.setSyncOperation(true);

    auto c = r.Clone();
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), &r);
    EXPECT_TRUE(c->TrasmissionInProgress());
    EXPECT_EQ(c->Command(), 120);
    EXPECT_EQ(c->IDDevice(), 255);
    EXPECT_EQ(c->ParametriRitorno(), QByteArray("\x00\xff\x80", 3));
    EXPECT_TRUE(c->DSPCommand());
    EXPECT_TRUE(c->ControllaAck());
    EXPECT_EQ(c->TickOn(), -5);
    EXPECT_EQ(c->LastTimeOut(), 1000);
    EXPECT_EQ(c->LastQueriedChannel(), 0);
    EXPECT_EQ(c->UltimoEsito(), 0);
    EXPECT_FALSE(c->SyncOperation());
}

TEST(DeviceCommands, NewTableHasHundredFreeSlotsOfTheirOwn)
{
    DeviceCommands t;
    EXPECT_EQ(t.GetTotalCommands(), 100);
    const auto all = t.GetCommandRequests();
    // Position 0 holds a null pointer so that slot i sits at index i, which makes 101 entries for
    // 100 slots.
    ASSERT_EQ(all.size(), 101);
    EXPECT_EQ(all[0], nullptr);
    for (qint16 i = 1; i <= 100; ++i) {
        auto c = t.GetCommandRequest(i);
        ASSERT_TRUE(c) << i;
        EXPECT_EQ(c, all[i]) << i;
        EXPECT_EQ(c->ProtCmd(), ProtocolCmd::ProtocolCmd_NoCOMMAND);
        EXPECT_EQ(c->IDDevice(), 0);
        EXPECT_EQ(c->Param1(), 0);
    }
    // Slots must not share one object, or a request written to one would appear in the others.
    EXPECT_NE(t.GetCommandRequest(1), t.GetCommandRequest(2));
}

TEST(DeviceCommands, SetCopiesValuesAndReferencesChangeTheSlot)
{
    DeviceCommands t;
    Command src;
    src.setIDDevice(12);
    src.setProtCmd(ProtocolCmd::ProtocolCmd_GetEventAddr);
    src.setParam1(-300);
    // The values are copied into the slot's existing object. That is why the changes made to src
    // below do not reach the table.
    t.SetCommandRequest(3, src);
    src.setIDDevice(99);
    src.setProtCmd(ProtocolCmd::ProtocolCmd_GetStatus);
    src.setParam1(1);

    auto slot3 = t.GetCommandRequest(3);
    EXPECT_EQ(slot3->IDDevice(), 12);
    EXPECT_EQ(slot3->ProtCmd(), ProtocolCmd::ProtocolCmd_GetEventAddr);
    EXPECT_EQ(slot3->Param1(), -300);

    // The pointer refers to the slot itself, so a setter called through it changes the table,
    // whichever accessor supplied the pointer.
    slot3->setParam1(7);
    EXPECT_EQ(t.GetCommandRequests()[3]->Param1(), 7);
    t.GetCommandRequests()[3]->setIDDevice(44);
    EXPECT_EQ(t.GetCommandRequest(3)->IDDevice(), 44);
    // The slot keeps its own object after a copy into it.
    t.SetCommandRequest(3, Command());
    EXPECT_EQ(slot3->IDDevice(), 0);
    EXPECT_EQ(slot3, t.GetCommandRequest(3));
}

TEST(DeviceCommands, IndexOutsideSlotsFailsAndChangesNothing)
{
    DeviceCommands t;
    Command src;
    src.setIDDevice(5);
    // 0 and 101 are the nearest invalid numbers on either side; 32767 is the largest a qint16 can
    // hold.
    for (qint16 bad : {qint16(0), qint16(101), qint16(-1), qint16(32767)}) {
        try {
            t.GetCommandRequest(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const CommonError &e) {
            EXPECT_EQ(e.kind(), CommonError::Kind::SubscriptOutOfRange);
            EXPECT_EQ(e.description(), "Subscript out of range");
        }
        EXPECT_THROW(t.SetCommandRequest(bad, src), CommonError) << bad;
    }
    // The null entry at position 0 is skipped. In all the others the 5 from src must be missing,
    // so a refused write did not land in another slot.
    for (const auto &c : t.GetCommandRequests().mid(1))
        EXPECT_EQ(c->IDDevice(), 0);
}

TEST(DevicesCommands, KeysPositionsAndMissingEntries)
{
    DevicesCommands list;
    auto a = std::make_shared<DeviceCommands>();
    auto b = std::make_shared<DeviceCommands>();
    auto c = std::make_shared<DeviceCommands>();
    list.Add("COM:", a);
    list.Add("com:", b); // same key, other case: ignored
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item("COM:"), a);
    list.Append(c);
    list.Add("127.0.0.1:8002", b);
    // The order is a, c, b. The earlier attempt to add b was dropped because of its key, which
    // does not stop it from entering under another one.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1), a);
    EXPECT_EQ(list.Item(2), c);
    EXPECT_EQ(list.Item(3), b);
    EXPECT_EQ(list.Item("127.0.0.1:8002"), b);
    EXPECT_EQ(list.Item("Com:"), a);
    EXPECT_EQ(list.Item("unknown"), nullptr);
    EXPECT_EQ(list.Item(""), nullptr); // the unkeyed entry has no key, not ""
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(4), nullptr);
    // The extra parentheses keep the macro from splitting its argument at the commas of the
    // template and the braces.
    EXPECT_EQ(list.NewEnum(), (QList<std::shared_ptr<DeviceCommands>>{a, c, b}));

    // A failed look-up returns a null pointer, while removing something that is not there is an
    // error and leaves the list as it was.
    EXPECT_THROW(list.Remove("unknown"), CommonError);
    EXPECT_THROW(list.Remove(0), CommonError);
    EXPECT_THROW(list.Remove(4), CommonError);
    EXPECT_EQ(list.Count(), 3);

    list.Remove("com:");
    EXPECT_EQ(list.NewEnum(), (QList<std::shared_ptr<DeviceCommands>>{c, b}));
    // With a gone, position 1 now means c, so b is what remains.
    list.Remove(1);
    EXPECT_EQ(list.Item(1), b);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Item("127.0.0.1:8002"), nullptr);
}

TEST(DevicesCommands, KeysFindTheirEntriesAfterEarlierOnesGo)
{
    DevicesCommands list;
    std::vector<std::shared_ptr<DeviceCommands>> tables;
    for (int i = 0; i < 5; ++i)
        tables.push_back(std::make_shared<DeviceCommands>());
    list.Add("127.0.0.1:8002", tables[0]);
    list.Append(tables[1]);
    list.Add("127.0.0.2:8002", tables[2]);
    list.Add(QStringLiteral("\u212A1"), tables[3]); // KELVIN SIGN folds to "k"
    list.Add("COM:", tables[4]);
    EXPECT_EQ(list.Item("k1"), tables[3]);
    EXPECT_EQ(list.Item("K1"), tables[3]);
    EXPECT_EQ(list.Item("127.0.0.2:8002"), tables[2]);

    // Takes out the entry without a key and moves the one just looked up from position 3 to 2. A
    // position remembered from that look-up must not be used again.
    list.Remove(2);
    EXPECT_EQ(list.Item("127.0.0.2:8002"), tables[2]) << "the same key as the last look-up, moved";
    list.Remove("127.0.0.1:8002");
    EXPECT_EQ(list.Item("127.0.0.2:8002"), tables[2]);
    EXPECT_EQ(list.Item("k1"), tables[3]);
    EXPECT_EQ(list.Item("com:"), tables[4]);
    EXPECT_EQ(list.Item("127.0.0.1:8002"), nullptr);
    list.Remove("K1");
    EXPECT_EQ(list.Item("COM:"), tables[4]);
    // Two entries are left, and the one under "COM:" has moved from position 5 to 2.
    EXPECT_EQ(list.Item(2), tables[4]);
}
