#pragma once
// Small spatial components that scenes wire without code: following another object, copying
// the camera's orientation, rotation and scale from hooks, trigger relays, render-texture
// clearing, destroying objects and switching a body's collisions from hooks, and the compass.

#include <array>
#include <cstdint>

#include "framework/core/Hooks.h"
#include "framework/ui/StaticDataAssets.h"
#include "platform/core/Math.h"
#include "platform/image/Texture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"

// The platform call in which a FollowTransform follows.
enum class FollowUpdateLoop : std::int32_t
{
    EachFrame = 0,
    AfterFrame = 1,
    PhysicsStep = 2,
};

// Keeps its object at the followed object's world position plus a world-space offset (the
// followed object's rotation plays no part, and its own rotation is left alone).
class FollowTransform : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::SceneObject> m_TransformToFollow;
    Platform::Vec3 m_Offset{0.0f, 2.0f, 0.0f};
    FollowUpdateLoop m_UpdateLoopToUse = FollowUpdateLoop::EachFrame;

protected:
    void OnFrame() override { FollowIn(FollowUpdateLoop::EachFrame); }
    void OnAfterFrame() override { FollowIn(FollowUpdateLoop::AfterFrame); }
    void OnPhysicsStep() override { FollowIn(FollowUpdateLoop::PhysicsStep); }

private:
    void FollowIn(FollowUpdateLoop loop);
};

// Copies the main camera's orientation (found on its first frame), axis by axis, except the
// axes it is told to ignore. It does not aim at the camera.
class Billboard : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    bool m_IgnoreXAxis = false;
    bool m_IgnoreYAxis = false;
    bool m_IgnoreZAxis = false;
    Platform::Ref<Platform::Camera> m_Camera; // found on the first frame

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

class TransformHelper : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // Local rotation: `rotation` degrees about the local z axis, no x or y angle.
    void SetLocalZRotation(float rotation);
    // Local scale (`scale`, `scale`, `scale`).
    void SetLocalScale(float scale);
};

// Relays the trigger contacts of its object's volume to hooks, with the other collider.
class ColliderHelper : public Platform::SceneComponent, public Platform::ContactListener
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Corvane::Events::ColliderEvent m_OnVolumeEnter;
    Corvane::Events::ColliderEvent m_OnVolumeExit;
    Corvane::Events::ColliderEvent m_OnVolumeStay;
    Platform::Ref<Platform::Collider> m_Collider; // authored; not read

    void OnTriggerEnter(Platform::Collider& other) override { m_OnVolumeEnter.Invoke(&other); }
    void OnTriggerStay(Platform::Collider& other) override { m_OnVolumeStay.Invoke(&other); }
    void OnTriggerExit(Platform::Collider& other) override { m_OnVolumeExit.Invoke(&other); }
};

// Relays entries into its object's trigger volume (no stays or exits).
class OverlapListener : public Platform::SceneComponent, public Platform::ContactListener
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Corvane::Events::OverlapEvent m_OnOverlapEvent;

    void OnTriggerEnter(Platform::Collider& other) override { m_OnOverlapEvent.Invoke(&other); }
};

class RenderTextureHelper : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::RenderTexture> m_RenderTexture;

    // Clears the texture's depth, and its colour to `theColour`'s value, leaving the render
    // target that was active before active again. Nothing without a texture or a colour.
    void ClearToColour(StaticColourData* theColour);
};

class SceneObjectExtension : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // Destroys `sceneObject` (at the end of the frame); nothing for none.
    void DestroySceneObject(Platform::SceneObject* sceneObject);
};

class RigidbodyExtensions : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // Switches `rigidbody`'s collision detection off / on; nothing for none.
    void DisableCollisionDetection(Platform::Rigidbody* rigidbody);
    void EnableCollisionDetection(Platform::Rigidbody* rigidbody);
};

// Marks an object as a preview for the authoring tool; removes itself on its first frame.
class PreviewObject : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

protected:
    void OnFirstFrame() override;
};

enum class CardinalDirections : std::int32_t
{
    North = 0,
    NorthEast = 1,
    East = 2,
    SouthEast = 3,
    South = 4,
    SouthWest = 5,
    West = 6,
    NorthWest = 7,
};

// The compass in the x-y plane: y up (north), x to the east, z = 0; diagonals have length 1.
class CardinalVectors
{
public:
    CardinalVectors() = delete;

    // Throws std::out_of_range for a value outside the enumeration.
    static Platform::Vec3 GetCardinalVector(CardinalDirections direction);

    static const std::array<Platform::Vec3, 8>& Vectors();
};

namespace Corvane::Physics
{

// Relays the 2D trigger-area enter and exit contacts of its object to hooks, with the other
// 2D collider.
class Trigger2DEvents : public Platform::SceneComponent, public Platform::ContactListener
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Events::Collider2DEvent m_OnTriggerEnter;
    Events::Collider2DEvent m_OnTriggerExit;

    void OnTriggerEnter2D(Platform::Collider2D& other) override { m_OnTriggerEnter.Invoke(&other); }
    void OnTriggerExit2D(Platform::Collider2D& other) override { m_OnTriggerExit.Invoke(&other); }
};

} // namespace Corvane::Physics
