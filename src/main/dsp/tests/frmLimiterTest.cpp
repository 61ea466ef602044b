// The limiter window against an emulated R3 amplifier with DSP: opening and
// filling, what each control sends (on the wire, as the amplifier keeps it,
// as the program stores it), the links, the arrow-key steps and key filter,
// the live readings, read-back after the amplifier changed, closing, and a
// window closed while its send waits. One test runs over UDP on loopback.
#include "LimiterFixture.h"

#include "LocaleNumber.h"
#include "ProgramLocale.h"
#include "public/Public.h"
#include "Twips.h"
#include "Screenshot.h"
#include "ShownTexts.h"
#include "UdpBus.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>

using namespace limitertest;

namespace {

// Runs body once under a "." locale and once under a "," locale.
template <typename Body>
void inBothLocales(Body body)
{
    // A default-constructed QLocale is the default of this moment, kept so that it can be put
    // back. A failing ASSERT inside the body leaves only the body, so the restore below still
    // runs; an exception would skip it.
    const QLocale before;
    for (const QLocale &l : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(l);
        SCOPED_TRACE(l.name().toStdString());
        body(l);
    }
    QLocale::setDefault(before);
}

// Counts the limiter windows among all open windows; the cast gives null for any other kind, which
// adds nothing.
int frmLimiterCount()
{
    int n = 0;
    for (QWidget *w : platform::OpenWindows::list())
        n += qobject_cast<frmLimiter *>(w) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(LimiterWindowTest, OpensFilledFromTheStoredSettingsAndSendsNothing)
{
    frmLimiter *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(xParams().isEmpty());
    EXPECT_TRUE(w->Initialized());
    // An R3: 10 to 153 V peak, one volt a step; the stored 225 V shows at the top.
    EXPECT_EQ(w->peakMaxOut(), 153.0);
    // The slider counts steps above the minimum, so its top is 153 - 10 = 143. Valori is that top
    // and Value the present position; the two are equal because the stored voltage lies above the
    // range.
    EXPECT_EQ(child<VexaSlider>(w, "sldMaxOut")->Valori(), 143);
    EXPECT_EQ(child<VexaSlider>(w, "sldMaxOut")->Value(), 143);
    // Power runs in steps of 10 W from 10 W: the top position 399 stands for 10 + 399 * 10 = 4000
    // W, and position 29 for 300 W.
    EXPECT_EQ(child<VexaSlider>(w, "sldMaxOutPower")->Valori(), 399);
    EXPECT_EQ(child<VexaSlider>(w, "sldMaxOutPower")->Value(), 29);
    // The three readings show "-" until the amplifier has delivered a first value; the other boxes
    // are filled from the stored settings.
    const struct
    {
        const char *box;
        const char *text;
    } filled[] = {{"txtPeakMaxOut", "153"},       {"txtPowerMaxOut", "300"},        {"txtAttackTimePeakLimiter", "10"},
                  {"txtReleaseTime", "100"},      {"txtAttackTimePower", "800"},    {"txtReleaseTimePower", "4000"},
                  {"txtGainReduction", "-"},      {"txtOverHead", "-"},             {"txtPowerOut", "-"}};
    for (const auto &f : filled)
        EXPECT_EQ(text(w, f.box), QString::fromLatin1(f.text)) << f.box;
    EXPECT_FALSE(child<PicToggle>(w, "chkEnablePeakLimiter")->Value());
    EXPECT_FALSE(child<PicToggle>(w, "chkEnablePowerLimiter")->Value());
    EXPECT_TRUE(child<PicToggle>(w, "chkAutoTime")->Value());
    // The factor can be chosen only while the link is ticked, and the release box can be edited
    // only while it is not.
    EXPECT_FALSE(child<QComboBox>(w, "cmbPeakLinkFactor")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(w, "txtReleaseTime")->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ch.1 Stage left ID 4 R3 DSP"));

    // The channel is polled for its readings; the main window finds the window.
    bool polled = false;
    // The poll list may hold other channels too, so it is searched for this amplifier and channel
    // and not compared as a whole.
    for (const udtCheckGainReduction &c : probe().gainReductionChecks())
        polled = polled || (c.intIdDevice == kId && c.intChannel == 1);
    EXPECT_TRUE(polled);
    QWidget *found = nullptr;
    EXPECT_TRUE(FindOpenForm(QStringLiteral("frmLimiter"), kId, 1, found));
    EXPECT_EQ(found, w);

    // Asked again for the same channel: the same window; another channel: a second one.
    EXPECT_EQ(ShowDSPLimiter(*control, nullptr, kId, 1, QStringLiteral("R3 DSP"), QString()), w);
    EXPECT_EQ(frmLimiterCount(), 1);
    frmLimiter *w2 = open(2);
    EXPECT_NE(w2, w);
    EXPECT_EQ(frmLimiterCount(), 2);
    EXPECT_TRUE(xParams().isEmpty());
}

TEST_F(LimiterWindowTest, TypedValuesAreBroughtToAStepOfTheirControlAndSent)
{
    // One typed entry: the box, what is typed, what it then shows, and the parameter and value
    // expected on the wire. The stored value is a function because it has to be read after the
    // entry, not when the table is built.
    struct Case
    {
        const char *box;
        QString typed;
        const char *shown;
        int parameter;
        int sent;
        std::function<qint32()> stored;
    };
    auto vmax = [this] { return peak().VMaxOut(); };
    auto pmax = [this] { return power().VMaxOut(); };
    auto attack = [this] { return peak().AttackTime(); };
    auto release = [this] { return peak().ReleaseTime(); };
    auto pattack = [this] { return power().AttackTime(); };
    auto prelease = [this] { return power().ReleaseTime(); };
    // Halves go to the even step. Power counts from 10 W: 205 is step 19.5, so 20 and 210 W, and
    // 215 is step 20.5, again 20. The long times count from 0: 25 is step 2.5 and gives 20, 35 is
    // step 3.5 and gives 40. Values outside the range end at its limit, even one too large for a
    // 32-bit integer. Comma and point are both read as the decimal mark under both locales.
    const QList<Case> cases = {
        {"txtPeakMaxOut", "500", "153", Threshold, 153, vmax},
        {"txtPeakMaxOut", "9", "10", Threshold, 10, vmax},
        {"txtPeakMaxOut", "99,6", "100", Threshold, 100, vmax},
        {"txtPowerMaxOut", "4000", "4000", PowerThreshold, 4000, pmax},
        {"txtPowerMaxOut", "4005", "4000", PowerThreshold, 4000, pmax},
        {"txtPowerMaxOut", "5", "10", PowerThreshold, 10, pmax},
        {"txtPowerMaxOut", "205", "210", PowerThreshold, 210, pmax},
        {"txtPowerMaxOut", "215", "210", PowerThreshold, 210, pmax},
        {"txtAttackTimePeakLimiter", "12,6", "13", Attack, 13, attack},
        {"txtAttackTimePeakLimiter", "2001", "2000", Attack, 2000, attack},
        {"txtReleaseTime", "1234", "1230", Release, 1230, release},
        {"txtReleaseTime", "-5", "0", Release, 0, release},
        {"txtReleaseTime", "2500", "2000", Release, 2000, release},
        {"txtAttackTimePower", "5", "10", PowerAttack, 10, pattack},
        {"txtAttackTimePower", "40000", "32000", PowerAttack, 32000, pattack},
        {"txtAttackTimePower", "25", "20", PowerAttack, 20, pattack},
        {"txtAttackTimePower", "35", "40", PowerAttack, 40, pattack},
        {"txtReleaseTimePower", "12.5", "10", PowerRelease, 10, prelease},
        {"txtReleaseTimePower", "999999999999", "32000", PowerRelease, 32000, prelease},
    };
    // One window serves all cases under both locales, so each entry starts from what the one
    // before it left.
    frmLimiter *w = open();
    inBothLocales([&](const QLocale &) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString());
            enter(w, c.box, c.typed);
            EXPECT_EQ(text(w, c.box), QString::fromLatin1(c.shown));
            // An entry is sent even when it ends on the value already held: 4005 follows 4000,
            // comes out as 4000 again and still makes one message.
            EXPECT_EQ(xParams(), QList<QByteArray>{wire(c.parameter, 1, c.sent)});
            EXPECT_EQ(c.stored(), c.sent);
            settleAll();
        }
    });
    // The last power entry was 215, shown as 210 W, and (210 - 10) / 10 is position 20.
    EXPECT_EQ(child<VexaSlider>(w, "sldMaxOutPower")->Value(), 20) << "210 W";
    // The amplifier holds what was sent last: 32000 ms, least significant byte first.
    EXPECT_EQ(blockNumber(emulatedBlock(1), 26), 32000);

