// What the main window does for the amplifier windows and with the network
// control's events: DSP editors and their refresh, the channel copy, damping
// values, lock level, nickname, TAVO safe mode, and the checks on event ids.
#include "PlantFixture.h"

#include "Screenshot.h"
#include "dsp/frmDspEqualizer.h"
#include "dsp/frmDspEqualizerHost.h"

#include <DSPConfig.h>
#include <FrontPanel.h>

#include <QAction>

namespace {

// Tests that pair a call on the main window, or an event emitted for the control, with its effect
// on the emulated amplifiers, the plant tree, the open windows and the log. The fixture supplies
// the window, control and clock.
class MainWindowLinkTest : public PlantTest
{
protected:
    // A reference, where ReadStatus fills a caller's copy: what a test writes through it changes
    // the record the control itself works with. The channel copy test prepares its source channel
    // this way.
    Amplifiers &record(qint16 id) { return ocxTeranoxProbe(*control).record(id); }
};

// A stand-in for a TAVO window: it only records what the main window tells it.
class SafeModeWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId MEMBER amplifierId)
    Q_PROPERTY(qint16 Channel MEMBER channel)
public:
    // The main window can't know this class, so it must recognise it by object name and by the
    // AmplifierId and Channel properties. Each test window therefore needs the name of the form it
    // stands for.
    SafeModeWindow(const QString &name, qint16 id, qint16 ch) : amplifierId(id), channel(ch)
    {
        setObjectName(name);
        platform::OpenWindows::add(this);
    }
    // These windows live on the test's stack and are never closed, so each takes itself off the
    // list as it is destroyed.
    ~SafeModeWindow() override { platform::OpenWindows::remove(this); }
    // Invokable so that it can be called by name through the meta-object, without this type being
    // known.
    Q_INVOKABLE void ShowTavoSafeMode(bool value) { told.append(value); }

    qint16 amplifierId;
    qint16 channel;
    // One entry per call, in order: an empty list means never told, which a plain bool could not
    // set apart from told false.
    QList<bool> told;
};

} // namespace

TEST_F(MainWindowLinkTest, TheEqualizerOpensWithThePlantsNameAndFollowsTheControl)
{
    main->ShowDSPEq(1, 2);
    QWidget *found = nullptr;
    // The form is picked by kind, amplifier and channel together and handed back through the last
    // argument.
    ASSERT_TRUE(FindOpenForm(QStringLiteral("frmDspEqualizer"), 1, 2, found));
    auto *eq = qobject_cast<frmDspEqualizer *>(found);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->AmplifierName(), QStringLiteral("Amp 1"));
    testenv::saveScreenshot(eq, QStringLiteral("frmGroup-equalizer"));

    // Opening it again brings the same window forward.
    main->ShowDSPEq(1, 2);
    QWidget *again = nullptr;
    ASSERT_TRUE(FindOpenForm(QStringLiteral("frmDspEqualizer"), 1, 2, again));
    EXPECT_EQ(again, eq);

    // The show-gain flags are one store for the main window and the editors.
    main->SetDspChShowGain(1, 2, true);
    // Written through the main window and read through the editors' own function, so two separate
    // stores would fail here.
    EXPECT_TRUE(dspeditors::GetDspChShowGain(1, 2));
    // Id 0 belongs to no amplifier: the write is dropped and the read answers false.
    main->SetDspChShowGain(0, 1, true);
    EXPECT_FALSE(main->GetDspChShowGain(0, 1));
}

