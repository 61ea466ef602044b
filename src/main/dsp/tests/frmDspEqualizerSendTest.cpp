// The equalizer window's road to the amplifier: what is compared and sent,
// when, in which order, at closing, and what happens when the control has no
// list, no control is there, or the window goes while a send waits.
#include "EqualizerFixture.h"
#include "Timer.h"
#include "Ui.h"

using namespace eqtest;

namespace {

// The 'x' request's band (or crossover side) byte: "03H04 02 00 FF6A" -> 2.
int targetByte(const QByteArray &params)
{
    return params.mid(5, 2).toInt(nullptr, 16);
}

} // namespace

// Edits go out no sooner than a second after the previous comparison, and
// at most about a second and a half after they were made.
TEST_F(EqualizerTest, EditsAreComparedAtMostOnceASecond)
{
    open(1);
    clickRow(3);
    type(box("txtGainVal"), "3");
    qint64 start = clock->monotonicMs();
    while (xParams().isEmpty() && clock->monotonicMs() - start < 3000)
        clock->advance(10);
    EXPECT_LE(clock->monotonicMs() - start, 550) << "the first comparison comes at the next tick";
    EXPECT_EQ(paramCodes(), QStringList{"04"});
    EXPECT_EQ(storedFilter(1, 3).Gain(), 3);

    settleAll();
    start = clock->monotonicMs();
    for (const char *gain : {"4", "5", "6"}) {
        type(box("txtGainVal"), QString::fromLatin1(gain));
        clock->advance(200);
    }
    while (xParams().isEmpty() && clock->monotonicMs() - start < 3000)
        clock->advance(10);
    const qint64 elapsed = clock->monotonicMs() - start;
    EXPECT_GT(elapsed, 900);
    EXPECT_LE(elapsed, 1550);
    EXPECT_EQ(paramCodes(), QStringList{"04"}) << "three edits, one comparison";
    EXPECT_EQ(storedFilter(1, 3).Gain(), 6);
}

TEST_F(EqualizerTest, ACrossoverRowSendsItsFieldsInOrderForItsSide)
{
    openWith({});
    for (int row : {2, 1}) {
        SCOPED_TRACE(row);
        clickRow(row);
        doubleClickRow(row);              // on
        choose(combo("cmbShape"), 2);     // Linkwitz-Riley, keeps 24 dB
        type(box("txtFreqVal"), "2000");
        choose(combo("cmbSlope"), 3);     // 48 dB
        clock->advance(1600);
        EXPECT_EQ(paramCodes(), (QStringList{"40", "41", "43", "42"}));
        for (const QByteArray &p : xParams())
            EXPECT_EQ(targetByte(p), row == 2 ? 1 : 0) << p.toStdString();
        const DspSetting &s = storedFilter(1, row);
        EXPECT_TRUE(s.Enabled());
        EXPECT_EQ(s.Shape()->ShapeCode(), enShapeType::LRILEY);
        EXPECT_EQ(s.Frequency(), 2000);
        EXPECT_EQ(s.Slope(), 48);
        settleAll();
    }
}

TEST_F(EqualizerTest, ABandSendsItsFrequencyBeforeItsType)
{
    open(1);
    clickRow(5);
    type(box("txtFreqVal"), "2000");
    choose(combo("cmbType"), combo("cmbType")->findData(toInt(TypeCode::BAND_PASS)));
    clock->advance(1600);
    EXPECT_EQ(paramCodes(), (QStringList{"02", "01"}));
    EXPECT_EQ(targetByte(xParams().value(0)), 2) << "band 3";
    EXPECT_EQ(storedFilter(1, 5).EType()->Code(), TypeCode::BAND_PASS);
}

// The first comparison covers every row; the next ones within 30 s only the
// selected row; an edit left on another row goes out at the next full pass.
TEST_F(EqualizerTest, OnlyFullPassesCatchRowsLeftBehind)
{
    open(1);
    clickRow(5);
    type(box("txtGainVal"), "2");
    clickRow(3);
    clock->advance(600);
    ASSERT_EQ(paramCodes(), QStringList{"04"});
    EXPECT_EQ(targetByte(xParams()[0]), 2);

    settleAll();
    clickRow(6);
    type(box("txtGainVal"), "1");
    clickRow(4);
    type(box("txtGainVal"), "-1");
    clock->advance(1600);
    ASSERT_EQ(paramCodes(), QStringList{"04"});
    EXPECT_EQ(targetByte(xParams()[0]), 1) << "the selected band 2 only";
    EXPECT_EQ(storedFilter(1, 6).Gain(), 0);

    // Thirty seconds after the first pass an edit brings the next full pass.
    settleAll();
    clock->advance(29000);
    EXPECT_TRUE(xParams().isEmpty());
    type(box("txtGainVal"), "-2");
    clock->advance(1100);
    EXPECT_EQ(paramCodes(), (QStringList{"04", "04"}));
    EXPECT_EQ(storedFilter(1, 6).Gain(), 1);
    EXPECT_EQ(storedFilter(1, 4).Gain(), -2);

    // APPLY sends the selected row at once.
    settleAll();
    type(box("txtGainVal"), "-3");
    click(find<QPushButton>(QStringLiteral("cmdApply")));
    EXPECT_EQ(paramCodes(), QStringList{"04"});
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("cmdApply"))->isEnabled());
}