    // Text that is no number changes nothing and stays.
    w->findChild<QLineEdit *>("txtReleaseTime")->setText(QStringLiteral("abc"));
    enter(w, "txtPeakMaxOut", QString());
    QTest::keyClick(child<QLineEdit>(w, "txtReleaseTime"), Qt::Key_Return);
    EXPECT_TRUE(xParams().isEmpty());
    EXPECT_EQ(text(w, "txtReleaseTime"), QStringLiteral("abc"));
}

TEST_F(LimiterWindowTest, FadersSendWholeStepsAndShowThem)
{
    frmLimiter *w = open();
    // Position 19 is 10 + 19 * 10 = 200 W; positions 0 and 143 are the two ends of the voltage
    // range, 10 and 153 V. The messages are compared as one list, so their order counts too.
    moveFader(w, "sldMaxOutPower", 19);
    moveFader(w, "sldMaxOut", 0);
    moveFader(w, "sldMaxOut", 143);
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(PowerThreshold, 1, 200), wire(Threshold, 1, 10),
                                            wire(Threshold, 1, 153)}));
    EXPECT_EQ(text(w, "txtPowerMaxOut"), QStringLiteral("200"));
    EXPECT_EQ(text(w, "txtPeakMaxOut"), QStringLiteral("153"));
    EXPECT_EQ(peak().VMaxOut(), 153);
    EXPECT_EQ(power().VMaxOut(), 200);
}