TEST_F(MainWindowLinkTest, TheDspWindowsOfAnAmplifierCloseTogether)
{
    const auto isOpen = [](const char *kind, qint16 id, qint16 ch) {
        QWidget *w = nullptr;
        return FindOpenForm(QLatin1String(kind), id, ch, w);
    };
    // Two amplifiers with two channels each, an equalizer and a limiter for each pair: eight
    // windows, so that closing too many shows as well as closing too few.
    for (qint16 id : {1, 2}) {
        for (qint16 ch : {1, 2}) {
            main->ShowDSPEq(id, ch);
            main->ShowDSPLimiter(id, ch, QStringLiteral("R3"));
        }
    }
    main->CloseDspForms(1, 2);
    // The equalizer sends what is left before it goes.
    clock.advance(3000);
    // Deferred deletes wait for an event loop, which the test does not return to, so they are
    // delivered by hand. This comes after the clock has moved, once the equalizer has finished
    // sending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(isOpen("frmDspEqualizer", 1, 2));
    EXPECT_FALSE(isOpen("frmLimiter", 1, 2));
    EXPECT_TRUE(isOpen("frmDspEqualizer", 1, 1));
    EXPECT_TRUE(isOpen("frmLimiter", 1, 1));
    // Channel 0 means the whole amplifier: it takes the windows still open on channel 1 and leaves
    // those of amplifier 2.
    main->CloseDspForms(1, 0);
    clock.advance(3000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(isOpen("frmDspEqualizer", 1, 1));
    EXPECT_FALSE(isOpen("frmLimiter", 1, 1));
    EXPECT_TRUE(isOpen("frmDspEqualizer", 2, 1));
    EXPECT_TRUE(isOpen("frmLimiter", 2, 2));
}

TEST_F(MainWindowLinkTest, ChannelCopyWritesTheOtherChannelAndLeavesNoWaitBehind)
{
    {
        DSPConfig &config = record(1).objDspConfig.edit();
        config.ChannelsSettings()->Item(2)->setGain(4.5);
        config.ChannelsSettings()->Item(2)->setPositivPolarity(false);
    }
    // The second argument is the channel written to, and the other one is the source: with 1, the
    // gain of 4.5 and the negative polarity go from channel 2 to channel 1.
    main->CopyDspOtherSettings(1, 1);
    std::shared_ptr<DSPConfig> after = control->GetDspSettings(1);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->ChannelsSettings()->Item(1)->Gain(), 4.5);
    EXPECT_FALSE(after->ChannelsSettings()->Item(1)->PositivPolarity());
    EXPECT_FALSE(letters().isEmpty()) << "written to the amplifier";
    EXPECT_FALSE(control->LoadingPreset());
    EXPECT_EQ(window(QStringLiteral("frmWaiting")), nullptr);
    EXPECT_FALSE(platform::Ui::busyCursor());

    // A device without DSP settings: logged, the poll runs again, no window stays.
    main->CopyDspOtherSettings(44, 2);
    EXPECT_FALSE(control->LoadingPreset());
    EXPECT_EQ(window(QStringLiteral("frmWaiting")), nullptr);
    EXPECT_FALSE(platform::Ui::busyCursor());
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in CopyDspOtherSettings:")));
}

TEST_F(MainWindowLinkTest, DampingValuesAreStoredOnlyForTheirTable)
{
    // The table is global and outlives a test, so it is put back to its defaults before use and
    // again at the end.
    InitDampingTable();
    main->SetAmpDampingValues(5, 2, false, 3, 12.5);
    EXPECT_FALSE(DampingTable[5][2].blnMetric);
    EXPECT_EQ(DampingTable[5][2].dblSize, 3);
    EXPECT_EQ(DampingTable[5][2].dblLen, 12.5);
    EXPECT_TRUE(DampingTable[5][1].blnMetric);
    // Ids -1 and 100 and channels 3 and -1 fall outside the table. Only the first pair spells out
    // its type; the others take it from there.
    for (auto [id, ch] : {std::pair<qint16, qint16>{-1, 1}, {100, 1}, {5, 3}, {5, -1}})
        main->SetAmpDampingValues(id, ch, false, 1, 1);   // ignored, nothing out of bounds
    InitDampingTable();
    EXPECT_TRUE(DampingTable[5][2].blnMetric);
    EXPECT_EQ(DampingTable[5][2].dblSize, 9);
}

TEST_F(MainWindowLinkTest, LockLevelAndNicknameReachTheAmplifier)
{
    main->ChangeLockLevel(1, 5, QStringLiteral("123456"));
    EXPECT_EQ(amps[1]->front().lockLevel(), 5);
    EXPECT_TRUE(messages().isEmpty());

    // Answering with 21 makes the amplifier refuse the change: the level stays at 5 and the
    // warning appears. The 6 is set back before the nickname is sent.
    amps[1]->setAckByte(21);
    main->ChangeLockLevel(1, 2, QStringLiteral("654321"));
    EXPECT_EQ(amps[1]->front().lockLevel(), 5);
    EXPECT_EQ(messages().value(0), QStringLiteral("Warning!|Wrong password!\r\nPlease, try again."));
    amps[1]->setAckByte(6);

    // The flag only governs whether the name is shown: with false the amplifier still stores it.
    main->ShowNickName(2, false, QStringLiteral("SIDE FILL"));
    EXPECT_EQ(amps[2]->front().nickname(), "SIDE FILL");
    EXPECT_FALSE(amps[2]->front().nicknameShown());
}

