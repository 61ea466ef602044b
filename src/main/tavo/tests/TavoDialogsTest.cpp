// The TAVO dialogs against the emulated TAVO amplifier: the access codes (a
// setting, checked exactly), the spare limiters, the virtual loudspeaker and
// pressure model dialogs (their checks, the values that reach the amplifier,
// what a refused safe mode and an error leave behind) and the advanced
// parameters' forty sends.
#include "TavoWindowFixture.h"

#include "LocaleNumber.h"
#include "ProgramLocale.h"
#include "public/Public.h"
#include "ServicePassword.h"
#include "TAVOLimiter.h"
#include "TAVOLimiters.h"
#include "tavo/TavoAccessCode.h"
#include "ThieleSmallLSParams.h"
#include "Ui.h"
#include "controls/ctlStatusButton.h"
#include "tavo/frmAdvancedTavoParameters.h"
#include "tavo/frmLoudspeaker.h"
#include "tavo/frmPressureMode.h"
#include "tavo/frmTavoDebug.h"
#include "tavo/frmTavoPassword.h"

#include <ProgramFolder.h>
#include <ProgramLook.h>
#include <Timer.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFile>
#include <QLabel>

#include <cmath>

using namespace tavotest;
using namespace tavoeditors;

namespace {

// Drives the real dialogs through their boxes and buttons, then compares three views of one
// result: the texts on screen, the requests the emulated amplifier received and the setting read
// back from stored(). The helpers open a dialog either through the amplifier window, with the
// modal run replaced, or directly. Tests that count requests call settle() or clear the
// amplifier's record just before the click they measure, so moving or dropping that call changes
// the count. Where a dialog may be deleted by closing, it is held by QPointer and its texts are
// copied before the click.
class TavoDialogTest : public TavoWindowTest
{
protected:
    // isHidden() reads the label's own flag, so the answer stays right when the dialog around it
    // has already closed; isVisible() would then be false in either case.
    bool errorShown(QWidget *d) const { return !child<QLabel>(d, "lblError")->isHidden(); }
    // Opens the one loudspeaker dialog as the TAVO window does; returns it shown.
    frmLoudspeaker *openLoudspeaker()
    {
        frmAmpTAVO *w = open();
        QPointer<frmLoudspeaker> shown;
        // Stands in for the blocking modal run: it records the dialog, shows it and returns at
        // once, so the click below comes back to the test. The cast gives null for a dialog of
        // another type, which is why callers assert the returned pointer.
        modalRunner() = [&](QDialog *d) {
            shown = qobject_cast<frmLoudspeaker *>(d);
            d->show();
        };
        click(w, "imgLoudSpeaker");
        // The modal run ended with the click; the dialog stays up for the test.
        if (shown)
            shown->show();
        settle();
        return shown;
    }
    frmPressureMode *openPressure()
    {
        frmAmpTAVO *w = open();
        QPointer<frmPressureMode> shown;
        modalRunner() = [&](QDialog *d) {
            shown = qobject_cast<frmPressureMode *>(d);
            d->show();
        };
        w->setEnabled(true);
        // Calls the picture's click handler directly instead of sending a mouse click as
        // openLoudspeaker() does. The handler runs the dialog through the runner set above, so the
        // pointer is filled when it returns.
        w->imgPressureMode_Click();
        settle();
        return shown;
    }
    // A stored setting within every range of the advanced dialog, so that only
    // what a test types decides.
    TAVOChannelSetting &storeWithinEveryRange()
    {
        TAVOChannelSetting &s = storedForEdit();
        // The reference is const, yet the limiters behind it can still be written, because its
        // getters hand out pointers to them. The loops and lines below change the stored setting
        // itself.
        const TAVOLimiters &l = *s.TAVOLimiter();
        for (const auto &limiter : {l.CurrentLimiter(), l.PowerLimiter(), l.CurrentClamp(), l.ClipLimiter()}) {
            limiter->setThreshold(20);
            limiter->setAttackTime(10);
            limiter->setDecayTime(10);
        }
        l.ThermalLimiter()->setThreshold(70);
        l.ThermalLimiter()->setGainFactor(1000);
        l.SpareLimiter1()->setThreshold(10);
        l.SpareLimiter1()->setDecayTime(50);
        // The excursion gain box works in thousands: 10000 here shows as 10, and 12,5 typed there
        // goes out as 12500.
        l.SpareLimiter1()->setGainFactor(10000);
        s.setOverCurrentProtection(50);
        s.setEnergySaveThreshold(50);
        s.setEnergySaveSleepingTimes(30);
        s.setRp(200);
        s.setSafeModeThreshold(50);
        s.setGateAttenuation(10);
        s.setGateHoldTime(100);
        s.setGateThreshold(10);
        return s;
    }
    // The loudspeaker dialog opened on the model of storeModel(), as the
    // amplifier holds it.
    frmLoudspeaker *openOnKnownModel()
    {
        storeModel(*storedForEdit().SpeakerMode());
        settle();
        return openLoudspeaker();
    }
    // Where the operator types the locale's decimal separator or another
    // digit system.
    static constexpr const char *kTypedLocales[] = {"C", "it_IT.UTF-8", "ar_EG.UTF-8"};
    // The texts of the loudspeaker dialog's boxes.
    static QMap<QString, QString> boxTexts(QWidget *d)
    {
        QMap<QString, QString> out;
        for (const QLineEdit *e : d->findChildren<QLineEdit *>())
            out[e->objectName()] = e->text();
        return out;
    }
    // The values of the TAVO parameters the emulated amplifier received since
    // it last forgot, in the order they came.
    QList<float> receivedValues() const
    {
        QList<float> out;
        for (const ampsim::Request &r : amp->requests()) {
            // Other commands and parameter groups are passed over. The number is in the last eight
            // characters of the request, after the address.
            if (r.command == 'x' && r.params.startsWith("04H"))
                out.append(floatOfText(r.params.right(8)));
        }
        return out;
    }
    // An accepted Ok: the safe-mode request and the thirteen model values
    // reached the amplifier, each as its box showed it (to the box's decimals).
    void expectModelReceivedAsShown(const QMap<QString, QString> &shown)
    {
        // The order is the order in which the dialog sends, not that of the boxes on screen. Entry
        // i is compared with received value i + 1, so a change to the send order must be made here
        // too.
        static const char *const sent[] = {"txtECMES",        "txtELCes",      "txtERes",  "txtEMBl", "txtEMCms",
                                           "txtEMMms",        "txtEMRms",      "txtLSSoundSpeed",     "txtLSROMedium",
                                           "txtLSSPL",        "txtERe",        "txtEMSd",  "txtLSEff"};
        const QList<float> got = receivedValues();
        // An ASSERT inside a helper ends only this helper, not the calling test. It is needed here
        // because the loop indexes got up to 13.
        ASSERT_EQ(got.size(), 14) << "safe mode and the thirteen values";
        const QChar point = QLocale().decimalPoint().front();
        for (int i = 0; i < 13; ++i) {
            const QString text = shown.value(QString::fromLatin1(sent[i]));
            const double value = ParseLocaleNumber(text);
            const qsizetype at = text.indexOf(point);
            // Counts the digits after the locale's decimal separator; a text without one has 0
            // decimals and so a tolerance of about 0.5.
            const int decimals = at < 0 ? 0 : static_cast<int>(text.size() - at - 1);
            // Half a unit of the last shown decimal, plus a millionth of the value for single
            // precision. For 18.3500 that is 0.00005 + 0.00001835, so the received value may
            // differ by about 0.000068.
            EXPECT_NEAR(got[i + 1], value, 0.5 * std::pow(10.0, -decimals) + std::fabs(value) * 1e-6)
                << sent[i] << " shows " << text.toStdString();
        }
    }
    frmAdvancedTavoParameters *openAdvanced()
    {
        // Uses the dialog's own instance() and shows it without a modal run. The firmware text
        // handed over below is what lblFwVer must show.
        frmAdvancedTavoParameters *d = frmAdvancedTavoParameters::instance();
        d->setChannel(1);
        d->setAmplifierId(kId);
        d->SetParameters(stored(), QStringLiteral("TAVO 1.04"));
        d->show();
        settle();
        return d;
    }
};

} // namespace

