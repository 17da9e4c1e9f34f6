#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/render/RendererVisibility.h"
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
    // Insertion sort by depth: stable, and unlike std::stable_sort it needs no buffer, so a
    // frame allocates nothing.
    for (std::size_t i = 1; i < scratch.size(); ++i)
    {
        Camera* c = scratch[i];
        std::size_t j = i;
        for (; j > 0 && c->m_Depth < scratch[j - 1]->m_Depth; --j)
        {
            scratch[j] = scratch[j - 1];
        }
        scratch[j] = c;
    }
    // Rendering itself belongs to the front end; headless, a camera's frame is its notification.
    const std::size_t count = scratch.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Camera* c = scratch[i];
        ++c->m_RenderedFrames;
        OnRendered().Invoke(c);
    }
    RendererVisibility::Update(world, scratch);
}

} // namespace Platform
