#include "app/DeviceOrientation.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace TrussTrainer
{

namespace
{
constexpr double kRadians = 3.14159265358979323846 / 180.0;

using Mat3 = glm::dmat3; // column-major: m[column][row]

Mat3 RotationX(double degrees)
{
    const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
    return Mat3(1, 0, 0, 0, c, s, 0, -s, c);
}
Mat3 RotationY(double degrees)
{
    const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
    return Mat3(c, 0, -s, 0, 1, 0, s, 0, c);
}
Mat3 RotationZ(double degrees)
{
    const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
    return Mat3(c, s, 0, -s, c, 0, 0, 0, 1);
}
} // namespace

Platform::Quat HeadFromDeviceOrientation(double alpha, double beta, double gamma, double screenAngle)
{
    // Screen frame -> earth frame: the device's rotation, then the content's turn on the device.
    const Mat3 screenToEarth =
        RotationZ(alpha) * RotationX(beta) * RotationY(gamma) * RotationZ(-screenAngle);
    // Camera axes in screen coordinates: right, up, and forward into the screen.
    const Mat3 cameraToScreen(1, 0, 0, 0, 1, 0, 0, 0, -1);
    // Earth (east, north, up) -> system (right = east, up, forward = north).
    const Mat3 earthToWorld(1, 0, 0, 0, 0, 1, 0, 1, 0);
    const Mat3 cameraToWorld = earthToWorld * screenToEarth * cameraToScreen;
    const glm::dquat q = glm::normalize(glm::quat_cast(cameraToWorld));
    return Platform::Quat(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                          static_cast<float>(q.z));
}

Platform::Quat HeadingOffset(const Platform::Quat& from, const Platform::Quat& to)
{
    auto heading = [](const Platform::Quat& q)
    {
        const Platform::Vec3 forward = q * Platform::kForward;
        // Looking straight down or up has no heading: the top of the view points forward (down)
        // or backward (up) then.
        const Platform::Vec3 top = q * Platform::kUp;
        const bool level = std::abs(forward.x) + std::abs(forward.z) > 1e-4f;
        const Platform::Vec3 d = level ? forward : (forward.y < 0.0f ? top : -top);
        return std::atan2(static_cast<double>(d.x), static_cast<double>(d.z));
    };
    const double turn = heading(to) - heading(from);
    return Platform::Quat(static_cast<float>(std::cos(turn / 2)), 0.0f,
                          static_cast<float>(std::sin(turn / 2)), 0.0f);
}

} // namespace TrussTrainer
