// Presets against emulated amplifiers on line: a preset taken from one
// amplifier and applied to another leaves both holding the same settings; the
// amplifier's own preset slots are listed, saved and recalled; the PC's
// stored settings overwrite the amplifiers' as PC master.
#include "PresetFixture.h"

#include "DSPChannelSetting.h"
#include "DSPChannelsSettings.h"
#include "DSPConfig.h"
#include "TAVOChannelSetting.h"
#include "TAVOChannelSettings.h"
#include "presets/frmPresetList.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace presettest;

class PresetLinkTest : public PresetWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(open(), nullptr);
        goOnLine();
    }

    // The settings of an R amplifier the poll would have read by now.
    void markRead(qint16 id)
    {
        Amplifiers &r = stored(id);
        r.blnInitialized = true;
        if (r.objDspConfig) {
            DSPConfig &config = r.objDspConfig.edit();
            config.setInitialized(true);
            for (qint32 c = 1; c <= 2; ++c)
                config.ChannelsSettings()->Item(c)->setInitialized(true);
        }
    }

    bool apply(qint16 id, const QByteArray &text, bool keepDsp = false)
    {
        Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
        bool accepted = false;
        QString failure;
        const bool applied = w->LoadPresetFromString(id, text, model, accepted, keepDsp, &failure);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_TRUE(accepted);
        return applied;
    }

    // Drives the slot chooser once it is open: picks a row, types a name
    // (save mode) and confirms, or cancels. The chooser opens after the
    // slot list was read, so this looks for it on every turn of the loop.
    void chooseSlot(int row, const QString &typed = QString(), bool cancel = false,
                    std::function<void()> beforeConfirm = {})
    {
        auto *poll = new QTimer(w);
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, poll, [=, this] {
            auto *list = qobject_cast<frmPresetList *>(window(QStringLiteral("frmPresetList")));
            if (!list || !list->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            chooserTitle = list->windowTitle();
            if (cancel) {
                list->cmdCancel->click();
                return;
            }
            list->lstPreset->setCurrentItem(list->lstPreset->topLevelItem(row));
            if (!typed.isEmpty())
                list->txtPresetName->setText(typed);
            if (beforeConfirm)
                beforeConfirm();
            list->cmdConfirm->click();
        });
        poll->start();
    }

    QString chooserTitle;
};