TEST_F(LimiterWindowTest, LinksTieTheReleaseToTheAttack)
{
    frmLimiter *w = open();
    // A reference into the program's own record, so each check below sees what the window has just
    // written there.
    Amplifiers &rec = record(kId);

    // Peak: the factor is chosen first (stored, nothing sent), then the box ticked.
    chooseFactor(w, "cmbPeakLinkFactor", QStringLiteral("X8"));
    EXPECT_TRUE(xParams().isEmpty());
    EXPECT_FALSE(rec.blnLinkPeakLimiterCh1);
    EXPECT_EQ(rec.intLinkFactorPeakLimiterCh1, 8);
    tick(w, "chkPeakLink");
    // Ticking the link sends the attack again although it has not changed, and after it the
    // release worked out from it: 10 * 8 = 80.
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(Attack, 1, 10), wire(Release, 1, 80)}));
    EXPECT_TRUE(rec.blnLinkPeakLimiterCh1);
    EXPECT_FALSE(child<QLineEdit>(w, "txtReleaseTime")->isEnabled());
    EXPECT_TRUE(child<QComboBox>(w, "cmbPeakLinkFactor")->isEnabled());
    settleAll();
    enter(w, "txtAttackTimePeakLimiter", QStringLiteral("300"));
    // 300 * 8 would be 2400, but the peak release ends at 2000; the limited value is the one sent,
    // shown and stored.
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(Attack, 1, 300), wire(Release, 1, 2000)}));
    EXPECT_EQ(text(w, "txtReleaseTime"), QStringLiteral("2000"));
    EXPECT_EQ(peak().ReleaseTime(), 2000);
    settleAll();

    // Power: ticked first with X2, then X64 chosen.
    tick(w, "chkPowerLink");
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(PowerAttack, 1, 800), wire(PowerRelease, 1, 1600)}));
    settleAll();
    chooseFactor(w, "cmbPowerLinkFactor", QStringLiteral("X64"));
    // 800 * 64 would be 51200, so the power release stops at its own limit of 32000. Choosing a
    // factor while the link is ticked sends both times at once, unlike the peak factor above,
    // chosen before the tick.
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(PowerAttack, 1, 800), wire(PowerRelease, 1, 32000)}));
    EXPECT_TRUE(rec.blnLinkPowerLimiterCh1);
    EXPECT_EQ(rec.intLinkFactorPowerLimiterCh1, 64);
    settleAll();
    enter(w, "txtAttackTimePower", QStringLiteral("1000"));
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(PowerAttack, 1, 1000), wire(PowerRelease, 1, 32000)}));
    settleAll();

    // Unticking sends no time, keeps the factor and frees the release box.
    tick(w, "chkPeakLink");
    EXPECT_TRUE(xParams().isEmpty());
    EXPECT_FALSE(rec.blnLinkPeakLimiterCh1);
    EXPECT_EQ(rec.intLinkFactorPeakLimiterCh1, 8);
    EXPECT_TRUE(child<QLineEdit>(w, "txtReleaseTime")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "cmbPeakLinkFactor")->isEnabled());

    // The links travel with the record: a second window of the channel shows them.
    delete w;
    frmLimiter *again = open();
    EXPECT_FALSE(child<QCheckBox>(again, "chkPeakLink")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(again, "chkPowerLink")->isChecked());
    EXPECT_EQ(child<QComboBox>(again, "cmbPowerLinkFactor")->currentText(), QStringLiteral("X64"));
    EXPECT_FALSE(child<QLineEdit>(again, "txtReleaseTimePower")->isEnabled());
    EXPECT_TRUE(xParams().isEmpty());
}

TEST_F(LimiterWindowTest, TogglesSendTheStateTheyAreAboutToShow)
{
    // Channel 2 is used here, so the expected messages also prove that the window's channel goes
    // into them.
    frmLimiter *w = open(2);
    click(w, "chkEnablePeakLimiter");
    click(w, "chkEnablePowerLimiter");
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(LimiterOn, 2, 1), wire(PowerOn, 2, 1)}));
    EXPECT_TRUE(peak(2).Enable());
    // The peak limiter's state is stored twice, in its own settings and as a flag of the channel,
    // and both have to follow the click.
    EXPECT_TRUE(storedChannel(2).EnableLimiter());
    EXPECT_TRUE(storedChannel(2).EnablePowerLimiter());
    EXPECT_TRUE(child<PicToggle>(w, "chkEnablePeakLimiter")->Value());

    // Automatic time is kept by the program only; lit when the window opens.
    click(w, "chkAutoTime");
    // The toggle starts lit, so the first click switches it off.
    EXPECT_FALSE(peak(2).AutoTime());
    click(w, "chkAutoTime");
    EXPECT_TRUE(peak(2).AutoTime());
    click(w, "chkAutoTime");
    EXPECT_FALSE(peak(2).AutoTime());
    EXPECT_FALSE(child<PicToggle>(w, "chkAutoTime")->Value());
    delete w;
    w = open(2);
    // The stored value was left at false, yet the new window shows the toggle lit: its state is
    // not loaded on opening, while the peak limiter's is.
    EXPECT_TRUE(child<PicToggle>(w, "chkAutoTime")->Value());
    EXPECT_TRUE(child<PicToggle>(w, "chkEnablePeakLimiter")->Value()) << "filled from the stored settings";

    // Not yet initialised: a click only flips the toggle.
    w->setInitialized(false);
    // The toggle was on and turns off on the screen alone; no message follows.
    click(w, "chkEnablePeakLimiter");
    EXPECT_TRUE(xParams().isEmpty());
    EXPECT_FALSE(child<PicToggle>(w, "chkEnablePeakLimiter")->Value());
}

