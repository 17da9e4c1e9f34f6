#pragma once
// Cameras. The main camera is the first enabled camera, in creation order, whose object is
// tagged "MainCamera"; the head tracking of the viewer drives its object.

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/event/EventHook.h"
#include "platform/image/Texture.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class World;

// What a camera does with its target before it draws.
enum class CameraClearFlags : std::int32_t
{
    SolidColour, // clear to m_BackgroundColour and clear the depth
    DepthOnly,   // keep the colour (a camera drawn over a deeper one), clear the depth
    Nothing,     // keep both
};

class Camera : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    float m_FieldOfView = 60.0f; // vertical, degrees
    float m_NearClip = 0.1f;
    float m_FarClip = 1000.0f;
    float m_Depth = 0.0f; // cameras render in increasing depth
    Colour m_BackgroundColour{0.19f, 0.3f, 0.47f, 1.0f};
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    Rect m_ViewportRect{0.0f, 0.0f, 1.0f, 1.0f}; // part of the screen drawn to, 0..1
    CameraClearFlags m_ClearFlags = CameraClearFlags::SolidColour;
    std::int32_t m_CullingMask = -1;    // bit n set: objects of layer n are drawn; -1 draws all
    Ref<RenderTexture> m_TargetTexture; // none: the view (the screen, or both eyes in stereo)
    bool m_UseOcclusionCulling = true;
    bool m_AllowHDR = true;
    bool m_AllowMSAA = true;

    // The main camera of `world` (World::Current() when null); null when there is none.
    static Camera* GetMain(World* world = nullptr);

    Vec3 GetPosition() const;
    Vec3 GetForward() const;

    // Raised after a camera has rendered a frame, with that camera.
    static EventHook<Camera*>& OnRendered();
    // Whether objects of `layer` (0..31) are drawn by this camera.
    bool DrawsLayer(std::int32_t layer) const
    {
        return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(m_CullingMask) >> layer) & 1u) != 0;
    }

    // The render step of a frame: every enabled camera, by depth, each followed by
    // OnRendered for it; then the visibility pass. The cameras draw only when a front end has
    // made a RenderDevice active; headless, a camera's frame is its notification.
    static void RenderAll(World& world);

    std::uint64_t GetRenderedFrames() const { return m_RenderedFrames; }

    Camera();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t m_RenderedFrames = 0;
    std::uint64_t m_CreationOrder; // cameras are looked at in the order they were made
};

} // namespace Platform
