// The group panels and the group settings behind them, against a main window
// whose amplifiers are emulated.
#include "PlantFixture.h"

#include "Screenshot.h"
#include "window/frmGroupDetails.h"

#include <PicToggle.h>
#include <VexaSlider.h>

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

class GroupPanelTest : public PlantTest
{
protected:
    frmGroupDetails *open(const QString &group)
    {
        main->ShowGroupDetails(group);
        return main->FindGroupDetailsForm(group);
    }
    // What an amplifier holds: power, mute of channel 1 and 2, volumes of 1 and 2.
    QString held(qint16 id) const
    {
        const auto &s = amps[id]->state();
        return QStringLiteral("%1 %2%3 %4/%5")
            .arg(s.power ? "on" : "off")
            .arg(s.mute[0] ? 'M' : '-')
            .arg(s.mute[1] ? 'M' : '-')
            .arg(s.volume[0])
            .arg(s.volume[1]);
    }
    // A double click on a group's node in the tree, as the operator opens its panel.
    frmGroupDetails *openFromTree(const QString &key)
    {
        GroupTree *tree = GroupAdministrator1()->tv1;
        GroupTree::Node *node = tree->nodeByKey(key);
        if (!node)
            return nullptr;
        const QString name = node->text(0);
        tree->scrollToItem(node);
        const QPoint p = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, p);
        return main->FindGroupDetailsForm(name);
    }
    // The name label's text, its lines joined again, and whether every line
    // fits the label whole: the operator reads the group's name on the panel.
    static void expectNameShownWhole(const frmGroupDetails *panel, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        const QLabel *label = panel->lblGroupName;
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(panel->rect().contains(label->geometry())) << "inside the panel";
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.join(QLatin1Char(' ')).remove(QLatin1Char(' ')), QString(name).remove(QLatin1Char(' ')));
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), room.width()) << line.toStdString();
        EXPECT_LE(metrics.lineSpacing() * lines.size(), room.height() + metrics.leading());
        // Above the fader and the rows, not under them.
        for (const QWidget *below : {static_cast<const QWidget *>(panel->sldOutputAtt),
                                     static_cast<const QWidget *>(panel->lblLevel)}) {
            if (below->isVisible()) {
                EXPECT_GT(below->y(), label->geometry().bottom());
            }
        }
    }
};

} // namespace