TEST_F(EqualizerTest, TheModelIsNeverSent)
{
    openWith({});
    clickRow(3);
    choose(combo("cmbModel"), 1);
    EXPECT_EQ(edited(3).model()->ModelCode(), enModelCode::XTA);
    EXPECT_TRUE(w->changePending());
    clock->advance(1600);
    EXPECT_TRUE(xParams().isEmpty());
    EXPECT_FALSE(w->changePending());
}

TEST_F(EqualizerTest, ClosingSendsOnceMoreSavesThePlaceAndUnloads)
{
    open(1);
    w->move(120, 90);
    clickRow(3);
    type(box("txtGainVal"), "5");
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->closing());
    EXPECT_TRUE(platform::Ui::busyCursor());
    clock->advance(450);
    EXPECT_TRUE(xParams().isEmpty()) << "the change timer is stopped";
    EXPECT_TRUE(w);
    clock->advance(100);
    EXPECT_EQ(paramCodes(), QStringList{"04"});
    EXPECT_EQ(storedFilter(1, 3).Gain(), 5);
    EXPECT_FALSE(platform::Ui::busyCursor());
    QString left, top;
    EXPECT_TRUE(LayoutIni.GetKey(QStringLiteral("frmDspEqualizer-4-1"), QStringLiteral("Left"), left));
    EXPECT_TRUE(LayoutIni.GetKey(QStringLiteral("frmDspEqualizer-4-1"), QStringLiteral("Top"), top));
    EXPECT_EQ(left.toInt(), qRound(twips::fromPixelsX(w ? w->x() : 120)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    QWidget *found = nullptr;
    EXPECT_FALSE(FindOpenForm(QStringLiteral("frmDspEqualizer"), kId, 1, found));

    // The next opening is a new window at the saved place.
    open(1);
    EXPECT_EQ(w->pos(), QPoint(120, 90));
}

// A second close request while the delayed close runs does not cut it short:
// the final comparison still sends what was edited.
TEST_F(EqualizerTest, ASecondCloseKeepsTheEdits)
{
    open(1);
    clickRow(4);
    type(box("txtGainVal"), "-7");
    w->close();
    clock->advance(200);
    w->close();
    EXPECT_TRUE(w && w->isVisible());
    clock->advance(400);
    EXPECT_EQ(storedFilter(1, 4).Gain(), -7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

// Without a list for the channel, or without a network control, the
// comparisons find nothing to do; the window keeps working and still closes.
TEST_F(EqualizerTest, NoListOrNoControlLeavesTheWindowWorking)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        open(1);
        if (variant == 0)
            control->RemoveDevice(kId);
        else
            dspeditors::host().control = nullptr;
        settleAll();
        clickRow(3);
        type(box("txtGainVal"), "2");
        clock->advance(1600);
        EXPECT_TRUE(xParams().isEmpty());
        EXPECT_FALSE(w->changePending());
        type(box("txtGainVal"), "3");
        EXPECT_EQ(edited(3).Gain(), 3);
        clock->advance(1600);
        click(find<QPushButton>(QStringLiteral("cmdApply")));
        EXPECT_TRUE(find<QPushButton>(QStringLiteral("cmdApply"))->isEnabled());
        w->close();
        clock->advance(600);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w);
        // Back to the amplifier in the table for the next variant.
        dspeditors::host().control = control.get();
        if (variant == 0) {
            control->AddDevice(kId, Model::REAL_MODEL_R3_DSP_Amplifier);
            control->Connect(kId, true);
        }
    }
}

// The window destroyed while a send waits for the amplifier's reply: the
// pass ends there and nothing touches the window again.
TEST_F(EqualizerTest, AWindowDestroyedDuringASendIsLeftAlone)
{
    open(1);
    amp->setReplyDelayMs(100);
    clickRow(3);
    type(box("txtGainVal"), "2");
    type(box("txtQBwVal"), "4");
    platform::Timer killer;
    killer.setInterval(1);
    QObject::connect(&killer, &platform::Timer::timeout, [&] {
        if (!xParams().isEmpty() && w)
            delete w.data();
    });
    killer.setEnabled(true);
    clock->advance(2000);
    EXPECT_FALSE(w);
    EXPECT_EQ(paramCodes(), QStringList{"04"}) << "the Q was not compared any more";
}

TEST_F(EqualizerTest, ARefreshFromTheAmplifierDropsUnsentEdits)
{
    open(1);
    clickRow(3);
    type(box("txtGainVal"), "5");
    storedFilter(1, 3).setGain(-2); // what the amplifier reported meanwhile
    dspeditors::RefreshDspEqualizers(kId);
    EXPECT_EQ(edited(3).Gain(), -2);
    EXPECT_EQ(box("txtGainVal")->text(), "-2.0");
    EXPECT_EQ(w->selectedRow(), 3);
    clock->advance(1600);
    EXPECT_TRUE(xParams().isEmpty());
}
