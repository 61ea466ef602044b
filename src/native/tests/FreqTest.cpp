#include "Freq.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Freq, GridIndexAndFrequencyRows)
{
    const struct { int f; int k; } findK[] = {
        {1000, 319}, {20, 48}, {20000, 526}, {10, 0}, {1, -158}, {32767, 561},
    };
    for (const auto &r : findK)
        EXPECT_EQ(freq_findK(r.f), r.k) << r.f;

    const struct { int j; int f; } findFreq[] = {
        {319, 1000}, {367, 2000}, {320, 1015}, {318, 986}, {48, 20}, {49, 20}, {50, 21}, {526, 19870},
        {271, 500}, {415, 4000},
    };
    for (const auto &r : findFreq)
        EXPECT_EQ(freq_findFreq(r.j), r.f) << r.j;
}

TEST(Freq, GridMatchesTheClosedFormAndRoundTrips)
{
    // Every grid frequency from 20 Hz to 20 kHz is 1000 * 2^((j-319)/48)
    // rounded, and its own nearest index gives it back.
    for (int j = 48; j <= 526; ++j) {
        const int f = freq_findFreq(j);
        EXPECT_EQ(f, static_cast<int>(std::floor(1000.0 * std::exp2((j - 319) / 48.0) + 0.5))) << j;
        EXPECT_EQ(freq_findFreq(freq_findK(f)), f) << j;
    }
}

TEST(Freq, StepsSkipIndicesThatRoundToTheSameFrequency)
{
    const struct { int f; int next; int prev; } rows[] = {
        {20, 21, 19},           // indices 48 and 49 both give 20 Hz
        {1000, 1015, 986},
        {1010, 1029, 1000},     // not on the grid: starts from its nearest index 320 (1015)
        {20000, 20159, 19585},  // not on the grid either (nearest 19870)
        {1, 2, 0},              // many indices round to 1 Hz; below them lies 0 Hz
    };
    for (const auto &r : rows) {
        EXPECT_EQ(freq_next(r.f, 20, 20000), r.next) << r.f;
        if (r.f != 1) {
            EXPECT_EQ(freq_prev(r.f, 20, 20000), r.prev) << r.f;
        }
        EXPECT_EQ(freq_step(r.f, 0, 0, 1), freq_next(r.f, 0, 0)) << r.f;
        EXPECT_EQ(freq_step(r.f, 0, 0, -1), freq_prev(r.f, 0, 0)) << r.f;
    }
    EXPECT_EQ(freq_prev(1, 20, 20000), 0);
    EXPECT_EQ(freq_next(1, 20, 20000), 2);
}

TEST(Freq, FurtherValuesDoNotLimitTheResult)
{
    for (int lo : {0, 20, 1000, 1015, -7, 70000})
        for (int hi : {0, 1000, 20000, -1}) {
            EXPECT_EQ(freq_next(1000, lo, hi), 1015);
            EXPECT_EQ(freq_prev(1000, lo, hi), 986);
        }
}

TEST(Freq, OnlyTheLow16BitsOfAnArgumentCount)
{
    EXPECT_EQ(freq_findK(65536 + 1000), 319);
    EXPECT_EQ(freq_findFreq(65536 + 319), 1000);
    EXPECT_EQ(freq_next(-65536 + 1000, 0, 0), 1015);
    EXPECT_EQ(freq_step(1000, 0, 0, 65536 - 1), 986); // low 16 bits: -1
}

TEST(Freq, FrequenciesAbove32767HzComeBackAsTheirLow16Bits)
{
    // Index 562 is 33417 Hz, which does not fit a 16-bit result.
    EXPECT_EQ(freq_findFreq(562), 33417 - 65536);
    EXPECT_EQ(freq_next(32767, 0, 0), 33417 - 65536);
    // Indices far beyond the audio range still give a defined 16-bit value.
    const int wrapped = freq_findFreq(32767);
    EXPECT_GE(wrapped, -32768);
    EXPECT_LE(wrapped, 32767);
}

TEST(Freq, NoFrequencyOfZeroOrBelowHangsOrGivesGarbage)
{
    EXPECT_EQ(freq_findK(0), -32768);
    EXPECT_EQ(freq_findK(-5), -32768);
    // Upward, the first grid frequency that is not 0 Hz; downward there is none.
    EXPECT_EQ(freq_next(0, 0, 0), 1);
    EXPECT_EQ(freq_prev(0, 0, 0), 0);
    EXPECT_EQ(freq_next(-5, 0, 0), 0);
    // A direction of 0 never moves: no frequency other than f can come of it.
    EXPECT_EQ(freq_step(1000, 0, 0, 0), 0);
    EXPECT_EQ(freq_step(1010, 0, 0, 0), 1015);
}
