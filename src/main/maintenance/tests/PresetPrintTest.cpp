// The settings sheet of an amplifier: the texts it puts into the print list,
// in order, for each kind of amplifier and setting; its pages in the preview;
// and the sheet printed to PDF and read back.
#include "print/tests/PrintFixture.h"

#include "DSPConfig.h"
#include "ModelType.h"
#include "maintenance/PresetPrint.h"
#include "print/PrnPrv.h"
#include "print/PageFont.h"
#include "print/PrintSurface.h"
#include "print/Printers.h"
#include "print/Routs.h"
#include "Screenshot.h"

#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QProcess>

namespace {

// A record as the network control hands it out for one model.
Amplifiers recordOf(Real_Device_Model model, qint16 channels)
{
    // Only a model with a DSP whose inner model is not MODEL_TAVO gets a DSP configuration. For
    // other models objDspConfig stays empty, and the tests without DSP rely on that.
    Amplifiers r;
    r.intIdDevice = 3;
    auto type = std::make_shared<ModelType>();
    type->InitializeByRealModel(model);
    r.deviceModel.reset(type);
    if (type->HasDSP() && type->InnerModel() != Device_Model::MODEL_TAVO) {
        auto dsp = std::make_shared<DSPConfig>();
        dsp->InitializeDspSettings(*type);
        r.objDspConfig.reset(dsp);
    }
    r.intNChannel = channels;
    return r;
}

// Each test changes `source` first and then calls build(). The results are read from the global
// print list and from the one PrnPrv instance, so a change made after build() does not show until
// the next build.
class PresetSheet : public PrintJob
{
protected:
    void SetUp() override
    {
        PrintJob::SetUp();
        source.record = recordOf(Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, 2);
        source.deviceName = QStringLiteral("Front left");
        source.groupName = QStringLiteral("Main stage");
        source.plantName = QStringLiteral("Arena");
        // The two channels use different units on purpose: the cable case in the table below
        // changes nothing and still finds both "12 meters" and "40 feet" on one sheet.
        source.damping[0] = {true, 12, 9};   // 12 m of 2.5 mm2
        source.damping[1] = {false, 40, 6};  // 40 ft of AWG 12
    }

    // The texts of the print list in order.
    static QStringList texts()
    {
        // The entries count from 1 and PrintListCount is the index of the last one. Stopping one
        // short of it keeps i + 1 inside the list, as a text stands directly after its alignment
        // mark.
        QStringList out;
        for (qint32 i = 1; i < PrintListCount; ++i) {
            const QString e = PrintList.at(i);
            if (e == QLatin1String("#txt_l") || e == QLatin1String("#txt_c") || e == QLatin1String("#txt_r"))
                out.append(PrintList.at(i + 1));
        }
        return out;
    }
    // True when the texts hold `run` one after the other.
    static bool holdsRun(const QStringList &all, const QStringList &run)
    {
        // Compares at each possible start: with 5 texts and a run of 2 these are 0 to 3. A run
        // longer than the list never enters the loop and gives false.
        for (qsizetype i = 0; i + run.size() <= all.size(); ++i) {
            if (all.mid(i, run.size()) == run)
                return true;
        }
        return false;
    }
    void build(qint16 id = 3) { BuildPresetSheet(id, source); }

    PresetSheetSource source;
};

} // namespace

