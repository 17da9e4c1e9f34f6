#include "platform/render/Projection.h"

#include <cmath>

#include "platform/app/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace Platform
{

Plane::Plane(const Vec3& inNormal, const Vec3& point)
    : normal(glm::normalize(inNormal)), distance(-glm::dot(glm::normalize(inNormal), point))
{
}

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

Ray ScreenPointToRay(const Camera& camera, const Vec3& screenPoint)
{
    const Rect& view = camera.m_ViewportRect;
    const float screenWidth = static_cast<float>(Screen::GetWidth());
    const float screenHeight = static_cast<float>(Screen::GetHeight());
    const float viewWidth = view.width > 0.0f ? view.width : 1.0f;
    const float viewHeight = view.height > 0.0f ? view.height : 1.0f;
    // -1..1 across the camera's part of the screen.
    const float nx = ((screenPoint.x / screenWidth - view.x) / viewWidth) * 2.0f - 1.0f;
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
        ray.origin = position + rotation * (local * camera.m_NearClip);
        ray.direction = glm::normalize(rotation * local);
    }
    return ray;
}

} // namespace Platform
