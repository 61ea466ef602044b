// The device table: new records and their defaults, models and limits,
// placeholder ids, renaming, removing, the polled lists and the model query.
#include "ControlFixture.h"
#include "DSPChannelSetting.h"
#include "DeviceCommands.h"
#include "DevicesCommands.h"
#include "LimiterSettings.h"
#include "Ui.h"

using namespace ProtocolConst;

namespace {

using Family = ampsim::Family;
using Model = Real_Device_Model;

// Narrows a stored double back to float before a comparison. 655.35f widened to double is
// 655.3499755859375, which differs from the double 655.35, so a marker kept in a double field is
// only recognised after this step.
float single(double v)
{
    return static_cast<float>(v);
}

} // namespace

TEST_F(ControlTest, ANewRecordHasItsDefaults)
{
    // Set before the record is added, because the new record picks the value up at that moment;
    // the 30 is expected below in intZAverageTime of both channels.
    control->setZ_AVERAGE_TIME(30);
    control->AddDevice(7, Model::REAL_MODEL_R3_DSP_Amplifier);
    const Amplifiers &r = record(7);
    EXPECT_EQ(r.intIdDevice, 7);
    EXPECT_EQ(r.intOriginalIdDevice, 7);
    EXPECT_EQ(r.intPuntTempIn, 1);
    EXPECT_EQ(r.enLockLevel, enLockLevel::NotLocked);
    EXPECT_EQ(r.intMaxMainsCurrent, 15);
    EXPECT_EQ(r.intInputGain[0], 26);
    EXPECT_EQ(r.intInputGain[1], 26);
    EXPECT_EQ(r.intMaxOutputVoltage[0], 40);
    EXPECT_EQ(r.intMaxOutputVoltage[1], 40);
    EXPECT_EQ(r.intNChannel, 2);
    EXPECT_EQ(r.intConnected, 0);
    for (int c = 0; c <= 1; ++c) {
        // The markers are single-precision values: only a single-precision
        // comparison finds them.
        EXPECT_EQ(single(r.dblZOut[c]), 655.35f);
        EXPECT_NE(r.dblZOut[c], 655.35);
        EXPECT_EQ(single(r.dblZOutAverage[c]), 655.35f);
        EXPECT_EQ(r.intZAverageTime[c], 30);
        for (int s = 0; s <= 4; ++s)
            EXPECT_EQ(single(r.dblZOutHistory[c][s]), 655.35f);
    }
    EXPECT_EQ(r.arrEvents.size(), 1) << "only the empty element 0";
    EXPECT_EQ(r.deviceModel->ID(), Model::REAL_MODEL_R3_DSP_Amplifier);
    EXPECT_EQ(r.uiDeviceModel->ID(), Model::REAL_MODEL_R3_DSP_Amplifier);
    EXPECT_FALSE(r.deviceModel.sharesWith(r.uiDeviceModel)) << "two objects of equal content";
    EXPECT_TRUE(r.objDspConfig);
    EXPECT_FALSE(r.objTAVOConfig);
    // The list holds 0 and the record's position 1, not the id 7. Position 0 is a standing element
    // that no device uses.
    EXPECT_EQ(control->Connected(), (QList<qint16>{0, 1}));
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));

    // The 9 is a marker: it would be lost if the second call built the record again, and the other
    // model would show if only the model were replaced.
    record(7).intV0 = 9;
    control->AddDevice(7, Model::REAL_MODEL_TAVO); // already there: nothing changes
    EXPECT_EQ(record(7).intV0, 9);
    EXPECT_EQ(record(7).deviceModel->ID(), Model::REAL_MODEL_R3_DSP_Amplifier);
    // The standing element 0 plus the one record for id 7.
    EXPECT_EQ(probe().tableSize(), 2u);
    EXPECT_EQ(control->Connected(), (QList<qint16>{0, 1}));
}

// Without a model there is neither a DSP nor a TAVO configuration, so code that reads one of them
// has to test for it first. The channel count falls back to 2.
TEST_F(ControlTest, ARecordWithoutAModelIsAnUnknownTwoChannelAmplifier)
{
    control->AddDevice(7);
    const Amplifiers &r = record(7);
    EXPECT_EQ(r.deviceModel->ID(), Model::REAL_MODEL_UNKNOWN);
    EXPECT_EQ(r.uiDeviceModel->ID(), Model::REAL_MODEL_UNKNOWN);
    EXPECT_FALSE(r.objDspConfig);
    EXPECT_FALSE(r.objTAVOConfig);
    EXPECT_EQ(r.intNChannel, 2);
}

