/*
 * Lets tests compare floating-point vectors and rotations within a tolerance, with a failure
 * message that shows the values or the angle between them.
 */
#pragma once
// Approximate comparisons of vectors and rotations for the platform tests.

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/Math.h"

namespace PlatformTests
{

// The tolerance applies to each axis on its own, not to the distance between the points.
inline ::testing::AssertionResult Near(const Platform::Vec3& actual, const Platform::Vec3& expected,
                                       float tolerance = 1e-4f)
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated <= so that NaN, which fails every comparison, counts as not near.
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
        {
            std::ostringstream out;
            out << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near (" << expected.x
                << ", " << expected.y << ", " << expected.z << ")";
            return ::testing::AssertionFailure() << out.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// Same rotation (either sign of the quaternion), within `degrees`.
inline ::testing::AssertionResult SameRotation(const Platform::Quat& actual, const Platform::Quat& expected,
                                               float degrees = 0.01f)
{
    const float angle = Platform::AngleBetween(actual, expected);
    // A NaN angle is not <= the limit either, so it ends up as a failure.
    if (angle <= degrees)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

} // namespace PlatformTests
