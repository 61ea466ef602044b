/*
 * Checks the speaker model, the pressure control and the pressure model that combines pressure and
 * impedance control. The models hold their parts by shared pointer: assigning a part shares it,
 * while Clone() has to make new parts and fails when one is absent. The pressure control keeps its
 * feedback gain as a linear factor and converts to and from decibels on access, so the gain tests
 * look at both forms.
 */
#include "CommonError.h"
#include "PressureModel.h"
#include "SpeakerModel.h"

#include <gtest/gtest.h>

TEST(SpeakerModel, DefaultsAreALoudspeakerInAir)
{
    SpeakerModel m;
    EXPECT_FLOAT_EQ(m.Sd(), 0.168f);
    EXPECT_FLOAT_EQ(m.Re(), 0.74f);
    EXPECT_FLOAT_EQ(m.SoundSpeed(), 345.0f);
    EXPECT_FLOAT_EQ(m.RoMediumDensity(), 1.18f);
    EXPECT_EQ(m.RefSpl(), 0.0f);
    EXPECT_EQ(m.RefEffNo(), 0.0f);

    ASSERT_TRUE(m.ThieleSmall());
    // Unlike the two sets checked below, the Thiele-Small values start at zero and are not derived
    // from the other defaults.
    EXPECT_EQ(m.ThieleSmall()->Fs(), 0.0f);
    EXPECT_EQ(m.ThieleSmall()->Qes(), 0.0f);
    EXPECT_EQ(m.ThieleSmall()->Qms(), 0.0f);
    EXPECT_EQ(m.ThieleSmall()->Qts(), 0.0f);
    EXPECT_EQ(m.ThieleSmall()->Vas(), 0.0f);

    const auto em = m.ElettroMechanical();
    ASSERT_TRUE(em);
    EXPECT_FLOAT_EQ(em->Bl(), 18.35f);
    EXPECT_FLOAT_EQ(em->Cms(), 0.000066f);
    EXPECT_FLOAT_EQ(em->Mms(), 0.484f);
    EXPECT_FLOAT_EQ(em->Rms(), 13.0f);

    const auto el = m.Elettrical();
    ASSERT_TRUE(el);
    EXPECT_FLOAT_EQ(el->Cmes(), 0.00143739f);
    EXPECT_FLOAT_EQ(el->Lces(), 0.02222369f);
    EXPECT_FLOAT_EQ(el->Res(), 25.901731f);
    // The electrical defaults are the electro-mechanical ones converted.
    const double bl2 = double(em->Bl()) * em->Bl();
    // Checks ratios against 1 because the values differ widely in size, so one absolute tolerance
    // would not suit them all. With Bl = 18.35, Bl squared is 336.7225, giving 0.484 / 336.7225 =
    // 0.0014374 for Cmes, 0.000066 * 336.7225 = 0.022224 for Lces and 336.7225 / 13 = 25.9017 for
    // Res. Changing one default means changing its counterpart.
    EXPECT_NEAR(el->Cmes() / (em->Mms() / bl2), 1.0, 1e-5);
    EXPECT_NEAR(el->Lces() / (em->Cms() * bl2), 1.0, 1e-5);
    EXPECT_NEAR(el->Res() / (bl2 / em->Rms()), 1.0, 1e-5);
}

TEST(SpeakerModel, CloneSharesNoSetAndCopiesEveryValue)
{
    SpeakerModel m;
    // The values 1 to 18 are written in the same order in which they are read back below, so each
    // field has a number of its own and a swapped or forgotten one is caught.
    m.setSd(1);
    m.setRe(2);
    m.setSoundSpeed(3);
    m.setRoMediumDensity(4);
    m.setRefSpl(5);
    m.setRefEffNo(6);
    m.ThieleSmall()->setFs(7);
    m.ThieleSmall()->setQes(8);
    m.ThieleSmall()->setQms(9);
    m.ThieleSmall()->setQts(10);
    m.ThieleSmall()->setVas(11);
    m.ElettroMechanical()->setBl(12);
    m.ElettroMechanical()->setCms(13);
    m.ElettroMechanical()->setMms(14);
    m.ElettroMechanical()->setRms(15);
    m.Elettrical()->setCmes(16);
    m.Elettrical()->setLces(17);
    m.Elettrical()->setRes(18);

    const auto c = m.Clone();
    EXPECT_NE(c->ThieleSmall(), m.ThieleSmall());
    EXPECT_NE(c->ElettroMechanical(), m.ElettroMechanical());
    EXPECT_NE(c->Elettrical(), m.Elettrical());
    const float got[] = {c->Sd(), c->Re(), c->SoundSpeed(), c->RoMediumDensity(), c->RefSpl(), c->RefEffNo(),
                         c->ThieleSmall()->Fs(), c->ThieleSmall()->Qes(), c->ThieleSmall()->Qms(),
                         c->ThieleSmall()->Qts(), c->ThieleSmall()->Vas(), c->ElettroMechanical()->Bl(),
                         c->ElettroMechanical()->Cms(), c->ElettroMechanical()->Mms(), c->ElettroMechanical()->Rms(),
                         c->Elettrical()->Cmes(), c->Elettrical()->Lces(), c->Elettrical()->Res()};
    // Entry i must hold i + 1. The bound is written out, so a field added to the array needs a
    // larger bound as well.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(got[i], float(i + 1)) << i;

    c->ElettroMechanical()->setBl(99);
    EXPECT_EQ(m.ElettroMechanical()->Bl(), 12.0f);
}

