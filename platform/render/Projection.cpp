/*
 * Turns a camera's pose and lens settings into view and projection matrices, takes six inward
 * planes out of such a matrix to cull spheres, and maps a screen pixel back to a world ray. The
 * functions share one convention, left-handed with +Z into the view and depth from -1 to 1, so a
 * change of it has to reach them together. Nothing is cached: each call reads the camera, its
 * object and the screen size as they are at that moment.
 */
#include "platform/render/Projection.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/app/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace Platform
{

// `inNormal` must not be zero. A normal of (0, 2, 0) through (5, 3, 1) becomes (0, 1, 0) with
// distance -3.
Plane::Plane(const Vec3& inNormal, const Vec3& point)
    : normal(glm::normalize(inNormal)), distance(-glm::dot(glm::normalize(inNormal), point))
{
}

// Solves dot(origin + t * direction, normal) + distance = 0 for t. For the plane y = 0 and a ray
// from (0, 4, 0) along (0, -1, 0), `along` is -1, `toPlane` is -4 and `enter` is 4. It is a length
// only when the direction has unit length.
bool Plane::Raycast(const Ray& ray, float& enter) const
{
    const float along = glm::dot(ray.direction, normal);
    const float toPlane = -glm::dot(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-6f)
    {
        enter = 0.0f;
        return false;
    }
    enter = toPlane / along;
    return enter > 0.0f;
}

Frustum Frustum::FromMatrix(const glm::mat4& m)
{
    // Rows of the matrix (glm is column-major: m[column][row]).
    const auto row = [&m](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vec4 r0 = row(0);
    const Vec4 r1 = row(1);
    const Vec4 r2 = row(2);
    const Vec4 r3 = row(3);
    // Inside means -w <= x <= w: r3 + r0 states w + x >= 0 and r3 - r0 states w - x >= 0, which
    // turns the normals inwards.
    const Vec4 sides[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i)
    {
        const Vec3 n(sides[i]);
        const float length = glm::length(n);
        // Dividing normal and w by the same length leaves the plane in place and makes distances
        // comparable with a radius in Intersects.
        f.planes[i].normal = length > 0.0f ? n / length : Vec3(0.0f);
        f.planes[i].distance = length > 0.0f ? sides[i].w / length : 0.0f;
    }
    return f;
}

bool Frustum::Intersects(const Vec3& centre, float radius) const
{
    for (const Plane& p : planes)
    {
        if (glm::dot(p.normal, centre) + p.distance < -radius)
        {
            return false;
        }
    }
    return true;
}

glm::mat4 ViewMatrix(const Camera& camera, const Vec3& eyeOffset)
{
    const SceneObject& object = camera.GetObject();
    const Quat rotation = object.GetRotation();
    const Vec3 position = object.GetPosition() + rotation * eyeOffset;
    // The conjugate of a unit quaternion is its inverse. The translation is applied to a point
    // first, then the rotation.
    const glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(rotation));
    return glm::translate(inverseRotation, -position);
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect, float fieldOfView)
{
    const float nearClip = camera.m_NearClip;
    const float farClip = camera.m_FarClip > nearClip ? camera.m_FarClip : nearClip + 1.0f;
    if (camera.m_Orthographic)
    {
        const float h = camera.m_OrthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    }
    const float fov = fieldOfView > 0.0f ? fieldOfView : camera.m_FieldOfView;
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearClip, farClip);
}

float ViewAspect(const Camera& camera)
{
    if (const RenderTexture* target = camera.m_TargetTexture.Get(); target && target->m_Height > 0)
    {
        return static_cast<float>(target->m_Width) / static_cast<float>(target->m_Height);
    }
    const float screenAspect =
        static_cast<float>(Screen::GetWidth()) / static_cast<float>(Screen::GetHeight());
    const Rect& viewport = camera.m_ViewportRect;
    return viewport.height > 0.0f ? screenAspect * viewport.width / viewport.height : screenAspect;
}

Ray ScreenPointToRay(const Camera& camera, const Vec3& screenPoint)
{
    const Rect& view = camera.m_ViewportRect;
    const float screenWidth = static_cast<float>(Screen::GetWidth());
    const float screenHeight = static_cast<float>(Screen::GetHeight());
    const float viewWidth = view.width > 0.0f ? view.width : 1.0f;
    const float viewHeight = view.height > 0.0f ? view.height : 1.0f;
    // -1..1 across the camera's part of the screen.
    const float nx = ((screenPoint.x / screenWidth - view.x) / viewWidth) * 2.0f - 1.0f;
    // At 800 pixels wide with a viewport x of 0.5 and width of 0.5, pixel 600 gives nx = 0, the
    // viewport's centre.
    const float ny = ((screenPoint.y / screenHeight - view.y) / viewHeight) * 2.0f - 1.0f;
    const float aspect = (screenWidth * viewWidth) / (screenHeight * viewHeight);

    const SceneObject& object = camera.GetObject();
    const Quat rotation = object.GetRotation();
    const Vec3 position = object.GetPosition();
    Ray ray;
    if (camera.m_Orthographic)
    {
        const float halfHeight = camera.m_OrthographicSize;
        ray.origin = position + rotation * Vec3(nx * halfHeight * aspect, ny * halfHeight, camera.m_NearClip);
        ray.direction = rotation * kForward;
    }
    else
    {
        const float tanHalf = std::tan(glm::radians(camera.m_FieldOfView) * 0.5f);
        const Vec3 local(nx * tanHalf * aspect, ny * tanHalf, 1.0f);
        // `local` has z = 1, so this scale puts the origin on the near plane.
        ray.origin = position + rotation * (local * camera.m_NearClip);
        ray.direction = glm::normalize(rotation * local);
    }
    return ray;
}

} // namespace Platform