TEST_F(LimiterWindowTest, ArrowKeysStepTheValuesAndSend)
{
    frmLimiter *w = open();
    const struct
    {
        const char *box;
        Qt::Key key;
        const char *shown;
        QList<QByteArray> sent;
    } cases[] = {
        {"txtAttackTimePeakLimiter", Qt::Key_Up, "11", {wire(Attack, 1, 11)}},
        {"txtReleaseTime", Qt::Key_Down, "90", {wire(Release, 1, 90)}},
        {"txtReleaseTimePower", Qt::Key_Up, "4010", {wire(PowerRelease, 1, 4010)}},
        {"txtPeakMaxOut", Qt::Key_Up, "153", {wire(Threshold, 1, 153)}},
        {"txtPeakMaxOut", Qt::Key_Down, "148", {wire(Threshold, 1, 148)}},
        {"txtPowerMaxOut", Qt::Key_Down, "290", {wire(PowerThreshold, 1, 290)}},
        {"txtAttackTimePower", Qt::Key_Up, "810", {wire(PowerAttack, 1, 810)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        key(w, c.box, c.key);
        EXPECT_EQ(text(w, c.box), QString::fromLatin1(c.shown));
        EXPECT_EQ(xParams(), c.sent);
        // Everything is editable again afterwards.
        for (const char *b : {"txtAttackTimePeakLimiter", "txtReleaseTime", "txtAttackTimePower",
                              "txtReleaseTimePower", "txtPeakMaxOut", "txtPowerMaxOut"})
            EXPECT_TRUE(child<QLineEdit>(w, b)->isEnabled()) << b;
        EXPECT_TRUE(child<VexaSlider>(w, "sldMaxOut")->isEnabled());
        settleAll();
    }

    // Before the window holds the settings only the power boxes' steps send.
    w->setInitialized(false);
    key(w, "txtAttackTimePeakLimiter", Qt::Key_Up);
    key(w, "txtPeakMaxOut", Qt::Key_Down);
    EXPECT_TRUE(xParams().isEmpty());
    // The steps start from what the table left behind: 290 W goes up to 300 and 810 ms down to
    // 800.
    key(w, "txtPowerMaxOut", Qt::Key_Up);
    key(w, "txtAttackTimePower", Qt::Key_Down);
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(PowerThreshold, 1, 300), wire(PowerAttack, 1, 800)}));
    w->setInitialized(true);
    settleAll();

    // A linked power attack step sends the release too.
    tick(w, "chkPowerLink");
    // Ticking the link sends both times by itself; settling removes those messages so that only
    // the step's are compared.
    settleAll();
    key(w, "txtAttackTimePower", Qt::Key_Up);
    // The step goes from 800 to 810, and the default factor X2 makes the release 1620.
    EXPECT_EQ(xParams(), (QList<QByteArray>{wire(PowerAttack, 1, 810), wire(PowerRelease, 1, 1620)}));
    // A step leaves the boxes editable when it is done, but a release box that is locked by the
    // link has to stay locked.
    EXPECT_FALSE(child<QLineEdit>(w, "txtReleaseTimePower")->isEnabled()) << "still linked";
}

// An arrow key steps from what the box shows, in the locale's form.
TEST_F(LimiterWindowTest, ArrowKeysStepFromTheShownValueInEveryLocale)
{
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        // The locale has to be in force before the window is opened, since the boxes are filled in
        // its form; it lasts until the end of this round.
        const testenv::ProgramLocale locale(lang);
        frmLimiter *w = open();
        settleAll();
        key(w, "txtAttackTimePeakLimiter", Qt::Key_Up);
        EXPECT_EQ(platform::leadingValue(text(w, "txtAttackTimePeakLimiter")), 11);
        EXPECT_EQ(xParams(), QList<QByteArray>{wire(Attack, 1, 11)});
        settleAll();
        // Going back down to 10 is more than a second check: every round expects to step from 10
        // to 11, so each must leave the attack as it found it.
        key(w, "txtAttackTimePeakLimiter", Qt::Key_Down);
        EXPECT_EQ(platform::leadingValue(text(w, "txtAttackTimePeakLimiter")), 10);
        EXPECT_EQ(xParams(), QList<QByteArray>{wire(Attack, 1, 10)});
        settleAll();
        // The threshold's box is written in the locale's form.
        const auto threshold = [&] { return static_cast<int>(platform::leadingValue(text(w, "txtPeakMaxOut"))); };
        const int before = threshold();
        key(w, "txtPeakMaxOut", Qt::Key_Down);
        EXPECT_LT(threshold(), before);
        // The message has to carry the very value that the box shows after the step, whatever the
        // locale.
        EXPECT_EQ(xParams(), QList<QByteArray>{wire(Threshold, 1, threshold())});
        settleAll();
        key(w, "txtPeakMaxOut", Qt::Key_Up);
        EXPECT_EQ(threshold(), before);
        EXPECT_EQ(xParams(), QList<QByteArray>{wire(Threshold, 1, threshold())});
        settleAll();
    }
}

