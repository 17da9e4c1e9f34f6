#pragma once
// World-space shapes of colliders and the overlap tests between them (the simulation's
// narrow phase).

#include <cstdint>

#include "platform/core/Math.h"

namespace Platform
{

class Collider;
class Collider2D;

namespace detail
{

struct ShapeContact
{
    Vec3 normal{0.0f}; // from the first shape towards the second
    float depth = 0.0f;
    Vec3 point{0.0f};
};

// A collider's shape in world space, taken once per step.
struct Shape
{
    enum class Kind : std::uint8_t
    {
        None,
        Sphere,
        Box,
    };
    Kind kind = Kind::None;
    Vec3 centre{0.0f};
    Vec3 axes[3] = {kRight, kUp, kForward}; // unit; boxes only
    Vec3 half{0.0f};                        // half extents along the axes (boxes)
    float radius = 0.0f;                    // the sphere's radius; a box's bounding radius
};
Shape MakeShape(const Collider& collider);

// Whether shapes `a` and `b` overlap (touching counts); when they do, `contact` says by how
// much and along which direction `a` must move (against the normal) to separate them.
bool Overlap(const Shape& a, const Shape& b, ShapeContact& contact);

// The same for 2D shapes in the x-y plane (z of every vector is 0).
Shape MakeShape2D(const Collider2D& collider);
bool Overlap2D(const Shape& a, const Shape& b);

} // namespace detail
} // namespace Platform
