/*
 * Keeps the enabled cameras in one list ordered by creation number and, for each frame, picks
 * those of one world, sorts them by depth and has the active device draw them. OnEnable and
 * OnDisable maintain the list; GetMain and RenderAll only read it, so a disabled camera is neither
 * found nor drawn. The list is shared by all worlds, which is why both readers compare each
 * camera's world themselves.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/event/AsyncOperation.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RendererVisibility.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Platform
{

namespace
{
// Enabled cameras in the order they were made; kept small and allocation-free per frame.
std::vector<Camera*>& EnabledCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}
std::vector<Camera*>& RenderScratch()
{
    // Reused between frames: clear() keeps the capacity, so it allocates only when a frame has
    // more cameras than any before it.
    static std::vector<Camera*> scratch;
    return scratch;
}
} // namespace

Camera::Camera()
{
    static std::uint64_t s_Made = 0;
    // Incremented before use, so numbers start at 1 and no two cameras share one; the sorted
    // insert in OnEnable meets no ties.
    m_CreationOrder = ++s_Made;
}

void Camera::OnEnable()
{
    // Kept in creation order, however often a camera is disabled and enabled again.
    auto& cameras = EnabledCameras();
    // With cameras 1, 3 and 4 enabled, camera 2 finds the position of 3 and goes in before it.
    const auto at =
        std::upper_bound(cameras.begin(), cameras.end(), m_CreationOrder,
                         [](std::uint64_t order, const Camera* c) { return order < c->m_CreationOrder; });
    cameras.insert(at, this);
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
    // By depth, keeping creation order between equal depths. An insertion sort: stable without
    // the temporary buffer std::stable_sort allocates every frame, and there are few cameras.
    for (std::size_t i = 1; i < scratch.size(); ++i)
    {
        // Only a strictly greater depth is shifted. Depths 1, 0, 0 become 0, 1, 0 and then 0, 0,
        // 1, with the two zeros still in creation order.
        Camera* c = scratch[i];
        std::size_t j = i;
        for (; j > 0 && scratch[j - 1]->m_Depth > c->m_Depth; --j)
        {
            scratch[j] = scratch[j - 1];
        }
        scratch[j] = c;
    }
    RenderDevice* device = RenderDevice::GetActive();
    if (device)
    {
        device->BeginFrame(world);
    }
    const std::size_t count = scratch.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Camera* c = scratch[i];
        if (device)
        {
            device->RenderCamera(*c);
        }
        // Counted before the hook runs, so a handler reads a number that includes this frame, with
        // or without a device.
        ++c->m_RenderedFrames;
        detail::InvokeLogged(OnRendered(), "Camera.OnRendered", c);
    }
    if (device)
    {
        device->EndFrame();
    }
    // Runs after the last camera's handlers and takes the same depth-sorted cameras.
    RendererVisibility::Update(world, scratch);
}

void Camera::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "CameraClearFlags", CameraClearFlags, SolidColour, DepthOnly, Nothing);
    auto type = registry.Component<Camera>("Camera").Base<SceneComponent>();
    REFLECT_FIELD(type, m_FieldOfView);
    REFLECT_FIELD(type, m_NearClip);
    REFLECT_FIELD(type, m_FarClip);
    REFLECT_FIELD(type, m_Depth);
    REFLECT_FIELD(type, m_BackgroundColour);
    REFLECT_FIELD(type, m_Orthographic);
    REFLECT_FIELD(type, m_OrthographicSize);
    REFLECT_FIELD(type, m_ViewportRect);
    REFLECT_FIELD(type, m_ClearFlags);
    REFLECT_FIELD(type, m_CullingMask);
    REFLECT_FIELD(type, m_TargetTexture);
    REFLECT_FIELD(type, m_UseOcclusionCulling);
    REFLECT_FIELD(type, m_AllowHDR);
    REFLECT_FIELD(type, m_AllowMSAA);
}

} // namespace Platform
