// The loudspeaker conversions over their boxes: the worked design values in
// both directions, either decimal separator, the values the boxes hold at
// full precision, the figures fitting their boxes, and the steps that cannot
// be computed: their boxes left alone and a failure that names the box and why.
#include "tavo/SpeakerPanel.h"

#include <ProgramLook.h>

#include <QLineEdit>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace tavoeditors;

namespace {

class LoudspeakerEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        b = buildSpeakerPanel(&panel, {}, {});
        engine = std::make_unique<LoudspeakerEngine>(b);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QWidget panel;
    SpeakerBoxes b;
    std::unique_ptr<LoudspeakerEngine> engine;
};

struct Expect
{
    QLineEdit *SpeakerBoxes::*box;
    const char *text;
};

void expectTexts(const SpeakerBoxes &b, const QList<Expect> &rows)
{
    for (const Expect &e : rows)
        EXPECT_EQ((b.*e.box)->text(), QString::fromLatin1(e.text)) << (b.*e.box)->objectName().toStdString();
}

} // namespace

TEST_F(LoudspeakerEngineTest, DesignValuesConvertToTheElectroMechanicalSetAndBack)
{
    engine->ThieleSmallToElectroMechanical();
    expectTexts(b, {{&SpeakerBoxes::txtEMMms, "0.4467"},       {&SpeakerBoxes::txtEMCms, "0.00007786"},
                    {&SpeakerBoxes::txtEMRms, "9.3279"},       {&SpeakerBoxes::txtEMBl, "11.4276"},
                    {&SpeakerBoxes::txtECMES, "0.00342062"},   {&SpeakerBoxes::txtELCes, "0.01016831"},
                    {&SpeakerBoxes::txtLSEff, "2.0208"},
                    {&SpeakerBoxes::txtTSFS, "27.00"},         {&SpeakerBoxes::txtTSQEs, "0.2900"},
                    {&SpeakerBoxes::txtTSQts, "0.2800"},       {&SpeakerBoxes::txtTSQms, "8.1200"},
                    {&SpeakerBoxes::txtTSRe, "0.5000"},        {&SpeakerBoxes::txtTSSd, "0.1684"},
                    {&SpeakerBoxes::txtTSVAS, "0.310"},        {&SpeakerBoxes::txtEMSd, "0.1684"},
                    {&SpeakerBoxes::txtEMRe, "0.5000"},        {&SpeakerBoxes::txtERe, "0.5000"}});
    EXPECT_TRUE(b.txtLSSPL->text().startsWith(QStringLiteral("95.155"))) << b.txtLSSPL->text().toStdString();
    EXPECT_FALSE(engine->refusal({}));
    // Computed from Mms, Bl and Rms as held, not as rounded: Res = Re Qms / Qes.
    EXPECT_NEAR(engine->value(b.txtERes), 14.0, 1e-12);
    EXPECT_TRUE(b.txtERes->text().startsWith(QStringLiteral("14.0000"))) << b.txtERes->text().toStdString();

    // Back: every box holds its value at full precision, so the round trip
    // gives the design values again (Sd shows 0.1684 but holds 0.168365).
    engine->ElectroMechanicalToThieleSmall();
    expectTexts(b, {{&SpeakerBoxes::txtTSFS, "27.00"},  {&SpeakerBoxes::txtTSQEs, "0.2900"},
                    {&SpeakerBoxes::txtTSQms, "8.1200"}, {&SpeakerBoxes::txtTSQts, "0.2800"},
                    {&SpeakerBoxes::txtTSVAS, "0.3100"}, {&SpeakerBoxes::txtLSEff, "2.0208"},
                    {&SpeakerBoxes::txtLSSoundSpeed, "345"}, {&SpeakerBoxes::txtLSROMedium, "1.18"}});
    EXPECT_DOUBLE_EQ(engine->value(b.txtTSSd), 0.168365);
    EXPECT_NEAR(engine->value(b.txtTSVAS), 0.310, 1e-12);
    EXPECT_FALSE(engine->edited(b.txtTSSd));
}

