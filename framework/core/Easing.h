#pragma once
// Easing: maps a progress value through one of nine functions. The input is not clamped, so
// values outside 0..1 extrapolate the formula. Every function gives 0 at 0 and 1 at 1.

#include <cstdint>

namespace Platform
{
class TypeRegistry;
}

namespace Corvane
{

enum class EasingFunctions : std::int32_t
{
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    EaseInBack = 4,
    EaseOutBack = 5,
    EaseInElastic = 6,
    EaseOutElastic = 7,
    EaseInOutElastic = 8,
};

// The eased value of `alpha`; a value outside the enumeration is Linear.
float Ease(EasingFunctions function, float alpha);

// Describes EasingFunctions to the type registry.
void DescribeEasingFunctions(Platform::TypeRegistry& registry);

} // namespace Corvane
