// The equalizer window against the emulated amplifier: opening and set-up,
// the type rules, the filter list, loading a row, and the pictures.
#include "EqualizerFixture.h"

using namespace eqtest;

// Drives the equalizer window with clicks, typed text and a hand-advanced clock, then compares
// what the widgets show, the window's own edited copy, the program's stored settings and the
// parameter messages sent. A test usually prepares the stored list, opens a window and selects a
// row, because the controls act on the selected row. An edit then waits as a pending change until
// the clock is advanced far enough for the next comparison to send and store it. Rows count from
// 1: two crossover filters come first, so band n sits in row n + 2.
TEST_F(EqualizerTest, OpensOnceWithTheModelsCapabilitiesAndTheStoredList)
{
    // The host supplies the amplifier's name from its id, so id 4 gives the "Stage left 4"
    // expected in the title.
    dspeditors::host().amplifierName = [](qint16 id) { return QStringLiteral("Stage left %1").arg(id); };
    frmDspEqualizer *eq = open(1);
    ASSERT_TRUE(eq);
    EXPECT_TRUE(eq->isVisible());
    EXPECT_EQ(eq->objectName(), "frmDspEqualizer");
    EXPECT_EQ(eq->windowTitle(),
              QStringLiteral("Ch.1 Stage left 4 ID 4 ") + record(kId).deviceModel->Description());
    QWidget *found = nullptr;
    ASSERT_TRUE(FindOpenForm(QStringLiteral("frmDspEqualizer"), kId, 1, found));
    EXPECT_EQ(found, eq);
    EXPECT_EQ(dspeditors::ShowDSPEq(kId, 1), eq) << "a second opening shows the same window";
    // Windows are kept apart by amplifier and channel together, so channel 2 of the same amplifier
    // gets a window of its own.
    EXPECT_NE(dspeditors::ShowDSPEq(kId, 2), eq);

    // The stored list, one row each; the first row selected and loaded.
    ASSERT_EQ(rowCount(), 18);
    EXPECT_EQ(list()->headerItem()->text(0), "Filters/Eqs");
    EXPECT_EQ(rowText(1), "LP 1000 Hz");
    EXPECT_EQ(rowText(2), "HP 1000 Hz");
    EXPECT_EQ(rowText(3), "1 Pk 1000 Hz");
    EXPECT_EQ(rowText(18), "16 Pk 1000 Hz");
    EXPECT_EQ(rowTip(3), "Off, double click to enable");
    EXPECT_EQ(eq->selectedRow(), 1);
    EXPECT_EQ(box("txtFreqVal")->text(), "1000");
    // Row 1 is a crossover, which has a shape list in place of a type list; the two lists are
    // never on show together in these checks.
    EXPECT_TRUE(combo("cmbShape")->isVisible());
    EXPECT_FALSE(combo("cmbType")->isVisible());

    // An R-series DSP model: shelving, no custom coefficients; the model
    // choice and the FIR shapes as the model's catalogue entry says.
    const ModelType &model = *record(kId).deviceModel;
    QStringList types;
    for (int i = 0; i < combo("cmbType")->count(); ++i)
        types << combo("cmbType")->itemText(i);
    // The trailing blanks in "LO Shelving " and "HI Shelving " belong to the item texts, and the
    // comparison fails without them.
    EXPECT_EQ(types, (QStringList{"Peaking", "LO Shelving ", "HI Shelving ", "LO Pass EQ", "HI Pass EQ", "Band pass",
                                  "Band stop", "All pass"}));
    EXPECT_EQ(combo("cmbShape")->count(), model.HasFirFilter() ? 5 : 3);
    EXPECT_EQ(combo("cmbModel")->isHidden(), !model.HasDspModelType());
    EXPECT_EQ(eq->graph()->SamplingFreq(), 96000.0f);
    EXPECT_EQ(eq->graph()->FreqMax(), 40000.0);
}

