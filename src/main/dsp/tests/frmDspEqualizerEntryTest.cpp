// Entering values in the equalizer window: the number boxes (typing, Enter,
// arrow keys, either decimal point), the sliders (keys, mouse, drag) and the
// crossover's shape and slope lists.
#include "EqualizerFixture.h"
#include "controls/tests/Pointer.h"
#include "LocaleNumber.h"
#include "ProgramLocale.h"
#include "Tools.h"

using namespace eqtest;

namespace {

// A band at 1000 Hz and the two crossover filters, all on; the band keeps a
// shelving slope too, as every stored band does.
std::shared_ptr<DspSettings> threeFilters()
{
    auto l = listOf({crossover(enFilterType::LOPASS, enShapeType::BUTTER, 24, 1000),
                     crossover(enFilterType::HIPASS, enShapeType::LRILEY, 24, 1000),
                     band(TypeCode::PEAKING, 1000, 0, 1.4)});
    l->Item(3)->setSlope(0.5);
    return l;
}

} // namespace

TEST_F(EqualizerTest, TypedFrequenciesSnapUpToTheGridWithinTheAdmittedRange)
{
    const LocaleScope english{QLocale(QLocale::English)};
    openOn(threeFilters());
    struct Row
    {
        int row;
        const char *typed;
        const char *shown;
        double stored;
        int position;
    };
    // Band: 20 to 20000 Hz, grid index 48 at position 0. Low-pass: 10 to 30000 Hz.
    const Row rows[] = {
        {3, "1001", "1015", 1015, 272},  {3, "1000", "1000", 1000, 271},    {3, "5", "20", 20, 0},
        {3, "25000", "20000", 20000, 0}, {3, "99999", "20000", 20000, 0},   {3, "-40", "20", 20, 0},
        {3, "1000.4", "1015", 1015, 272}, {1, "10", "10", 10, 0},           {1, "29000", "29344", 29344, 0},
        {1, "31000", "30000", 30000, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(::testing::Message() << r.row << " " << r.typed);
        clickRow(r.row);
        type(box("txtFreqVal"), QString::fromLatin1(r.typed));
        EXPECT_EQ(box("txtFreqVal")->text(), r.shown);
        EXPECT_EQ(edited(r.row).Frequency(), r.stored);
        if (r.position > 0) {
            EXPECT_EQ(slider("hslFreq")->value(), r.position);
        }
        EXPECT_TRUE(box("txtFreqVal")->hasFocus()) << "Enter commits without moving the focus";
    }
    // Not a number: the text stays, the filter keeps its frequency.
    clickRow(3);
    const double before = edited(3).Frequency();
    type(box("txtFreqVal"), "+");
    EXPECT_EQ(box("txtFreqVal")->text(), "+");
    EXPECT_EQ(edited(3).Frequency(), before);
}

TEST_F(EqualizerTest, ArrowKeysStepTheFrequencyAlongTheGrid)
{
    openOn(threeFilters());
    clickRow(3);
    QLineEdit *f = box("txtFreqVal");
    struct Row
    {
        const char *start;
        Qt::Key key;
        const char *shown;
    };
    const Row rows[] = {
        {"1000", Qt::Key_Up, "1015"},    {"1000", Qt::Key_Down, "986"}, {"20000", Qt::Key_Up, "20000"},
        {"20", Qt::Key_Down, "20"},      {"", Qt::Key_Up, "21"},        {"445", Qt::Key_Down, "439"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(::testing::Message() << r.start << " " << r.key);
        type(f, QString::fromLatin1(r.start));
        key(f, r.key);
        EXPECT_EQ(f->text(), r.shown);
        EXPECT_EQ(edited(3).Frequency(), f->text().toDouble());
        EXPECT_TRUE(f->hasFocus());
    }
}

TEST_F(EqualizerTest, TheFrequencySliderRunsOverTheFiltersGrid)
{
    openOn(threeFilters());
    clickRow(3);
    DspSlider *s = slider("hslFreq");
    EXPECT_EQ(s->maximum(), 527);
    EXPECT_EQ(s->value(), 271);
    s->setFocus();
    key(s, Qt::Key_Home);
    EXPECT_EQ(box("txtFreqVal")->text(), "20");
    key(s, Qt::Key_End);
    EXPECT_EQ(box("txtFreqVal")->text(), "20000");
    key(s, Qt::Key_Home);
    key(s, Qt::Key_PageDown, 48); // position 480: beyond 20000 Hz on the grid
    EXPECT_EQ(box("txtFreqVal")->text(), "20000");
    EXPECT_EQ(edited(3).Frequency(), 20000);
    key(s, Qt::Key_Home);
    key(s, Qt::Key_Right, 271);
    EXPECT_EQ(box("txtFreqVal")->text(), "1000");

    clickRow(1);
    EXPECT_EQ(s->maximum(), 555);
    EXPECT_EQ(s->value(), 319);
}

TEST_F(EqualizerTest, GainQAndSlopeBoxesTakeEitherDecimalPointAndKeepToTheirRange)
{
    auto l = threeFilters();
    l->Append(band(TypeCode::LOW_SHV, 100, 3, 0.5));
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        const LocaleScope scope(locale);
        const QString point = locale.decimalPoint();
        SCOPED_TRACE(point.toStdString());
        openOn(l->Clone());
        const auto local = [&](const char *t) { return QString::fromLatin1(t).replace(QLatin1Char('.'), point); };
        // "." stands for the locale's separator in the texts, except in the
        // rows typed as they stand: every box takes either point, so a comma
        // typed under an English locale is a decimal point, not a grouping.
        struct Row
        {
            int row;
            const char *box;
            const char *typed;
            std::optional<Qt::Key> arrow;
            const char *shown;
            double stored;
            bool asTyped = false;
        };
        const Row rows[] = {
            {3, "txtGainVal", "20", {}, "15.0", 15},
            {3, "txtGainVal", "15", Qt::Key_Up, "15.0", 15},
            {3, "txtGainVal", "-2.7", {}, "-2.7", -2.7},
            {3, "txtGainVal", "-2.7", Qt::Key_Down, "-2.8", -2.8},
            {3, "txtGainVal", "-99", {}, "-15.0", -15},
            {3, "txtQBwVal", "40", {}, "30.0", 30},
            {3, "txtQBwVal", "0.7", {}, "0.7", 0.7},
            {3, "txtQBwVal", "0.7", Qt::Key_Up, "0.8", 0.8},
            {3, "txtGainVal", "2,5", {}, "2.5", 2.5, true},
            {3, "txtGainVal", "2.5", {}, "2.5", 2.5, true},
            {3, "txtGainVal", "-1,2", Qt::Key_Up, "-1.1", -1.1, true},
            {3, "txtQBwVal", "1,4", {}, "1.4", 1.4, true},
            {3, "txtQBwVal", "1.4", {}, "1.4", 1.4, true},
            {4, "txtEqSlope", "1.3", {}, "1.25", 1.25},
            {4, "txtEqSlope", "0,5", {}, "0.50", 0.5},
            {4, "txtEqSlope", "0.5", {}, "0.50", 0.5},
            {4, "txtEqSlope", "0.5", Qt::Key_Up, "0.51", 0.51},
            {4, "txtEqSlope", "0.1", {}, "0.25", 0.25},
        };
        for (const Row &r : rows) {
            SCOPED_TRACE(::testing::Message() << r.box << " " << r.typed);
            clickRow(r.row);
            QLineEdit *b = box(r.box);
            const bool slopeBox = r.row == 4;
            type(b, slopeBox || r.asTyped ? QString::fromLatin1(r.typed) : local(r.typed), !r.arrow);
            if (r.arrow)
                key(b, *r.arrow);
            EXPECT_EQ(b->text(), local(r.shown));
            const DspSetting &f = edited(r.row);
            const double value = r.row == 4 ? f.Slope() : QString::fromLatin1(r.box) == "txtGainVal" ? f.Gain() : f.QBw();
            EXPECT_NEAR(value, r.stored, 1e-9);
        }
        delete w.data();
    }
}

// A slider writes its value into its box in the locale's form, and the box is
// what the filter and the amplifier get; so is a value in that form typed in.
TEST_F(EqualizerTest, SlidersAndTheirBoxesReachTheAmplifierInEveryLocale)
{
    auto l = threeFilters();
    l->Append(band(TypeCode::LOW_SHV, 100, 3, 0.5));
    const auto toPosition = [this](const char *name, int position) {
        DspSlider *s = slider(name);
        s->setFocus();
        key(s, Qt::Key_Home);
        key(s, Qt::Key_PageDown, position / 10);
        key(s, Qt::Key_Right, position % 10);
    };
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        const testenv::ProgramLocale locale(lang);
        openOn(l->Clone());
        clickRow(3);
        toPosition("hslGain", 123);
        EXPECT_EQ(box("txtGainVal")->text(), platform::localeNumber(-2.7, 'f', 1));
        EXPECT_NEAR(edited(3).Gain(), -2.7, 1e-12);
        toPosition("hslQb", 150);
        EXPECT_EQ(box("txtQBwVal")->text(), platform::localeNumber(3.7, 'f', 1));
        EXPECT_NEAR(edited(3).QBw(), 3.7, 1e-12);
        clock->advance(1600);
        EXPECT_NEAR(storedFilter(1, 3).Gain(), -2.7, 1e-9);
        EXPECT_NEAR(storedFilter(1, 3).QBw(), 3.7, 1e-9);

        // The locale's own minus sign, separator and digits, typed as the
        // window writes them (a direction mark types nothing).
        QLineEdit *g = box("txtGainVal");
        type(g, platform::localeNumber(-3, 'f', 1));
        EXPECT_EQ(edited(3).Gain(), -3);
        EXPECT_EQ(slider("hslGain")->value(), 120);
        clock->advance(1600);
        EXPECT_EQ(storedFilter(1, 3).Gain(), -3);

        clickRow(4);
        toPosition("hslEqlSlope", 50);
        EXPECT_EQ(box("txtEqSlope")->text(), platform::localeNumber(0.75, 'f', 2));
        EXPECT_EQ(edited(4).Slope(), 0.75);
        clock->advance(1600);
        EXPECT_EQ(storedFilter(1, 4).Slope(), 0.75);
        // Typed, and stepped with an arrow key, in the locale's form.
        QLineEdit *slope = box("txtEqSlope");
        slope->setText(platform::localeNumber(0.5, 'f', 2));
        key(slope, Qt::Key_Return);
        EXPECT_EQ(slope->text(), platform::localeNumber(0.5, 'f', 2));
        EXPECT_EQ(edited(4).Slope(), 0.5);
        key(slope, Qt::Key_Up);
        EXPECT_EQ(slope->text(), platform::localeNumber(0.51, 'f', 2));
        EXPECT_NEAR(edited(4).Slope(), 0.51, 1e-12);
        delete w.data();
        settleAll();
    }
}