TEST_F(MainWindowLinkTest, SafeModeIsToldToTheWindowsOfThatChannelOnly)
{
    addAmplifier(7, QStringLiteral("Sub"), true, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
    settle();
    SafeModeWindow tavo(QStringLiteral("frmAmpTAVO"), 7, 1);
    SafeModeWindow pressure(QStringLiteral("frmPressureMode"), 7, 1);
    SafeModeWindow speaker(QStringLiteral("frmLoudspeaker"), 7, 1);
    SafeModeWindow otherChannel(QStringLiteral("frmAdvancedTavoParameters"), 7, 2);
    EXPECT_TRUE(main->SetTAVOSafeMode(7, 1, true));
    EXPECT_EQ(tavo.told, QList<bool>{true});
    EXPECT_EQ(pressure.told, QList<bool>{true});
    EXPECT_EQ(speaker.told, QList<bool>{true}) << "found without regard to case";
    EXPECT_TRUE(otherChannel.told.isEmpty());
    EXPECT_TRUE(record(7).objTAVOConfig->Item(1)->SafeMode());

    amps[7]->setAckByte(21);
    main->SetTAVOSafeMode(7, 1, false);
    // Had the refused change been passed on, the list would read true, false.
    EXPECT_EQ(tavo.told, QList<bool>{true}) << "a refused change tells nobody";
}

TEST_F(MainWindowLinkTest, NicknameEventsAreReconciledWithThePlant)
{
    // Blanks only: the amplifier gets the plant's name, with the flag it reported.
    emit control->AmpNickNameArrival(2, QStringLiteral("   "), true);
    EXPECT_EQ(amps[2]->front().nickname(), "Amp 2");
    EXPECT_TRUE(amps[2]->front().nicknameShown());

    // A name of its own renames the amplifier in the plant.
    emit control->AmpNickNameArrival(1, QStringLiteral("  FOH LEFT "), true);
    EXPECT_EQ(GroupAdministrator1()->GetDeviceName(1), QStringLiteral("FOH LEFT"));

    // An id the plant does not hold.
    control->AddDevice(40, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    emit control->AmpNickNameArrival(40, QStringLiteral("STRAY"), true);
    EXPECT_EQ(messages().value(0), QStringLiteral("Warning!|Amplifier's name conflict."));
}

TEST_F(MainWindowLinkTest, EventsAboutImpossibleIdsAreLoggedAndDropped)
{
    // Lets earlier traffic finish, so that any letter found below comes from these events.
    settle();
    for (qint16 id : {0, -5, 100, 255, 32767}) {
        emit control->AmpNickNameArrival(id, QString(), true);
        emit control->DspStatusChanged(id, Amplifiers{});
        emit control->AmpLockLevelArrival(id, 2);
        emit control->MismatchFound(id);
    }
    // A valid id with an impossible channel: the channel is checked as well.
    emit control->DspGainReductionArrived(1, 7, -3.0);
    emit control->RealignDSPSetting(1, 3);
    EXPECT_EQ(letters(), QByteArray()) << "nothing was sent for them";
    EXPECT_TRUE(messages().isEmpty());
    const QString log = controlLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Event AmpNickNameArrival dropped: device id 255")));
    EXPECT_TRUE(log.contains(QStringLiteral("Event DspGainReductionArrived dropped: device id 1, channel 7")));
}

TEST_F(MainWindowLinkTest, ThePollsStatusReachesThePlantTree)
{
    // Returns a copy of the entry, so each call reads the tree's present state. The id must be in
    // the plant, as the index found is used unchecked.
    const auto item = [this](qint16 id) {
        const PlantStructure &s = GroupAdministrator1()->structure();
        return s.at(s.FindIndex(QStringLiteral("A") + QString::number(id)));
    };
    EXPECT_FALSE(item(1).blnOn);
    for (ampsim::Amplifier *a : amps) {
        a->live().enabled = true;
        a->live().prefix = "R0";
    }
    // One amplifier is off, so a tree that simply marked everything as on would fail.
    control->SetOnOff(2, false);
    int statuses = 0;
    QObject::connect(control, &ocxTeranox::StatusChanged, main, [&](auto &&...) { ++statuses; });
    control->RestartTimer();
    // Forty steps of 100 ms give the poll 4 seconds on the test's clock to get round the
    // amplifiers.
    for (int i = 0; i < 40; ++i)
        clock.advance(100);
    control->StopTimer();
    // Checked first, with the letters sent as its message: without any status the tree checks
    // below would say nothing about the tree.
    EXPECT_GT(statuses, 0) << letters().toStdString();
    EXPECT_TRUE(item(1).blnOn);
    EXPECT_TRUE(item(1).blnConnection);
    EXPECT_FALSE(item(2).blnOn);
    EXPECT_TRUE(item(3).blnOn);
    testenv::saveScreenshot(main, QStringLiteral("frmGroup-plant-on-line"));
}

TEST_F(MainWindowLinkTest, RealignmentTexts)
{
    // Channel 0 selects the text for the common settings; any other channel here is named in it.
    EXPECT_EQ(frmGroup::RealignText(12, 0), QStringLiteral("Realign amp. Id 12 DSP common settings\r\n Please wait"));
    EXPECT_EQ(frmGroup::RealignText(3, 2), QStringLiteral("Realign amp. Id 3 DSP Ch.2 settings\r\n Please wait"));
}

TEST_F(MainWindowLinkTest, TheToolsMenuOpensTheThirtyTwoBandEqualizer)
{
    EXPECT_TRUE(frmGroup::availableInThisBuild(QStringLiteral("mnuEqualizer")));
    main->mnuEqualizer_Click();
    EXPECT_NE(window(QStringLiteral("frm32BandEq")), nullptr);
}

#include "MainWindowLinkTest.moc"