TEST_F(EqualizerTest, TypeTableFollowsShelvingAndCustomCoefficients)
{
    const QStringList base{"Peaking", "LO Pass EQ", "HI Pass EQ", "Band pass", "Band stop", "All pass"};
    struct Row
    {
        bool shelving, custom;
        QStringList types;
    };
    // Shelving puts two entries straight after Peaking and custom coefficients add one at the end,
    // so the four combinations give 6, 8, 7 and 9 types. The order matters as much as the content,
    // because other tests choose a type by its index.
    const Row rows[] = {
        {false, false, base},
        {true, false, {"Peaking", "LO Shelving ", "HI Shelving ", "LO Pass EQ", "HI Pass EQ", "Band pass",
                       "Band stop", "All pass"}},
        {false, true, base + QStringList{"Coefficients"}},
        {true, true, {"Peaking", "LO Shelving ", "HI Shelving ", "LO Pass EQ", "HI Pass EQ", "Band pass",
                      "Band stop", "All pass", "Coefficients"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(::testing::Message() << "shelving " << r.shelving << " custom " << r.custom);
        openWith({r.shelving, r.custom});
        QStringList types;
        for (int i = 0; i < combo("cmbType")->count(); ++i)
            types << combo("cmbType")->itemText(i);
        EXPECT_EQ(types, r.types);
        // The window goes before the next combination is opened, so each round reads a type list
        // built for its own flags.
        delete w.data();
    }
}

TEST_F(EqualizerTest, ChoosingATypeSetsUpTheBandControls)
{
    // Both options are on because the table below needs them: index 1 is LO Shelving only with
    // shelving, and index 8 exists only when Coefficients closes a list of nine.
    openWith({true, true});
    clickRow(3);
    EXPECT_FALSE(combo("cmbShape")->isVisible());
    EXPECT_TRUE(combo("cmbType")->isVisible());
    auto *qb = find<QLabel>(QStringLiteral("lblQB"));
    auto *custom = find<QPushButton>(QStringLiteral("cmdCustom"));
    struct Row
    {
        int typeIndex;
        const char *qLabel;
        bool qSlider, slopeSlider, gain, custom;
    };
    // Band 1 starts as Peaking, so the table begins with another type; that way choosing index 0
    // in the second row is a real change. Coefficients must stay last, since the row text checked
    // after the loop is that of the last type chosen.
    const Row rows[] = {
        {1, "Slope", false, true, true, false}, // LO Shelving
        {0, "Q", true, false, true, false},     // Peaking
        {3, "Q", true, false, false, false},    // LO Pass EQ: no gain
        {8, "Q", true, false, false, true},     // Coefficients
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typeIndex);
        choose(combo("cmbType"), r.typeIndex);
        EXPECT_EQ(combo("cmbType")->currentIndex(), r.typeIndex);
        EXPECT_EQ(qb->text(), r.qLabel);
        EXPECT_EQ(slider("hslQb")->isVisible(), r.qSlider);
        EXPECT_EQ(slider("hslEqlSlope")->isVisible(), r.slopeSlider);
        EXPECT_EQ(slider("hslGain")->isEnabled(), r.gain);
        EXPECT_EQ(box("txtGainVal")->isEnabled(), r.gain);
        EXPECT_EQ(custom->isEnabled(), r.custom);
        // Only the slider on show is checked: the slope slider ends at 100 and the Q slider at
        // 300.
        if (r.slopeSlider)
            EXPECT_EQ(slider("hslEqlSlope")->maximum(), 100);
        else
            EXPECT_EQ(slider("hslQb")->maximum(), 300);
        // The type code comes from the item's data and not from its index, because the index moves
        // with the model's options: LO Pass EQ is index 3 here but index 1 without shelving.
        EXPECT_EQ(toInt(edited(3).EType()->Code()), combo("cmbType")->currentData().toInt());
    }
    EXPECT_EQ(rowText(3), "1 Coeff");
}

TEST_F(EqualizerTest, ProtectedFiltersKeepTheUpperBandsOutOfSightAndOn)
{
    // All sixteen bands are switched on in the stored settings before the window opens, so a band
    // outside the visible rows that got switched off by mistake would show up below.
    for (qint32 item = 3; item <= 18; ++item)
        storedFilter(1, item).setEnabled(true);
    openWith({.protect = true});
    // Two crossovers and ten bands make 12 rows; bands 11 to 16, items 13 to 18, stay in the
    // settings without a row.
    ASSERT_EQ(rowCount(), 12);
    EXPECT_EQ(rowText(12), "10 Pk 1000 Hz");

    platform::UiScript script;
    // The answer is queued before the click because the question is asked and answered while the
    // click is still being handled.
    script.answer(platform::MsgResult::No);
    click(find<QPushButton>(QStringLiteral("cmdSwitchoff")));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].prompt, "Switch off all eqs?");
    EXPECT_EQ(script.shown()[0].title, "Switch off?");
    EXPECT_EQ(script.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_TRUE(xParams().isEmpty()) << "No changes nothing";
    EXPECT_TRUE(edited(3).Enabled());

    script.answer(platform::MsgResult::Yes);
    click(find<QPushButton>(QStringLiteral("cmdSwitchoff")));
    // The clock is not advanced here: unlike a single toggle, which waits for the comparison, this
    // button sends its ten messages before the click returns.
    EXPECT_EQ(paramCodes(), QStringList(10, QStringLiteral("00"))) << "bands 1 to 10, at once";
    for (qint32 item = 3; item <= 18; ++item)
        EXPECT_EQ(edited(item).Enabled(), item >= 13) << item;
    EXPECT_EQ(list()->topLevelItem(4)->foreground(0).color(), QColor(141, 150, 163));
    // Items 12 and 13 are the two sides of the limit: the last visible band is stored as off, the
    // first hidden one keeps its stored state.
    EXPECT_TRUE(storedFilter(1, 13).Enabled());
    EXPECT_FALSE(storedFilter(1, 12).Enabled());
}

