#pragma once
// Cameras. The main camera is the first enabled camera, in creation order, whose object is
// tagged "MainCamera"; the head tracking of the viewer drives its object.

#include "platform/core/Math.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class World;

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
    bool m_UseOcclusionCulling = true;
    bool m_AllowHDR = true;
    bool m_AllowMSAA = true;

    // The main camera of `world` (World::Current() when null); null when there is none.
    static Camera* GetMain(World* world = nullptr);

    Vec3 GetPosition() const;
    Vec3 GetForward() const;

    // Raised after a camera has rendered a frame, with that camera.
    static EventHook<Camera*>& OnRendered();
    // The render step of a frame: every enabled camera, by depth, then OnRendered for each.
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