TEST(SpeakerModel, AssignedSetsAreShared)
{
    SpeakerModel a;
    SpeakerModel b;
    // Both models now point to one set, so the test writes from each side in turn and reads from
    // the other. Code that wants independent values has to clone first.
    b.setElettroMechanical(a.ElettroMechanical());
    a.ElettroMechanical()->setBl(3);
    EXPECT_EQ(b.ElettroMechanical()->Bl(), 3.0f);
    b.ElettroMechanical()->setMms(0.5f);
    EXPECT_EQ(a.ElettroMechanical()->Mms(), 0.5f);
}

TEST(SpeakerModel, CloneOfAModelWithoutASetFails)
{
    SpeakerModel m;
    m.setElettrical(nullptr);
    // An empty part is an error for Clone(), not something it passes on as an empty part in the
    // new model.
    EXPECT_THROW(m.Clone(), CommonError);
}

TEST(PressureControl, FeedbackGainInDecibels)
{
    PressureControl p;
    // The default factor is 0, which has no finite logarithm; it reads as -100, the bottom of the
    // decibel scale.
    EXPECT_EQ(p.FeedBackGain(), -100.0f);
    EXPECT_EQ(p.FeedBackGainLin(), 0.0f);
    EXPECT_EQ(p.Slope(), 6.0f);
    EXPECT_EQ(p.Bandwidth(), 0.0f);

    struct Case { float written; float lin; float readBack; };
    // The factor is 10 to the power of dB / 20, so 20 dB gives 10 and -6 dB gives 0.501. At -100
    // and below the factor becomes exactly 0, which is why -250 reads back as -100. The -99.9 case
    // lies just above that limit and must still give a small nonzero factor.
    const Case cases[] = {
        {-100.0f, 0.0f, -100.0f},
        {-250.0f, 0.0f, -100.0f},
        {0.0f, 1.0f, 0.0f},
        {20.0f, 10.0f, 20.0f},
        {-6.0f, 0.50118723f, -6.0f},
        {6.0f, 1.9952623f, 6.0f},
        {-99.9f, 1.0115795e-05f, -99.9f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        p.setFeedBackGain(c.written);
        EXPECT_FLOAT_EQ(p.FeedBackGainLin(), c.lin);
        // The value read back has passed through a power and a logarithm in limited precision, so
        // a small absolute error is allowed.
        EXPECT_NEAR(p.FeedBackGain(), c.readBack, 1e-4);
    }
}

TEST(PressureControl, NegativeFactorHasNoDecibelsAndOverflowKeepsTheFactor)
{
    PressureControl p;
    // The linear setter accepts a negative factor; only reading it as decibels fails, as it has no
    // logarithm.
    p.setFeedBackGainLin(-0.5f);
    EXPECT_THROW(p.FeedBackGain(), CommonError);

    p.setFeedBackGainLin(2.0f);
    // 1000 dB would be a factor of 1e50, beyond the float range of about 3.4e38. The error has to
    // come before the store, so the 2 set earlier survives.
    EXPECT_THROW(p.setFeedBackGain(1000.0f), CommonError);
    EXPECT_EQ(p.FeedBackGainLin(), 2.0f);
}

TEST(PressureModel, NewModelAndItsClone)
{
    PressureModel m;
    ASSERT_TRUE(m.ImpedanceCtrl());
    ASSERT_TRUE(m.PressureCtrl());
    EXPECT_EQ(m.ImpedanceCtrl()->Bandwidth(), 0.0f);
    EXPECT_EQ(m.ImpedanceCtrl()->AddedRE(), 0.0f);

    m.ImpedanceCtrl()->setBandwidth(1000);
    m.ImpedanceCtrl()->setAddedRE(1.5f);
    m.PressureCtrl()->setBandwidth(300);
    m.PressureCtrl()->setSlope(12);
    // Set and compared as a linear factor, which avoids the decibel conversion and allows an exact
    // comparison.
    m.PressureCtrl()->setFeedBackGainLin(0.25f);

    const auto c = m.Clone();
    ASSERT_NE(c->ImpedanceCtrl(), m.ImpedanceCtrl());
    ASSERT_NE(c->PressureCtrl(), m.PressureCtrl());
    EXPECT_EQ(c->ImpedanceCtrl()->Bandwidth(), 1000.0f);
    EXPECT_EQ(c->ImpedanceCtrl()->AddedRE(), 1.5f);
    EXPECT_EQ(c->PressureCtrl()->Bandwidth(), 300.0f);
    EXPECT_EQ(c->PressureCtrl()->Slope(), 12.0f);
    EXPECT_EQ(c->PressureCtrl()->FeedBackGainLin(), 0.25f);

    // One write into each cloned part, so sharing either of them would show in the source model.
    c->PressureCtrl()->setSlope(1);
    c->ImpedanceCtrl()->setAddedRE(9);
    EXPECT_EQ(m.PressureCtrl()->Slope(), 12.0f);
    EXPECT_EQ(m.ImpedanceCtrl()->AddedRE(), 1.5f);

    m.setPressureCtrl(nullptr);
    EXPECT_THROW(m.Clone(), CommonError);
}