TEST_F(TavoDialogTest, AccessCodesAreCheckedExactlyAndMayBeChangedInTheSettings)
{
    struct Case
    {
        AccessCodeKind kind;
        const char *typed;
        bool accepted;
    };
    // Besides the right code, each kind gets the other kind's code and its own in another letter
    // case. The blanks before and after a code show that the input is compared untrimmed.
    const QList<Case> cases = {
        {AccessCodeKind::Advanced, "tembrak", true},    {AccessCodeKind::Advanced, "Tembrak", false},
        {AccessCodeKind::Advanced, "", false},          {AccessCodeKind::Advanced, " tembrak", false},
        {AccessCodeKind::Advanced, "tembrak ", false},  {AccessCodeKind::Advanced, "KOwre", false},
        {AccessCodeKind::Equalizer, "KOwre", true},     {AccessCodeKind::Equalizer, "kowre", false},
        {AccessCodeKind::Equalizer, "tembrak", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so that the prompt count below is that of this one try.
        script->clear();
        frmTavoPassword d;
        // Without setCode() the dialog asks for the Advanced code; only the Equalizer cases have
        // to set theirs.
        if (c.kind == AccessCodeKind::Equalizer)
            d.setCode(accessCode(c.kind));
        type(&d, "txtPassword", QString::fromLatin1(c.typed));
        click(&d, "cmdConferma");
        EXPECT_EQ(d.Confirmed(), c.accepted);
        EXPECT_EQ(script->prompts().size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(script->shown().at(0).icon, platform::MsgIcon::Critical);
        }
    }
    // Cancel after wrong tries leaves nothing confirmed.
    frmTavoPassword d;
    // enter() also confirms the box, while type() leaves the edit pending in it. Many tests below
    // depend on that difference.
    enter(&d, "txtPassword", QStringLiteral("x"));
    testenv::saveScreenshot(&d, QStringLiteral("frmTavoPassword"));
    click(&d, "cmdAnnulla");
    EXPECT_FALSE(d.Confirmed());

    // Another code from settings.ini; the factory code then no longer opens.
    QFile ini(platform::programFilePath(QStringLiteral("settings.ini")));
    // WriteOnly empties an existing file first, so after this the settings hold only the two
    // entries written below.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The entry holds the digest of a code, not the code. The second entry is deliberately no
    // digest, to show that one unusable entry falls back to its factory code without disturbing
    // the other.
    ini.write("[TAVO]\r\nAdvancedCodeSHA256=" + tech::ServicePassword::digestHex(QStringLiteral("4711")).toLatin1()
              + "\r\nEqualizerCodeSHA256=not a digest\r\n");
    ini.close();
    // The codes were already used above in this process, so this also shows that a later
    // accessCode() call sees the changed file without a restart.
    EXPECT_TRUE(accessCode(AccessCodeKind::Advanced).matches(QStringLiteral("4711")));
    EXPECT_FALSE(accessCode(AccessCodeKind::Advanced).matches(QStringLiteral("tembrak")));
    EXPECT_TRUE(accessCode(AccessCodeKind::Equalizer).matches(QStringLiteral("KOwre"))) << "unusable entry: factory code";
}

TEST_F(TavoDialogTest, NoAccessCodeIsCompiledInAsText)
{
    QFile lib(QStringLiteral(CORVANTA_TAVO_LIBRARY));
    // Without this stop, a library that cannot be opened would give empty bytes, and both searches
    // below would pass without having looked at anything.
    ASSERT_TRUE(lib.open(QIODevice::ReadOnly));
    const QByteArray bytes = lib.readAll();
    EXPECT_FALSE(bytes.contains("tembrak"));
    EXPECT_FALSE(bytes.contains("KOwre"));
}

TEST_F(TavoDialogTest, SpareLimitersSendTheirCodesRoundedAndTheNineSpareParameters)
{
    TAVOChannelSetting &s = storedForEdit();
    // The dialog's numbering is one lower than the setting's: its boxes for spare 1 and 2 edit
    // SpareLimiter2 and SpareLimiter3. Enabling one and not the other shows up a mix-up in the
    // check boxes.
    s.TAVOLimiter()->SpareLimiter2()->setEnable(true);
    s.TAVOLimiter()->SpareLimiter3()->setEnable(false);
    settle();
    QPointer<frmTavoDebug> d = new frmTavoDebug();
    d->setAmplifierId(kId);
    d->setChannel(1);
    d->show();
    d->SetParameters(stored());
    EXPECT_TRUE(child<QCheckBox>(d, "chkSpareLimiter1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "chkSpareLimiter2")->isChecked());
    testenv::saveScreenshot(d, QStringLiteral("frmTavoDebug"));

    // The comma is taken as a decimal separator, so 70,6 is read as a fraction and rounded to 71
    // rather than cut to 70.
    for (const char *b : {"txtSpare1Thresh", "txtSpare2Thresh"})
        type(d, b, QStringLiteral("70,6"));
    for (const char *b : {"txtSpare1Gain", "txtSpare2Gain"})
        type(d, b, QStringLiteral("10000"));
    // Times are rounded to whole numbers as well: 0.734 goes out as 1, where cutting would give 0.
    for (const char *b : {"txtSpare1Attack", "txtSpare1Release", "txtSpare2Attack", "txtSpare2Release"})
        type(d, b, QStringLiteral("0.734"));
    for (int n = 0; n < 9; ++n) {
        auto *e = child<QLineEdit>(d, "txtSpare", n);
        // One box in the middle is left empty. It must go out as 0 and must not shift the values
        // after it, which the loop at the end of this part compares by index.
        e->setText(n == 4 ? QString() : QStringLiteral("-11"));
    }
    settle();
    click(d, "cmdConferma");
    // A closed dialog is released with a deferred delete, which normally waits for the event loop.
    // Delivering those events here makes the deletion happen now, so the QPointer can be tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull()) << "closed (and gone) after Confirm";
    // Two limiters with five values each (threshold, attack, decay, gain, enable) and nine spare
    // parameters make 19. A safe-mode request would make it 20.
    EXPECT_EQ(addresses().size(), 2 * 5 + 9) << "no safe-mode request";
    const TAVOLimiters &l = *stored().TAVOLimiter();
    for (const auto &limiter : {l.SpareLimiter2(), l.SpareLimiter3()}) {
        EXPECT_EQ(limiter->Threshold(), 71);
        EXPECT_EQ(limiter->AttackTime(), 1);
        EXPECT_EQ(limiter->DecayTime(), 1);
        EXPECT_EQ(limiter->GainFactor(), 10000);
    }
    EXPECT_TRUE(l.SpareLimiter2()->Enable());
    EXPECT_FALSE(l.SpareLimiter3()->Enable());
    for (qint16 n = 0; n < 9; ++n)
        EXPECT_EQ(stored().SpareParam(n), n == 4 ? 0.0f : -11.0f) << n;

    // Cancel sends nothing.
    d = new frmTavoDebug();
    d->SetParameters(stored());
    settle();
    // The boxes were filled but not edited, and settle() came first, so anything found in sent()
    // could only come from this Cancel.
    click(d, "cmdAnnulla");
    EXPECT_TRUE(sent().isEmpty());
}

// The setters take 32-bit whole numbers: a value beyond them must not reach
// the amplifier wrapped (3000000000 went out as 80000000 hex). It stops the
// confirm before anything is sent; a text without a number still goes out as 0.
TEST_F(TavoDialogTest, SpareLimitersSendNoValueBeyondThirtyTwoBits)
{
    // The range ends at 2147483647 and -2147483648: the first value is well above it, the second
    // is one below the lower end, and the third is too large but written with an exponent.
    for (const char *typed : {"3000000000", "-2147483649", "1e10"}) {
        QPointer<frmTavoDebug> d = new frmTavoDebug();
        d->setAmplifierId(kId);
        d->setChannel(1);
        d->show();
        d->SetParameters(stored());
        settle();
        // setText() puts the text in directly, so no key handling can drop a character on the way
        // and the conversion in Confirm is what decides.
        child<QLineEdit>(d, "txtSpare1Thresh")->setText(QString::fromLatin1(typed));
        click(d, "cmdConferma");
        EXPECT_TRUE(sent().isEmpty()) << typed;
        // ASSERT rather than EXPECT, because the next line reads the dialog through this pointer.
        ASSERT_FALSE(d.isNull()) << typed;
        EXPECT_TRUE(d->isVisible()) << typed << ": the dialog stays for the value to be mended";
        // The refused dialog is still open and nothing else closes it, so it is deleted by hand
        // before the next round makes a new one.
        delete d.data();
    }
    QPointer<frmTavoDebug> d = new frmTavoDebug();
    d->setAmplifierId(kId);
    d->setChannel(1);
    d->show();
    d->SetParameters(stored());
    settle();
    // A lone minus sign has no number in it. It is put in the second limiter while the first takes
    // the largest allowed value, so one Confirm covers both edges.
    child<QLineEdit>(d, "txtSpare2Thresh")->setText(QStringLiteral("-"));
    child<QLineEdit>(d, "txtSpare1Thresh")->setText(QStringLiteral("2147483647"));
    click(d, "cmdConferma");
    EXPECT_EQ(addresses().size(), 2 * 5 + 9);
    EXPECT_EQ(stored().TAVOLimiter()->SpareLimiter3()->Threshold(), 0) << "no number: 0";
    // Only a lower bound, because single precision has no exact 2147483647; the nearest value is
    // 2147483648. A wrapped value would be negative and fail here.
    EXPECT_GT(stored().TAVOLimiter()->SpareLimiter2()->Threshold(), 2.1e9f) << "the largest whole number goes out";
}

TEST_F(TavoDialogTest, LoudspeakerApplySendsThirteenValuesAndShowsTheModelInTheWindow)
{
    frmLoudspeaker *d = openLoudspeaker();
    ASSERT_TRUE(d);
    EXPECT_EQ(text(d, "txtTSFS"), QStringLiteral("27.00"));
    EXPECT_EQ(text(d, "txtTSQEs"), QStringLiteral("0.2900"));
    testenv::saveScreenshot(d, QStringLiteral("frmLoudspeaker"));

    // Below the lower limit of 0.2, so the box is set to 0.2000 and turns red. The next valid
    // entry must take the red away again.
    enter(d, "txtEMRe", QStringLiteral("0.1"));
    EXPECT_EQ(text(d, "txtEMRe"), QStringLiteral("0.2000"));
    EXPECT_TRUE(red(d, "txtEMRe"));
    // The electrical and the Thiele-Small group each show a resistance, and the two must still
    // agree after the edit in the third group.
    EXPECT_EQ(text(d, "txtERe"), text(d, "txtTSRe"));
    enter(d, "txtEMRe", QStringLiteral("0.5"));
    EXPECT_FALSE(red(d, "txtEMRe"));
    enter(d, "txtLSSoundSpeed", QStringLiteral("1000"));
    EXPECT_EQ(text(d, "txtLSSoundSpeed"), QStringLiteral("500"));
    EXPECT_TRUE(red(d, "txtLSSoundSpeed"));
    // Back to a value in range before the send, so the comparisons below are not made with a model
    // that was brought to a limit.
    enter(d, "txtLSSoundSpeed", QStringLiteral("345"));

    settle();
    // Confirm sends and leaves the dialog open; Ok, further down, is the button that closes it.
    click(d, "cmdConfirm");
    EXPECT_TRUE(d->Confirmed());
    EXPECT_FALSE(errorShown(d));
    const QList<QByteArray> sets = addresses();
    // One safe-mode request and thirteen model values. The first address is checked next, because
    // safe mode has to come before any value changes.
    ASSERT_EQ(sets.size(), 14);
    EXPECT_TRUE(sets[0].startsWith("87"));
    const SpeakerModel &m = *stored().SpeakerMode();
    EXPECT_NEAR(m.ElettroMechanical()->Bl(), ParseLocaleNumber(text(d, "txtEMBl")), 1e-4);
    // The boxes show 8 decimals of what goes out at full precision.
    EXPECT_NEAR(m.Elettrical()->Cmes(), ParseLocaleNumber(text(d, "txtECMES")), 5e-9);
    EXPECT_NEAR(m.Elettrical()->Res(), ParseLocaleNumber(text(d, "txtERes")), 1e-4);
    EXPECT_NEAR(m.RefSpl(), ParseLocaleNumber(text(d, "txtLSSPL")), 1e-4);
    EXPECT_NEAR(m.RefEffNo(), ParseLocaleNumber(text(d, "txtLSEff")), 1e-4);
    EXPECT_NEAR(m.Sd(), ParseLocaleNumber(text(d, "txtEMSd")), 1e-6);
    QWidget *w = nullptr;
    // Looks the amplifier window up by name, amplifier and channel, to show that a confirmed model
    // reaches its labels without the window being opened again.
    ASSERT_TRUE(FindOpenForm(QStringLiteral("frmAmpTAVO"), kId, 1, w));
    // With the decimals the window shows the model with when it is filled.
    EXPECT_EQ(child<QLabel>(w, "lblFs")->text(), QStringLiteral("27.00"));
    // The dialog shows this value as 0.2900, the window as 0.29.
    EXPECT_EQ(child<QLabel>(w, "lblQes")->text(), QStringLiteral("0.29"));

    ASSERT_TRUE(d->isVisible());
    click(d, "cmdOk");
    EXPECT_FALSE(d->isVisible());
}

// The dialog fills its boxes from the amplifier's model, converts between them
// and sends what it reads back: the same model in every locale.
TEST_F(TavoDialogTest, LoudspeakerShowsAndSendsTheSameModelInEveryLocale)
{
    struct Seen
    {
        QMap<QString, double> boxes;
        // The decimals each box shows: fewer where the locale's digits are
        // wider than the box has room for.
        QMap<QString, int> decimals;
        bool confirmed = false;
        qsizetype sets = 0;
        double bl = 0, cms = 0, mms = 0, res = 0;
    };
    const auto run = [this](const char *lang) {
        testenv::ProgramLocale locale(lang);
        // Every run has to start from the same model, since the run before it sent its own values
        // to the same amplifier.
        storeModel(*storedForEdit().SpeakerMode());
        settle();
        Seen seen;
        frmLoudspeaker *d = openLoudspeaker();
        if (!d) {
            // ASSERT cannot be used in a function that returns a value, so the failure is recorded
            // and the half-empty result returned; its confirmed flag stays false.
            ADD_FAILURE() << "no dialog";
            return seen;
        }
        // Reads all boxes before the send, so that differences in showing and in sending are seen
        // apart.
        for (const QLineEdit *e : d->findChildren<QLineEdit *>()) {
            if (e->objectName().startsWith(QLatin1String("txt")))
                seen.boxes[e->objectName()] = platform::leadingValue(e->text());
            const qsizetype point = e->text().indexOf(QLocale().decimalPoint());
            seen.decimals[e->objectName()] = point < 0 ? 0 : static_cast<int>(e->text().size() - point - 1);
        }
        settle();
        click(d, "cmdConfirm");
        seen.confirmed = d->Confirmed();
        seen.sets = addresses().size();
        const SpeakerModel &m = *stored().SpeakerMode();
        seen.bl = m.ElettroMechanical()->Bl();
        seen.cms = m.ElettroMechanical()->Cms();
        seen.mms = m.ElettroMechanical()->Mms();
        seen.res = m.Elettrical()->Res();
        // Closes the dialog, so the next locale opens and fills it anew instead of meeting texts
        // formatted for this one.
        click(d, "cmdCancel");
        return seen;
    };
    // The C locale is the reference for all the others, hence the ASSERTs: without a good
    // reference the comparisons would say nothing.
    const Seen c = run("C");
    ASSERT_TRUE(c.confirmed);
    ASSERT_EQ(c.sets, 14);
    // Guards the reference itself. If the decimal separator were lost in every locale, all runs
    // would agree on wrong numbers; one value known to be above 1 and one known to be tiny rule
    // that out.
    EXPECT_GT(c.boxes.value(QStringLiteral("txtTSQms")), 1);
    EXPECT_LT(c.boxes.value(QStringLiteral("txtEMCms")), 1e-3);
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        const Seen l = run(lang);
        // The tolerance is the larger of a millionth of the value and half a unit of the last
        // decimal that both runs show. With 4 decimals in one and 2 in the other it is 0.005. The
        // added 1e-12 absorbs rounding in the comparison. A box missing from the second run reads
        // as 0.
        for (auto it = c.boxes.begin(); it != c.boxes.end(); ++it)
            EXPECT_NEAR(l.boxes.value(it.key()), it.value(),
                        std::max(std::fabs(it.value()) * 1e-6,
                                 0.5 * std::pow(10.0, -std::min(l.decimals.value(it.key()), c.decimals.value(it.key())))
                                     + 1e-12))
                << it.key().toStdString();
        EXPECT_TRUE(l.confirmed);
        EXPECT_EQ(l.sets, 14);
        // What was sent is held to a millionth whatever the boxes show, so a locale with fewer
        // visible decimals must not make the model coarser.
        EXPECT_NEAR(l.bl, c.bl, std::fabs(c.bl) * 1e-6);
        EXPECT_NEAR(l.cms, c.cms, std::fabs(c.cms) * 1e-6);
        EXPECT_NEAR(l.mms, c.mms, std::fabs(c.mms) * 1e-6);
        EXPECT_NEAR(l.res, c.res, std::fabs(c.res) * 1e-6);
    }
}

// What the amplifier holds comes back unchanged: opening the dialog, leaving
// every box without an edit and Ok change no box and send every model value
// as it was held (the amplifier's own figures, not ones recomputed from
// rounded texts). Bl 18.35 and Cms 0.000066 are what once came back as
// 18.3486 and 0.00006602.
TEST_F(TavoDialogTest, LoudspeakerLeftWithoutAnEditChangesNothingAndSendsWhatIsHeld)
{
    for (const char *lang : {"C", "it_IT.UTF-8"}) {
        SCOPED_TRACE(lang);
        testenv::ProgramLocale locale(lang);
        SpeakerModel &m = *storedForEdit().SpeakerMode();
        // The mechanical and electrical values belong together: Bl² is 336.7225, so Mms / Bl²
        // gives Cmes 0.00143739, Cms · Bl² gives Lces 0.02222369 and Bl² / Rms gives Res
        // 25.901731. Change one and the others have to follow.
        m.ElettroMechanical()->setMms(0.484f);
        m.ElettroMechanical()->setCms(0.000066f);
        m.ElettroMechanical()->setRms(13.0f);
        m.ElettroMechanical()->setBl(18.35f);
        m.Elettrical()->setCmes(0.00143739f);
        m.Elettrical()->setLces(0.02222369f);
        m.Elettrical()->setRes(25.901731f);
        m.setSd(0.168f);
        m.setRe(0.74f);
        m.setSoundSpeed(345);
        m.setRoMediumDensity(1.18f);
        // Eleven of the thirteen sent values, in a fixed order so that two lists can be compared
        // by index. The reference level and the efficiency are not among them, as the test sets
        // neither.
        const auto model = [this] {
            const SpeakerModel &s = *stored().SpeakerMode();
            return QList<float>{s.ElettroMechanical()->Mms(), s.ElettroMechanical()->Cms(),
                                s.ElettroMechanical()->Rms(), s.ElettroMechanical()->Bl(),
                                s.Elettrical()->Cmes(),       s.Elettrical()->Lces(),
                                s.Elettrical()->Res(),        s.Sd(),
                                s.Re(),                       s.SoundSpeed(),
                                s.RoMediumDensity()};
        };
        // Read back after the setters, so these are the single-precision values really held and
        // the comparison at the end can be exact.
        const QList<float> held = model();
        settle();
        QPointer<frmLoudspeaker> d = openLoudspeaker();
        ASSERT_TRUE(d);
        const QChar point = QLocale().decimalPoint().front();
        // The expected text is written with a point and then given the locale's separator, so
        // Italian expects 18,3500.
        EXPECT_EQ(text(d, "txtEMBl"), QStringLiteral("18.3500").replace('.', point));
        EXPECT_EQ(text(d, "txtEMCms"), QStringLiteral("0.00006600").replace('.', point));
        QMap<QString, QString> shown;
        const QList<QLineEdit *> boxes = d->findChildren<QLineEdit *>();
        for (const QLineEdit *e : boxes) {
            shown[e->objectName()] = e->text();
            // Whole: the reference level once showed "6,8507152610379" of "96,8507152610379".
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), widgets::textRoom(e))
                << e->objectName().toStdString() << " cuts " << e->text().toStdString();
        }
        for (QLineEdit *e : boxes) {
            // Sends the focus-out event straight to the box, so each box's leave handler runs
            // whatever really has the focus.
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(e, &leave);
            // All boxes are read after each one is left, since a needless conversion would show in
            // the boxes it computes rather than in the one that was left.
            QMap<QString, QString> now;
            for (const QLineEdit *x : boxes)
                now[x->objectName()] = x->text();
            EXPECT_EQ(now, shown) << "after leaving " << e->objectName().toStdString();
        }
        // Enter without an edit converts nothing either.
        QTest::keyClick(child<QLineEdit>(d, "txtTSFS"), Qt::Key_Return);
        EXPECT_EQ(text(d, "txtEMBl"), shown.value(QStringLiteral("txtEMBl")));
        settle();
        click(d, "cmdOk");
        ASSERT_EQ(addresses().size(), 14) << "safe mode and the thirteen values";
        // Ok may either hide the dialog or delete it; the null test has to come first.
        EXPECT_TRUE(d.isNull() || !d->isVisible());
        const QList<float> after = model();
        ASSERT_EQ(after.size(), held.size());
        // Compared without a tolerance: a value recomputed from a rounded text would already
        // differ in its last digits.
        for (qsizetype i = 0; i < held.size(); ++i)
            EXPECT_EQ(after[i], held[i]) << "model value " << i << " went out as held";
    }
}

