// Nickname and lock-level replies stored and relayed, nicknames and lock
// levels set, preset slots listed, loaded and saved: the front-panel requests
// on the wire and what the emulated amplifier and the record keep.
#include "CDspProtocoll.h"
#include "ControlFixture.h"
#include "DSPChannelSetting.h"

using namespace ProtocolConst;

namespace {

using Family = ampsim::Family;
using Model = Real_Device_Model;

// The front-panel calls are compared in three places: the parameters on the wire, what the
// emulated amplifier keeps, and what the control's record keeps. These can differ, because a
// nickname is stored before the answer, a lock level only after it is accepted, and a preset load
// marks the settings as not read even when no answer comes. The fixture collects the relayed
// nickname and lock-level signals in order of arrival. Tests call settle() before the step they
// look at, since the helpers read everything that has been sent since then.
class FrontPanelTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        QObject::connect(control.get(), &ocxTeranox::AmpNickNameArrival,
                         [this](qint16 id, const QString &name, bool show) { nicks.append({id, name, show}); });
        QObject::connect(control.get(), &ocxTeranox::AmpLockLevelArrival,
                         [this](qint16 id, qint16 level) { levels.append({id, level}); });
    }

    // The parameters of the last front-panel request on the line.
    QByteArray lastFront() const
    {
        const QList<ampsim::Request> all = sent();
        // Searched from the newest request back, since one call can send several: listing presets
        // first asks which slots are used and then for each name. The result is empty if no
        // front-panel request was sent.
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (it->command == 'x' && it->params.startsWith("00"))
                return it->params;
        }
        return {};
    }
    // Takes the parameters of every request without looking at the command, so a stray poll or
    // status query would show up in the comparison.
    QList<QByteArray> frontRequests() const
    {
        QList<QByteArray> out;
        for (const ampsim::Request &r : sent())
            out.append(r.params);
        return out;
    }

    struct Nick
    {
        qint16 id;
        QString name;
        bool show;
    };
    QList<Nick> nicks;
    QList<std::pair<qint16, qint16>> levels;
};

} // namespace

TEST_F(FrontPanelTest, WorkedFrontPanelRequests)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.front().setPreset(true, 10, "CARD TEN");
    amp.front().setPreset(false, 3, "THREE");
    struct Case
    {
        const char *name;
        std::function<qint16()> call;
        QByteArray params;
    };
    // The calls in the table capture these by reference and write to them: SetLockLevel changes
    // the code, GetPresetList fills both lists.
    QString code = QStringLiteral("12");
    QList<bool> status;
    QStringList names;
    // After the two letters comes 0 for the amplifier or 1 for the card, then the slot as two
    // hexadecimal digits: 10 becomes 0A, and 149 = 9 * 16 + 5 becomes 95. The lock request carries
    // the level 2 and then the code, filled with zeros to 000012. The nickname request carries the
    // show flag and then the name.
    const Case cases[] = {
        {"name of smart-card preset 10", [&] { return control->GetPresetList(2, true, status, names); }, "00ag10A"},
        {"load amplifier preset 3", [&] { return control->LoadPresetFromList(2, false, 3); }, "00ar003"},
        {"lock code 12", [&] { return qint16(control->SetLockLevel(2, 2, code) ? OK : 0); }, "00am2000012"},
        {"save card preset 149", [&] { return control->SavePresetInList(2, true, 149, QStringLiteral("LAST")); },
         "00aw195LAST"},
        {"shown nickname", [&] { control->SetAmpNickName(2, QStringLiteral("FOH L"), true); return OK; },
         "00aa1FOH L"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a call that sent nothing could pass on the request of the case before it.
        settle();
        EXPECT_EQ(c.call(), OK);
        EXPECT_EQ(lastFront(), c.params);
        EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
    }
    EXPECT_EQ(code, QStringLiteral("000012")) << "the code comes back fitted to six characters";
}

// ---- nickname and lock-level replies ------------------------------------------------------