TEST_F(ControlTest, ANewDeviceOnAChannelGetsAStatusRequestQueued)
{
    serial->addAmplifier(7, Family::RSeries);
    // Has to come before AddDevice: the first status request is queued on the channel the device
    // is bound to, and without a binding there is no queue to put it in.
    proto().FindCOMAmplifier(7); // it answers on the serial line
    ASSERT_EQ(proto().GetChannelForDevice(7), QStringLiteral("COM:"));
    control->AddDevice(7);
    ASSERT_NE(probe().queues(), nullptr);
    const auto queue = probe().queues()->Item(QStringLiteral("COM:"));
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->GetCommandRequest(1)->IDDevice(), 7);
    EXPECT_EQ(queue->GetCommandRequest(1)->ProtCmd(), ProtocolCmd::ProtocolCmd_GetStatus);
    // Requests are numbered from 1, and an empty place reads as NoCOMMAND. This shows that adding
    // the device queued one request and no more.
    EXPECT_EQ(queue->GetCommandRequest(2)->ProtCmd(), ProtocolCmd::ProtocolCmd_NoCOMMAND);

    // The queue takes a request once and 100 at most.
    EXPECT_FALSE(control->AsyncCmd(7, ProtocolCmd::ProtocolCmd_GetStatus, 0));
    // The parameter is part of what makes a request a duplicate: the same command with 1 and with
    // 2 is accepted both times.
    EXPECT_TRUE(control->AsyncCmd(7, ProtocolCmd::ProtocolCmd_GetDspStatus, 1));
    EXPECT_TRUE(control->AsyncCmd(7, ProtocolCmd::ProtocolCmd_GetDspStatus, 2));
    // Fills the queue to its limit: 1 status request, 2 DSP status requests and these 97 make 100.
    for (qint16 p = 0; p < 97; ++p)
        EXPECT_TRUE(control->AsyncCmd(7, ProtocolCmd::ProtocolCmd_GetEventAddr, p));
    // Parameter 97 has not been queued yet, so the refusal comes from the full queue and not from
    // the check for duplicates.
    EXPECT_FALSE(control->AsyncCmd(7, ProtocolCmd::ProtocolCmd_GetEventAddr, 97));
    EXPECT_FALSE(control->AsyncCmd(8, ProtocolCmd::ProtocolCmd_GetStatus, 0)) << "no channel, no queue";
}

// The 123 in the main delay serves as a marker: it disappears when SetDeviceModel builds a new DSP
// configuration and survives when the old one stays.
TEST_F(ControlTest, SetDeviceModelReplacesTheConfigurationsTheModelNeeds)
{
    control->AddDevice(7, Model::REAL_MODEL_R3_DSP_Amplifier);
    record(7).objDspConfig.edit().setMainDelay(123);

    // Going from one model with a processor to another still replaces the configuration, so
    // settings that must survive a change of model have to be saved by the caller.
    control->SetDeviceModel(7, Model::REAL_MODEL_R4_DSP_Amplifier);
    EXPECT_EQ(record(7).objDspConfig->MainDelay(), 0) << "a fresh configuration";
    record(7).objDspConfig.edit().setMainDelay(123);

    control->SetDeviceModel(7, Model::REAL_MODEL_R4_Amplifier);
    ASSERT_TRUE(record(7).objDspConfig) << "a model without processor leaves it";
    EXPECT_EQ(record(7).objDspConfig->MainDelay(), 123);
    EXPECT_EQ(record(7).deviceModel->ID(), Model::REAL_MODEL_R4_Amplifier);

    control->SetDeviceModel(7, Model::REAL_MODEL_TAVO);
    EXPECT_TRUE(record(7).objTAVOConfig);
    // The TAVO configuration is dropped when the new model has no use for it, unlike the DSP
    // configuration above, which stays in the record.
    control->SetDeviceModel(7, Model::REAL_MODEL_W_Amplifier);
    EXPECT_FALSE(record(7).objTAVOConfig);

    control->SetDeviceModel(9, Model::REAL_MODEL_TAVO); // not there yet: added
    EXPECT_EQ(record(9).deviceModel->ID(), Model::REAL_MODEL_TAVO);
    EXPECT_EQ(record(9).intNChannel, 1);
}