TEST_F(PresetLinkTest, AnRDspPresetMakesAnotherAmplifierHoldTheSameSettings)
{
    ampsim::Amplifier &source = addEmulated(4, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    ampsim::Amplifier &target = addEmulated(5, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    // The operator's work on the first amplifier, written to it.
    auto config = stored(4).objDspConfig.clone();
    config->ChannelsSettings()->Item(1)->setDelay(1234);
    config->ChannelsSettings()->Item(2)->setGain(-6);
    control().RealignDspSettings(4, *config);
    ASSERT_EQ(control().TrasmissionStatus(), 1);
    ASSERT_TRUE(control().SetVolumes(4, 20, 30, 0, 0, 0, 0));
    ASSERT_TRUE(control().SetMute(4, 2, true));
    ASSERT_TRUE(control().SetOnOff(4, true));
    ASSERT_TRUE(control().SetRSettings(4, 26, 32, 100, 90, true, false, false, true, 12, 30));
    settle();

    EXPECT_TRUE(apply(5, w->BuildPresetText(4)));
    settle();
    for (const char *block : {"common", "channel1", "channel2"}) {
        EXPECT_TRUE(target.dsp().blockWritten(block)) << block;
        EXPECT_EQ(target.dsp().block(block), source.dsp().block(block)) << block;
    }
    EXPECT_EQ(target.state().volume, source.state().volume);
    EXPECT_EQ(target.state().mute, source.state().mute);
    EXPECT_EQ(target.state().power, source.state().power);
    EXPECT_EQ(target.state().r, source.state().r);
    EXPECT_EQ(w->BuildPresetText(5), w->BuildPresetText(4));
    EXPECT_FALSE(control().LoadingPreset());
    EXPECT_EQ(window(QStringLiteral("frmWaiting")), nullptr);

    // Kept DSP settings: nothing of the processor is sent.
    serial->written.clear();
    EXPECT_TRUE(apply(5, w->BuildPresetText(4), true));
    for (const ampsim::Request &r : [&] {
             QList<ampsim::Request> out;
             ampsim::wire::FrameCutter cutter;
             for (const QByteArray &bytes : serial->written)
                 for (const QByteArray &frame : cutter.feed(bytes))
                     out.append(ampsim::wire::decode(frame));
             return out;
         }())
        EXPECT_NE(r.command, 'x') << r.params.constData();
}

TEST_F(PresetLinkTest, ATavoPresetMakesAnotherAmplifierHoldTheSameSettings)
{
    ampsim::Amplifier &source = addEmulated(7, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
    ampsim::Amplifier &target = addEmulated(8, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
    auto channel = stored(7).objTAVOConfig->Item(1)->Clone();
    channel->setDelay(4321);
    channel->setExtGain(-3);
    channel->setPositivePolarity(false);
    control().RealignTAVOSettings(7, *channel, {});
    ASSERT_EQ(control().TrasmissionStatus(), 1);
    ASSERT_TRUE(control().SetMute(7, 1, true));
    settle();

    EXPECT_TRUE(apply(8, w->BuildPresetText(7)));
    settle();
    for (const char *block : {"channel", "limiters", "equalizer"}) {
        EXPECT_TRUE(target.dsp().blockWritten(block)) << block;
        EXPECT_EQ(target.dsp().block(block), source.dsp().block(block)) << block;
    }
    EXPECT_EQ(target.state().mute, source.state().mute);
    EXPECT_EQ(status(8).objTAVOConfig->Item(1)->Delay(), 4321);
    EXPECT_EQ(w->BuildPresetText(8), w->BuildPresetText(7));
}

TEST_F(PresetLinkTest, AnAmplifierThatStopsAnsweringMakesTheApplicationFail)
{
    addEmulated(4, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    ampsim::Amplifier &target = addEmulated(5, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    target.live().enabled = true;
    target.state().hasDsp = true;
    settle();
    // It answered: what it does not take now is no wait for its first answer.
    for (int tick = 0; tick < 400 && !status(5).blnAnswering; ++tick)
        clock.advance(50);
    ASSERT_TRUE(status(5).blnAnswering);
    ampsim::Fault silent;
    silent.silent = true;
    target.setFault(silent);
    Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
    bool accepted = false;
    QString failure;
    EXPECT_FALSE(w->LoadPresetFromString(5, w->BuildPresetText(4), model, accepted, false, &failure));
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(control().LoadingPreset());
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in LoadPresetFromString:")));
}

TEST_F(PresetLinkTest, APresetAppliedBeforeTheFirstStatusGivesItsRSettingsOnceTheAmplifierAnswers)
{
    // The preset's settings are those of a record never read (gain 26,
    // mains 15, the model's voltage limits, the rest off or 0): still every
    // one of them is the preset's.
    addToPlant(4, Real_Device_Model::REAL_MODEL_R3_Amplifier, QStringLiteral("Source"));
    stored(4).blnOn = true;
    stored(4).intV0 = 30;
    const QByteArray preset = w->BuildPresetText(4);
    // Not answering yet, and not counted lost meanwhile.
    control().setNumFaultConnected(1000);
    ampsim::Amplifier &target = addEmulated(5, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    target.live().enabled = true;
    target.state().power = true;
    target.state().r.inputGain = {20, 21};
    target.state().r.maxOutVoltage = {30, 32};
    target.state().r.maxMainsCurrent = 10;
    target.state().r.clipLimiter = {true, true};
    target.state().r.gate = {true, true};
    target.state().r.idleTime = 9;
    ampsim::Fault silent;
    silent.silent = true;
    target.setFault(silent);
    settle();

    Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
    bool accepted = false;
    QString failure;
    QString pending;
    // Not taken yet, but kept to be given: the operator is told so.
    EXPECT_TRUE(w->LoadPresetFromString(5, preset, model, accepted, false, &failure, &pending));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(pending.contains(QStringLiteral("R-series settings"))) << pending.toStdString();
    const int tried = target.received('R');

    target.clearFault();
    ampsim::RSettings fresh;
    fresh.inputGain = {26, 26};
    fresh.maxMainsCurrent = 15;
    // The model's limits.
    fresh.maxOutVoltage = {static_cast<quint8>(stored(4).intMaxOutputVoltage[0]),
                           static_cast<quint8>(stored(4).intMaxOutputVoltage[1])};
    for (int tick = 0; tick < 400 && !(target.state().r == fresh && status(5).blnInitialized); ++tick)
        clock.advance(50);
    for (int tick = 0; tick < 100; ++tick)
        clock.advance(50);
    EXPECT_EQ(target.state().r, fresh);
    EXPECT_EQ(target.received('R') - tried, 1) << "the settings block once";
    EXPECT_EQ(target.state().volume[0], 30);
    EXPECT_FALSE(status(5).udtGiven.any());
    EXPECT_EQ(status(5).intInputGain[1], 26);
    EXPECT_EQ(status(5).intMaxMainsCurrent, 15);
}

// A preset file loaded onto an amplifier that has not answered yet: what the
// network control keeps to give it as it answers is told to the operator as
// such, and arrives; processor blocks, which it does not keep (the
// amplifier's own are read as it answers), were not sent, and the operator
// is told to apply the preset again. An amplifier that answers and refuses
// did not take any of it, and is given none of it later; one that answers
// and loses the volumes is told so, its channels stay muted until the
// volumes are given again at its next status. Channels 1 (unmuted by the
// preset) and 2 (muted) are never heard but at the level they had or the one
// they end at.
TEST_F(PresetLinkTest, TheOperatorIsToldWhatWaitsForAnAmplifierAndWhatItDidNotTake)
{
    const QString waits = QStringLiteral("The amplifier is not answering yet: its mute of channel 1, mute of channel "
                                         "2, volumes, power, input selection, R-series settings are set as soon as it "
                                         "answers.");
    struct Case
    {
        const char *name;
        qint16 id;
        ampsim::Family family;
        Real_Device_Model model;
        enum { Silent, Refuses, LosesVolumes } meets; // silent at first, or answers and refuses every command
                                                      // or loses the volumes frame three times
        bool applied;
        QString shown;
        bool on = false; // switched on at first (else in standby), its channels unmuted
    };
    const Case cases[] = {
        {"R not answering yet", 21, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, Case::Silent,
         true, QStringLiteral("Information|Preset loaded.\r\n") + waits},
        {"R with processor not answering yet", 22, ampsim::Family::RSeries,
         Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, Case::Silent, true,
         QStringLiteral("Information|Preset loaded.\r\n") + waits.chopped(1)
             + QStringLiteral("; its DSP settings were not sent. Apply the preset again once it answers.")},
        {"V/W not answering yet", 23, ampsim::Family::VW, Real_Device_Model::REAL_MODEL_V_Amplifier, Case::Silent, true,
         QStringLiteral("Information|Preset loaded.\r\nThe amplifier is not answering yet: its mute of channel 1, "
                        "mute of channel 2, mute of channel 3, mute of channel 4, volumes, power are set as soon as "
                        "it answers.")},
        // Every command a preset sends is answered NAK: none counts as
        // taken, and each is given again at the next status, as one lost.
        {"R refusing", 24, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier, Case::Refuses, false,
         QStringLiteral("Error!|Unable to load preset!\r\nthe amplifier did not take: mute of channel 1, mute of "
                        "channel 2, volumes, power, input selection, R-series settings\r\nIts mute of channel 1, "
                        "mute of channel 2, volumes, power, input selection, R-series settings are sent again at "
                        "its next status."),
         true},
        // Not waiting for its answer: it answers.
        {"V/W losing its volumes", 25, ampsim::Family::VW, Real_Device_Model::REAL_MODEL_V_Amplifier,
         Case::LosesVolumes, false,
         QStringLiteral("Error!|Unable to load preset!\r\nthe amplifier did not take: volumes\r\nIts volumes are sent "
                        "again at its next status.\r\nChannels 1, 3, 4 stay muted until it has taken their volumes "
                        "and their unmutes.")},
    };
    // Not counted lost while silent.
    control().setNumFaultConnected(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool vw = c.family == ampsim::Family::VW;
        const qint16 source = static_cast<qint16>(c.id + 10);
        addToPlant(source, c.model, QStringLiteral("Source"));
        stored(source).blnOn = true;
        stored(source).intV0 = vw ? 12 : 30;
        stored(source).blnMute1 = true;
        stored(source).intInputGain[0] = 20;
        stored(source).intMaxMainsCurrent = 12;
        stored(source).InputSelection = static_cast<InputType>(1);
        const QString file = QStringLiteral("%1.pow").arg(c.id);
        writeFile(file, w->BuildPresetText(source) + "\r\n");

        ampsim::Amplifier &target = addEmulated(c.id, c.family, c.model);
        target.live().enabled = true;
        target.state().power = c.on;
        target.state().volume = {2, 3};
        target.state().mute = {};
        // Else its status tells another model, and nothing is given it.
        target.state().hasDsp = c.model == Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier;
        ampsim::Fault silent;
        silent.silent = true;
        if (c.meets != Case::Silent) {
            if (c.meets == Case::Refuses)
                target.setAckByte(0x15);
            for (int tick = 0; tick < 400 && !status(c.id).blnInitialized; ++tick)
                clock.advance(50);
            ASSERT_TRUE(status(c.id).blnInitialized) << "it answers";
        } else {
            target.setFault(silent);
        }
        settle();
        ui.clear();
        if (c.meets == Case::LosesVolumes) {
            for (int tries = 0; tries < 3; ++tries)
                target.queueFault(silent, 'w');
        }
        // Channels 1 and 2 as each frame leaves them: heard at the level they
        // had, at the one they end at (channel 1's) or not at all.
        const quint8 level = vw ? (30 - 12) / 2 : 30;
        const auto heard = [](const ampsim::Amplifier &a, std::size_t c) -> std::optional<quint8> {
            if (!a.state().power || a.state().mute[c])
                return std::nullopt;
            return a.state().volume[c];
        };
        const std::array<std::optional<quint8>, 2> had{heard(target, 0), heard(target, 1)};
        const std::array<std::optional<quint8>, 2> ends{level, std::nullopt};
        std::vector<std::tuple<char, std::size_t, quint8>> heardAt;
        target.setRequestWatch([&](const ampsim::Amplifier &a, const ampsim::Request &r) {
            for (std::size_t ch = 0; ch < 2; ++ch) {
                if (const auto now = heard(a, ch); now && now != had[ch] && now != ends[ch])
                    heardAt.push_back({r.command, ch + 1, *now});
            }
        });

        QString name;
        ui.answerFileName(path(file));
        EXPECT_EQ(w->LoadPreset(c.id, name, 0), c.applied);
        EXPECT_EQ(messages(), QStringList{c.shown});
        EXPECT_EQ(status(c.id).strActivePresetName, c.applied ? file : QString());
        EXPECT_FALSE(control().LoadingPreset());

        const int inputsAsked = target.received('Z');
        target.clearFault();
        const auto holdsPreset = [&] {
            return target.state().power && target.state().mute[1] && !target.state().mute[0]
                   && target.state().volume[0] == level
                   && (vw || (target.state().r.inputGain[0] == 20 && target.state().r.maxMainsCurrent == 12
                              && (c.meets == Case::Refuses || target.state().inputSelect == 1)));
        };
        for (int tick = 0; tick < 400 && !(holdsPreset() && status(c.id).blnInitialized); ++tick)
            clock.advance(50);
        for (int tick = 0; tick < 40; ++tick)
            clock.advance(50);
        EXPECT_TRUE(holdsPreset()) << "what was taken or waited arrived";
        target.setRequestWatch({});
        for (const auto &[command, ch, step] : heardAt)
            ADD_FAILURE() << "channel " << ch << " heard at step " << int(step) << " after '" << command << "'";
        if (c.meets == Case::Refuses) {
            EXPECT_EQ(target.received('Z'), inputsAsked) << "refused, yet held: not asked again";
        }
        if (!vw) {
            EXPECT_EQ(int(status(c.id).InputSelection), int(target.state().inputSelect))
                << "the record shows the input the amplifier holds";
        }
        EXPECT_FALSE(status(c.id).udtGiven.any()) << "nothing left to give";
        EXPECT_TRUE(status(c.id).blnInitialized);
    }
}

TEST_F(PresetLinkTest, APresetAppliedBeforeTheFirstStatusGivesAVwChannelItsLevelBeforeItsUnmute)
{
    // Channel 1 unmuted at 20 dB (step 5).
    addToPlant(4, Real_Device_Model::REAL_MODEL_W_Amplifier, QStringLiteral("Source"));
    stored(4).blnOn = true;
    stored(4).intV0 = 20;
    stored(4).blnMute0 = false;
    const QByteArray preset = w->BuildPresetText(4);
    control().setNumFaultConnected(1000);
    struct Case
    {
        const char *name;
        qint16 id;
        bool levelLost; // the level's three tries lost as it answers: given again at the next status
    };
    const Case cases[] = {
        {"every frame arrives", 5, false},
        {"its level lost as it answers", 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint16 id = c.id;
        // Its panel muted channel 1 and turned it to full (step 15).
        ampsim::Amplifier &target = addEmulated(id, ampsim::Family::VW, Real_Device_Model::REAL_MODEL_W_Amplifier);
        target.live().enabled = true;
        target.state().channels = 2;
        target.state().power = true;
        target.state().mute[0] = true;
        target.state().volume = {15, 15};
        ampsim::Fault silent;
        silent.silent = true;
        target.setFault(silent);
        settle();

        Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
        bool accepted = false;
        QString failure;
        EXPECT_TRUE(w->LoadPresetFromString(id, preset, model, accepted, false, &failure))
            << "kept to be given as it answers";

        // The channel as each frame leaves it, once the amplifier answers.
        std::vector<std::pair<char, quint8>> unmutedAt;
        target.setRequestWatch([&](const ampsim::Amplifier &a, const ampsim::Request &r) {
            if (!a.state().mute[0])
                unmutedAt.push_back({r.command, a.state().volume[0]});
        });
        target.clearFault();
        if (c.levelLost) {
            for (int tries = 0; tries < 3; ++tries)
                target.queueFault(silent, 'v');
        }
        const auto given = [&] {
            return !target.state().mute[0] && status(id).blnInitialized && !status(id).udtGiven.any();
        };
        for (int tick = 0; tick < 400 && !given(); ++tick)
            clock.advance(50);
        ASSERT_TRUE(given());
        const int sets = target.received('m') + target.received('v') + target.received('w');
        for (int tick = 0; tick < 100; ++tick)
            clock.advance(50);
        target.setRequestWatch({});
        ASSERT_FALSE(unmutedAt.empty());
        for (const auto &[command, step] : unmutedAt)
            EXPECT_EQ(step, 5) << "unmuted at step " << int(step) << " after '" << command << "'";
        EXPECT_EQ(target.state().volume[0], 5);
        EXPECT_EQ(target.received('v'), c.levelLost ? 4 : 1) << "the level given again after its lost tries";
        // The record shows the preset's level, and the statuses since pushed nothing.
        EXPECT_EQ(status(id).intV0, 20);
        EXPECT_FALSE(status(id).blnMute0);
        EXPECT_EQ(target.received('m') + target.received('v') + target.received('w'), sets);
    }
}

TEST_F(PresetLinkTest, PresetSlotsAreListedSavedAndRecalled)
{
    ampsim::Amplifier &amp = addEmulated(4, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    amp.front().setPreset(false, 0, "Concert");
    amp.front().setPreset(false, 3, "Speech");
    settle();

    // Not yet read from the amplifier: no save.
    QString name = QStringLiteral("unchanged");
    bool messageWanted = true;
    EXPECT_FALSE(w->SavePreset(4, name, 1, messageWanted));
    EXPECT_EQ(messages(), QStringList{"Warning!|You cannot save the preset until device is fully initialized!\r\n"
                                      "Please, try again later."});
    markRead(4);

    ui.clear();
    chooseSlot(2, QStringLiteral("Hall"));
    EXPECT_TRUE(w->SavePreset(4, name, 1, messageWanted));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(chooserTitle, QStringLiteral("Preset list - Amp 4 - ") + control().GetModelDescription(4)
                                + QStringLiteral(" - ID4"));
    EXPECT_EQ(name, QStringLiteral("Hall"));
    EXPECT_EQ(amp.front().preset(false, 2), "Hall");
    EXPECT_EQ(status(4).strActivePresetName, QStringLiteral("Hall"));

    // A cancelled chooser keeps the active preset's name.
    chooseSlot(0, QString(), true);
    EXPECT_FALSE(w->SavePreset(4, name, 1, messageWanted));
    EXPECT_EQ(status(4).strActivePresetName, QStringLiteral("Hall"));

    chooseSlot(3);
    EXPECT_TRUE(w->LoadPreset(4, name, 1));
    EXPECT_EQ(name, QStringLiteral("Speech"));
    EXPECT_EQ(amp.front().loadedPreset(), 3);
    EXPECT_FALSE(amp.front().loadedFromCard());
    EXPECT_EQ(status(4).strActivePresetName, QStringLiteral("Speech"));
    EXPECT_FALSE(control().LoadingPreset());
    EXPECT_EQ(window(QStringLiteral("frmWaiting")), nullptr);
    EXPECT_TRUE(w->menuBar()->isEnabled());

    // An amplifier that refuses the save: reported, and nothing changes.
    markRead(4);
    ui.clear();
    // A save goes unanswered (its answer is not examined, so only a silent
    // amplifier makes it fail): its minute-long waits run on the fake clock,
    // with the status tick off to keep the steps few.
    w->tmrStatus->setEnabled(false);
    chooseSlot(5, QStringLiteral("Lost"), false, [&amp] {
        ampsim::Fault f;
        f.silent = true;
        amp.setFault(f);
    });
    EXPECT_FALSE(w->SavePreset(4, name, 1, messageWanted));
    amp.clearFault();
    EXPECT_EQ(messages(), QStringList{"Error!|Unable to save preset!"});
    EXPECT_EQ(status(4).strActivePresetName, QStringLiteral("Speech"));
    EXPECT_TRUE(w->menuBar()->isEnabled());
}

TEST_F(PresetLinkTest, ARecallFromADisconnectedAmplifierOpensNoChooser)
{
    addToPlant(12, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, QStringLiteral("Gone"));
    QString name;
    EXPECT_FALSE(w->LoadPreset(12, name, 2));
    EXPECT_EQ(messages(), QStringList{"Warning!|The amplifier is disconnected.\r\nPlease reconnect and retry."});
    EXPECT_EQ(window(QStringLiteral("frmPresetList")), nullptr);
    EXPECT_FALSE(platform::Ui::busyCursor());
}

TEST_F(PresetLinkTest, AsPcMasterTheStoredSettingsOverwriteTheAmplifiers)
{
    ampsim::Amplifier &same = addEmulated(4, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    // Stored as another model than the one that answers: left alone, no message.
    ampsim::Amplifier &other = addEmulated(5, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R4_Amplifier);
    ampsim::Amplifier &silent = addEmulated(6, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    // Going on line as PC master stops the poll before the first status, so
    // the records still hold the stored models when the check is made.
    control().StopTimer();
    // Both answer as an R3 with DSP.
    const QByteArray r3Dsp = "R0" + QByteArray(40, '0') + "08" + QByteArray(22, '0'); // with its DSP block
    same.setStatusText(r3Dsp);
    other.setStatusText(r3Dsp);
    ampsim::Fault f;
    f.silent = true;
    silent.setFault(f);
    settle();
    for (qint16 id : {4, 5}) {
        stored(id).intV0 = 40;
        stored(id).blnOn = true;
        stored(id).blnEverRead = true; // settings of its own, not made up
    }
    // As the On-Line switch does it: what the PC holds is given as each
    // amplifier's status comes, where it holds otherwise.
    control().setLoadingPreset(true);
    control().StopTimer();
    control().SetOnLine(true, false);
    w->LoadSystemPresetFromRam();
    control().RestartTimer();
    control().setLoadingPreset(false);
    // The polls go on until the amplifier that answers has its status read.
    for (int tick = 0; tick < 200 && same.state().volume[0] != 40; ++tick)
        clock.advance(50);
    EXPECT_EQ(messages(), QStringList{"Warning!|Cannot communicate with ID 6."});
    EXPECT_EQ(same.state().volume[0], 40);
    EXPECT_TRUE(same.state().power);
    EXPECT_EQ(other.state().volume[0], 0);
    EXPECT_FALSE(other.state().power);
    EXPECT_FALSE(platform::Ui::busyCursor());
}

} // namespace