TEST_F(FrontPanelTest, ReadRepliesAreStoredForKnownDevicesAndRelayedForAll)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    // On the line but not added to the control, so there is no record that could take its replies.
    auto &stranger = serial->addAmplifier(12, Family::RSeries);
    amp.front().setNickname("STAGE LEFT   ");
    amp.front().setNicknameShown(false);
    amp.front().setLockLevel(5);
    stranger.front().setNickname("OTHER");
    stranger.front().setLockLevel(0);

    for (qint16 id : {2, 12}) {
        probe().dsp().ReadAmpNickNameAsynk(id);
        // The read returns without its reply; the 50 ms let it arrive before the next request goes
        // out.
        clock->advance(50);
        probe().dsp().ReadAmpProtectionLevelAsync(id);
        clock->advance(50);
    }
    EXPECT_EQ(record(2).strAmpNick, QStringLiteral("STAGE LEFT")) << "stored without the trailing blanks";
    EXPECT_FALSE(record(2).blnShowNick);
    EXPECT_EQ(record(2).enLockLevel, enLockLevel::LockedNotLocalPreset);
    ASSERT_EQ(nicks.size(), 2);
    EXPECT_EQ(nicks[0].id, 2);
    EXPECT_EQ(nicks[0].name, QStringLiteral("STAGE LEFT   ")) << "relayed as received";
    EXPECT_FALSE(nicks[0].show);
    EXPECT_EQ(nicks[1].id, 12);
    EXPECT_EQ(nicks[1].name, QStringLiteral("OTHER"));
    // The signal carries the plain number, 5 here, which the record keeps as LockedNotLocalPreset.
    EXPECT_EQ(levels, (QList<std::pair<qint16, qint16>>{{2, 5}, {12, 0}}));
    EXPECT_EQ(control->intFindDevice(12), -1) << "an unknown device is not added";
}

// ---- setting nickname and lock level ------------------------------------------------------

TEST_F(FrontPanelTest, NicknamesAreStoredBeforeTheAmplifierAnswers)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    serial->addAmplifier(12, Family::RSeries);
    settle();
    control->SetAmpNickName(2, QStringLiteral("MONITOR  "), false);
    // Only a name read from the amplifier loses its trailing blanks; one set by the host is stored
    // as given.
    EXPECT_EQ(record(2).strAmpNick, QStringLiteral("MONITOR  ")) << "untrimmed";
    EXPECT_FALSE(record(2).blnShowNick);
    EXPECT_EQ(amp.front().nickname(), "MONITOR  ");
    EXPECT_FALSE(amp.front().nicknameShown());

    // ChangeNick sends the record's show flag with the new name.
    settle();
    control->ChangeNick(2, QStringLiteral("SIDE FILL"));
    EXPECT_EQ(frontRequests(), QList<QByteArray>{"00aa0SIDE FILL"});
    EXPECT_EQ(record(2).strAmpNick, QStringLiteral("SIDE FILL"));

    // A refused write leaves the new name stored.
    amp.setAckByte(21);
    control->SetAmpNickName(2, QStringLiteral("REFUSED"), true);
    EXPECT_EQ(record(2).strAmpNick, QStringLiteral("REFUSED"));
    EXPECT_TRUE(record(2).blnShowNick);
    // The amplifier still has the old name, so after a refusal it and the record differ.
    EXPECT_EQ(amp.front().nickname(), "SIDE FILL");

    // An unknown id: SetAmpNickName sends and stores nothing, ChangeNick sends nothing.
    settle();
    control->SetAmpNickName(12, QStringLiteral("NEW"), true);
    EXPECT_EQ(frontRequests(), QList<QByteArray>{"00aa1NEW"});
    control->ChangeNick(12, QStringLiteral("NEWER"));
    // Still the one request of SetAmpNickName. ChangeNick takes the show flag from the record, and
    // there is none for device 12.
    EXPECT_EQ(frontRequests().size(), 1);
    EXPECT_EQ(control->intFindDevice(12), -1);
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));

    control->SetAmpOriginalId(2, 40);
    // For an unknown id nothing is stored and no record is created.
    control->SetAmpOriginalId(12, 41);
    EXPECT_EQ(record(2).intOriginalIdDevice, 40);
    EXPECT_EQ(control->intFindDevice(12), -1);
}

TEST_F(FrontPanelTest, TheLockLevelIsStoredOnlyWhenTheAmplifierAcceptsIt)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    serial->addAmplifier(12, Family::RSeries);
    ASSERT_EQ(record(2).enLockLevel, enLockLevel::NotLocked);
    QString code = QStringLiteral("1234");
    settle();
    EXPECT_FALSE(control->SetLockLevel(12, 0, code)) << "unknown id";
    // The unknown id is refused before anything goes on the line, unlike in SetAmpNickName, which
    // still sends.
    EXPECT_TRUE(sent().isEmpty());

    EXPECT_TRUE(control->SetLockLevel(2, 5, code));
    EXPECT_EQ(record(2).enLockLevel, enLockLevel::LockedNotLocalPreset);
    EXPECT_EQ(amp.front().lockLevel(), 5);
    // The code 1234 is filled with zeros on the left to six characters.
    EXPECT_EQ(amp.front().lockCode(), "001234");

    amp.setAckByte(21); // a wrong code
    // A variable of its own, because the code is passed by reference and comes back changed.
    QString wrong = QStringLiteral("999999");
    EXPECT_FALSE(control->SetLockLevel(2, 0, wrong));
    // The level from the accepted call stays, whereas a refused nickname would have replaced the
    // old one.
    EXPECT_EQ(record(2).enLockLevel, enLockLevel::LockedNotLocalPreset);
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
}