// A box holds the number typed over it, and the copies between the Re and Sd
// boxes carry the value held, not the text.
TEST_F(LoudspeakerEngineTest, ATypedTextIsTheValueAndCopiesCarryTheValueHeld)
{
    engine->show(b.txtEMBl, 18.35);
    engine->show(b.txtEMCms, 0.000066);
    EXPECT_EQ(b.txtEMBl->text(), QStringLiteral("18.3500"));
    EXPECT_EQ(b.txtEMCms->text(), QStringLiteral("0.00006600"));
    EXPECT_DOUBLE_EQ(engine->value(b.txtEMBl), 18.35);
    EXPECT_FALSE(engine->edited(b.txtEMBl));
    b.txtEMBl->setText(QStringLiteral("20"));
    EXPECT_TRUE(engine->edited(b.txtEMBl));
    EXPECT_DOUBLE_EQ(engine->value(b.txtEMBl), 20);

    engine->show(b.txtTSSd, 0.168365);
    engine->copy(b.txtTSSd, b.txtEMSd);
    EXPECT_EQ(b.txtEMSd->text(), QStringLiteral("0.1684"));
    EXPECT_DOUBLE_EQ(engine->value(b.txtEMSd), 0.168365);
    // The electrical-model Re carries on to the two other Re boxes.
    engine->show(b.txtERe, 0.74);
    EXPECT_DOUBLE_EQ(engine->value(b.txtTSRe), 0.74);
    EXPECT_DOUBLE_EQ(engine->value(b.txtEMRe), 0.74);
    EXPECT_EQ(b.txtEMRe->text(), b.txtERe->text());
}

// No box cuts its number: a figure with more digits than the box has room
// for shows fewer decimals, whole, and still holds every digit.
TEST_F(LoudspeakerEngineTest, EveryFigureShowsWholeInItsBox)
{
    panel.show();
    engine->ThieleSmallToElectroMechanical();
    engine->show(b.txtERes, 123456.123456789);
    for (QLineEdit *box : panel.findChildren<QLineEdit *>()) {
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), widgets::textRoom(box))
            << box->objectName().toStdString() << " " << box->text().toStdString();
    }
    EXPECT_TRUE(b.txtLSSPL->text().startsWith(QStringLiteral("95.155"))) << b.txtLSSPL->text().toStdString();
    EXPECT_DOUBLE_EQ(engine->value(b.txtERes), 123456.123456789);
}

TEST_F(LoudspeakerEngineTest, CommaAndPointReadAlikeAndTheUsersSeparatorIsWritten)
{
    QLocale::setDefault(QLocale(QLocale::Italian));
    b.txtTSRe->setText(QStringLiteral("0,5"));
    b.txtTSQEs->setText(QStringLiteral("0.290"));
    EXPECT_FALSE(engine->ThieleSmallToElectroMechanical());
    EXPECT_EQ(b.txtEMBl->text(), QStringLiteral("11,4276"));
    EXPECT_EQ(b.txtTSRe->text(), QStringLiteral("0,5000"));
    EXPECT_TRUE(b.txtLSSPL->text().startsWith(QStringLiteral("95,155")));
}

