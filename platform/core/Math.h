#pragma once
// Vectors, rotations, colours and rectangles, and the space conventions of the whole system:
// left-handed, +X right, +Y up, +Z forward; a positive rotation about X tilts the forward axis
// down, a positive rotation about Y turns it right; Euler angles (degrees) apply Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Platform
{

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

inline Quat IdentityRotation()
{
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation from Euler angles in degrees, applied Z, then X, then Y.
Quat FromEuler(const Vec3& degrees);
// Euler angles in degrees (X in -90..90, Y and Z in 0..360) that FromEuler maps back to `rotation`.
Vec3 ToEuler(const Quat& rotation);
// Rotation whose forward axis points along `forward` and whose up axis is as close to `up` as it can be.
// A zero `forward` gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// `rotation` scaled to length 1. False, and `rotation` left as it is, when its length is (nearly)
// 0 or not a finite number (components so large that their squares overflow).
bool TryNormalize(Quat& rotation);
// Spherical interpolation along the shorter arc; `t` is clamped to 0..1.
Quat Slerp(const Quat& from, const Quat& to, float t);
// Angle in degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b);

// Colour as four floats from 0 to 1.
struct Colour
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Colour&, const Colour&) = default;
    static Colour Lerp(const Colour& a, const Colour& b, float t);
};

// Axis-aligned rectangle: position of its minimum corner and its size.
struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const Rect&, const Rect&) = default;
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    bool Contains(const Vec2& point) const
    {
        return point.x >= x && point.x < XMax() && point.y >= y && point.y < YMax();
    }
};

} // namespace Platform