TEST_F(EqualizerTest, ATogglePaintsTheRowAndSendsAtTheNextComparison)
{
    open(1);
    doubleClickRow(4);
    EXPECT_EQ(w->selectedRow(), 4);
    EXPECT_TRUE(edited(4).Enabled());
    // Tree items count from 0 and rows from 1, so item 3 is row 4, the one just double-clicked.
    EXPECT_EQ(list()->topLevelItem(3)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_TRUE(list()->topLevelItem(3)->font(0).bold());
    EXPECT_EQ(rowTip(4), "Eq2 Peaking freq. 1000 Hz, On");
    EXPECT_TRUE(find<PicToggle>(QStringLiteral("chkEnableFilter"))->Value());
    // The edit has reached the window's copy and is marked to send, but no message goes out until
    // the clock moves.
    EXPECT_TRUE(w->changePending());
    EXPECT_TRUE(xParams().isEmpty());
    clock->advance(600);
    EXPECT_EQ(xParams(), QList<QByteArray>{"03H0001000001"});
    EXPECT_TRUE(storedFilter(1, 4).Enabled());

    // Settling clears the messages recorded so far, so the next comparison sees the "off" message
    // alone. It differs from the "on" message only in its last digit.
    settleAll();
    click(find<PicToggle>(QStringLiteral("chkEnableFilter")));
    EXPECT_FALSE(edited(4).Enabled());
    EXPECT_FALSE(list()->topLevelItem(3)->font(0).bold());
    EXPECT_EQ(rowTip(4), "Off, double click to enable");
    clock->advance(1600);
    EXPECT_EQ(xParams(), QList<QByteArray>{"03H0001000000"});

    // A crossover row toggles the same way.
    settleAll();
    doubleClickRow(2);
    EXPECT_TRUE(edited(2).Enabled());
    clock->advance(1600);
    // A crossover's on/off state travels under parameter code 40, where a band uses 00.
    EXPECT_EQ(paramCodes(), QStringList{"40"});
}

TEST_F(EqualizerTest, TheViewSwitchLabelsTheAxes)
{
    open(1);
    // Reads the nine axis labels in index order, lowest value first. The same labels serve both
    // views: steps of 6 dB for the magnitude and of 180 degrees for the phase.
    const auto yLabels = [this] {
        QStringList out;
        for (int i = 0; i < 9; ++i)
            out << find<QLabel>(QStringLiteral("lblY"), i)->text();
        return out;
    };
    EXPECT_EQ(yLabels(), (QStringList{"-24", "-18", "-12", "-6", "0", "+6", "+12", "+18", "+24"}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblYAxis"))->text(), "dB");
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblXAxis"))->text(), "Hz");
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblX"), 11)->text(), "40K");

    click(find<QRadioButton>(QStringLiteral("optView"), 1));
    EXPECT_TRUE(w->graph()->ShowPhase());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("chkAddGain"))->isVisible());
    EXPECT_EQ(yLabels(), (QStringList{"-720", "-540", "-360", "-180", "0", "+180", "+360", "+540", "+720"}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblYAxis"))->text(), "Deg");

    // The polarity is changed in the stored channel, behind the window's back; the open graph
    // takes it over when UpdateDspGraph is called. A polarity that is not positive appears as
    // inverted.
    storedChannel(1).setPositivPolarity(false);
    dspeditors::UpdateDspGraph(kId, 1);
    EXPECT_TRUE(w->graph()->ChInverted());

    click(find<QRadioButton>(QStringLiteral("optView"), 0));
    EXPECT_FALSE(w->graph()->ShowPhase());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("chkAddGain"))->isVisible());
    EXPECT_EQ(yLabels().first(), "-24");
}

TEST_F(EqualizerTest, ShowGainAddsTheStoredChannelGainAndIsRememberedPerAmplifier)
{
    storedChannel(1).setGain(4.5);
    open(1);
    auto *showGain = find<QCheckBox>(QStringLiteral("chkAddGain"));
    EXPECT_FALSE(showGain->isChecked());
    click(showGain);
    // The flag is held for amplifier and channel together, so ticking it for channel 1 leaves
    // channel 2 off.
    EXPECT_TRUE(dspeditors::GetDspChShowGain(kId, 1));
    EXPECT_FALSE(dspeditors::GetDspChShowGain(kId, 2));
    EXPECT_EQ(w->graph()->ChGain(), 4.5);
    EXPECT_TRUE(w->graph()->AddChGain());

    // With the box ticked, a later change of the stored gain has to reach the open graph as well,
    // negative values included.
    storedChannel(1).setGain(-3);
    dspeditors::UpdateDspGraph(kId, 1);
    EXPECT_EQ(w->graph()->ChGain(), -3);

    // The flag outlives the window.
    delete w.data();
    open(1);
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("chkAddGain"))->isChecked());
    EXPECT_EQ(w->graph()->ChGain(), -3);
}

