/*
 * Checks the easing curves at hand-computed points and at both ends of their range, calling Ease
 * directly without a world.
 */
#include <gtest/gtest.h>

#include "framework/core/Easing.h"

using Corvane::Ease;
using Corvane::EasingFunctions;

namespace
{

TEST(Easing, NamedValues)
{
    struct Case
    {
        EasingFunctions function;
        float alpha;
        float expected;
    };
    // At 0.5 an Out value is one minus its In value: 1 - 0.25 = 0.75 and 1 + 3/8 = 11/8. The Back
    // curves leave the range 0 to 1. The last row passes a number outside the enum and gets alpha
    // back.
    const Case cases[] = {
        {EasingFunctions::Linear, 0.3f, 0.3f},
        {EasingFunctions::EaseIn, 0.5f, 0.25f},
        {EasingFunctions::EaseOut, 0.5f, 0.75f},
        {EasingFunctions::EaseInOut, 0.25f, 1.0f / 8.0f},
        {EasingFunctions::EaseInOut, 0.5f, 0.5f}, // 0.5 takes the second formula
        {EasingFunctions::EaseInOut, 0.75f, 7.0f / 8.0f},
        {EasingFunctions::EaseInBack, 0.5f, -3.0f / 8.0f},
        {EasingFunctions::EaseOutBack, 0.5f, 11.0f / 8.0f},
        {EasingFunctions::EaseInElastic, 0.5f, 0.0625f * 0.70710678f}, // sin(2.25π) = √½
        {EasingFunctions::EaseOutElastic, 0.5f, 1.0f - 0.0625f * 0.70710678f},
        {EasingFunctions::EaseInOutElastic, 0.5f, 0.5f},
        {EasingFunctions::EaseIn, 2.0f, 4.0f}, // no clamping
        {static_cast<EasingFunctions>(42), 0.7f, 0.7f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Ease(c.function, c.alpha), c.expected, 1e-5f)
            << static_cast<int>(c.function) << " at " << c.alpha;
    }
}

TEST(Easing, EveryFunctionRunsFromZeroToOne)
{
    // Runs over the enum by number, so a function added after 8 is covered only if this bound is
    // raised.
    for (int f = 0; f <= 8; ++f)
    {
        EXPECT_NEAR(Ease(static_cast<EasingFunctions>(f), 0.0f), 0.0f, 1e-5f) << f;
        EXPECT_NEAR(Ease(static_cast<EasingFunctions>(f), 1.0f), 1.0f, 1e-5f) << f;
    }
}

} // namespace
