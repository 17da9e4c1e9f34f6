#pragma once
// Planes, camera rays through screen points, and the matrices and view volume of a camera.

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

// The six planes of a view volume, normals pointing inwards.
struct Frustum
{
    Plane planes[6];

    // The planes of the clip volume of `viewProjection` (GL's -w..w in x, y and z).
    static Frustum FromMatrix(const glm::mat4& viewProjection);
    // Whether any part of the sphere may be inside (conservative near the corners).
    bool Intersects(const Vec3& centre, float radius) const;
};

// World to camera space: the camera's object pose (scale ignored), moved by `eyeOffset`
// along the camera's own axes (a stereo eye is half the separation to the left or right).
glm::mat4 ViewMatrix(const Camera& camera, const Vec3& eyeOffset = Vec3(0.0f));
// Camera space to GL clip space (left-handed: +Z into the view; depth -1..1) at `aspect`
// (width / height of what the camera draws into); `fieldOfView` in degrees overrides the
// camera's vertical field of view when positive (a viewer profile's).
glm::mat4 ProjectionMatrix(const Camera& camera, float aspect, float fieldOfView = 0.0f);
// The aspect ratio that `camera` draws at: its render texture's, or the screen's times its
// viewport rectangle's.
float ViewAspect(const Camera& camera);

// The ray from `camera` through a screen point in pixels (x right, y up from the lower left
// corner of the screen; z ignored), starting on the near plane. Uses the camera's viewport
// rectangle, field of view or orthographic size, and the screen size.
Ray ScreenPointToRay(const Camera& camera, const Vec3& screenPoint);

} // namespace Platform