TEST_F(GroupPanelTest, TheFirstPanelOfAGroupShowsTheDefaults)
{
    frmGroupDetails *panel = open(QStringLiteral("Stage"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Stage"));
    EXPECT_FALSE(panel->chkEnable->isChecked());
    EXPECT_FALSE(panel->Mute());
    EXPECT_FALSE(panel->Standby());
    EXPECT_EQ(panel->sldOutputAtt->Value(), 0) << "the fader at the bottom";
    EXPECT_EQ(panel->lblLevel->text(), QStringLiteral("-30"));
    EXPECT_TRUE(panel->Expanded());
    EXPECT_TRUE(panel->sldOutputAtt->isVisible());
    EXPECT_TRUE(panel->isVisible());
    // Unfolded as it opens, yet not grown upwards from where it was made: its
    // title bar stays on the screen.
    const QRect area = panel->screen()->availableGeometry();
    EXPECT_GE(panel->geometry().top(), area.top()) << panel->geometry().top();
    testenv::saveScreenshot(panel, QStringLiteral("frmGroupDetails"));

    // Selecting the group again only brings its panel forward.
    main->ShowGroupDetails(QStringLiteral("Stage"));
    int panels = 0;
    for (QWidget *w : platform::OpenWindows::list())
        panels += w->objectName() == QLatin1String("frmGroupDetails");
    EXPECT_EQ(panels, 1);

    panel->cmdExpanded_Click();
    EXPECT_FALSE(panel->Expanded());
    EXPECT_FALSE(panel->sldOutputAtt->isVisible());
    EXPECT_FALSE(main->groupSettings(1)->Expanded);
    EXPECT_FALSE(platform::Ui::busyCursor());
    testenv::saveScreenshot(panel, QStringLiteral("frmGroupDetails-collapsed"));
}

TEST_F(GroupPanelTest, EachPanelOpenedFromTheTreeShowsItsGroupsNameWhole)
{
    // A second group, its name longer than a line of the narrow panel and
    // one word in it longer than a line too.
    const QString longName = QStringLiteral("Delay towers Subwooferarray");
    GroupAdministrator1()->NewFolder(longName);
    QString longKey;
    for (const Albero &a : GroupAdministrator1()->SystemStructure()) {
        if (a.strName == longName)
            longKey = a.strReference;
    }
    ASSERT_FALSE(longKey.isEmpty());

    const QPointer<frmGroupDetails> stage = openFromTree(QStringLiteral("G2"));
    const QPointer<frmGroupDetails> delay = openFromTree(longKey);
    ASSERT_TRUE(stage);
    ASSERT_TRUE(delay);
    ASSERT_NE(stage.data(), delay.data());
    expectNameShownWhole(stage, QStringLiteral("Stage"));
    expectNameShownWhole(delay, longName);
    EXPECT_EQ(stage->lblGroupName->text(), QStringLiteral("Stage")) << "a short name on one line";
    EXPECT_GT(delay->lblGroupName->text().count(QLatin1Char('\n')), 0) << "the long one on more";
    testenv::saveScreenshot(delay, QStringLiteral("frmGroupDetails-long-name"));

    // Folded, and after a rename, the name is still there, whole.
    delay->cmdExpanded_Click();
    expectNameShownWhole(delay, longName);
    main->renameGroup(QStringLiteral("Stage"), QStringLiteral("Main stage and balconies"));
    expectNameShownWhole(stage, QStringLiteral("Main stage and balconies"));
    EXPECT_EQ(stage->windowTitle(), QStringLiteral("Main stage and balconies"));
}

TEST_F(GroupPanelTest, ChangesAreOnlyStoredUntilTheGroupFunctionIsEnabled)
{
    frmGroupDetails *panel = open(QStringLiteral("Stage"));
    ASSERT_NE(panel, nullptr);
    const QString before = held(1);

    panel->sldOutputAtt->setValue(18);
    panel->sldOutputAtt_SliderChange();
    EXPECT_EQ(panel->lblLevel->text(), QStringLiteral("-12"));
    panel->chkMuteStatus_Click();
    panel->chkSBy_Click();   // showing "not standby": the request is standby
    EXPECT_EQ(letters(), QByteArray()) << "nothing sent while disabled";
    const auto *record = main->groupSettings(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->OutputAttenuation, 12);
    EXPECT_TRUE(record->Mute);
    EXPECT_FALSE(record->SwitchedOn);

    // No: the box goes back unchecked and nothing is sent or stored.
    ui.answer(platform::MsgResult::No);
    panel->chkEnable->click();
    EXPECT_FALSE(panel->chkEnable->isChecked());
    EXPECT_FALSE(record->EnableGroupFunction);
    EXPECT_EQ(letters(), QByteArray());
    EXPECT_EQ(held(1), before);

    // Yes: attenuation, mute, power, in this order, to both amplifiers of the group.
    ui.answer(platform::MsgResult::Yes);
    panel->chkEnable->click();
    EXPECT_TRUE(messages().contains(
        QStringLiteral("Align amplifiers to group?|Original device settings will be aligned to the group settings. Continue? ")));
    EXPECT_TRUE(record->EnableGroupFunction);
    const QByteArray sent = letters();
    EXPECT_FALSE(sent.isEmpty());
    for (qint16 id : {1, 2})
        EXPECT_EQ(held(id), QStringLiteral("off MM 12/12")) << id;
    EXPECT_EQ(amps[3]->state().power, true) << "the amplifier outside the group";
    EXPECT_EQ(amps[3]->state().volume[0], 0);
    EXPECT_FALSE(platform::Ui::busyCursor());

    // Enabled: a change goes out at once; unchecking sends nothing.
    settle();
    panel->chkSBy->setValue(true);
    panel->chkSBy_Click();   // showing standby: switch on
    EXPECT_TRUE(amps[1]->state().power);
    EXPECT_TRUE(amps[2]->state().power);
    settle();
    panel->chkEnable->click();
    EXPECT_FALSE(record->EnableGroupFunction);
    EXPECT_EQ(letters(), QByteArray());
}

TEST_F(GroupPanelTest, PanelsKeepTheirValuesAcrossClosingAndFollowRenames)
{
    frmGroupDetails *panel = open(QStringLiteral("Stage"));
    ASSERT_NE(panel, nullptr);
    panel->sldOutputAtt->setValue(30);
    panel->sldOutputAtt_SliderChange();
    EXPECT_EQ(panel->lblLevel->text(), QStringLiteral("0")) << "the top shows 0";
    panel->move(panel->x() + 30, panel->y() + 20);
    const QPoint where = panel->pos();
    panel->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->FindGroupDetailsForm(QStringLiteral("Stage")), nullptr);

    panel = open(QStringLiteral("Stage"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->OutputAttenuation(), 0);
    EXPECT_EQ(panel->lblLevel->text(), QStringLiteral("0"));
    EXPECT_EQ(panel->ArrayIndex(), 1);

    // A rename carries the record and the open panel along.
    main->renameGroup(QStringLiteral("Stage"), QStringLiteral("Main stage"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Main stage"));
    EXPECT_EQ(main->FindGroupSettings(QStringLiteral("Main stage")), 1);
    EXPECT_EQ(main->FindGroupSettings(QStringLiteral("Stage")), 0);
    // A group whose panel never opened gets a record with the defaults.
    main->renameGroup(QStringLiteral("Hall"), QStringLiteral("Foyer"));
    const qint16 foyer = main->FindGroupSettings(QStringLiteral("Foyer"));
    ASSERT_EQ(foyer, 2);
    EXPECT_EQ(main->groupSettings(foyer)->OutputAttenuation, 30);
    EXPECT_TRUE(main->groupSettings(foyer)->SwitchedOn);

    // Indexes outside the table do nothing.
    main->SetGroupSettingsMute(0, true);
    main->SetGroupSettingsMute(9, true);
    main->SetGroupSettingsEnable(-1, true);
    EXPECT_EQ(letters(), QByteArray());

    main->CloseAllGroupForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->FindGroupDetailsForm(QStringLiteral("Main stage")), nullptr);
    Q_UNUSED(where);
}

// What a group set while an amplifier was away reaches it as it answers
// again: the mute first, the level next and the unmute last, each once what
// precedes it was taken, whatever frame is lost on the way. Channel 1 of
// each V/W amplifier is watched as each frame arrives: heard only at the
// level it had or at the one it ends at.
TEST_F(GroupPanelTest, WhatAGroupSetAnAmplifierAwayReachesItMuteFirstAndUnmuteLast)
{
    struct Away
    {
        qint16 id;
        char lost; // the letter whose three tries are lost as it answers
    };
    // Its group's fader (20 dB, step 5) and unmute missed: the level before the unmute.
    const Away faderAndUnmute[] = {{5, 0}, {6, 'w'}};
    // Its group's mute and fader (12 dB, step 9) missed: the mute before the level.
    const Away muteAndFader[] = {{7, 0}, {8, 'm'}};
    selectNode(QStringLiteral("G2"));
    for (qint16 id = 5; id <= 8; ++id) {
        ampsim::Amplifier &a =
            addAmplifier(id, QStringLiteral("Amp %1").arg(id), false, ampsim::Family::VW, Real_Device_Model::REAL_MODEL_W_Amplifier);
        a.live().enabled = true;
        a.state().channels = 2;
        control->SetOnOff(id, true);
        deliverStatus(*control, id, a.statusText());
    }
    frmGroupDetails *panel = open(QStringLiteral("Stage"));
    ASSERT_NE(panel, nullptr);
    ui.answer(platform::MsgResult::Yes);
    panel->chkEnable->click();
    ASSERT_TRUE(main->groupSettings(1)->EnableGroupFunction);
    ampsim::Fault silent;
    silent.silent = true;
    const auto away = [&](const Away &a) {
        amps[a.id]->setFault(silent);
    };
    const auto heard = [](const ampsim::Amplifier &a) -> std::optional<quint8> {
        if (!a.state().power || a.state().mute[0])
            return std::nullopt;
        return a.state().volume[0];
    };
    // Back: its statuses until it holds what its group set.
    const auto answers = [&](const Away &a, bool endMuted, quint8 endStep) {
        ampsim::Amplifier &amp = *amps[a.id];
        amp.clearFault();
        for (int tries = 0; a.lost && tries < 3; ++tries)
            amp.queueFault(silent, a.lost);
        const std::optional<quint8> had = heard(amp);
        const std::optional<quint8> ends = endMuted ? std::nullopt : std::optional<quint8>(endStep);
        amp.setRequestWatch([&](const ampsim::Amplifier &s, const ampsim::Request &r) {
            if (const auto now = heard(s); now && now != had && now != ends)
                ADD_FAILURE() << "amplifier " << a.id << " heard at step " << int(*now) << " after '" << r.command
                              << "'";
        });
        const auto holds = [&] {
            Amplifiers rec;
            control->ReadStatus(a.id, rec);
            return amp.state().mute[0] == endMuted && amp.state().volume[0] == endStep && !rec.udtGroupMissed.any();
        };
        for (int status = 0; status < 8 && !(holds() && status > 3); ++status) {
            deliverStatus(*control, a.id, amp.statusText());
            clock.advance(50);
        }
        amp.setRequestWatch({});
        EXPECT_TRUE(holds()) << a.id;
        if (a.lost) {
            EXPECT_GT(amp.received(a.lost), 3) << "given again after its lost tries";
        }
    };

    // Muted by the group; then, while 5 and 6 are away, the fader and the unmute.
    panel->chkMuteStatus_Click();
    for (const Away &a : faderAndUnmute) {
        ASSERT_TRUE(amps[a.id]->state().mute[0]);
        away(a);
        // Turned to full at its panel meanwhile, still muted.
        amps[a.id]->state().volume[0] = 15;
    }
    panel->sldOutputAtt->setValue(30 - 20);
    panel->sldOutputAtt_SliderChange();
    panel->chkMuteStatus->setValue(true); // showing muted: the request is unmute
    panel->chkMuteStatus_Click();
    for (const Away &a : faderAndUnmute) {
        SCOPED_TRACE(a.id);
        ASSERT_EQ(amps[a.id]->state().volume[0], 15) << "nothing reached it";
        answers(a, false, 5);
    }

    // Playing quietly at step 3 while 7 and 8 are away: the group's mute, then the fader.
    for (const Away &a : muteAndFader) {
        amps[a.id]->state().volume[0] = 3;
        away(a);
    }
    panel->chkMuteStatus->setValue(false);
    panel->chkMuteStatus_Click();
    panel->sldOutputAtt->setValue(30 - 12);
    panel->sldOutputAtt_SliderChange();
    for (const Away &a : muteAndFader) {
        SCOPED_TRACE(a.id);
        ASSERT_FALSE(amps[a.id]->state().mute[0]) << "nothing reached it";
        answers(a, true, 9);
    }
}

TEST_F(GroupPanelTest, AnAmplifierMovedIntoAnEnabledGroupTakesItsSettings)
{
    frmGroupDetails *panel = open(QStringLiteral("Stage"));
    ASSERT_NE(panel, nullptr);
    main->SetGroupSettingsOutputAttenuation(1, 6);
    ui.answer(platform::MsgResult::Yes);
    panel->chkEnable->click();
    ASSERT_EQ(held(1), QStringLiteral("on -- 6/6"));
    EXPECT_EQ(held(3), QStringLiteral("on -- 0/0"));

    // Amplifier 3 dragged into the group: the group control reports the move
    // once the structure holds it there.
    // Switched on before it joins: in the group, its power would wait for
    // the group's attenuation, which it is given as it answers.
    amps[4] = &serial.addAmplifier(4, ampsim::Family::RSeries);
    control->AddDevice(4, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    control->Connect(4, true);
    control->SetOnOff(4, true);
    settle();
    selectNode(QStringLiteral("G2"));
    GroupAdministrator1()->NewAmp(4, QStringLiteral("Amp 4"), false, false, false, true, 2, QStringLiteral("R3"));
    main->ChangeAmpGroup(4, QStringLiteral("Stage"));
    EXPECT_EQ(held(4), QStringLiteral("on -- 6/6"));
    Amplifiers r;
    control->ReadStatus(4, r);
    EXPECT_EQ(r.strGroupName, QStringLiteral("Stage"));

    // A move into the root or a group without a record sends nothing more.
    settle();
    main->ChangeAmpGroup(4, QString());
    main->ChangeAmpGroup(4, QStringLiteral("Nowhere"));
    EXPECT_EQ(letters(), QByteArray());
}
