// The coefficients dialog on its own, and the equalizer window's custom band
// that uses it: the coefficients reach the graph and never the amplifier.
#include "EqualizerFixture.h"
#include "dsp/frmBiQuadParameters.h"
#include "LocaleNumber.h"
#include "ProgramLocale.h"

using namespace eqtest;

namespace {

// Runs the dialog's modal showing with a hook for the time of a scope.
class HookScope
{
public:
    // Installing a hook hands back the one that was set before; it is kept in m_before so that the
    // destructor can put it back.
    explicit HookScope(frmBiQuadParameters::ModalHook hook)
        : m_before(frmBiQuadParameters::setModalHook(std::move(hook)))
    {
    }
    // Putting back the earlier hook instead of clearing it lets scopes nest, and it also happens
    // when a failed ASSERT leaves the test early.
    ~HookScope() { frmBiQuadParameters::setModalHook(m_before); }

private:
    frmBiQuadParameters::ModalHook m_before;
};

// The boxes are named "txt" plus the coefficient, so "B0" finds txtB0. A name without a box gives
// null, which the callers use unchecked.
QLineEdit *coefficientBox(frmBiQuadParameters &d, const char *name)
{
    return d.findChild<QLineEdit *>(QStringLiteral("txt") + QString::fromLatin1(name));
}

void typeInto(QLineEdit *b, const QString &text)
{
    b->setFocus();
    // The old text is selected and erased first, because typing an empty string sends no keys and
    // would otherwise leave the box as it was.
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Backspace);
    QTest::keyClicks(b, text);
}

void clickButton(frmBiQuadParameters &d, const char *name)
{
    auto *b = d.findChild<QPushButton *>(QString::fromLatin1(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

TEST(frmBiQuadParameters, ConfirmReadsEitherDecimalPointAndLeadingNumbers)
{
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        // Declared before the dialog, so the dialog is built and destroyed while this locale is in
        // force.
        const testenv::ProgramLocale scope(lang);
        frmBiQuadParameters d;
        EXPECT_EQ(d.windowTitle(), "BiQuad parameters");
        EXPECT_FALSE(d.Confirmed());
        d.setB0(1.25);
        EXPECT_EQ(coefficientBox(d, "B0")->text(), platform::localeNumber(1.25));
        struct Row
        {
            const char *box, *typed;
            double (frmBiQuadParameters::*read)() const;
            double value;
        };
        // Comma and point both work as the decimal point under each locale. Empty text and text
        // without a leading number read as 0, so B0 loses the 1.25 set above. "1.5e-3x" is read up
        // to the x, giving 0.0015.
        const Row rows[] = {
            {"A1", "0,5", &frmBiQuadParameters::A1, 0.5},
            {"A2", "-0.25", &frmBiQuadParameters::A2, -0.25},
            {"B0", "", &frmBiQuadParameters::B0, 0},
            {"B1", "abc", &frmBiQuadParameters::B1, 0},
            {"B2", "1.5e-3x", &frmBiQuadParameters::B2, 0.0015},
        };
        for (const Row &r : rows)
            typeInto(coefficientBox(d, r.box), QString::fromLatin1(r.typed));
        d.show();
        clickButton(d, "cmdConfirm");
        EXPECT_TRUE(d.Confirmed());
        EXPECT_FALSE(d.isVisible());
        // Confirming only hides the dialog, so the coefficients can still be read from the object
        // afterwards.
        for (const Row &r : rows)
            EXPECT_DOUBLE_EQ((d.*r.read)(), r.value) << r.box;
    }
}

// What the dialog shows of a band's coefficients it confirms unchanged.
TEST(frmBiQuadParameters, ShownCoefficientsConfirmAsThemselvesInEveryLocale)
{
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        const testenv::ProgramLocale scope(lang);
        frmBiQuadParameters d;
        // Nothing is typed here: each number goes to text in the locale's form and is read back on
        // confirming, so too few digits or a misread separator would show. 6.6e-5 tries a very
        // small value.
        d.setA1(-1.95);
        d.setA2(0.955);
        d.setB0(1.0125);
        d.setB1(-1.8);
        d.setB2(6.6e-5);
        d.show();
        clickButton(d, "cmdConfirm");
        EXPECT_TRUE(d.Confirmed());
        EXPECT_DOUBLE_EQ(d.A1(), -1.95);
        EXPECT_DOUBLE_EQ(d.A2(), 0.955);
        EXPECT_DOUBLE_EQ(d.B0(), 1.0125);
        EXPECT_DOUBLE_EQ(d.B1(), -1.8);
        EXPECT_DOUBLE_EQ(d.B2(), 6.6e-5);
    }
}

TEST(frmBiQuadParameters, ANumberTooLargeKeepsTheDialogOpenAndCancelConfirmsNothing)
{
    frmBiQuadParameters d;
    d.show();
    typeInto(coefficientBox(d, "A1"), "0.5");
    // 1e999 is beyond the range of a double (about 1.8e308), so confirming stops at A2. A1 has
    // been taken by then, while B0 stays 0 although its box says 2. Coefficients may thus be
    // partly filled while Confirmed() is false, and callers must ask Confirmed() first.
    typeInto(coefficientBox(d, "A2"), "1e999");
    typeInto(coefficientBox(d, "B0"), "2");
    clickButton(d, "cmdConfirm");
    EXPECT_FALSE(d.Confirmed());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.A1(), 0.5) << "the boxes before it are taken";
    EXPECT_EQ(d.A2(), 0.0);
    EXPECT_EQ(d.B0(), 0.0);
    clickButton(d, "cmdCancel");
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.Confirmed());

    // Without a hook, and nobody to answer, the showing is a cancel.
    frmBiQuadParameters unanswered;
    unanswered.showModal();
    EXPECT_FALSE(unanswered.Confirmed());
}