// ---- preset slots -----------------------------------------------------------------------------

TEST_F(FrontPanelTest, PresetSlotsAreListedSavedAndLoaded)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.front().setPreset(false, 0, "OPENING");
    amp.front().setPreset(false, 9, "SPEECH");
    settle();
    QList<bool> status;
    QStringList names;
    EXPECT_EQ(control->GetPresetList(2, false, status, names), OK);
    // The lists have one entry for each slot of the medium, used or free: 50 for the amplifier and
    // 150 for the card. Slots count from 0, so the index is the slot number.
    ASSERT_EQ(status.size(), 50);
    ASSERT_EQ(names.size(), 50);
    EXPECT_TRUE(status[0]);
    EXPECT_TRUE(status[9]);
    EXPECT_EQ(status.count(true), 2);
    EXPECT_EQ(names[0], QStringLiteral("OPENING"));
    EXPECT_EQ(names[9], QStringLiteral("SPEECH"));
    EXPECT_TRUE(names[1].isEmpty());
    // One request for the occupied slots, then one for each name. The 48 free slots cost no
    // request and get an empty name.
    EXPECT_EQ(frontRequests(), (QList<QByteArray>{"00aq0", "00ag000", "00ag009"}));

    const QString longName = QStringLiteral("A NAME OF FORTY-FIVE CHARACTERS, CUT AT 40!");
    EXPECT_EQ(control->SavePresetInList(2, true, 120, longName), OK);
    // The first 40 characters end with the blank after "CUT AT". It is kept here and in the list
    // below, so preset names are not trimmed.
    EXPECT_EQ(amp.front().preset(true, 120), longName.left(40).toLatin1());
    EXPECT_EQ(control->GetPresetList(2, true, status, names), OK);
    // The same lists held 50 entries before, so a size of exactly 150 shows that they are refilled
    // and not extended.
    ASSERT_EQ(status.size(), 150);
    EXPECT_EQ(names[120], longName.left(40));

    EXPECT_EQ(control->LoadPresetFromList(2, true, 120), OK);
    EXPECT_EQ(amp.front().loadedPreset(), 120);
    EXPECT_TRUE(amp.front().loadedFromCard());
    // The slot number is valid, so the request goes out and the amplifier refuses it; a number
    // outside the medium gives 0 instead.
    EXPECT_EQ(control->LoadPresetFromList(2, false, 5), NACK) << "a free slot";
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
}

TEST_F(FrontPanelTest, LoadingAPresetMarksTheSettingsNotReadEvenWithoutAnAnswer)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.front().setPreset(false, 1, "ONE");
    Amplifiers &r = record(2);
    r.blnInitialized = true;
    DSPConfig &config = r.objDspConfig.edit();
    // The flags of the device, the configuration and both channels are all set first, so that each
    // check at the end proves a reset.
    config.setInitialized(true);
    config.ChannelsSettings()->Item(1)->setInitialized(true);
    config.ChannelsSettings()->Item(2)->setInitialized(true);
    // As many as the control sends: the request and two repeats, seen as "xxx" below. With all
    // three lost the call ends in TIME_OUT.
    amp.dropNext(3);
    settle();
    EXPECT_EQ(control->LoadPresetFromList(2, false, 1), TIME_OUT);
    EXPECT_EQ(letters(), "xxx");
    const Amplifiers &after = record(2);
    // Without an answer the control cannot know whether the amplifier loaded the preset, so
    // settings read earlier no longer count as valid.
    EXPECT_FALSE(after.blnInitialized);
    EXPECT_FALSE(after.objDspConfig->Initialized());
    EXPECT_FALSE(after.objDspConfig->ChannelsSettings()->Item(1)->Initialized());
    EXPECT_FALSE(after.objDspConfig->ChannelsSettings()->Item(2)->Initialized());
}