TEST_F(TavoDialogTest, LoudspeakerChecksBlockTheSendAndARefusedSafeModeLeavesNothingConfirmed)
{
    frmLoudspeaker *d = openLoudspeaker();
    ASSERT_TRUE(d);
    click(d, "cmdConfirm");
    // Confirmed must be true at this point, otherwise the check after the refusal could not show
    // that it was taken back.
    ASSERT_TRUE(d->Confirmed());

    // A refused safe mode: the message, nothing sent, and Ok no longer closes.
    amp->setFault(silence());
    settle();
    click(d, "cmdOk");
    // The amplifier answers again before the results are looked at, so the cases below fail only
    // because of what is typed.
    amp->clearFault();
    EXPECT_FALSE(d->Confirmed());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(script->prompts(), QStringList{SafeModeRefused});
    EXPECT_TRUE(d->isEnabled());

    // An electrical model out of its window, and an efficiency without a value.
    struct Case
    {
        const char *what;
        const char *box;
        QString typed;
    };
    // Cmes is Mms / Bl². With Bl 0.5 the divisor is 0.25, so Cmes becomes four times Mms and
    // leaves its window. With Bl 0 there is nothing to divide by.
    const QList<Case> cases = {{"Cmes 1 or more: Bl small", "txtEMBl", QStringLiteral("0.5")},
                               {"Bl 0: no level, no efficiency", "txtEMBl", QStringLiteral("0")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        enter(d, c.box, c.typed);
        settle();
        click(d, "cmdConfirm");
        EXPECT_TRUE(errorShown(d));
        EXPECT_FALSE(d->Confirmed());
        EXPECT_TRUE(tavoSets().isEmpty());
    }
    testenv::saveScreenshot(d, QStringLiteral("frmLoudspeaker_invalid"));
    // Cancel has to close the dialog even while the boxes hold a set that cannot be sent.
    click(d, "cmdCancel");
    EXPECT_FALSE(d->isVisible());
}

// A model the dialog cannot send as its boxes show it is refused where it is
// typed: the error label names the box and why, the dialog stays open, the
// amplifier receives nothing and keeps what it held, and the boxes still
// show what was typed. Once the boxes hold a model every step computes, the
// next Ok sends it, as shown.
TEST_F(TavoDialogTest, LoudspeakerRefusesAModelItCannotSendUntilTheBoxesHoldOne)
{
    struct Case
    {
        const char *box;
        QString typed;
        const char *why; // the start of the reason the label gives
        const char *valid;
        bool enter = true; // false: Ok straight after typing
    };
    // A 1 with 42 zeros fits a double but not single precision, which ends near 3.4e38. The text
    // is therefore a readable number that cannot be sent.
    const QString beyond = QStringLiteral("1") + QString(42, u'0');
    // The first two rows differ only in the last field: the same value is refused both after Enter
    // and when Ok has to convert the pending edit itself.
    const QList<Case> cases = {
        {"txtEMCms", beyond, "Cms is beyond the largest value the amplifier takes", "0.00007786"},
        {"txtEMCms", beyond, "Cms is beyond the largest value the amplifier takes", "0.00007786", false},
        {"txtTSVAS", QStringLiteral("0"), "Vas is 0, and Mms is computed by dividing by it", "0.31"},
        {"txtTSQEs", QStringLiteral("0"), "Qes is 0, and BL is computed by dividing by it", "0.29"},
        {"txtTSQEs", QStringLiteral("-0.29"), "Qes is negative, and BL would be the square root", "0.29"},
        {"txtTSQms", QStringLiteral("0"), "Qms is 0, and Rms is computed by dividing by it", "8.12"},
        {"txtEMRms", QStringLiteral("0"), "Rms is 0, and Res is computed by dividing by it", "9.3279"},
    };
    for (const char *lang : kTypedLocales) {
        testenv::ProgramLocale locale(lang);
        for (const Case &c : cases) {
            // Only the first eight characters of the typed text go into the trace, because the
            // longest has 43.
            SCOPED_TRACE(std::string(lang) + " " + c.box + " " + c.typed.left(8).toStdString());
            // Opened again on the stored model for each case, so no box keeps anything from the
            // case before.
            QPointer<frmLoudspeaker> d = openOnKnownModel();
            ASSERT_TRUE(d);
            // The numbers are typed with a point in all three locales, so a point has to be
            // understood even where the boxes show another separator.
            c.enter ? enter(d, c.box, c.typed) : type(d, c.box, c.typed);
            const QMap<QString, QString> typed = boxTexts(d);
            const QMap<QByteArray, QByteArray> held = amp->dsp().values("04");
            // Cleared after typing and just before Ok. The total is not cleared again until the
            // model is accepted, so the later zero covers Ok and Apply together.
            amp->clearReceived();
            click(d, "cmdOk");
            EXPECT_EQ(amp->receivedTotal(), 0) << "nothing at all, not even the safe-mode request";
            EXPECT_EQ(amp->dsp().values("04"), held);
            // The pointer is tested before it is used. The case is then skipped instead of ending
            // the test, so the remaining cases and locales still run.
            if (!d || !d->isVisible()) {
                ADD_FAILURE() << "Ok closed the dialog";
                continue;
            }
            EXPECT_FALSE(d->Confirmed());
            EXPECT_TRUE(errorShown(d));
            const QLabel *label = child<QLabel>(d, "lblError");
            const QString reason = QStringLiteral("Invalid parameters set: ") + QString::fromLatin1(c.why);
            EXPECT_TRUE(label->text().startsWith(reason)) << label->text().toStdString();
            EXPECT_TRUE(label->text().endsWith(QStringLiteral(". Please verify and retry")));
            // Asks how tall the wrapped text is at the label's present width; more than the
            // label's height would mean that its last line is cut.
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the reason shows whole";
            // Without Enter, Ok converts the pending edit first, and that may change other boxes,
            // so the texts are compared only where the conversion was already done.
            if (c.enter) {
                EXPECT_EQ(boxTexts(d), typed) << "the boxes show what was typed, and nothing went";
            }
            // Apply refuses alike.
            click(d, "cmdConfirm");
            EXPECT_EQ(amp->receivedTotal(), 0);

            enter(d, c.box, QString::fromLatin1(c.valid));
            // Copied before Ok, because the dialog may be gone when the received values are
            // compared.
            const QMap<QString, QString> shown = boxTexts(d);
            click(d, "cmdOk");
            EXPECT_TRUE(d.isNull() || !d->isVisible());
            EXPECT_TRUE(d && d->Confirmed()) << (d ? child<QLabel>(d, "lblError")->text().toStdString() : "");
            // Expects exactly fourteen values since the clear above, which holds only if both
            // refused clicks sent nothing.
            expectModelReceivedAsShown(shown);
        }
    }
}

// Sound speed and density out of range are brought to their limit in red;
// the model is then that of the limit, and the next Ok sends it as shown.
TEST_F(TavoDialogTest, LoudspeakerSendsTheModelOfAValueItBroughtToItsLimit)
{
    struct Case
    {
        const char *box;
        QString typed;
        double limit;
        double efficiencyFactor; // the efficiency goes with density / sound speed
    };
    const QString beyond = QStringLiteral("1") + QString(42, u'0');
    // The stored model has sound speed 345 and density 1.18. Sound speed 0 becomes 250, so the
    // efficiency must rise by 345 / 250 = 1.38; the upper limit 500 gives 0.69. Density 2 gives
    // about 1.69 and density 0.5 about 0.42.
    const QList<Case> cases = {
        {"txtLSSoundSpeed", QStringLiteral("0"), 250, 345.0 / 250},
        {"txtLSSoundSpeed", beyond, 500, 345.0 / 500},
        {"txtLSROMedium", beyond, 2, 2 / 1.18},
        {"txtLSROMedium", QStringLiteral("0"), 0.5, 0.5 / 1.18},
    };
    for (const char *lang : kTypedLocales) {
        testenv::ProgramLocale locale(lang);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(lang) + " " + c.box + " " + c.typed.left(8).toStdString());
            QPointer<frmLoudspeaker> d = openOnKnownModel();
            ASSERT_TRUE(d);
            // Read before the edit, as the factor in the table is relative to the untouched model.
            const double efficiency = ParseLocaleNumber(text(d, "txtLSEff"));
            enter(d, c.box, c.typed);
            EXPECT_EQ(text(d, c.box), platform::localeNumber(c.limit));
            EXPECT_TRUE(red(d, c.box));
            // Shows that the other boxes were computed from the limit and not from the number
            // typed: sound speed 0 itself would leave no usable efficiency.
            EXPECT_NEAR(ParseLocaleNumber(text(d, "txtLSEff")), efficiency * c.efficiencyFactor, 1e-3);
            const QMap<QString, QString> shown = boxTexts(d);
            amp->clearReceived();
            click(d, "cmdOk");
            EXPECT_FALSE(errorShown(d));
            EXPECT_TRUE(d.isNull() || !d->isVisible());
            expectModelReceivedAsShown(shown);
        }
    }
}