// A band stored with a model whose Q convention differs is drawn with that
// model's Q: the curve equals a band of model 1 with the converted Q.
TEST_F(EqualizerTest, BandsOfOtherModelsAreDrawnWithTheirQ)
{
    struct Row
    {
        enModelCode model;
        double gain, q, equivalentQ;
    };
    // The factor 10^0.3 is a gain of 6 dB as a power ratio and its root is about 1.413, so 1.4 /
    // 1.413 gives 0.991. The cut of -6 dB keeps the plain 1.4. For 12 dB, 10^(12/80) is again
    // about 1.413, and 2 / 1.413 gives about 1.416.
    const Row rows[] = {
        {enModelCode::BSSA, 6, 1, static_cast<double>(1.4f) / std::sqrt(std::pow(10.0, 0.3))}, // ~0.991
        {enModelCode::BSSA, -6, 1, static_cast<double>(1.4f)},
        {enModelCode::BSSS, 12, 2, 2 / std::pow(10.0, 12.0 / 80)}, // Q / 1.413
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(toInt(r.model));
        // Both crossovers are off so that the curve is the band's alone; they are still in the
        // list because the band has to be item 3 to be treated as a band.
        auto l = listOf({crossover(enFilterType::LOPASS, enShapeType::BUTTER, 24, 20000, false),
                         crossover(enFilterType::HIPASS, enShapeType::BUTTER, 24, 20, false),
                         band(TypeCode::PEAKING, 1000, r.gain, r.q, true, r.model)});
        openOn(l);
        clickRow(3);
        // The reference is a graph without a window, holding only the band with the converted Q,
        // so it does not depend on how the window loads its list.
        EqGraph reference;
        reference.setSettings(listOf({band(TypeCode::PEAKING, 1000, r.gain, r.equivalentQ)}));
        reference.CalcMagnitude(1, true);
        // Every 250th point is compared. The first one out of tolerance ends the whole test, so
        // the remaining models are then not tried.
        for (int k = 0; k < EqGraph::kPoints; k += 250)
            ASSERT_NEAR(w->graph()->MagCurrent()[k], reference.MagCurrent()[k], 1e-6) << k;
        delete w.data();
    }
}

