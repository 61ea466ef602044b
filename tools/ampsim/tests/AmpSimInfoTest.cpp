// What an amplifier tells about itself: the technical information in its
// family's layout, and the information text with or without a model prefix.
#include "Amplifier.h"
#include "AskAmplifier.h"

#include <gtest/gtest.h>

using namespace ampsim;

using ampsim::testsupport::ask;

TEST(AmpInformation, TechnicalInformationInTheFamilysLayout)
{
    Amplifier r(1, Family::RSeries);
    // Each reading becomes two hex digits in order: 155 is 9B, 145 is 91, 50 is 32. With the
    // prefix and the flags that makes 2 + 20 + 2 = 24 characters.
    r.state().tech.readings = {155, 145, 50, 230, 12, 240, 100, 101, 102, 103};
    r.state().tech.flags = 0x0F;
    EXPECT_EQ(ask(r, 'T')->params, "R09B9132E60CF0646566670F") << "prefix, ten readings, flags: 24 characters";

    Amplifier tavo(2, Family::TAVO);
    EXPECT_EQ(ask(tavo, 'T')->params.size(), 24);
    EXPECT_TRUE(ask(tavo, 'T')->params.startsWith("T0"));

    Amplifier vw(3, Family::VW);
    // Twelve rails give 24 digits, the last being FF, and the clock value 6 follows as 0600, which
    // makes 28.
    vw.state().tech.vwRails = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF};
    vw.state().tech.vwClocks = 6;
    EXPECT_EQ(ask(vw, 'T')->params, "0102030405060708090A0BFF0600") << "no prefix, 28 characters";
}

TEST(AmpInformation, OnlyTheRAndTavoFamiliesPutTheirPrefixInFront)
{
    // A family without a prefix has an empty one, so the same concatenation gives the bare text
    // for V/W.
    for (auto [family, prefix] : {std::pair{Family::RSeries, QByteArray("R0")}, std::pair{Family::TAVO, QByteArray("T0")},
                                  std::pair{Family::VW, QByteArray()}}) {
        Amplifier amp(4, family);
        amp.state().information = "2.1,HALL B,SN0042";
        EXPECT_EQ(amp.modelPrefix(), prefix);
        EXPECT_EQ(ask(amp, 'I')->params, prefix + "2.1,HALL B,SN0042");
    }
}