TEST_F(EqualizerTest, OnlyNumberCharactersReachTheBoxes)
{
    const LocaleScope english{QLocale(QLocale::English)};
    openOn(threeFilters());
    clickRow(3);
    QLineEdit *g = box("txtGainVal");
    type(g, "1a.b5x", false);
    EXPECT_EQ(g->text(), "1.5");
    key(g, Qt::Key_Return);
    EXPECT_EQ(edited(3).Gain(), 1.5);
    // Leaving a box commits what was typed.
    type(g, "-3", false);
    box("txtFreqVal")->setFocus();
    EXPECT_EQ(edited(3).Gain(), -3);
    // A letter in a list does not jump to an entry.
    QComboBox *t = combo("cmbType");
    t->setFocus();
    QTest::keyClicks(t, "LH");
    EXPECT_EQ(t->currentIndex(), 0);
}

TEST_F(EqualizerTest, SlidersShowTheirValuesAtWorkedPositions)
{
    openOn(threeFilters());
    clickRow(3);
    struct Row
    {
        const char *slider;
        int position;
        const char *box;
        const char *shown;
    };
    const Row rows[] = {
        {"hslGain", 0, "txtGainVal", "-15.0"},   {"hslGain", 150, "txtGainVal", "0.0"},
        {"hslGain", 300, "txtGainVal", "15.0"},  {"hslGain", 123, "txtGainVal", "-2.7"},
        {"hslQb", 0, "txtQBwVal", "0.1"},        {"hslQb", 1, "txtQBwVal", "0.1"},
        {"hslQb", 150, "txtQBwVal", "3.7"},      {"hslQb", 299, "txtQBwVal", "26.4"},
        {"hslQb", 300, "txtQBwVal", "30.0"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(::testing::Message() << r.slider << " " << r.position);
        DspSlider *s = slider(r.slider);
        s->setFocus();
        key(s, Qt::Key_Home);
        key(s, Qt::Key_PageDown, r.position / 10);
        key(s, Qt::Key_Right, r.position % 10);
        EXPECT_EQ(s->value(), r.position);
        EXPECT_EQ(box(r.box)->text(), r.shown);
    }
    EXPECT_NEAR(edited(3).QBw(), 30.0, 1e-12);
    EXPECT_NEAR(edited(3).Gain(), -2.7, 1e-12);

    choose(combo("cmbType"), 1); // LO Shelving
    DspSlider *slope = slider("hslEqlSlope");
    slope->setFocus();
    key(slope, Qt::Key_Home);
    key(slope, Qt::Key_PageDown, 5);
    EXPECT_EQ(box("txtEqSlope")->text(), "0.75");
    EXPECT_EQ(edited(3).Slope(), 0.75);
}

// Dragging the gain thumb redraws as it goes, coarsely, and stores the value;
// the row is marked to send when the thumb is let go.
TEST_F(EqualizerTest, DraggingTheGainThumb)
{
    openOn(threeFilters());
    clickRow(3);
    DspSlider *s = slider("hslGain");
    QWidget *thumb = s->bar()->part(ctlScrollbar::Part::Thumb);
    testenv::Pointer ptr;
    ptr.moveTo(thumb, thumb->rect().center());
    ptr.press();
    const QString before = box("txtGainVal")->text();
    ptr.moveTo(thumb, thumb->rect().center() + QPoint(30, 0));
    EXPECT_TRUE(w->dragging());
    EXPECT_NE(box("txtGainVal")->text(), before);
    EXPECT_GT(edited(3).Gain(), 0.0);
    EXPECT_FALSE(w->changePending()) << "nothing marked while the thumb is held";
    EXPECT_TRUE(w->redrawPending());
    clock->advance(10);
    EXPECT_FALSE(w->redrawPending());
    const double held = edited(3).Gain();

    // Held for three seconds: compared once a second, the value sent once.
    clock->advance(3000);
    EXPECT_EQ(paramCodes(), QStringList{"04"});
    EXPECT_EQ(storedFilter(1, 3).Gain(), held);

    settleAll();
    ptr.moveTo(thumb, thumb->rect().center() + QPoint(-12, 0));
    ptr.release();
    EXPECT_FALSE(w->dragging());
    EXPECT_TRUE(w->changePending());
    EXPECT_EQ(box("txtGainVal")->text(), Tools().FormatNumber(edited(3).Gain(), 1));
    clock->advance(1600);
    EXPECT_EQ(paramCodes(), QStringList{"04"});
    EXPECT_EQ(storedFilter(1, 3).Gain(), edited(3).Gain());
}

TEST_F(EqualizerTest, ShapeAndSlopeLists)
{
    auto l = threeFilters();
    l->Item(1)->setSlope(18); // Butterworth 18 dB/octave
    store(l);
    openWith({});
    clickRow(1);
    QComboBox *shape = combo("cmbShape");
    QComboBox *slope = combo("cmbSlope");
    EXPECT_EQ(shape->currentText(), "Butterworth");
    EXPECT_EQ(slope->count(), 8);
    EXPECT_EQ(slope->currentText(), "18 dB\\Oct");

    // Linkwitz-Riley from 18: of 12 and 24, equally near, the lower one.
    choose(shape, 2);
    EXPECT_EQ(slope->count(), 4);
    EXPECT_EQ(slope->currentText(), "12 dB\\Oct");
    EXPECT_EQ(edited(1).Slope(), 12);
    EXPECT_EQ(edited(1).Shape()->ShapeCode(), enShapeType::LRILEY);

    choose(shape, 0);
    choose(slope, 4); // 30
    choose(shape, 2);
    EXPECT_EQ(slope->currentText(), "24 dB\\Oct");

    // A FIR shape: one information box, and no slope to choose.
    platform::UiScript script;
    choose(shape, 3);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, "Information");
    EXPECT_EQ(script.shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_TRUE(script.shown()[0].prompt.startsWith("When FIR filters are used, the minimum attainable frequency is 400 Hz. \n"));
    EXPECT_TRUE(script.shown()[0].prompt.endsWith("\n\nLatency kept constant to 2000us."));
    EXPECT_FALSE(slope->isEnabled());
    EXPECT_EQ(slope->count(), 4) << "the list keeps its entries";
    clickRow(3);
    clickRow(1);
    EXPECT_EQ(script.shown().size(), 1) << "showing a FIR filter asks nothing";

    // Without FIR filters the list holds three shapes.
    delete w.data();
    openWith({.fir = false});
    clickRow(1);
    EXPECT_EQ(combo("cmbShape")->count(), 3);
    EXPECT_EQ(combo("cmbShape")->currentIndex(), 0);
}