// Selecting rows only shows them: no value of the list changes (not even by
// the rounding of the sliders and boxes), nothing is marked to send, and the
// comparisons that follow find nothing.
TEST_F(EqualizerTest, ViewingRowsChangesNothing)
{
    // The values are picked to lie off the controls' steps or outside their ranges, so that any
    // write-back from a slider or box would alter them: 4.37 dB would come back as 4.4, and 1001
    // Hz as 1000.
    auto l = listOf({
        crossover(enFilterType::LOPASS, enShapeType::LRILEY, 18, 1001), // a slope the list does not offer
        crossover(enFilterType::HIPASS, enShapeType::FIR, 24, 63.4),
        band(TypeCode::LOW_SHV, 121, 4.37, 0.37),
        band(TypeCode::PEAKING, 1001, -1.23, 1.41),
        band(TypeCode::BAND_STOP, 4850, 0.05, 7.77, false, enModelCode::XTA),
        band(TypeCode::HIGH_SHV, 7999, -20, 1.3), // beyond the gain and slope ranges
        band(TypeCode::PEAKING, 20000, 16, 45),   // beyond the Q range
    });
    openOn(l);
    // A copy is taken because the window goes on working with the list it hands out; comparing
    // that list with itself would prove nothing.
    const auto before = w->editedSettings()->Clone();
    // Two rounds, so that each row is also loaded again after all the others have been on show.
    for (int round = 0; round < 2; ++round)
        for (int row = rowCount(); row >= 1; --row) {
            clickRow(row);
            // The focus passes through the boxes without typing.
            for (const char *name : {"txtFreqVal", "txtGainVal", "txtQBwVal", "txtEqSlope"})
                if (box(name)->isVisible() && box(name)->isEnabled())
                    box(name)->setFocus();
            clickRow(row);
        }
    EXPECT_FALSE(w->changePending());
    // Other tests allow at most 1600 ms for an edit to be sent; 35 seconds leaves room for a late
    // one.
    clock->advance(35000);
    EXPECT_TRUE(xParams().isEmpty());
    for (int row = 1; row <= before->Count(); ++row) {
        SCOPED_TRACE(row);
        const DspSetting &b = *before->Item(row), &a = edited(row);
        // The comparisons are exact, without a tolerance, because even the smallest rounding would
        // count as a change to send.
        EXPECT_EQ(a.Frequency(), b.Frequency());
        EXPECT_EQ(a.Gain(), b.Gain());
        EXPECT_EQ(a.QBw(), b.QBw());
        EXPECT_EQ(a.Slope(), b.Slope());
        EXPECT_EQ(a.Enabled(), b.Enabled());
        EXPECT_EQ(a.EType()->Code(), b.EType()->Code());
        EXPECT_EQ(a.Shape()->ShapeCode(), b.Shape()->ShapeCode());
        EXPECT_EQ(a.model()->ModelCode(), b.model()->ModelCode());
    }
    // What the boxes show is the slider's rounding, not the stored value.
    clickRow(4);
    EXPECT_EQ(box("txtGainVal")->text(), "-1.2");
    EXPECT_EQ(box("txtFreqVal")->text(), "1000");
}

// A row that cannot be shown (a refresh brought a shorter list) leaves the
// window working: the next row selected loads and edits as usual.
TEST_F(EqualizerTest, ARowThatCannotBeShownLeavesTheWindowWorking)
{
    open(1);
    clickRow(10);
    auto shortList = listOf({crossover(enFilterType::LOPASS, enShapeType::BUTTER, 24, 8000),
                             crossover(enFilterType::HIPASS, enShapeType::BUTTER, 24, 40),
                             band(TypeCode::PEAKING, 500, 3, 2)});
    // The list is brought within the model's limits before it is stored, so any change seen later
    // comes from the window.
    StandardFilterList::applyLimits(*shortList, *record(kId).deviceModel);
    storedChannel(1).setDspFilterSettings(shortList);
    dspeditors::UpdateDspEq(kId, 1);
    // Row 10 stays selected although the refreshed list has only three items; there is nothing to
    // load for it.
    EXPECT_EQ(w->selectedRow(), 10);
    // This flag must be down again even when loading stops early, as the typing below has to count
    // as the user's own edit.
    EXPECT_FALSE(w->fromCode());

    clickRow(3);
    EXPECT_EQ(box("txtFreqVal")->text(), "500");
    type(box("txtGainVal"), "-4");
    EXPECT_EQ(edited(3).Gain(), -4);
    EXPECT_TRUE(w->changePending());
    clock->advance(1600);
    EXPECT_EQ(storedFilter(1, 3).Gain(), -4);
}