// An edit still in its box when Ok is clicked converts first: what goes out
// is the model of what the boxes show.
TEST_F(TavoDialogTest, LoudspeakerOkConvertsTheEditStillInItsBoxBeforeItSends)
{
    QPointer<frmLoudspeaker> d = openOnKnownModel();
    ASSERT_TRUE(d);
    const QString mms = text(d, "txtEMMms");
    // Typed without Enter. Mms is computed from Vas, so a changed Mms box after Ok proves that the
    // pending edit was converted.
    type(d, "txtTSVAS", QStringLiteral("0.5"));
    amp->clearReceived();
    click(d, "cmdOk");
    EXPECT_NE(text(d, "txtEMMms"), mms);
    // Here the boxes are read after Ok, because only the click brings them to the model that is
    // sent.
    expectModelReceivedAsShown(boxTexts(d));
}

TEST_F(TavoDialogTest, AnErrorDuringApplyLeavesTheDialogsEnabledWithTheNormalPointer)
{
    // The hook throws in place of answering, so the error strikes after the dialog has begun its
    // send. It stays in place for all three dialogs below.
    host().safeMode = [](qint16, qint16, bool) -> bool { throw std::runtime_error("line closed"); };
    frmLoudspeaker *speaker = openLoudspeaker();
    ASSERT_TRUE(speaker);
    click(speaker, "cmdConfirm");
    EXPECT_TRUE(speaker->isEnabled());
    EXPECT_FALSE(platform::Ui::busyCursor());
    // The text of the exception is shown as it is, and only once.
    EXPECT_EQ(script->prompts(), QStringList{QStringLiteral("line closed")});
    click(speaker, "cmdCancel");

    frmPressureMode *pressure = openPressure();
    ASSERT_TRUE(pressure);
    click(pressure, "cmdApply");
    EXPECT_TRUE(pressure->isEnabled());
    EXPECT_FALSE(platform::Ui::busyCursor());

    frmAdvancedTavoParameters *adv = openAdvanced();
    click(adv, "cmdConferma");
    EXPECT_TRUE(adv->isEnabled());
    EXPECT_TRUE(adv->isVisible());
    // The button is checked apart from its dialog, as it could stay disabled on its own while the
    // dialog is enabled again.
    EXPECT_TRUE(child(adv, "cmdConferma")->isEnabled());
    EXPECT_FALSE(platform::Ui::busyCursor());
    EXPECT_TRUE(tavoSets().isEmpty());
}

