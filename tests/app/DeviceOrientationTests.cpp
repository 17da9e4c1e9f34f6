// The head's rotation from the phone's orientation sensor, for the poses a trainee takes.

#include <cmath>

#include <gtest/gtest.h>

#include "app/DeviceOrientation.h"
#include "platform/Near.h"

namespace
{

using Platform::Vec3;
using PlatformTests::Near;

struct Pose
{
    const char* name;
    double alpha, beta, gamma, screenAngle;
    Vec3 forward; // where the camera looks: +Z north, +X east, +Y up
    Vec3 up;
};

const float kHalf = 0.5f;
const float kRoot3Half = std::sqrt(3.0f) / 2.0f;

const Pose kPoses[] = {
    {"portrait upright, back to the north", 0, 90, 0, 0, {0, 0, 1}, {0, 1, 0}},
    {"portrait upright, turned left (west)", 90, 90, 0, 0, {-1, 0, 0}, {0, 1, 0}},
    {"portrait, top tilted back 30 degrees: looking up",
     0,
     120,
     0,
     0,
     {0, kHalf, kRoot3Half},
     {0, kRoot3Half, -kHalf}},
    {"flat on a table, screen up: looking down", 0, 0, 0, 0, {0, -1, 0}, {0, 0, 1}},
    {"landscape in a viewer (top to the left), facing north", 90, 0, -90, 90, {0, 0, 1}, {0, 1, 0}},
    {"landscape in a viewer, turned right (east)", 0, 0, -90, 90, {1, 0, 0}, {0, 1, 0}},
    {"landscape the other way (top to the right), facing north", 270, 0, 90, 270, {0, 0, 1}, {0, 1, 0}},
    {"landscape, head tilted to the right shoulder", 90, 30, -90, 90, {0, 0, 1}, {kHalf, kRoot3Half, 0}},
};

TEST(DeviceOrientation, HeadFollowsThePhoneInEveryHold)
{
    for (const Pose& p : kPoses)
    {
        SCOPED_TRACE(p.name);
        const Platform::Quat head =
            TrussTrainer::HeadFromDeviceOrientation(p.alpha, p.beta, p.gamma, p.screenAngle);
        EXPECT_NEAR(glm::length(head), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(head * Platform::kForward, p.forward));
        EXPECT_TRUE(Near(head * Platform::kUp, p.up));
    }
}

TEST(DeviceOrientation, HeadingOffsetTurnsOnlyAboutTheVertical)
{
    // Looking west and 30 degrees up; the lesson faces north: the offset turns the view north and
    // keeps the pitch.
    const Platform::Quat from = glm::angleAxis(glm::radians(-90.0f), Platform::kUp) *
                                glm::angleAxis(glm::radians(-30.0f), Platform::kRight);
    ASSERT_TRUE(Near(from * Platform::kForward, {-kRoot3Half, kHalf, 0}));
    const Platform::Quat offset = TrussTrainer::HeadingOffset(from, Platform::IdentityRotation());
    EXPECT_TRUE(Near(offset * Platform::kUp, Platform::kUp));
    EXPECT_TRUE(Near((offset * from) * Platform::kForward, {0, kHalf, kRoot3Half}));

    // Straight down has no heading of its own; the top of the view gives it.
    const Platform::Quat down = TrussTrainer::HeadFromDeviceOrientation(90, 0, 0, 0); // top to the west
    const Platform::Quat turned = TrussTrainer::HeadingOffset(down, Platform::IdentityRotation()) * down;
    EXPECT_TRUE(Near(turned * Platform::kForward, {0, -1, 0}));
    EXPECT_TRUE(Near(turned * Platform::kUp, {0, 0, 1}));
}

} // namespace
