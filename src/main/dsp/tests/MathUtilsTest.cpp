/*
 * Checks the conversions between slider positions and values on worked numbers, on input out of
 * range and as round trips. The linear pair spreads lo to hi evenly over the steps, while the log
 * pair gives the small values most of the travel. Both value-to-position functions clamp to the
 * range, but only the linear one writes the clamped value back to the caller.
 */
#include "dsp/MathUtils.h"

#include "CommonError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace MathUtils;

namespace {

struct Worked
{
    const char *what;
    double result, expected, tolerance;
};

} // namespace

TEST(MathUtils, WorkedValuesOfTheQAndGainSliders)
{
    // ValueToSlider takes its value by a reference it can write to, so posGain has to be a
    // variable. The log rows fit hi - (hi - lo) * log(steps + 1 - pos) / log(steps + 1): position
    // 150 gives 30 - 29.9 * 0.8791 = 3.714.
    double one = 1.0, seven = 0.7, posGain = -2.7;
    const Worked rows[] = {
        {"log pos 1", LogSliderToValue(1, 0.1, 30, 300), 0.1174, 5e-5},
        {"log pos 150", LogSliderToValue(150, 0.1, 30, 300), 3.714, 5e-4},
        {"log pos 299", LogSliderToValue(299, 0.1, 30, 300), 26.37, 5e-3},
        {"log pos 0", LogSliderToValue(0, 0.1, 30, 300), 0.1, 1e-15},
        {"log value 1.0", ValueToLogSlider(one, 0.1, 30, 300), 47.51, 5e-3},
        {"log value 0.7", ValueToLogSlider(seven, 0.1, 30, 300), 32.57, 5e-3},
        {"log value lo", ValueToLogSlider(0.1, 0.1, 30, 300), 0.0, 1e-12},
        {"log value hi", ValueToLogSlider(30, 0.1, 30, 300), 300.0, 1e-12},
        {"gain pos 0", SliderToValue(0, -15, 15, 300), -15.0, 0.0},
        {"gain pos 123", SliderToValue(123, -15, 15, 300), -2.7, 1e-12},
        {"gain pos 150", SliderToValue(150, -15, 15, 300), 0.0, 0.0},
        {"gain value -2.7", ValueToSlider(posGain, -15, 15, 300), 123.0, 1e-12},
        {"no clamp beyond steps", SliderToValue(400, -15, 15, 300), 25.0, 1e-12},
        {"Log10", Log10(1000.0), 3.0, 1e-15},
    };
    for (const Worked &w : rows)
        EXPECT_NEAR(w.result, w.expected, w.tolerance) << w.what;
    // The log pair maps the last position exactly onto hi.
    EXPECT_EQ(LogSliderToValue(300, 0.1, 30, 300), 30.0);
}

TEST(MathUtils, ValueToSliderClampsTheCallersVariable)
{
    struct Row
    {
        double value, position, after;
    };
    // NaN ends at the lower bound just as -20 does, in the position and in the variable; 7.5 is in
    // range and stays.
    const Row rows[] = {
        {20, 300, 15}, {-20, 0, -15}, {std::numeric_limits<double>::quiet_NaN(), 0, -15}, {7.5, 225, 7.5},
    };
    for (const Row &r : rows) {
        double v = r.value;
        EXPECT_DOUBLE_EQ(ValueToSlider(v, -15, 15, 300), r.position) << r.value;
        EXPECT_EQ(v, r.after) << r.value;
    }
}

TEST(MathUtils, ValueToLogSliderClampsOnlyItsOwnCopy)
{
    double v = 40;
    EXPECT_NEAR(ValueToLogSlider(v, 0.1, 30, 300), 300, 1e-12);
    EXPECT_EQ(v, 40);
    EXPECT_NEAR(ValueToLogSlider(std::numeric_limits<double>::quiet_NaN(), 0.1, 30, 300), 0.0, 1e-12);
    EXPECT_NEAR(ValueToLogSlider(-3, 0.1, 30, 300), 0.0, 1e-12);
}

TEST(MathUtils, PairsAreInverses)
{
    // Twentieths of the travel give positions such as 1.5 of 30 steps, which come back only if
    // neither direction rounds.
    for (qint16 steps : {1, 30, 300, 1000}) {
        for (int i = 0; i <= 20; ++i) {
            const double pos = steps * i / 20.0;
            double value = SliderToValue(pos, -15, 15, steps);
            EXPECT_NEAR(ValueToSlider(value, -15, 15, steps), pos, 1e-9) << steps << " " << pos;
            EXPECT_NEAR(ValueToLogSlider(LogSliderToValue(pos, 0.1, 30, steps), 0.1, 30, steps), pos, 1e-9)
                << steps << " " << pos;
        }
    }
}

TEST(MathUtils, LogSliderStepsPlusOneIsA16BitSum)
{
    // 32766 + 1 = 32767 still fits in a signed 16-bit number; 32767 + 1 does not.
    EXPECT_NO_THROW(ValueToLogSlider(1.0, 0.1, 30, 32766));
    try {
        ValueToLogSlider(1.0, 0.1, 30, 32767);
        FAIL() << "no overflow";
    } catch (const CommonError &e) {
        EXPECT_EQ(e.kind(), CommonError::Kind::Overflow);
    }
}