TEST_F(TavoDialogTest, PressureBoxesAreBroughtIntoRangeAndAnEmptyBoxBlocksApply)
{
    frmPressureMode *d = openPressure();
    ASSERT_TRUE(d);
    testenv::saveScreenshot(d, QStringLiteral("frmPressureMode"));
    struct Case
    {
        const char *box;
        const char *typed, *shown;
        bool red;
    };
    // The ranges seen here are 10 to 2000 for the bandwidth, -100 to 20 for the gain and -10 to 10
    // for the added resistance. The order matters: the last entry for a box stays in it, and gain
    // 20 and resistance 0.5 are expected in the sent model further down. A comma is accepted and
    // shown as a point.
    const QList<Case> cases = {{"txtICBandwidth", "5000", "2000", true}, {"txtICBandwidth", "5", "10", true},
                               {"txtPCGain", "-150", "-100", true},      {"txtPCGain", "30", "20", true},
                               {"txtICAddedRE", "12", "10", true},       {"txtICAddedRE", "-12", "-10", true},
                               {"txtICAddedRE", "0,5", "0.5", false},    {"txtPCBandwidth", "300", "300", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        enter(d, c.box, QString::fromLatin1(c.typed));
        EXPECT_EQ(text(d, c.box), QString::fromLatin1(c.shown));
        EXPECT_EQ(red(d, c.box), c.red);
    }
    // Digits typed into the slope box are dropped.
    QTest::keyClicks(child<QComboBox>(d, "cmbPCSlope")->lineEdit(), QStringLiteral("12"));
    // The list still offers its chosen entry, and this 6 is also the slope expected after Apply.
    EXPECT_EQ(child<QComboBox>(d, "cmbPCSlope")->currentText(), QStringLiteral("6"));

    // Never confirmed with Enter: Apply brings it into range first.
    type(d, "txtICBandwidth", QStringLiteral("5000"));
    settle();
    click(d, "cmdApply");
    EXPECT_TRUE(d->Confirmed());
    EXPECT_EQ(text(d, "txtICBandwidth"), QStringLiteral("2000"));
    const QList<QByteArray> sets = addresses();
    // One safe-mode request and five values. Their order is compared next and is not ascending: 91
    // goes before 90, and 94 before 93.
    ASSERT_EQ(sets.size(), 6);
    EXPECT_TRUE(sets[0].startsWith("87"));
    EXPECT_EQ(QList<QByteArray>({sets[1].left(2), sets[2].left(2), sets[3].left(2), sets[4].left(2), sets[5].left(2)}),
              QList<QByteArray>({"91", "90", "92", "94", "93"}));
    const PressureModel &m = *stored().PressureMode();
    EXPECT_EQ(m.ImpedanceCtrl()->Bandwidth(), 2000);
    EXPECT_EQ(m.ImpedanceCtrl()->AddedRE(), 0.5f);
    EXPECT_NEAR(m.PressureCtrl()->FeedBackGain(), 20, 1e-3);
    EXPECT_EQ(m.PressureCtrl()->Slope(), 6);
    QWidget *w = nullptr;
    ASSERT_TRUE(FindOpenForm(QStringLiteral("frmAmpTAVO"), kId, 1, w));
    EXPECT_EQ(child<QLabel>(w, "lblICBandwidth")->text(), QStringLiteral("2000"));

    // An empty box would go out as 0: Apply refuses it, and Ok stays open.
    child<QLineEdit>(d, "txtPCBandwidth")->clear();
    settle();
    // Ok is used here, not Apply, to show that a refused send also keeps the dialog from closing.
    click(d, "cmdConferma");
    EXPECT_TRUE(tavoSets().isEmpty());
    EXPECT_TRUE(errorShown(d));
    EXPECT_TRUE(red(d, "txtPCBandwidth"));
    // The Apply above had set this to true, so a refusal has to take back an earlier confirmation.
    EXPECT_FALSE(d->Confirmed());
    EXPECT_TRUE(d->isVisible());
    testenv::saveScreenshot(d, QStringLiteral("frmPressureMode_empty"));

    // A refused safe mode leaves nothing confirmed.
    enter(d, "txtPCBandwidth", QStringLiteral("300"));
    click(d, "cmdApply");
    ASSERT_TRUE(d->Confirmed());
    // The hook answers no, in contrast to the earlier test where it throws: an orderly refusal
    // must have the same effect on the confirmation.
    host().safeMode = [](qint16, qint16, bool) { return false; };
    settle();
    click(d, "cmdConferma");
    EXPECT_FALSE(d->Confirmed());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(tavoSets().isEmpty());
}

TEST_F(TavoDialogTest, AdvancedFieldsAreFilledAndRangeCheckedWithoutMessages)
{
    TAVOChannelSetting &s = storedForEdit();
    s.TAVOLimiter()->SpareLimiter1()->setGainFactor(10000);
    settle();
    // Must be set before the dialog is opened; it decides whether cmdDebug is offered.
    debug = false;
    frmAdvancedTavoParameters *d = openAdvanced();
    EXPECT_EQ(text(d, "txtExcursionGain"), QStringLiteral("10"));
    EXPECT_EQ(child<QLabel>(d, "lblFwVer")->text(), QStringLiteral("TAVO 1.04"));
    EXPECT_FALSE(child(d, "lblFwVer")->isHidden());
    EXPECT_TRUE(child(d, "cmdDebug")->isHidden());
    testenv::saveScreenshot(d, QStringLiteral("frmAdvancedTavoParameters"));

    enter(d, "txtPowerLimiterThreshold", QStringLiteral("800"));
    EXPECT_EQ(text(d, "txtPowerLimiterThreshold"), QStringLiteral("700"));
    EXPECT_TRUE(red(d, "txtPowerLimiterThreshold"));
    enter(d, "txtPowerLimiterThreshold", QStringLiteral("50"));
    EXPECT_FALSE(red(d, "txtPowerLimiterThreshold"));
    enter(d, "txtCurrentClampAttack", QStringLiteral("0.01"));
    EXPECT_EQ(text(d, "txtCurrentClampAttack"), QStringLiteral("0.1"));
    type(d, "txtLSROMedium", QStringLiteral("0.3"));
    // Moving the focus away is the other way to finish an edit. The range check has to run then
    // too, without Enter.
    child<QLineEdit>(d, "txtRP")->setFocus();
    EXPECT_EQ(text(d, "txtLSROMedium"), QStringLiteral("0.5"));
    // A text without a number is neither replaced by a limit nor marked, unlike an empty box in
    // the pressure dialog.
    enter(d, "txtRP", QStringLiteral("+"));
    EXPECT_EQ(text(d, "txtRP"), QStringLiteral("+"));
    EXPECT_FALSE(red(d, "txtRP"));
    // Here the key filter drops the letter, while the gate box below keeps it; the two boxes
    // differ on purpose in this check.
    type(d, "txtOverCurrentThreshold", QStringLiteral("7x"));
    EXPECT_EQ(text(d, "txtOverCurrentThreshold"), QStringLiteral("7"));
    type(d, "txtGateHoldTime", QStringLiteral("7x"));
    EXPECT_EQ(text(d, "txtGateHoldTime"), QStringLiteral("7x")) << "the gate boxes take any character";
    // Qts is Qms · Qes / (Qms + Qes). With Qes 0.29 that is 2.3548 / 8.41 = 0.28, shown with four
    // decimals.
    enter(d, "txtTSQms", QStringLiteral("8.12"));
    EXPECT_EQ(text(d, "txtTSQts"), QStringLiteral("0.2800"));
    EXPECT_TRUE(script->shown().isEmpty());
}

TEST_F(TavoDialogTest, AdvancedConfirmValidatesEveryFieldThenSendsFortyValuesAndCloses)
{
    debug = true;
    TAVOChannelSetting &s = storeWithinEveryRange();
    // The operator cannot see this value, so no edit would ever bring it into range; only the
    // check in Confirm can find it.
    s.TAVOLimiter()->PowerLimiter()->setDecayTime(40000); // a hidden release out of range
    settle();
    frmAdvancedTavoParameters *d = openAdvanced();
    EXPECT_FALSE(child(d, "cmdDebug")->isHidden());
    click(d, "cmdDebug");
    QWidget *spare = nullptr;
    ASSERT_TRUE(IsFormLoaded(QStringLiteral("frmTavoDebug"), spare));
    EXPECT_EQ(spare->property("AmplifierId").toInt(), kId);
    // The first limiter of the debug dialog is SpareLimiter2, because SpareLimiter1 is edited in
    // the advanced dialog itself as the excursion limiter.
    EXPECT_EQ(text(spare, "txtSpare1Thresh"), plainSingle(stored().TAVOLimiter()->SpareLimiter2()->Threshold()));
    spare->close();

    // Off line: the safe-mode message, nothing sent, the window stays.
    amp->setFault(silence());
    click(d, "cmdConferma");
    amp->clearFault();
    // One message for the unanswered request. The settle() that follows keeps this try out of the
    // next counts.
    EXPECT_EQ(script->prompts(), QStringList{SafeModeRefused});
    EXPECT_TRUE(d->isVisible());
    settle();

    enter(d, "txtPowerLimiterThreshold", QStringLiteral("800"));
    type(d, "txtCurrentClampAttack", QStringLiteral("0.734"));
    type(d, "txtExcursionGain", QStringLiteral("12,5"));
    settle();
    // The first Confirm finds the hidden release, brings it into range and stops. Safe mode is
    // requested before the check, so that one request still goes out.
    click(d, "cmdConferma");
    EXPECT_TRUE(errorShown(d)) << "the hidden release was out of range";
    EXPECT_EQ(addresses().size(), 1) << "only the safe-mode request";
    settle();
    // Nothing is edited in between: the second Confirm passes because the first one already
    // corrected the value.
    click(d, "cmdConferma");
    EXPECT_FALSE(d->isVisible());
    const QList<QByteArray> sets = addresses();
    // One safe-mode request and forty values.
    ASSERT_EQ(sets.size(), 41);
    EXPECT_TRUE(sets[0].startsWith("87"));
    const TAVOChannelSetting &after = stored();
    const TAVOLimiters &sentL = *after.TAVOLimiter();
    // The three edits arrive converted: 800 held to the limit 700, 0.734 rounded to 1, and 12,5
    // multiplied by 1000.
    EXPECT_EQ(sentL.PowerLimiter()->Threshold(), 700);
    EXPECT_EQ(sentL.CurrentClamp()->AttackTime(), 1);
    EXPECT_EQ(sentL.SpareLimiter1()->GainFactor(), 12500);
    EXPECT_TRUE(after.SafeMode()) << "safe mode stays on";
    EXPECT_NEAR(after.PhysicalSpeakerMode()->ElettroMechanical()->Bl(), 11.4276, 1e-3);
}

// The range check reads a box as Confirm sends it, by its leading number: a
// text the key filter lets through after a number too large for 32 bits is
// held to the range like that number, and never goes out wrapped.
TEST_F(TavoDialogTest, AdvancedHoldsATextToTheRangeOfItsLeadingNumber)
{
    storeWithinEveryRange();
    settle();
    frmAdvancedTavoParameters *d = openAdvanced();
    // The range is 10 to 700. In "0-" the leading number 0 is too small and becomes 10, 500- is in
    // range and keeps its text, and "(" has no number and is left alone. The first three rows are
    // beyond what 32 bits can hold.
    const struct
    {
        const char *typed, *after;
        bool red;
    } cases[] = {
        {"5000000000-", "700", true}, {"9999999999(", "700", true}, {"5000000000..", "700", true},
        {"0-", "10", true},           {"500-", "500-", false},      {"(", "(", false},
    };
    for (const auto &c : cases) {
        enter(d, "txtPowerLimiterThreshold", QString::fromLatin1(c.typed));
        EXPECT_EQ(text(d, "txtPowerLimiterThreshold"), QString::fromLatin1(c.after)) << c.typed;
        EXPECT_EQ(red(d, "txtPowerLimiterThreshold"), c.red) << c.typed;
    }

    // Confirm checks again before anything is sent (here the box was never
    // left, so only Confirm's check sees the text): the limit goes out.
    child(d, "cmdAnnulla")->setFocus();
    // Set after the focus was moved elsewhere, so no leave event follows and the box still holds
    // this text when Confirm is clicked.
    child<QLineEdit>(d, "txtPowerLimiterThreshold")->setText(QStringLiteral("5000000000-"));
    settle();
    click(d, "cmdConferma");
    EXPECT_TRUE(errorShown(d));
    EXPECT_EQ(addresses().size(), 1) << "only the safe-mode request";
    settle();
    click(d, "cmdConferma");
    // The second Confirm sends everything, which shows that the first replaced the text by the
    // limit instead of only reporting it.
    ASSERT_EQ(addresses().size(), 41);
    EXPECT_EQ(stored().TAVOLimiter()->PowerLimiter()->Threshold(), 700);
}

// The sends wait for the amplifier; a dialog destroyed meanwhile is not read
// or written after them.
TEST_F(TavoDialogTest, ADialogDestroyedWhileItsSendsWaitIsNotTouched)
{
    // Safe mode is granted at once without the line, so the wait below falls in the sends of the
    // values themselves.
    host().safeMode = [](qint16, qint16, bool) { return true; };
    for (int which = 0; which < 2; ++which) {
        QPointer<TavoDialog> d;
        if (which == 0)
            d = openLoudspeaker();
        else
            d = openPressure();
        ASSERT_TRUE(d) << which;
        // With no answer coming, the first send keeps waiting, which leaves time for the timer to
        // fire.
        amp->setFault(silence());
        platform::Timer killer;
        killer.setSingleShot(true);
        // Runs inside the handler that is still waiting. It deletes the dialog first and then lets
        // the amplifier answer, so the handler carries on with its dialog gone.
        QObject::connect(&killer, &platform::Timer::timeout, [&] {
            delete d.data();
            amp->clearFault();
        });
        killer.start(300);
        // The handler is called on the dialog directly and returns only after the object has been
        // destroyed. From here on the test may use only the QPointer, not the raw pointer.
        if (auto *speaker = qobject_cast<frmLoudspeaker *>(d.data()))
            speaker->cmdOk_Click();
        else if (auto *pressure = qobject_cast<frmPressureMode *>(d.data()))
            pressure->cmdConferma_Click();
        // Null only if the timer fired during the call. A handler that returned without waiting
        // would leave the dialog alive and fail here, instead of passing without testing anything.
        EXPECT_TRUE(d.isNull()) << which;
        amp->clearFault();
        // Brings the emulated line to rest before the second dialog is opened on it.
        settle();
    }
}

TEST_F(TavoDialogTest, AdvancedRefusesAnEfficiencyWithoutAValue)
{
    frmAdvancedTavoParameters *d = openAdvanced();
    enter(d, "txtTSVAS", QStringLiteral("0"));
    settle();
    click(d, "cmdConferma");
    EXPECT_TRUE(errorShown(d));
    const QLabel *label = child<QLabel>(d, "lblError");
    // The whole text is compared, and the reason is the same one the loudspeaker dialog gives for
    // Vas 0.
    EXPECT_EQ(label->text(), invalidParameters(QStringLiteral("Vas is 0, and Mms is computed by dividing by it")));
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the reason shows whole";
    // Unlike the loudspeaker dialog, which sends nothing at all for such a model, this one has
    // already asked for safe mode when it finds the error.
    EXPECT_EQ(addresses().size(), 1) << "only the safe-mode request";
    EXPECT_TRUE(d->isVisible());
}
