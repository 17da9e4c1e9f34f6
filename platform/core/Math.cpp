#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace Platform
{

Quat FromEuler(const Vec3& degrees)
{
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

bool TryNormalize(Quat& rotation)
{
    const float length = glm::length(rotation);
    if (!std::isfinite(length) || length < 1e-6f)
    {
        return false;
    }
    rotation /= length;
    return true;
}

Vec3 ToEuler(const Quat& q)
{
    // Decompose R = Ry * Rx * Rz. With m = mat3(q), column 2 is (sin y cos x, -sin x, cos y cos x)
    // and row 1 is (cos x sin z, cos x cos z, -sin x). X comes from atan2 rather than asin, which
    // keeps its precision near straight up and down, so yaw and roll survive there too.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float cosX = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    const float x = std::atan2(-m[2][1], cosX);
    float y;
    float z;
    if (cosX > 1e-6f)
    {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    else
    {
        // Gimbal lock: fold Z into Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float degrees)
    {
        float d = std::fmod(degrees, 360.0f);
        return d < 0.0f ? d + 360.0f : d;
    };
    return {glm::degrees(x), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up)
{
    if (glm::dot(forward, forward) < 1e-12f)
    {
        return IdentityRotation();
    }
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f)
    {
        // Looking straight along `up`: any right axis perpendicular to forward will do.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& from, const Quat& to, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    Quat target = to;
    if (glm::dot(from, to) < 0.0f)
    {
        target = -to;
    }
    return glm::normalize(glm::slerp(from, target, t));
}

float AngleBetween(const Quat& a, const Quat& b)
{
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Colour Colour::Lerp(const Colour& a, const Colour& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace Platform
