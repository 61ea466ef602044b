// The loudspeaker conversions over their boxes: the worked design values in
// both directions, either decimal separator, the values the boxes hold at
// full precision, the figures fitting their boxes, and the steps that have no
// finite result leaving their boxes (and the efficiency) alone.
#include "tavo/SpeakerPanel.h"

#include <ProgramLook.h>

#include <QLineEdit>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(engine->efficiencySendable());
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
    engine->ThieleSmallToElectroMechanical();
    EXPECT_EQ(b.txtEMBl->text(), QStringLiteral("11,4276"));
    EXPECT_EQ(b.txtTSRe->text(), QStringLiteral("0,5000"));
    EXPECT_TRUE(b.txtLSSPL->text().startsWith(QStringLiteral("95,155")));
    EXPECT_TRUE(engine->efficiencySendable());
}

TEST_F(LoudspeakerEngineTest, StepsWithoutAFiniteResultLeaveTheirBoxes)
{
    struct Case
    {
        const char *what;
        std::function<void(SpeakerBoxes &)> prepare;
        bool toElectroMechanical;
        QLineEdit *SpeakerBoxes::*untouched;
        bool efficiencyOk;
    };
    const QList<Case> cases = {
        {"Vas 0: Mms divides by zero", [](SpeakerBoxes &s) { s.txtTSVAS->setText(QStringLiteral("0")); }, true,
         &SpeakerBoxes::txtEMMms, true},
        {"empty Qes: Bl divides by zero", [](SpeakerBoxes &s) { s.txtTSQEs->clear(); }, true, &SpeakerBoxes::txtEMBl, true},
        {"negative Mms x Cms: Fs keeps its text",
         [](SpeakerBoxes &s) { s.txtEMMms->setText(QStringLiteral("-0.4467")); s.txtEMCms->setText(QStringLiteral("0.00007786")); },
         false, &SpeakerBoxes::txtTSFS, true},
        {"Bl 0: no efficiency, no level", [](SpeakerBoxes &s) { s.txtEMBl->setText(QStringLiteral("0")); }, false,
         &SpeakerBoxes::txtLSSPL, false},
        {"Mms 0: an infinite efficiency is not written", [](SpeakerBoxes &s) { s.txtEMMms->setText(QStringLiteral("0")); },
         false, &SpeakerBoxes::txtLSEff, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        engine->ThieleSmallToElectroMechanical();
        c.prepare(b);
        const QString before = (b.*c.untouched)->text();
        c.toElectroMechanical ? engine->ThieleSmallToElectroMechanical() : engine->ElectroMechanicalToThieleSmall();
        EXPECT_EQ((b.*c.untouched)->text(), before);
        EXPECT_EQ(engine->efficiencySendable(), c.efficiencyOk);
    }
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