// Under a locale of other digits the window shows one digit system, the
// locale's: the boxes, the numbers of both scales, the meter's marks and the R
// out read-out. The boxes read back as the values they were filled with, and
// numbers typed in the locale's digits are taken (no beep) and sent.
TEST_F(LimiterWindowTest, EveryNumberInTheLocalesDigitsAndTheBoxesReadBack)
{
    qint16 channel = 0;
    for (const char *lang : {"ar_EG.UTF-8", "fa_IR.UTF-8"}) {
        SCOPED_TRACE(lang);
        const testenv::ProgramLocale locale(lang);
        const QChar zero = QLocale().zeroDigit().at(0);
        // Each locale gets a channel of its own, because the edits at the end of a round change
        // the release and the power that the next round expects to find unedited.
        ++channel;
        frmLimiter *w = open(channel);
        ASSERT_NE(w, nullptr);
        // The fader is moved and readings are set so that these texts contain digits; the reading
        // boxes would otherwise show only "-".
        moveFader(w, "sldROut", 37);
        w->SetLimiterParameters(4.2, 650, 3.1);
        // Groups the shown texts by the zero of the digit system they use. Exactly one key, the
        // locale's own zero, means that no text has fallen back to other digits.
        const auto systems = testenv::digitSystems(testenv::shownTexts(w));
        EXPECT_EQ(systems.keys(), QList<QChar>{zero}) << testenv::describe(systems).toStdString();
        QStringList scales;
        // The scales paint their numbers themselves and have no text to read, so each reports what
        // it has drawn through a property. The peak scale puts a blank before its 100, and the
        // search includes it.
        for (const char *painted : {"sclPeak", "sclPower", "ScaleNumbers"})
            scales += child<QWidget>(w, painted)->property("shownTexts").toStringList();
        EXPECT_TRUE(scales.contains(QLatin1Char(' ') + platform::localeWhole(100))) << scales.join(u'|').toStdString();
        EXPECT_TRUE(scales.contains(platform::localeWhole(4000))) << scales.join(u'|').toStdString();
        EXPECT_EQ(child<QLabel>(w, "lblROut")->text(), platform::localeWhole(37));

        const struct
        {
            const char *box;
            double value;
        } filled[] = {{"txtPeakMaxOut", 153},        {"txtPowerMaxOut", 300},     {"txtAttackTimePeakLimiter", 10},
                      {"txtReleaseTime", 100},       {"txtAttackTimePower", 800}, {"txtReleaseTimePower", 4000}};
        for (const auto &f : filled) {
            double back = 0;
            EXPECT_TRUE(platform::numericValue(text(w, f.box), &back)) << f.box;
            EXPECT_EQ(back, f.value) << f.box;
        }

        // The counter is not reset between rounds, so the beeps are compared with the number
        // before typing.
        const int beepsBefore = beeps;
        enter(w, "txtReleaseTime", platform::localeDigits(u"1234"));
        EXPECT_EQ(beeps, beepsBefore) << "the locale's digits are typed without a beep";
        // The typed 1234 is brought to the 10 ms step, giving 1230 as with ordinary digits, and is
        // then written back in the locale's digits.
        EXPECT_EQ(text(w, "txtReleaseTime"), platform::localeWhole(1230));
        EXPECT_EQ(xParams(), QList<QByteArray>{wire(Release, channel, 1230)});
        settleAll();
        enter(w, "txtPowerMaxOut", platform::localeDigits(u"205"));
        EXPECT_EQ(text(w, "txtPowerMaxOut"), platform::localeWhole(210));
        EXPECT_EQ(xParams(), QList<QByteArray>{wire(PowerThreshold, channel, 210)});
        settleAll();
    }
}

TEST_F(LimiterWindowTest, EditBoxesTakeOnlyNumbersAndBeepInTheTimeBoxes)
{
    frmLimiter *w = open();
    QLineEdit *release = child<QLineEdit>(w, "txtReleaseTime");
    release->clear();
    // The "x" and the blank are refused with one beep each; the comma passes as a decimal mark.
    QTest::keyClicks(release, QStringLiteral("1x2 3,4"));
    EXPECT_EQ(release->text(), QStringLiteral("123,4"));
    EXPECT_EQ(beeps, 2);
    QLineEdit *maxOut = child<QLineEdit>(w, "txtPowerMaxOut");
    maxOut->clear();
    // The two letters are dropped and the minus sign is accepted; the range is not applied while
    // typing but only when the entry is taken over.
    QTest::keyClicks(maxOut, QStringLiteral("-2a0b0"));
    EXPECT_EQ(maxOut->text(), QStringLiteral("-200"));
    EXPECT_EQ(beeps, 2) << "the maximum-output boxes drop keys silently";
    EXPECT_TRUE(xParams().isEmpty()) << "nothing is sent before the box is left";
}

TEST_F(LimiterWindowTest, LiveReadingsShowOnTheTextsAndTheMeter)
{
    frmLimiter *w = open();
    inBothLocales([&](const QLocale &l) {
        const struct
        {
            double value;
            double shown;
            qint16 level;
        } cases[] = {{6.5, 6.5, 6}, {7.5, 7.5, 7}, {8.5, 8.5, 7}, {9.5, 9.5, 8}, {12.5, 12.5, 9},
                     {13.4, 13.4, 10}, {40, 40, 10}, {0.04, 0, 0}};
        // The text has one decimal, so 0.04 shows as 0.0. The meter's levels fit halves going to
        // the even number first: 7.5 and 8.5 both become 8 and light level 7. Level 10 is the top,
        // reached at 13.4 and kept at 40.
        for (const auto &c : cases) {
            w->SetGainReduction(c.value);
            EXPECT_EQ(text(w, "txtGainReduction"), l.toString(c.shown, 'f', 1)) << c.value;
            EXPECT_EQ(child<vexalevmon>(w, "lvlGainReduction")->Tensione(), c.level) << c.value;
        }
        // A negative reading is handed to the meter as it is; the meter refuses it.
        QSignalSpy refused(child<vexalevmon>(w, "lvlGainReduction"), &vexalevmon::VOutofRange);
        w->SetGainReduction(-3);
        EXPECT_EQ(text(w, "txtGainReduction"), l.toString(-3.0, 'f', 1));
        EXPECT_EQ(refused.size(), 1);
        w->SetLimiterParameters(2.5, 1200, 1.5);
        EXPECT_EQ(text(w, "txtGainReduction"), l.toString(2.5, 'f', 1));
        EXPECT_EQ(text(w, "txtPowerOut"), QStringLiteral("1200"));
        // The headroom is written with as many decimals as it needs, the gain reduction always
        // with one, and the output power here without a decimal.
        EXPECT_EQ(text(w, "txtOverHead"), l.toString(1.5, 'g', 15));
    });
}