TEST_F(FrontPanelTest, AnAmplifierWithoutProcessorSettingsStillLoadsItsPreset)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    auto &tavo = addAmplifier(4, Family::TAVO, Model::REAL_MODEL_TAVO);
    auto &stranger = serial->addAmplifier(12, Family::RSeries);
    // The precondition of this test: this model's record has no processor configuration, so the
    // load has no channel flags to reset.
    ASSERT_FALSE(record(2).objDspConfig);
    for (auto *a : {&amp, &tavo, &stranger})
        a->front().setPreset(false, 3, "THREE");
    for (qint16 id : {2, 4, 12}) {
        SCOPED_TRACE(id);
        // Device 12 has no record until the load adds one, so its flag cannot be set beforehand.
        if (control->intFindDevice(id) > 0)
            record(id).blnInitialized = true;
        settle();
        EXPECT_EQ(control->LoadPresetFromList(id, false, 3), OK);
        EXPECT_EQ(frontRequests(), QList<QByteArray>{"00ar003"});
        // Has to hold before record() is used on the next line, above all for device 12, which the
        // load itself has to add.
        ASSERT_GT(control->intFindDevice(id), 0);
        EXPECT_FALSE(record(id).blnInitialized);
    }
    EXPECT_EQ(record(12).deviceModel->ID(), Model::REAL_MODEL_UNKNOWN) << "added to be asked";
    EXPECT_EQ(amp.front().loadedPreset(), 3);
    // The call returns OK for each of the three, so the log is searched as well for an error noted
    // on the way.
    EXPECT_FALSE(controlLog().contains(QStringLiteral("Errore in LoadPresetFromList")));
}

TEST_F(FrontPanelTest, AListForAnUnknownIdAddsTheDeviceFirst)
{
    serial->addAmplifier(12, Family::RSeries);
    QList<bool> status;
    QStringList names;
    EXPECT_EQ(control->GetPresetList(12, false, status, names), OK);
    ASSERT_GT(control->intFindDevice(12), 0);
    EXPECT_EQ(record(12).deviceModel->ID(), Model::REAL_MODEL_UNKNOWN);
    // The emulator has no presets, so the call succeeds with every slot free.
    EXPECT_EQ(status.count(true), 0);
}

TEST_F(FrontPanelTest, SlotNumbersOutsideTheMediumAreRefused)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.front().setPreset(false, 0, "KEEP");
    // Set so that the last check can show that a refused load, unlike a sent one, leaves the
    // settings marked as read.
    record(2).blnInitialized = true;
    settle();
    struct Case
    {
        const char *name;
        std::function<qint16()> call;
    };
    // Valid slots are 0 to 49 in the amplifier and 0 to 149 on the card, so 50 and 150 are the
    // first ones outside. 256 is 100 in hexadecimal, and its last two digits alone would name slot
    // 0.
    const Case cases[] = {
        {"SavePresetInList", [&] { return control->SavePresetInList(2, false, 50, QStringLiteral("X")); }},
        {"SavePresetInList", [&] { return control->SavePresetInList(2, false, 256, QStringLiteral("X")); }},
        {"SavePresetInList", [&] { return control->SavePresetInList(2, true, 150, QStringLiteral("X")); }},
        {"LoadPresetFromList", [&] { return control->LoadPresetFromList(2, true, -1); }},
        {"LoadPresetFromList", [&] { return control->LoadPresetFromList(2, false, 50); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both names occur more than once in the table, so an entry left by an earlier case would
        // satisfy the check.
        QFile::remove(controlLogPath());
        EXPECT_EQ(c.call(), 0);
        EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in %1: ").arg(c.name)));
    }
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(amp.front().preset(false, 0), "KEEP") << "slot 256 would have been slot 0";
    EXPECT_TRUE(record(2).blnInitialized);
}

TEST_F(FrontPanelTest, AControlDestroyedDuringAPresetLoadIsNotTouchedAgain)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.front().setPreset(false, 1, "ONE");
    // The reply takes 20 ms and the timer below fires after 10, so the control is destroyed while
    // the call is still waiting.
    amp.setReplyDelayMs(20);
    settle();
    platform::Timer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &platform::Timer::timeout, [&] { control.reset(); });
    closer.start(10);
    // The call is made through a plain pointer because control becomes null while it runs. After
    // the wait the method must return 0 without using its own members.
    ocxTeranox *raw = control.get();
    EXPECT_EQ(raw->LoadPresetFromList(2, false, 1), 0);
    EXPECT_EQ(control, nullptr);
}
