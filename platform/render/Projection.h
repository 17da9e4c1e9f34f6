#pragma once
// Planes and camera rays through screen points.

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace Platform
{

class Camera;

// The points p with dot(normal, p) + distance == 0.
struct Plane
{
    Vec3 normal{0.0f, 1.0f, 0.0f}; // unit length
    float distance = 0.0f;

    Plane() = default;
    // The plane through `point` facing `normal` (normalised here).
    Plane(const Vec3& inNormal, const Vec3& point);

    // The distance along `ray` to the plane in `enter`; false when the ray is parallel to the
    // plane or points away from it (then `enter` is 0, or negative behind the origin).
    bool Raycast(const Ray& ray, float& enter) const;
};

// The ray from `camera` through a screen point in pixels (x right, y up from the lower left
// corner of the screen; z ignored), starting on the near plane. Uses the camera's viewport
// rectangle, field of view or orthographic size, and the screen size.
Ray ScreenPointToRay(const Camera& camera, const Vec3& screenPoint);

} // namespace Platform