TEST_F(LimiterWindowTest, ReadingsOfTheAmplifierReachTheWindowsOfTheirChannels)
{
    frmLimiter *w1 = open(1);
    frmLimiter *w2 = open(2);
    // Channel 1 cells from 256, channel 2 from 512: gain reduction (tenths of
    // a dB), output power (W), headroom (tenths of a dB).
    amp->dsp().setCell(256 + 54, 35);
    amp->dsp().setCell(256 + 59, 480);
    amp->dsp().setCell(256 + 60, 62);
    amp->dsp().setCell(512 + 54, 120);
    amp->dsp().setCell(512 + 59, 1500);
    // Cells are unsigned 16-bit words, so -5 is stored as 65531; it has to be read back as a
    // signed number to show -0.5.
    amp->dsp().setCell(512 + 60, static_cast<quint16>(-5));
    // The request returns before the readings are there; moving the clock by 50 ms lets the
    // answers arrive and reach the windows.
    probe().dsp().GetAllDspLimiterParamAsinck(kId);
    clock->advance(50);
    EXPECT_EQ(text(w1, "txtGainReduction"), QStringLiteral("3.5"));
    EXPECT_EQ(text(w1, "txtPowerOut"), QStringLiteral("480"));
    EXPECT_EQ(text(w1, "txtOverHead"), QStringLiteral("6.2"));
    EXPECT_EQ(child<vexalevmon>(w1, "lvlGainReduction")->Tensione(), 4);
    EXPECT_EQ(text(w2, "txtGainReduction"), QStringLiteral("12.0"));
    EXPECT_EQ(text(w2, "txtPowerOut"), QStringLiteral("1500"));
    EXPECT_EQ(text(w2, "txtOverHead"), QStringLiteral("-0.5"));
    EXPECT_EQ(child<vexalevmon>(w2, "lvlGainReduction")->Tensione(), 9);

    // A gain reduction alone goes to its channel's window only.
    amp->dsp().setCell(512 + 54, 70);
    qint16 channel = 2;
    probe().dsp().GetGainreductionAsinck(kId, channel);
    clock->advance(50);
    EXPECT_EQ(text(w2, "txtGainReduction"), QStringLiteral("7.0"));
    EXPECT_EQ(text(w1, "txtGainReduction"), QStringLiteral("3.5"));
}

TEST_F(LimiterWindowTest, SettingsChangedAtTheAmplifierAreShownAfterTheirReadBack)
{
    frmLimiter *w1 = open(1);
    frmLimiter *w2 = open(2);
    // The last argument is the new value in hexadecimal: 0064 is 100, 0019 is 25 and 0320 is 800.
    // The values are set at the amplifier itself, so the program learns of them only through the
    // read-back.
    amp->dsp().set("03", "8300", "0064");  // channel 1 threshold 100 V
    amp->dsp().set("03", "8400", "0019");  // attack 25 ms
    amp->dsp().set("03", "8D00", "0001");  // power limiter on
    amp->dsp().set("03", "8E01", "0320");  // channel 2 power threshold 800 W
    readBlock(1);
    EXPECT_EQ(dspEvents.count(QStringLiteral("DspStatusChanged")), 1);
    EXPECT_EQ(text(w1, "txtPeakMaxOut"), QStringLiteral("100"));
    // 100 V is 90 steps above the minimum of 10 V.
    EXPECT_EQ(child<VexaSlider>(w1, "sldMaxOut")->Value(), 90);
    EXPECT_EQ(text(w1, "txtAttackTimePeakLimiter"), QStringLiteral("25"));
    EXPECT_TRUE(child<PicToggle>(w1, "chkEnablePowerLimiter")->Value());
    readBlock(2);
    EXPECT_EQ(text(w2, "txtPowerMaxOut"), QStringLiteral("800"));
    EXPECT_EQ(text(w1, "txtPeakMaxOut"), QStringLiteral("100")) << "each window shows its own channel";
    EXPECT_TRUE(w1->Initialized());
    // Other messages may have been recorded, so only those with the 03H prefix, which the settings
    // sent to this amplifier carry, are ruled out.
    for (const QByteArray &p : xParams())
        EXPECT_FALSE(p.startsWith("03H")) << "a fill sends nothing: " << p.constData();
}