// SetDeviceLimit works on the record passed to it and changes it in place. The table's own record
// is left as it was, so a caller has to store the result itself.
TEST_F(ControlTest, SetDeviceLimitKeepsOutputVoltagesWithinTheModel)
{
    struct Case
    {
        Model model;
        qint16 v1, v2;
        qint16 want1, want2;
    };
    // Each voltage is brought between 40 and a maximum that depends on the model. For the R4 a
    // wish of 300 becomes 169 and one of 20 becomes 40; for V and TAVO both ends are 40, so 300
    // and 10 give the same result.
    const QList<Case> cases = {
        {Model::REAL_MODEL_R4_Amplifier, 300, 20, 169, 40},
        {Model::REAL_MODEL_R5_Amplifier, 201, 200, 200, 200},
        {Model::REAL_MODEL_R6_Amplifier, 230, 100, 225, 100},
        {Model::REAL_MODEL_R1_Amplifier, 170, 39, 165, 40},
        {Model::REAL_MODEL_V_Amplifier, 300, 100, 40, 40},
        {Model::REAL_MODEL_TAVO, 10, 60, 40, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        // Adds the record in the first round only; in later rounds it is already there, and the
        // next call changes its model.
        control->AddDevice(7);
        control->SetDeviceModel(7, c.model, false);
        Amplifiers a = record(7);
        a.intMaxOutputVoltage[0] = c.v1;
        a.intMaxOutputVoltage[1] = c.v2;
        control->SetDeviceLimit(a);
        EXPECT_EQ(a.intMaxOutputVoltage[0], c.want1);
        EXPECT_EQ(a.intMaxOutputVoltage[1], c.want2);
    }

    // The processor's limiters: within the model's limit, 10 at least.
    control->SetDeviceModel(7, Model::REAL_MODEL_R2_DSP_Amplifier);
    Amplifiers a = record(7);
    // Read before the copy is edited, to find out afterwards whether the edit or the limiting
    // reached the configuration in the table.
    const qint32 tableBefore = record(7).objDspConfig->ChannelsSettings()->Item(1)->Limiter()->VMaxOut();
    // Writes go through edit(), so that the copied record changes a configuration of its own
    // instead of the one it was copied with.
    const auto limiter = [](Amplifiers &x, int ch) {
        return x.objDspConfig.edit().ChannelsSettings()->Item(ch)->Limiter();
    };
    // One value under the lower bound and one over the upper: 5 is raised to 10, and 500 is cut to
    // this model's 125.
    limiter(a, 1)->setVMaxOut(5);
    limiter(a, 2)->setVMaxOut(500);
    control->SetDeviceLimit(a);
    EXPECT_EQ(a.objDspConfig->ChannelsSettings()->Item(1)->Limiter()->VMaxOut(), 10);
    EXPECT_EQ(a.objDspConfig->ChannelsSettings()->Item(2)->Limiter()->VMaxOut(), 125);
    EXPECT_EQ(record(7).objDspConfig->ChannelsSettings()->Item(1)->Limiter()->VMaxOut(), tableBefore)
        << "the caller's record, not the table's";
    // Guards the comparison above: had the table held 10 from the start, an unwanted limiting of
    // its value to 10 would go unnoticed.
    EXPECT_NE(tableBefore, 10);
}

// The wish 5 is tried first as -100 - 5 = -105. If that is taken, the search starts at -101 and
// goes down to -400, which gives 300 placeholders in all.
TEST_F(ControlTest, PlaceholderIdsAreTheFirstFreeOfTheirRange)
{
    qint16 id = 0;
    EXPECT_TRUE(control->blnFindAvailableGhostID(5, id));
    EXPECT_EQ(id, -105);
    control->AddDevice(-105);
    EXPECT_TRUE(control->blnFindAvailableGhostID(5, id));
    EXPECT_EQ(id, -101);
    // Occupies the whole range. -105 is already in the table, so adding it again has no effect.
    for (qint16 g = -101; g >= -400; --g)
        control->AddDevice(g);
    EXPECT_FALSE(control->blnFindAvailableGhostID(5, id));
    // On failure the output still holds the last id tried, which is in use. Callers must go by the
    // return value and not by the id.
    EXPECT_EQ(id, -400);
    EXPECT_TRUE(sent().isEmpty()) << "nothing goes to a placeholder";
}

TEST_F(ControlTest, ChangeIdDeviceMovesTheRecordAndItsListEntries)
{
    control->AddDevice(-105, Model::REAL_MODEL_R3_Amplifier);
    control->OpenDevice(-105);
    control->CheckGainReduction(-105, 1);
    control->CheckGainReduction(-105, 2);
    record(-105).intV0 = 11;
    record(-105).blnReadedNick = true;
    // The emulated amplifier must exist under the new id before the change, because the record is
    // only marked as connected when the device answers there.
    serial->addAmplifier(5, Family::RSeries);
    events.list.clear();

    control->ChangeIdDevice(-105, 5);
    EXPECT_EQ(control->intFindDevice(-105), -1);
    // A device's position is greater than 0: -1 means not found, and 0 belongs to the standing
    // element.
    ASSERT_GT(control->intFindDevice(5), 0);
    const Amplifiers &r = record(5);
    EXPECT_EQ(r.intV0, 11) << "the same record, its settings kept";
    EXPECT_EQ(r.intOriginalIdDevice, 5);
    // The flag is cleared by the move, although it was set just before; the other settings of the
    // record are carried over.
    EXPECT_FALSE(r.blnReadedNick);
    EXPECT_EQ(r.intConnected, 5) << "it answers and the control is on line";
    EXPECT_TRUE(events.list.isEmpty());
    EXPECT_EQ(probe().openDevices(), (QList<qint16>{0, 5}));
    const QList<udtCheckGainReduction> checks = probe().gainReductionChecks();
    // The empty first element and one entry for each of the two channels.
    ASSERT_EQ(checks.size(), 3);
    EXPECT_EQ(checks[1].intIdDevice, 5);
    EXPECT_EQ(checks[2].intIdDevice, 5) << "both channels follow the device";
    EXPECT_FALSE(platform::Ui::busyCursor());
}

TEST_F(ControlTest, ChangeIdDeviceToAPlaceholderReportsTheDeviceLost)
{
    control->AddDevice(5, Model::REAL_MODEL_R3_Amplifier);
    // The device must be connected first, otherwise its loss would be no change of state and there
    // would be nothing to report.
    control->Connect(5, true);
    events.list.clear();
    control->ChangeIdDevice(5, -105, true);
    ASSERT_GT(control->intFindDevice(-105), 0);
    EXPECT_EQ(record(-105).intConnected, 0);
    EXPECT_EQ(record(-105).intOriginalIdDevice, 5) << "a placeholder keeps the configured id";
    EXPECT_EQ(events.names(), QStringList{"StatusChanged"});
    // The event is raised after the renaming: both its id and the record it carries already show
    // the placeholder.
    EXPECT_EQ(events.list[0].id, -105);
    EXPECT_EQ(events.list[0].record.intIdDevice, -105);
}

TEST_F(ControlTest, ChangeIdDeviceRefusesAnIdThatIsTakenAndIgnoresEqualIds)
{
    control->AddDevice(5);
    control->AddDevice(6);
    // Different markers in the two records show whether a refused change has overwritten or
    // swapped one of them.
    record(5).intV0 = 1;
    record(6).intV0 = 2;
    control->ChangeIdDevice(5, 5);
    control->ChangeIdDevice(5, 6);
    EXPECT_EQ(record(5).intV0, 1);
    EXPECT_EQ(record(6).intV0, 2);
    EXPECT_EQ(probe().tableSize(), 3u);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in ChangeIdDevice: the new id 6 is already in the table")));
    EXPECT_FALSE(platform::Ui::busyCursor());

    control->ChangeIdDevice(40, 41); // an old id that is not there adds the new one
    EXPECT_GT(control->intFindDevice(41), 0);
}

TEST_F(ControlTest, ARecordMovedToAPlaceholderTakesThePlaceOfTheOneThere)
{
    control->AddDevice(6);
    control->AddDevice(-106); // the plant's new placeholder item registered it
    record(6).intV0 = 2;
    // Counted with both records present, so that the replacement further down must lower it by
    // exactly one.
    const size_t before = probe().tableSize();
    control->ChangeIdDevice(6, -106); // not as a placeholder: refused
    EXPECT_GT(control->intFindDevice(6), 0);
    EXPECT_EQ(record(-106).intV0, 0);

    control->ChangeIdDevice(6, -106, true);
    EXPECT_EQ(control->intFindDevice(6), -1);
    ASSERT_GT(control->intFindDevice(-106), 0);
    EXPECT_EQ(record(-106).intV0, 2) << "the moved record, its settings kept";
    EXPECT_EQ(record(-106).intOriginalIdDevice, 6);
    EXPECT_EQ(probe().tableSize(), before - 1) << "one record under the placeholder";

    control->AddDevice(7);
    control->AddDevice(8);
    // The last argument allows a record to be replaced only under a placeholder. Id 8 is a real
    // one, so 7 stays in the table.
    control->ChangeIdDevice(7, 8, true); // a real id is never given way
    EXPECT_GT(control->intFindDevice(7), 0);
}

TEST_F(ControlTest, RemovingDevicesLeavesTheOthersAndDetachesTheChannel)
{
    for (qint16 id : {1, 2, 3})
        addAmplifier(id, Family::RSeries, Model::REAL_MODEL_R3_Amplifier).live().enabled = true;
    proto().FindCOMAmplifier(2); // 2 answers on the serial line and is bound to it
    ASSERT_EQ(proto().GetChannelForDevice(2), QStringLiteral("COM:"));
    control->OpenDevice(2);
    control->RemoveDevice(2);
    EXPECT_EQ(control->intFindDevice(2), -1);
    EXPECT_EQ(control->intFindDevice(1), 1);
    // Positions close up after a removal: device 3 moves from 3 to 2. A position found earlier
    // must be looked up again once a device has been removed.
    EXPECT_EQ(control->intFindDevice(3), 2);
    EXPECT_EQ(proto().GetChannelForDevice(2), QString());
    EXPECT_EQ(probe().openDevices(), QList<qint16>{0});
    EXPECT_TRUE(control->OnLine()) << "back on line after the pause";
    control->RemoveDevice(50); // not there: nothing happens

    control->RemoveAllDevice();
    // The standing element 0 survives even the removal of all devices, so the positions of devices
    // added later start at 1 again.
    EXPECT_EQ(probe().tableSize(), 1u);
    EXPECT_EQ(control->Connected(), QList<qint16>{0});
    EXPECT_EQ(control->intFindDevice(1), -1);
}

TEST_F(ControlTest, ThePolledListsHoldEachEntryOnce)
{
    // No device is in the table here: the polled lists take an id without checking for a record.
    control->OpenDevice(4);
    control->OpenDevice(4);
    control->CloseDevice(9);
    EXPECT_EQ(probe().openDevices(), (QList<qint16>{0, 4}));
    control->CloseDevice(4);
    EXPECT_EQ(probe().openDevices(), QList<qint16>{0});

    control->CheckGainReduction(4, 1);
    control->CheckGainReduction(4, 1);
    control->CheckGainReduction(4, 2);
    // Entries are told apart by id and channel together. The repeated pair (4, 1) counts once,
    // which gives the first element plus two.
    EXPECT_EQ(probe().gainReductionChecks().size(), 3);
    // Removes the entry of channel 1 only; that of channel 2 moves up from place 2 to place 1.
    control->StopCheckingGainReduction(4, 1);
    ASSERT_EQ(probe().gainReductionChecks().size(), 2);
    EXPECT_EQ(probe().gainReductionChecks()[1].intChannel, 2);
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
}

TEST_F(ControlTest, UnknownIdsGiveEmptyAnswers)
{
    EXPECT_FALSE(control->IsReady(42));
    EXPECT_EQ(control->GetModelDescription(42), QString());
    EXPECT_EQ(control->intFindDevice(42), -1);
    EXPECT_FALSE(control->IsConnected(42));
    // The failed lookup is caught inside the control and logged, so the caller sees an empty
    // answer and no exception.
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in GetModel: Subscript out of range")));
    control->AddDevice(42, Model::REAL_MODEL_R3_Amplifier);
    EXPECT_FALSE(control->GetModelDescription(42).isEmpty());
}

TEST_F(ControlTest, SetAverageStartsALearningWindowOnAKnownChannelOnly)
{
    control->AddDevice(4);
    // Changed between the two records: device 5 is created with 20, and it is the one whose window
    // is checked.
    control->setZ_AVERAGE_TIME(20);
    control->AddDevice(5);
    clock->setTickCount(100000);
    control->SetAverage(5, 1, 8.5f);
    // 8.5 has an exact single-precision form, so it can be compared directly, without the
    // narrowing that 655.35 needs.
    EXPECT_EQ(record(5).dblZOutAverage[1], 8.5);
    EXPECT_EQ(record(5).lngZFirstTickArrived[1], 100000 + 30000);

    // The nearest channel numbers outside the valid 0 and 1. Each must log its own error and leave
    // channel 0 with the marker and no window.
    control->SetAverage(5, 2, 3.0f);
    control->SetAverage(5, -1, 3.0f);
    EXPECT_EQ(single(record(5).dblZOutAverage[0]), 655.35f);
    EXPECT_EQ(record(5).lngZFirstTickArrived[0], 0);
    EXPECT_EQ(controlLog().count(QStringLiteral("Errore in SetAverage: Subscript out of range")), 2);
    control->SetAverage(77, 0, 3.0f); // unknown: ignored
}

TEST_F(ControlTest, RequestDeviceModelReadsTheModelFromTheStatus)
{
    struct Case
    {
        const char *name;
        Family family;
        QByteArray status;
        Model want;
    };
    // With the two leading and two trailing characters an R status is 44 long. The case with 43
    // lacks the last one, and the model is then taken as one without processor.
    const QByteArray filler(40, '0');
    const QList<Case> cases = {
        {"R, no processor", Family::RSeries, "R2" + filler + "00", Model::REAL_MODEL_R5_Amplifier},
        {"R, processor", Family::RSeries, "R0" + filler + "08", Model::REAL_MODEL_R3_DSP_Amplifier},
        {"R, 43 characters", Family::RSeries, "R0" + filler + "0", Model::REAL_MODEL_R3_Amplifier},
        {"V/W, 2 channels", Family::VW, QByteArray(22, '0') + "00", Model::REAL_MODEL_W_Amplifier},
        {"V/W, 4 channels", Family::VW, QByteArray(22, '0') + "20", Model::REAL_MODEL_V_Amplifier},
        {"V/W, 6 channels", Family::VW, QByteArray(22, '0') + "60", Model::REAL_MODEL_UNKNOWN},
        {"TAVO", Family::TAVO, "T0" + filler, Model::REAL_MODEL_TAVO},
    };
    // Raised before use, so the first case gets id 11. The lower part of the test relies on that
    // amplifier and its R2 status.
    qint16 id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serial->addAmplifier(++id, c.family).setStatusText(c.status);
        // A model that no case expects, so an output left untouched cannot pass for a result.
        Real_Device_Model model = Model::REAL_MODEL_R6_Amplifier;
        EXPECT_TRUE(control->RequestDeviceModel(id, model));
        EXPECT_EQ(model, c.want);
        EXPECT_EQ(control->TrasmissionStatus(), 1);
    }

    // In the table its countdown is restored; a silent id changes nothing.
    control->AddDevice(11);
    // Adding the device alone leaves the countdown at 0; it is the answered model request that
    // brings it to 5.
    EXPECT_EQ(record(11).intConnected, 0);
    Real_Device_Model model = Model::REAL_MODEL_R6_Amplifier;
    EXPECT_TRUE(control->RequestDeviceModel(11, model));
    EXPECT_EQ(record(11).intConnected, 5);
    // The front amplifier is the one with id 11. Three lost requests use up the tries, so the
    // model request fails.
    serial->amps.front()->dropNext(3);
    EXPECT_FALSE(control->RequestDeviceModel(11, model));
    // Still the model from the successful call before: a failed request does not write to the
    // output.
    EXPECT_EQ(model, Model::REAL_MODEL_R5_Amplifier);
    EXPECT_EQ(control->TrasmissionStatus(), 2);
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
}