// A step that divides by zero, takes the root of a negative number or the
// logarithm of an efficiency not above zero, or reads or would give a value
// beyond a single, computes nothing: its box keeps its text, and the
// conversion says which step, which box stands in the way and why.
TEST_F(LoudspeakerEngineTest, StepsThatCannotBeComputedLeaveTheirBoxesAndSayWhy)
{
    using B = QLineEdit *SpeakerBoxes::*;
    enum Run { ToElectroMechanical, ToThieleSmall, Qts, Qms };
    struct Case
    {
        B typedInto;
        const char *typed;
        Run run;
        SpeakerFault fault;
        B result;
        B cause; // none: a sum or difference of two boxes
        const char *why;
        B alsoKept = nullptr; // a later step's box that keeps its text too
    };
    const QString beyond = QStringLiteral("1") + QString(40, u'0');
    const QList<Case> cases = {
        {&SpeakerBoxes::txtTSVAS, "0", ToElectroMechanical, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtEMMms,
         &SpeakerBoxes::txtTSVAS, "Vas is 0, and Mms is computed by dividing by it"},
        {&SpeakerBoxes::txtTSFS, "0", ToElectroMechanical, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtEMMms,
         &SpeakerBoxes::txtTSFS, "Fs is 0, and Mms is computed by dividing by it"},
        {&SpeakerBoxes::txtTSQEs, "", ToElectroMechanical, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtEMBl,
         &SpeakerBoxes::txtTSQEs, "Qes is 0, and BL is computed by dividing by it"},
        {&SpeakerBoxes::txtTSQEs, "-0.29", ToElectroMechanical, SpeakerFault::RootOfNegative, &SpeakerBoxes::txtEMBl,
         &SpeakerBoxes::txtTSQEs, "Qes is negative, and BL would be the square root of a negative number"},
        {&SpeakerBoxes::txtTSQms, "0", ToElectroMechanical, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtEMRms,
         &SpeakerBoxes::txtTSQms, "Qms is 0, and Rms is computed by dividing by it"},
        {&SpeakerBoxes::txtLSROMedium, nullptr, ToElectroMechanical, SpeakerFault::NotASingle, &SpeakerBoxes::txtEMMms,
         &SpeakerBoxes::txtLSROMedium, "Ro medium density is beyond the largest value the amplifier takes"},
        {&SpeakerBoxes::txtEMRms, "0", ToThieleSmall, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtERes,
         &SpeakerBoxes::txtEMRms, "Rms is 0, and Res is computed by dividing by it"},
        {&SpeakerBoxes::txtEMBl, "0", ToThieleSmall, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtECMES,
         &SpeakerBoxes::txtEMBl, "BL is 0, and Cmes is computed by dividing by it", &SpeakerBoxes::txtLSSPL},
        {&SpeakerBoxes::txtEMMms, "0", ToThieleSmall, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtTSFS,
         &SpeakerBoxes::txtEMMms, "Mms is 0, and Fs is computed by dividing by it", &SpeakerBoxes::txtLSEff},
        {&SpeakerBoxes::txtEMMms, "-0.4467", ToThieleSmall, SpeakerFault::RootOfNegative, &SpeakerBoxes::txtTSFS,
         &SpeakerBoxes::txtEMMms, "Mms is negative, and Fs would be the square root of a negative number"},
        {&SpeakerBoxes::txtEMCms, nullptr, ToThieleSmall, SpeakerFault::NotASingle, &SpeakerBoxes::txtELCes,
         &SpeakerBoxes::txtEMCms, "Cms is beyond the largest value the amplifier takes"},
        {&SpeakerBoxes::txtLSSoundSpeed, "0", ToThieleSmall, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtLSSPL,
         &SpeakerBoxes::txtLSSoundSpeed, "Sound speed is 0, and Ref SPL is computed by dividing by it"},
        {&SpeakerBoxes::txtLSSoundSpeed, "-345", ToThieleSmall, SpeakerFault::NoLevel, &SpeakerBoxes::txtLSSPL,
         &SpeakerBoxes::txtLSSoundSpeed,
         "Sound speed is negative: the efficiency is negative and Ref SPL has no value"},
        {&SpeakerBoxes::txtLSROMedium, "0", ToThieleSmall, SpeakerFault::NoLevel, &SpeakerBoxes::txtLSSPL,
         &SpeakerBoxes::txtLSROMedium, "Ro medium density is 0: the efficiency is 0 and Ref SPL has no value"},
        {&SpeakerBoxes::txtTSQEs, "-8.12", Qts, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtTSQts, nullptr,
         "Qms + Qes is 0, and Qts is computed by dividing by it"},
        {&SpeakerBoxes::txtTSQts, "0.28", Qms, SpeakerFault::DivisionByZero, &SpeakerBoxes::txtTSQms, nullptr,
         "Qes - Qts is 0, and Qms is computed by dividing by it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        ASSERT_FALSE(engine->ThieleSmallToElectroMechanical());
        if (c.run == Qms)
            b.txtTSQEs->setText(QStringLiteral("0.28"));
        (b.*c.typedInto)->setText(c.typed ? QString::fromLatin1(c.typed) : beyond);
        const QString before = (b.*c.result)->text();
        const QString alsoBefore = c.alsoKept ? (b.*c.alsoKept)->text() : QString();
        const SpeakerOutcome found = c.run == ToElectroMechanical ? engine->ThieleSmallToElectroMechanical()
                                     : c.run == ToThieleSmall     ? engine->ElectroMechanicalToThieleSmall()
                                     : c.run == Qts               ? engine->QtsRule()
                                                                  : engine->QmsRule();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->fault, c.fault);
        EXPECT_EQ(found->result, b.*c.result);
        EXPECT_EQ(found->cause, c.cause ? b.*c.cause : nullptr);
        EXPECT_EQ(found->why, QString::fromLatin1(c.why));
        EXPECT_EQ((b.*c.result)->text(), before);
        if (c.alsoKept) {
            EXPECT_EQ((b.*c.alsoKept)->text(), alsoBefore);
        }
        // Until the boxes hold a model every step computes, nothing may go.
        const SpeakerOutcome refused = engine->refusal({});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->why, found->why);
    }
}