TEST_F(EqualizerTest, TavoEqualizerRunsAtItsOwnRateAndCommands)
{
    addAmplifier(7, Family::TAVO, Model::REAL_MODEL_TAVO);
    settleAll();
    open(1, 7);
    EXPECT_EQ(w->graph()->SamplingFreq(), 6000.0f);
    EXPECT_EQ(w->graph()->FreqMax(), 500.0);
    // Six types are the base list, with neither shelving nor custom coefficients.
    EXPECT_EQ(combo("cmbType")->count(), 6);
    EXPECT_EQ(combo("cmbShape")->count(), 3) << "no FIR shapes";
    EXPECT_TRUE(combo("cmbModel")->isHidden());
    const bool protectedBands = record(7).deviceModel->FiltersProtected();
    EXPECT_EQ(rowCount(), protectedBands ? 12 : 18) << "protected for a user who is not an administrator";
    EXPECT_EQ(rowText(3), "1 Pk 300 Hz");

    clickRow(1);
    EXPECT_FALSE(find<QLabel>(QStringLiteral("Label"), 3)->isVisible()) << "no model caption without its list";
    clickRow(3);
    // The slider counts positions on the frequency grid and not hertz, so its maximum is the grid
    // index of 500 Hz. That is also why the 1000 typed next ends at 500.
    EXPECT_EQ(slider("hslFreq")->maximum(), freq_findK(500)) << "500 Hz is a grid frequency";
    type(box("txtFreqVal"), "1000");
    EXPECT_EQ(box("txtFreqVal")->text(), "500");
    type(box("txtGainVal"), "2.5");
    clock->advance(1600);
    const QList<QByteArray> sent = xParams();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].startsWith("04H02")) << sent[0].toStdString(); // frequency first
    EXPECT_TRUE(sent[1].startsWith("04H04")) << sent[1].toStdString();
    // This family keeps its equalizers in a configuration of its own, so the stored values are
    // read from there.
    const auto &eq = *record(7).objTAVOConfig->Item(1)->Equalizer();
    EXPECT_EQ(eq.Item(3)->Frequency(), 500);
    EXPECT_EQ(eq.Item(3)->Gain(), 2.5);

    delete w.data();
    // The right to see protected bands is taken into account when a window opens, so the old one
    // is deleted first and the new one then lists all 18 rows.
    dspeditors::host().userIsAdministrator = [] { return true; };
    open(1, 7);
    EXPECT_EQ(rowCount(), 18);
}

// The pictures are not compared with anything: the test fails only when one could not be saved.
// The clock is moved a little before each so that timed work can finish first.
TEST_F(EqualizerTest, Pictures)
{
    auto l = typicalChannel();
    openOn(l);
    w->move(40, 40);
    clickRow(6);
    clock->advance(20);
    EXPECT_FALSE(testenv::saveScreenshot(w, QStringLiteral("frmDspEqualizer_band")).isEmpty());
    clickRow(2);
    clock->advance(20);
    EXPECT_FALSE(testenv::saveScreenshot(w, QStringLiteral("frmDspEqualizer_crossover")).isEmpty());
    clickRow(3);
    click(find<QRadioButton>(QStringLiteral("optView"), 1));
    clock->advance(20);
    EXPECT_FALSE(testenv::saveScreenshot(w, QStringLiteral("frmDspEqualizer_phase")).isEmpty());
    delete w.data();

    addAmplifier(7, Family::TAVO, Model::REAL_MODEL_TAVO);
    // The settings are written before the window opens, and the frequencies stay below this
    // family's top of 500 Hz.
    auto &tavo = *record(7).objTAVOConfig.edit().Item(1)->Equalizer();
    tavo.Item(1)->setEnabled(true);
    tavo.Item(1)->setFrequency(180);
    tavo.Item(3)->setEnabled(true);
    tavo.Item(3)->setFrequency(63);
    tavo.Item(3)->setGain(5);
    tavo.Item(4)->setEnabled(true);
    tavo.Item(4)->setFrequency(120);
    tavo.Item(4)->setGain(-4);
    tavo.Item(4)->setQBw(3);
    settleAll();
    open(1, 7);
    clickRow(4);
    clock->advance(20);
    EXPECT_FALSE(testenv::saveScreenshot(w, QStringLiteral("frmDspEqualizer_tavo")).isEmpty());
}