TEST_F(EqualizerTest, CustomCoefficientsChangeTheGraphAndAreNeverSent)
{
    // Both crossover filters are off, so the graph shows the custom band alone. Its b0 of 1 with
    // the rest 0 passes the signal unchanged, which is 0 dB.
    auto l = listOf({crossover(enFilterType::LOPASS, enShapeType::BUTTER, 24, 20000, false),
                     crossover(enFilterType::HIPASS, enShapeType::BUTTER, 24, 20, false),
                     customBand(0, 0, 1, 0, 0)});
    store(l);
    openWith({.custom = true});
    clickRow(3);
    EXPECT_EQ(rowText(3), "1 Coeff");
    EXPECT_EQ(rowTip(3), "Eq1 Coefficients freq. 1000 Hz, On");
    auto *custom = find<QPushButton>(QStringLiteral("cmdCustom"));
    ASSERT_TRUE(custom->isEnabled());
    EXPECT_NEAR(w->graph()->MagCurrent()[5000], 0.0, 1e-9) << "the identity section";

    // Cancelled: nothing changes.
    {
        // The hook has to be in place before the click on cmdCustom, since it is what presses a
        // button while the dialog is showing.
        const HookScope hook([](frmBiQuadParameters &d) {
            EXPECT_EQ(coefficientBox(d, "B0")->text(), "1");
            clickButton(d, "cmdCancel");
        });
        click(custom);
    }
    EXPECT_EQ(edited(3).Filters()->Item(1)->GetArray(), (QList<float>{0, 0, 1, 0, 0, 0}));

    // Confirmed: a section of gain 2 (6 dB) everywhere.
    {
        const HookScope hook([](frmBiQuadParameters &d) {
            typeInto(coefficientBox(d, "B0"), "2");
            testenv::saveScreenshot(&d, QStringLiteral("frmBiQuadParameters"));
            clickButton(d, "cmdConfirm");
        });
        click(custom);
    }
    // b0 is the third entry of the array, after a1 and a2; only that one changes.
    EXPECT_EQ(edited(3).Filters()->Item(1)->GetArray(), (QList<float>{0, 0, 2, 0, 0, 0}));
    // 20 * log10(2) is 6.0206 dB, and the graph holds thousandths of a dB.
    EXPECT_NEAR(w->graph()->MagCurrent()[5000], 6020.6, 0.1);
    EXPECT_FALSE(w->changePending());
    // 35 s is longer than the 30 s between full passes, and 600 ms covers the delayed comparison
    // at closing, so neither way of sending has carried the coefficients.
    clock->advance(35000);
    w->close();
    clock->advance(600);
    EXPECT_TRUE(xParams().isEmpty()) << "no command carries biquad coefficients";
}