// A refusal lasts as long as the boxes show what it found: a conversion that
// computes every figure lifts it, and Qts stays refused until a conversion
// rewrites it. A box to be sent that no single holds is refused by itself.
TEST_F(LoudspeakerEngineTest, ARefusalLiftsOnceTheBoxesHoldAModelThatComputes)
{
    b.txtTSVAS->setText(QStringLiteral("0"));
    ASSERT_TRUE(engine->ThieleSmallToElectroMechanical());
    b.txtTSVAS->setText(QStringLiteral("0.31"));
    EXPECT_FALSE(engine->ThieleSmallToElectroMechanical());
    EXPECT_FALSE(engine->refusal({}));

    // From the other side: the electro-mechanical set rewrites Vas.
    b.txtTSVAS->setText(QStringLiteral("0"));
    ASSERT_TRUE(engine->ThieleSmallToElectroMechanical());
    EXPECT_FALSE(engine->ElectroMechanicalToThieleSmall());
    EXPECT_EQ(b.txtTSVAS->text(), QStringLiteral("0.3100"));
    EXPECT_FALSE(engine->refusal({}));

    b.txtTSQms->setText(QStringLiteral("8.12"));
    b.txtTSQEs->setText(QStringLiteral("-8.12"));
    ASSERT_TRUE(engine->QtsRule());
    b.txtTSQEs->setText(QStringLiteral("0.29"));
    ASSERT_FALSE(engine->ThieleSmallToElectroMechanical());
    EXPECT_TRUE(engine->refusal({})) << "Qts still shows no figure of Qes and Qms";
    EXPECT_FALSE(engine->ElectroMechanicalToThieleSmall());
    EXPECT_FALSE(engine->refusal({}));

    // 1e-50 would reach the amplifier as 0; 1e39 not at all.
    for (const char *typed : {"0.00000000000000000000000000000000000000000000000001",
                              "1000000000000000000000000000000000000000"}) {
        b.txtEMCms->setText(QString::fromLatin1(typed));
        const SpeakerOutcome refused = engine->refusal({b.txtEMBl, b.txtEMCms});
        ASSERT_TRUE(refused) << typed;
        EXPECT_EQ(refused->fault, SpeakerFault::NotASingle);
        EXPECT_EQ(refused->cause, b.txtEMCms);
    }
    EXPECT_TRUE(fitsSingle(3.4e38));
    EXPECT_FALSE(fitsSingle(3.5e38));
    EXPECT_FALSE(fitsSingle(std::nan("")));
    EXPECT_TRUE(fitsSingle(0.0));
}

TEST_F(LoudspeakerEngineTest, QtsAndQmsRulesAndTheKeyFilter)
{
    b.txtTSQms->setText(QStringLiteral("8.12"));
    b.txtTSQEs->setText(QStringLiteral("0.29"));
    engine->QtsRule();
    EXPECT_EQ(b.txtTSQts->text(), QStringLiteral("0.2800"));
    b.txtTSQts->setText(QStringLiteral("0.29"));
    const QString qms = b.txtTSQms->text();
    engine->QmsRule(); // Qes = Qts: a zero divisor leaves Qms alone
    EXPECT_EQ(b.txtTSQms->text(), qms);

    for (char kept : QByteArray("0123456789,.+-&(\b\r")) {
        qint16 code = kept;
        LoudspeakerEngine::FilterSpeakerKey(code);
        EXPECT_EQ(code, kept);
    }
    for (char dropped : QByteArray("aZ /e*")) {
        qint16 code = dropped;
        LoudspeakerEngine::FilterSpeakerKey(code);
        EXPECT_EQ(code, 0) << dropped;
    }
}
