/*
 * Computes eased progress from closed formulas and keeps no state between calls, so any alpha can
 * be evaluated in any order. The enumeration is also listed for the type registry.
 */
#include "framework/core/Easing.h"

#include <cmath>

#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

float Ease(EasingFunctions function, float alpha)
{
    constexpr float kPi = 3.1415927f;
    const float a = alpha;
    const float b = 1.0f - alpha;
    switch (function)
    {
    case EasingFunctions::EaseIn:
        return a * a;
    case EasingFunctions::EaseOut:
        return 1.0f - b * b;
    // Two parabolas meet at 0.5: an alpha of 0.25 gives 0.125 and 0.75 gives 0.875.
    case EasingFunctions::EaseInOut:
        if (a < 0.5f)
        {
            return (2.0f * a) * (2.0f * a) * 0.5f;
        }
        else
        {
            const float c = 1.0f - 2.0f * (a - 0.5f);
            return (1.0f - c * c) * 0.5f + 0.5f;
        }
    // The sine term pulls the curve below 0 on the way: 0.5 gives 0.125 - 0.5 = -0.375.
    case EasingFunctions::EaseInBack:
        return a * a * a + a * std::sin(-kPi * a);
    // EaseInBack mirrored: 0.5 gives 0.5 - 0.125 + 1 = 1.375, so callers have to accept values
    // above 1.
    case EasingFunctions::EaseOutBack:
        return b * std::sin(kPi * b) - b * b * b + 1.0f;
    // The sine of 4.5 pi is 1, which makes the curve end at 1.
    case EasingFunctions::EaseInElastic:
        return std::pow(a, 4.0f) * std::sin(4.5f * kPi * a);
    case EasingFunctions::EaseOutElastic:
        return 1.0f - std::pow(a - 1.0f, 4.0f) * std::cos(4.5f * kPi * a);
    // Both halves give 0.5 at the midpoint, so the curve has no jump there.
    case EasingFunctions::EaseInOutElastic:
        if (a < 0.5f)
        {
            return std::pow(2.0f * a, 4.0f) * std::sin(4.5f * kPi * 2.0f * a) * 0.5f;
        }
        else
        {
            return (1.0f - std::pow(2.0f * a - 2.0f, 4.0f) * std::cos(4.5f * kPi * (2.0f * a - 1.0f))) *
                       0.5f +
                   0.5f;
        }
    case EasingFunctions::Linear:
    default:
        return a;
    }
}

void DescribeEasingFunctions(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::EasingFunctions", EasingFunctions, Linear, EaseIn, EaseOut, EaseInOut,
                 EaseInBack, EaseOutBack, EaseInElastic, EaseOutElastic, EaseInOutElastic);
}

} // namespace Corvane
