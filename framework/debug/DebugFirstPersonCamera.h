#pragma once
// Testing aids: a camera flown with the mouse and W / A / S / D on a desktop machine, and a
// one-off physics push for an authored hook or button.

#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{
class World;
}

// Turns its camera with the mouse ("Mouse X" yaw, "Mouse Y" pitch, no frame-time scaling) and
// moves it level with the held keys, one direction a frame in the order W, S, A, D. Pitch and
// yaw start at 0 whatever the camera's pose, so the first frame turns it level and to the
// world's forward. The cursor is locked on its first frame.
class DebugFirstPersonCamera : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Camera> m_Camera;
    float m_HorizontalRotationSpeed = 2.0f; // degrees per unit of mouse axis
    float m_VerticalRotationSpeed = 2.0f;   // degrees per unit of mouse axis
    float m_MovementSpeed = 2.0f;           // scene units per second
    float m_XRotation = 0.0f;               // pitch, degrees, kept within -90..90
    float m_YRotation = 0.0f;               // yaw, degrees

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

// Gives a rigid body one impulse of m_Direction x m_Force.
class DebugPhysicsPush : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Rigidbody> m_RigidbodyToAffect;
    Platform::Vec3 m_Direction{0.0f};
    float m_Force = 0.0f;

    // Nothing when no body is set.
    void DebugPush();
};

// Switches a fly camera on the main camera on and off, for a front end's key or a console
// command. Off again, the camera returns to the pose it had when the fly camera came on and
// the cursor is freed.
class DebugCameraSwitch
{
public:
    DebugCameraSwitch() = delete;

    // Toggles the fly camera of `world`'s main camera; true when it is now on. False (and
    // nothing changes) when the world has no main camera.
    static bool Toggle(Platform::World& world);
    static bool IsOn();
    // The running fly camera; null when off.
    static DebugFirstPersonCamera* GetFlyCamera();
};
