#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Platform
{

namespace
{
// Enabled cameras in the order they were enabled; kept small and allocation-free per frame.
std::vector<Camera*>& EnabledCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}
std::vector<Camera*>& RenderScratch()
{
    static std::vector<Camera*> scratch;
    return scratch;
}
} // namespace

void Camera::OnEnable()
{
    EnabledCameras().push_back(this);
}

void Camera::OnDisable()
{
    std::erase(EnabledCameras(), this);
}

Camera* Camera::GetMain(World* world)
{
    if (!world)
    {
        world = World::Current();
    }
    for (Camera* c : EnabledCameras())
    {
        if (&c->GetWorld() == world && c->GetObject().CompareTag("MainCamera"))
        {
            return c;
        }
    }
    return nullptr;
}

Vec3 Camera::GetPosition() const
{
    return GetObject().GetPosition();
}

Vec3 Camera::GetForward() const
{
    return GetObject().GetForward();
}

EventHook<Camera*>& Camera::OnRendered()
{
    static EventHook<Camera*> hook;
    return hook;
}

void Camera::RenderAll(World& world)
{
    auto& scratch = RenderScratch();
    scratch.clear();
    for (Camera* c : EnabledCameras())
    {
        if (&c->GetWorld() == &world)
        {
            scratch.push_back(c);
        }
    }
    std::stable_sort(scratch.begin(), scratch.end(),
                     [](Camera* a, Camera* b) { return a->m_Depth < b->m_Depth; });
    // Rendering itself belongs to the front end; headless, a camera's frame is its notification.
    const std::size_t count = scratch.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Camera* c = scratch[i];
        ++c->m_RenderedFrames;
        OnRendered().Invoke(c);
    }
}

} // namespace Platform