TEST(PresetSheetTexts, EveryCodeHasItsText)
{
    // Pairs each code with the function that words it. The codes outside a range pin the
    // fallbacks, which differ: filter type 5 and source mode 6 give an empty text, parallel mode 3
    // gives "Stereo" and mute code 7 gives "Analog".
    struct Row { QString (*f)(qint32); qint32 code; const char *text; };
    const Row rows[] = {
        {FilterTypeText, 0, "Butterworth"}, {FilterTypeText, 1, "Bessel"}, {FilterTypeText, 2, "Linkwitz Riley"},
        {FilterTypeText, 3, "FIR Linear phase"}, {FilterTypeText, 4, "Hybrid FIR"}, {FilterTypeText, 5, ""},
        {FilterTypeText, -1, ""},
        {SourceModeText, 0, "Analog->Out"}, {SourceModeText, 1, "Analog->DSP->Out"}, {SourceModeText, 2, "AES3->Out"},
        {SourceModeText, 3, "AES3->DSP->Out"}, {SourceModeText, 4, "Cobranet->Out"},
        {SourceModeText, 5, "Cobranet->DSP->Out"}, {SourceModeText, 6, ""},
        {ParallelModeText, 0, "Stereo"}, {ParallelModeText, 1, "Parallel from Ch1"},
        {ParallelModeText, 2, "Parallel from Ch2"}, {ParallelModeText, 3, "Stereo"},
        {MuteAutoAnalogText, 0, "Mute"}, {MuteAutoAnalogText, 1, "Auto"}, {MuteAutoAnalogText, 2, "Analog"},
        {MuteAutoAnalogText, 7, "Analog"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.f(r.code), QLatin1String(r.text)) << r.code;
    EXPECT_EQ(OnOffText(0), "OFF");
    EXPECT_EQ(OnOffText(1), "ON");
    // Not just 1 counts as on: -1 gives "ON" too.
    EXPECT_EQ(OnOffText(-1), "ON");
}

TEST_F(PresetSheet, IdentityStateAndSettingsLines)
{
    // A reference, so the settings below go straight into the record that build() prints. The two
    // channels get different values, so that swapped channels would fail the runs.
    Amplifiers &r = source.record;
    r.strActivePresetName = QStringLiteral("Show A");
    r.intV0 = 12;
    r.intV1 = 0;
    r.blnMute0 = true;
    r.blnGate[0] = true;
    r.blnClipLimiter[1] = true;
    r.intInputGain[0] = 26;
    r.intInputGain[1] = 32;
    r.intMaxOutputVoltage[0] = 153;
    r.intMaxOutputVoltage[1] = 100;
    r.intMaxMainsCurrent = 15;
    r.lngIdleTime = 30;
    r.InputSelection = InputType::AnalogDSPOut;
    // The same id that build() passes by default, which is why the sheet says "Solo: ON". With
    // soloId 4 the table test below expects "OFF".
    source.soloId = 3;
    build();

    const QStringList t = texts();
    const QString model = r.deviceModel->Description();
    // This run ends with the label that starts the next one, so together they also show that
    // nothing is printed between the identity lines and the attenuation line.
    EXPECT_TRUE(holdsRun(t, {"Front left", "System: ", "Arena", "Group: ", "Main stage", "Model: ", model, "ID: ", "3",
                             "Channels: ", "2", "Preset: ", "Show A", "Output attenuation: "}))
        << t.join('|').toStdString();
    // Attenuation is stored as a positive number and printed as a negative level: 12 becomes " -12
    // dB", while 0 stays " 0 dB" without a sign.
    EXPECT_TRUE(holdsRun(t, {"Output attenuation: ", " Ch1: ", " -12 dB", "  Ch2: ", " 0 dB", " Mute status: ", " Ch1: ",
                             " ON", "  Ch2: ", " OFF", "Solo: ", "ON", "Settings: "}));
    EXPECT_TRUE(holdsRun(t, {"Gate ch1: ", "ON", " ch2: ", "OFF", " - Clip limiter ch1: ", "OFF", " ch2: ", "ON",
                             " - InputGain ch1: ", "26 dB", " ch2: ", "32 dB", "Max Output voltage ch1: ", "153 VPk",
                             " ch2: ", "100 VPk", " - Max mains current: ", "15 ARms", " - Idle: ", "30 min.",
                             "Input selection: ", "Analog->DSP->Out", "DSP Common: "}));
    // Labels bold at 8 points, values regular at the size then current.
    const qint32 at = [&] {
        for (qint32 i = 1; i < PrintListCount; ++i)
            if (PrintList.at(i) == QLatin1String("#txt_l") && PrintList.at(i + 1) == QLatin1String("System: "))
                return i;
        return qint32(-1);
    }();
    // Without this stop a label that was not found would leave `at` at -1, and the offsets below
    // would point before the list.
    ASSERT_GT(at, 0);
    // The offsets are fixed distances from the label's "#txt_l" mark. The label's own text is at +
    // 1, so the value's font entries begin at at + 2. An entry added to or dropped from the font
    // setup shifts them all.
    EXPECT_EQ(entries(at - 12, at - 9), (QStringList{"#fontsize", "8", "#fontbold", "1"}));
    EXPECT_EQ(entries(at + 2, at + 5), (QStringList{"#fontname", "Arial", "#fontsize", "8"}));
    EXPECT_EQ(PrintList.at(at + 7), "0");
    // With the preview font's line height (0.3 cm at 8 points) both DSP
    // channels fit on the one page.
    EXPECT_EQ(PrnPrv::instance()->ePag()->count(), 1);
    EXPECT_LT(PrintCurrentY, 28.7f);
}

// On the page as the preview draws it, in the stand-in for the page's font:
// each text that continues a line starts clear of the one before it, by at
// least half a blank between their letters ("OFF" then "Solo: ", "15 ARms"
// then " - Idle: "), on every line of the sheet.
TEST_F(PresetSheet, NoTextRunsIntoTheOneBeforeIt)
{
    Amplifiers &r = source.record;
    r.intMaxMainsCurrent = 16;
    r.lngIdleTime = 0;
    r.InputSelection = InputType::AES3DSPOut;
    build();
    const PrintSurface *page = PrnPrv::instance()->Prv();
    // Holds pointers into the page's own items, so the sheet must not be built again while the
    // list is in use.
    QList<const PrintSurface::Item *> texts;
    for (const PrintSurface::Item &i : page->items()) {
        if (i.kind == PrintSurface::Item::Text)
            texts.append(&i);
    }
    // Must stop the test when it fails, since first() on the next line needs a list that is not
    // empty.
    ASSERT_GT(texts.size(), 100);
    EXPECT_EQ(QFontInfo(texts.first()->font).family(), QStringLiteral("DejaVu Sans"));
    // Where a text's letters end, and where they start, from its left edge.
    const auto inkWidth = [](const PrintSurface::Item &i) {
        // Trailing blanks leave no ink: for "Solo: " k goes from 6 to 5 and the width is that of
        // "Solo:".
        qsizetype k = i.text.size();
        while (k > 0 && i.text.at(k - 1).isSpace())
            --k;
        return pagefont::textWidth(i.font, i.text.left(k));
    };
    const auto leadWidth = [](const PrintSurface::Item &i) {
        // The counterpart for leading blanks: for " - Idle: " k stops at 1, so the letters start
        // one blank to the right of the text's left edge.
        qsizetype k = 0;
        while (k < i.text.size() && i.text.at(k).isSpace())
            ++k;
        return pagefont::textWidth(i.font, i.text.left(k));
    };
    int runs = 0;
    for (qsizetype n = 1; n < texts.size(); ++n) {
        const PrintSurface::Item &before = *texts[n - 1];
        const PrintSurface::Item &after = *texts[n];
        // Neighbours in drawing order share a line when their tops agree and the second does not
        // start further left. Other pairs are not compared, as their horizontal positions say
        // nothing about each other.
        if (!qFuzzyCompare(before.rect.top(), after.rect.top()) || after.rect.left() < before.rect.left())
            continue; // a new line
        ++runs;
        // The letters are compared, not the boxes, which may overlap. A text at 100 with 40 of ink
        // ends at 140. The next at 138 with a lead of 6 starts at 144, and the gap of 4 passes
        // when a blank is 6 wide, as half of it is 3.
        const double inkEnd = before.rect.left() + inkWidth(before);
        const double inkStart = after.rect.left() + leadWidth(after);
        const double halfBlank = pagefont::textWidth(after.font, QStringLiteral(" ")) / 2;
        EXPECT_GE(inkStart - inkEnd, halfBlank)
            << "\"" << before.text.toStdString() << "\" runs into \"" << after.text.toStdString() << "\"";
    }
    // Guards the loop itself: if the line test above stopped finding neighbours, no gap would be
    // measured and the test would pass without having checked anything.
    EXPECT_GT(runs, 80);
}

TEST_F(PresetSheet, WhatEachCasePrintsOrLeavesOut)
{
    // One case: `change` alters a copy of the source, then every text in `present` must be on the
    // sheet and none in `absent`. Only occurrence is checked, not order, so "OFF" may come from
    // another line.
    struct Row
    {
        const char *what;
        std::function<void(PresetSheetSource &)> change;
        QStringList present;
        QStringList absent;
    };
    const QList<Row> rows = {
        {"no group, no preset", [](PresetSheetSource &s) { s.groupName.clear(); },
         {"System: ", "Arena", "Model: "}, {"Group: ", "Preset: "}},
        {"a nameless amplifier", [](PresetSheetSource &s) { s.deviceName.clear(); }, {"Amplifier details"}, {}},
        {"idle off, another amplifier in solo", [](PresetSheetSource &s) { s.soloId = 4; },
         {" - Idle: ", "OFF", "Solo: ", "OFF"}, {}},
        {"AES3 with its fallback",
         [](PresetSheetSource &s) {
             s.record.InputSelection = InputType::AES3DSPOut;
             s.record.objDspConfig.edit().setIfNoLink(AES3IfNoLink::IfNoLinkAuto);
         },
         {"AES3->DSP->Out", " if no link: ", "Auto"}, {}},
        {"Cobranet", [](PresetSheetSource &s) { s.record.InputSelection = InputType::CobranetOut; },
         {"Cobranet->Out", "DSP Common: "}, {" if no link: "}},
        {"cable in metres and in feet", [](PresetSheetSource &) {},
         {" Cable ", " length: ", "12 meters", " - Size: ", "2.5 mm2", " - Calculated R: ", "0.17 Ohm", "40 feet",
          "12 AWG"},
         {}},
        {"an equalizer band without slope or bandwidth",
         [](PresetSheetSource &s) {
             // Filter items count from 1, and item 3 is the one the sheet calls "Eq1". Only this
             // band is changed, so "Eq2" still shows what an unchanged band prints.
             auto band = s.record.objDspConfig->ChannelsSettings()->Item(1)->DspFilterSettings()->Item(3);
             band->EType()->setTypeSlope(false);
             band->EType()->setEnableQBw(false);
         },
         {"Eq1"}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        PresetSheetSource s = source;
        // The cases change the DSP configuration through the pointers it hands out. A clone for
        // each case keeps those changes out of `source` and so out of the cases that follow.
        s.record.objDspConfig.reset(source.record.objDspConfig.clone());
        r.change(s);
        // Called directly because build() would print the unchanged `source` instead of `s`.
        BuildPresetSheet(3, s);
        const QStringList t = texts();
        for (const QString &p : r.present)
            EXPECT_TRUE(t.contains(p)) << p.toStdString();
        for (const QString &a : r.absent)
            EXPECT_FALSE(t.contains(a)) << a.toStdString();
        // The case is picked by its wording, so this literal and the one in the table have to be
        // changed together, or the order checks below no longer run.
        if (QLatin1String(r.what) == QLatin1String("an equalizer band without slope or bandwidth")) {
            const qsizetype eq1 = t.indexOf(QStringLiteral("Eq1"));
            ASSERT_GE(eq1, 0);
            // The name and four pairs of label and value make nine texts. "Eq2" at eq1 + 9
            // therefore leaves no room for a slope or Q, whereas the unchanged "Eq2" has its Q at
            // that same offset.
            EXPECT_EQ(t.mid(eq1, 9), (QStringList{"Eq1", "  Enable: ", "OFF", "  Frequency: ", "1000 Hz", "  Type: ",
                                                  "Peaking", "  Gain: ", "0 dB"}));
            EXPECT_EQ(t.at(eq1 + 9), "Eq2") << "neither slope nor Q";
            const qsizetype eq2 = t.indexOf(QStringLiteral("Eq2"));
            EXPECT_EQ(t.mid(eq2 + 9, 2), (QStringList{" Q: ", "1.4"}));
        }
    }
}

TEST_F(PresetSheet, AFourChannelAmplifierWithoutDspEndsAfterItsInputLine)
{
    source.record = recordOf(Real_Device_Model::REAL_MODEL_V_Amplifier, 4);
    // Only channels 3 and 4 are attenuated, and by different amounts, so the run shows that each
    // of them prints its own value.
    source.record.intV2 = 3;
    source.record.intV3 = 6;
    build();
    const QStringList t = texts();
    EXPECT_TRUE(holdsRun(t, {"Output attenuation: ", " Ch1: ", " 0 dB", "  Ch2: ", " 0 dB", "  Ch3: ", " -3 dB",
                             "  Ch4: ", " -6 dB", " Mute status: "}));
    // Once in the attenuation line and once in the mute line. The input gain run below goes from
    // ch2 straight to the output voltage, so the gain is listed for two channels even on a
    // four-channel amplifier.
    EXPECT_EQ(t.count(QStringLiteral("  Ch4: ")), 2);
    EXPECT_TRUE(holdsRun(t, {" - InputGain ch1: ", "0 dB", " ch2: ", "0 dB", "Max Output voltage ch1: "}));
    // The input selection being the last text shows that no DSP section follows it.
    EXPECT_EQ(t.last(), "Analog->Out");
    EXPECT_EQ(PrnPrv::instance()->ePag()->count(), 1);
}

TEST_F(PresetSheet, AnAes3InputWithoutDspConfigurationStillCompletesTheSheet)
{
    source.record = recordOf(Real_Device_Model::REAL_MODEL_R3_Amplifier, 2);
    source.record.InputSelection = InputType::AES3Out;
    // The precondition of the case: the fallback on a lost link is a DSP setting, so an AES3 input
    // without a configuration has nothing to print after "AES3->Out".
    ASSERT_FALSE(source.record.objDspConfig);
    build();
    const QStringList t = texts();
    EXPECT_EQ(t.last(), "AES3->Out");
    EXPECT_FALSE(t.contains(QStringLiteral(" if no link: ")));
    // The page has to be closed even on this shorter path, and "#endpage" is its last entry.
    EXPECT_EQ(PrintList.at(PrintListCount), "#endpage");
    EXPECT_EQ(PrnPrv::instance()->ePag()->count(), 1) << "the page is listed in the preview";
}

TEST_F(PresetSheet, ASheetThatCannotBeBuiltListsNoPage)
{
    // The record of an id the network control does not hold: no model.
    source.record = Amplifiers();
    // The failure has to arrive as an exception, and the count after it shows that no partly built
    // page stays in the preview.
    EXPECT_THROW(build(55), CommonError);
    EXPECT_EQ(PrnPrv::instance()->ePag()->count(), 0);
    // A DSP channel whose settings are missing.
    source.record = recordOf(Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier, 2);
    // Channels count from 1, so this takes the second channel's settings away while the record
    // still says it has two channels.
    source.record.objDspConfig.edit().ChannelsSettings()->Remove(2);
    EXPECT_THROW(build(), CommonError);
    EXPECT_EQ(PrnPrv::instance()->ePag()->count(), 0);
}

TEST_F(PresetSheet, NumbersFollowTheRegionalSettings)
{
    // The default locale holds for the whole process and is read when a number is turned into
    // text, so it has to be set before build().
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    source.record.objDspConfig.edit().setAes3Gain(-1.5);
    build();
    const QStringList t = texts();
    EXPECT_TRUE(holdsRun(t, {"Aes3 Gain: ", "-1,5 dB", " - Source mode: ", "Stereo", " - Main delay: ", "0 ms"}));
    EXPECT_TRUE(t.contains(QStringLiteral("2,5 mm2")));
    EXPECT_TRUE(t.contains(QStringLiteral("0,17 Ohm")));
}

TEST_F(PresetSheet, TheSheetInThePreviewAndInAPdf)
{
    // Channel 2 is changed and channel 1 left alone, so the values expected in the PDF can only
    // come from the second channel's section.
    auto &ch = *source.record.objDspConfig->ChannelsSettings()->Item(2);
    ch.setGain(-3.5);
    ch.setPositivPolarity(false);
    ch.setDelay(250);
    ch.Limiter()->setEnable(true);
    ch.Limiter()->setAttackTime(5);
    ch.Limiter()->setReleaseTime(200);
    // The two limiters print their maximum in different units: this 120 appears as "120 VPk", the
    // power limiter's 800 as "800 W".
    ch.Limiter()->setVMaxOut(120);
    ch.PowerLimiter()->setVMaxOut(800);
    ch.OutSetting()->setMode(1);
    ch.OutSetting()->setAmpRout(0.2);
    auto hp = ch.DspFilterSettings()->Item(2);
    hp->setEnabled(true);
    hp->setFrequency(80);
    hp->Shape()->setShapeCode(enShapeType::LRILEY);
    // Lets the slope appear on the filter's line. The "24 dB" expected below is not set here, so
    // it is the value the filter already had.
    hp->Shape()->setEnableSlope(true);
    build();

    PrnPrv *preview = PrnPrv::instance();
    ASSERT_EQ(preview->ePag()->count(), 1);
    EXPECT_TRUE(preview->Prv()->texts().contains(QStringLiteral("Front left")));
    testenv::saveScreenshot(preview, QStringLiteral("preset_sheet_preview"));

    ASSERT_EQ(RenderToPrinter(1, 1), PrintResult::Done);
    ASSERT_EQ(pdfPages(pdfPath()), 1);
    // The printed sheet beside the screenshots, as a file and as a picture.
    const QString pdfCopy = testenv::screenshotDir() + QStringLiteral("/preset_sheet.pdf");
    // QFile::copy does not overwrite, so a copy left by an earlier run would make the next step
    // fail.
    QFile::remove(pdfCopy);
    EXPECT_TRUE(QFile::copy(pdfPath(), pdfCopy));
    // With -singlefile the picture gets the given name without a page number. The result is not
    // checked, so a machine without pdftoppm still passes.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                   QStringLiteral("-singlefile"), pdfCopy,
                                                   testenv::screenshotDir() + QStringLiteral("/preset_sheet_pdf")});
    const QString page = pdfText(pdfPath(), 1);
    EXPECT_TRUE(page.contains(ReportHeaderIdentification)) << "the engine's header";
    // Turns each run of blanks and line breaks into one blank, so the expected texts match however
    // the PDF text spaces or wraps the columns.
    const QString text = page.simplified();
    for (const char *expected :
         {"Front left", "System: Arena", "Group: Main stage", "ID: 3", "Channels: 2", "Output attenuation:",
          "Settings:", "Input selection: Analog->Out", "DSP Common:", "DSP Ch1:", "Peak Limiter", "Damping Control",
          "XOver", "Eqs", "DSP Ch2:", "Gain: -3.5 dB - Polarity: Negative - Fine Delay: 250 us",
          "Enable: ON Attack time: 5 ms Release time: 200 ms Max out: 120 VPk", "Max out: 800 W", "ROut: 0.2 Ohm",
          "Enable: ON Frequency: 80 Hz Filter shape: Linkwitz Riley Slope: 24 dB", "Eq16"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << page.toStdString();
}