TEST_F(LimiterWindowTest, ClosingSendsAnUnconfirmedEditStopsThePollAndKeepsThePosition)
{
    // The position is kept in the layout file, so the file has to be named before the window
    // closes.
    LayoutIni.setFileName(platform::programFilePath(QStringLiteral("layout.lyt")));
    QPointer<frmLimiter> w = open();
    w->move(120, 90);
    QLineEdit *release = child<QLineEdit>(w, "txtReleaseTime");
    release->setFocus();
    release->selectAll();
    QTest::keyClicks(release, QStringLiteral("700"));
    // The edit must still be open in the focused box: no Enter was pressed, so closing the window
    // is what has to send it.
    ASSERT_EQ(w->focusWidget(), release);
    w->close();
    // Closing only schedules the deletion; handling the deferred deletes here makes it happen,
    // which the null pointer then confirms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(xParams(), QList<QByteArray>{wire(Release, 1, 700)});
    EXPECT_EQ(peak().ReleaseTime(), 700);
    for (const udtCheckGainReduction &c : probe().gainReductionChecks())
        EXPECT_FALSE(c.intIdDevice == kId && c.intChannel == 1);
    QString left, top;
    // The section name is made of the form's name, the amplifier's id 4 and channel 1, so each
    // window has its own position.
    EXPECT_TRUE(LayoutIni.GetKey(QStringLiteral("frmLimiter-4-1"), QStringLiteral("Left"), left));
    EXPECT_TRUE(LayoutIni.GetKey(QStringLiteral("frmLimiter-4-1"), QStringLiteral("Top"), top));
    // The file holds twips and not pixels, hence the conversion and rounding before the
    // comparison.
    EXPECT_EQ(left.toInt(), qRound(twips::fromPixelsX(120)));
    EXPECT_EQ(top.toInt(), qRound(twips::fromPixelsY(90)));

    // Opened again, it comes back where it was.
    w = open();
    EXPECT_EQ(w->pos(), QPoint(120, 90));
    EXPECT_EQ(text(w, "txtReleaseTime"), QStringLiteral("700"));
    // The layout file object is shared by the whole program, so its name is cleared for the tests
    // that follow.
    LayoutIni.setFileName(QString());
}

