/*
 * Checks a bounded step toward a target and an interpolation with a clamped factor, comparing
 * floats by exact equality instead of a tolerance, so a result one rounding step away already
 * fails.
 */
#include <gtest/gtest.h>

#include "rules/math_util.h"

namespace {

TEST(MathUtil, StepTowardLandsExactlyAndNeverOvershoots) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10},           {-9, -10, 3, -10},
        {5, 5, 0, 5},  {0, 3, 3, 3},    {0.1f, 0.7f, 0.6f, 0.7f}, {0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::stepToward(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
    // Many small frame steps settle on the target itself.
    float v = 0;
    // A hundred steps of 0.01 add up to about 1, three times the distance to 1/3, so the loop also
    // checks that further steps leave a reached target alone.
    for (int i = 0; i < 100; ++i)
        v = common::stepToward(v, 1.0f / 3, 0.01f);
    EXPECT_EQ(v, 1.0f / 3);
}

TEST(MathUtil, LerpClampsItsFactor) {
    EXPECT_EQ(common::lerp(2, 4, 0.5f), 3);
    EXPECT_EQ(common::lerp(2, 4, 0), 2);
    EXPECT_EQ(common::lerp(2, 4, 1), 4);
    EXPECT_EQ(common::lerp(2, 4, 7), 4);
    EXPECT_EQ(common::lerp(2, 4, -1), 2);
    EXPECT_EQ(common::lerp(4, 2, 0.25f), 3.5f);
}

}  // namespace