TEST_F(LimiterWindowTest, AWindowClosedWhileItsSendWaitsIsNotTouched)
{
    QPointer<frmLimiter> w = open();
    // An amplifier that does not answer keeps the send waiting for a reply, which gives the timer
    // the time to close the window in the middle of it.
    ampsim::Fault silent;
    silent.silent = true;
    amp->setFault(silent);
    platform::Timer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &platform::Timer::timeout, [&] {
        if (w)
            w->close();
        // The deletion is carried out at once, inside the timer's call, so the waiting send really
        // comes back to a window that no longer exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    closer.start(300);
    // Linked: the release would follow the attack, if the window were still there.
    child<QCheckBox>(w, "chkPeakLink")->setChecked(true);
    QLineEdit *attack = child<QLineEdit>(w, "txtAttackTimePeakLimiter");
    attack->setText(QStringLiteral("50"));
    // Enter pressed (its release would reach a box that is gone).
    QTest::keyPress(attack, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    QList<QByteArray> sent = xParams();
    // The attack is repeated while no answer comes, so all of its copies are removed; a release
    // that was still sent would be left over.
    sent.removeAll(wire(Attack, 1, 50));
    EXPECT_TRUE(sent.isEmpty()) << "only the attack went out (with its tries)";
    amp->clearFault();
    EXPECT_TRUE(control->SetDSPChLimiterDecay(kId, 1, 500)) << "the control goes on working";
}

TEST_F(LimiterWindowTest, ARecordWithoutSettingsLeavesTheWindowAsItIs)
{
    // The window is built directly, without ShowDSPLimiter, so id, channel and model have to be
    // set by hand before the settings are handed over.
    frmLimiter w(control.get());
    w.setAmplifierId(9);
    w.setChannel(1);
    w.setAmplifierType(Device_Model::MODEL_TAVO);
    w.SetDspSettings(Amplifiers{});
    EXPECT_EQ(w.peakMinOut(), 10.0);
    EXPECT_EQ(w.peakMaxOut(), 250.0) << "a family without a peak range keeps the design's";
    EXPECT_EQ(child<QLineEdit>(&w, "txtPeakMaxOut")->text(), QStringLiteral("250"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtPowerMaxOut")->text(), QStringLiteral("200"));
    // An empty record does not count as a fill, so the window stays uninitialised and keeps the
    // values of its design.
    EXPECT_FALSE(w.Initialized());

    const struct
    {
        Device_Model model;
        double top;
    } ranges[] = {{Device_Model::MODEL_R5_Amplifier, 200}, {Device_Model::MODEL_R4_Amplifier, 169},
                  {Device_Model::MODEL_R3_Amplifier, 153}, {Device_Model::MODEL_R2_Amplifier, 125},
                  {Device_Model::MODEL_R6_Amplifier, 225}, {Device_Model::Model_R1_Amplifier, 165}};
    for (const auto &r : ranges) {
        frmLimiter f(control.get());
        f.setAmplifierType(r.model);
        EXPECT_EQ(f.peakMaxOut(), r.top);
        // The same stored record is used for every model, so a difference in the slider's top
        // comes from the model alone: 225 V gives 215 steps, 125 V gives 115.
        f.SetDspSettings(record(kId));
        EXPECT_EQ(child<VexaSlider>(&f, "sldMaxOut")->Valori(), static_cast<qint16>(r.top - 10));
    }
}

TEST_F(LimiterWindowTest, ModeAndOutputImpedanceStayInTheWindow)
{
    frmLimiter *w = open();
    auto options = w->findChildren<QRadioButton *>(QStringLiteral("optMode"));
    ASSERT_EQ(options.size(), 2);
    // Both option buttons have the same object name and the order in which they are found is not
    // relied on, so their text decides which is which.
    QRadioButton *manual = options[0]->text() == QStringLiteral("Manual") ? options[0] : options[1];
    QRadioButton *off = manual == options[0] ? options[1] : options[0];
    EXPECT_FALSE(child<QLabel>(w, "lblWarning")->isVisible());
    QTest::mouseClick(manual, Qt::LeftButton);
    EXPECT_TRUE(child<QLabel>(w, "lblWarning")->isVisible());
    EXPECT_EQ(child<QLabel>(w, "lblWarningMessage")->text(), QStringLiteral("Bandwith is limited to <400Hz"));
    moveFader(w, "sldROut", 37);
    EXPECT_EQ(child<QLabel>(w, "lblROut")->text(), QStringLiteral("37"));
    w->SetLimiterParameters(4.2, 650, 3.1);
    // Setting the box directly only changes the picture; the check at the end confirms that
    // neither it nor the mode and impedance controls sent anything.
    child<QCheckBox>(w, "chkPowerLink")->setChecked(true);
    testenv::saveScreenshot(w, QStringLiteral("frmLimiter_manual_mode"));
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_FALSE(child<QLabel>(w, "lblWarningMessage")->isVisible());
    EXPECT_TRUE(xParams().isEmpty());
}

// ---- over UDP on loopback, on the real clock ----------------------------------

namespace {

// Runs the real control against an emulated amplifier over UDP sockets of this machine. Time is
// real here, so answers have to be waited for with a limit and cannot be fetched by moving a
// clock.
class LimiterUdpTest : public ::testing::Test
{
protected:
    // The texts the tests compare are those of the C locale.
    const testenv::ProgramLocale m_cLocale{"C"};

    // The amplifier and the broadcast listener must be up before the search starts, since the
    // search is answered by them. Only when the protocol has found a channel for the amplifier is
    // the device added and connected; an ASSERT that fails on the way ends the set-up and the test
    // is not run.
    void SetUp() override
    {
        // The amplifier, the broadcast listener and the protocol's remote side all share this
        // port; the program's local side gets another free one.
        port = testenv::freeUdpPort();
        ASSERT_NE(bus.addAmplifier(kAmp, QHostAddress(QStringLiteral("127.0.0.31")), port, ampsim::Family::RSeries),
                  nullptr);
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.251")), port));
        control = std::make_unique<ocxTeranox>();
        clsProtocol &p = *control->ProtocollClass();
        p.setNetworkAliveQuery(&net);
        p.setBroadcastAddress(QStringLiteral("127.0.0.251"));
        p.setDefaultLocalPort(testenv::freeUdpPort());
        p.setDefaultRemotePort(port);
        control->setUseSocket(true);
        control->setOnLine(true);
        p.FindEthAmplifier(kAmp);
        ASSERT_TRUE(platform::waitUntil([&] { return !p.GetChannelForDevice(kAmp).isEmpty(); }, 2000));
        control->AddDevice(kAmp, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
        control->Connect(kAmp, true);
        // Passes the control's limiter events on to the open windows; the readings in the test
        // below come back along this way.
        ForwardLimiterEvents(*control, control.get());
    }
    // The windows work with the control, so they are deleted before it is.
    void TearDown() override
    {
        for (QWidget *w : platform::OpenWindows::list())
            delete w;
        control.reset();
    }

    static constexpr qint16 kAmp = 31;
    quint16 port = 0;
    ampsim::UdpBus bus;
    FakeNetworkAlive net;
    // Declared last, so that it would also be destroyed first: the protocol holds a pointer to net
    // and talks to the amplifier on bus.
    std::unique_ptr<ocxTeranox> control;
};

} // namespace

TEST_F(LimiterUdpTest, EditsReachTheAmplifierAndItsReadingsComeBack)
{
    frmLimiter *w = ShowDSPLimiter(*control, nullptr, kAmp, 2, QStringLiteral("R3 DSP"), QStringLiteral("FOH"));
    ampsim::Amplifier &a = *bus.amplifier(kAmp);
    QLineEdit *threshold = w->findChild<QLineEdit *>(QStringLiteral("txtPowerMaxOut"));
    threshold->setText(QStringLiteral("1234"));
    QTest::keyClick(threshold, Qt::Key_Return);
    QTest::mouseClick(w->findChild<PicToggle *>(QStringLiteral("chkEnablePeakLimiter")), Qt::LeftButton);
    // The amplifier's block is read without waiting, so both edits must have arrived by the time
    // the key press and the click return.
    const QByteArray block = a.dsp().block("channel2");
    // The typed 1234 is brought to the 10 W step, so the amplifier holds 1230.
    EXPECT_EQ(blockNumber(block, 22), 1230);
    EXPECT_EQ(block.at(5), 1) << "peak limiter on";

    a.dsp().setCell(512 + 54, 55);
    a.dsp().setCell(512 + 59, 900);
    a.dsp().setCell(512 + 60, 31);
    // The answer comes later over the socket. The output power is the text waited for; the window
    // gets all three readings in a single call, so the other two can be checked straight
    // afterwards.
    ocxTeranoxProbe(*control).dsp().GetAllDspLimiterParamAsinck(kAmp);
    QLineEdit *power = w->findChild<QLineEdit *>(QStringLiteral("txtPowerOut"));
    ASSERT_TRUE(platform::waitUntil([&] { return power->text() == QStringLiteral("900"); }, 3000));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("txtGainReduction"))->text(), QStringLiteral("5.5"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("txtOverHead"))->text(), QStringLiteral("3.1"));
    testenv::saveScreenshot(w, QStringLiteral("frmLimiter_live"));
}
