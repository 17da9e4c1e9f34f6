/*
 * Applies small spatial changes that scenes ask for: placing, turning and scaling objects,
 * clearing a render texture, destroying objects and switching collisions. Platform calls drive the
 * following, billboard and preview components, while the other operations run when a hook calls
 * them. Unset references and null arguments make a call do nothing, but the compass throws on a
 * bad direction. The Describe functions hand the types' names, fields and operations to the
 * registry.
 */
#include "framework/camera/TransformHelpers.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

// Each of the three platform callbacks passes its own loop value, and only the one equal to
// m_UpdateLoopToUse moves the object. The choice is read on every call, so a change at run time
// takes effect from the next one. Following an object at (3, 1, 0) with the default offset (0, 2,
// 0) gives (3, 3, 0).
void FollowTransform::FollowIn(FollowUpdateLoop loop)
{
    if (loop != m_UpdateLoopToUse)
    {
        return;
    }
    if (const Platform::SceneObject* followed = m_TransformToFollow.Get())
    {
        GetObject().SetPosition(followed->GetPosition() + m_Offset);
    }
}

// Looks the camera up once. If there is no main camera yet, OnFrame leaves the object alone until
// something else sets m_Camera.
void Billboard::OnFirstFrame()
{
    m_Camera = Platform::Camera::GetMain(&GetWorld());
}

void Billboard::OnFrame()
{
    const Platform::Camera* camera = m_Camera.Get();
    if (!camera)
    {
        return;
    }
    const Platform::Vec3 cameraAngles = camera->GetObject().GetEulerAngles();
    const Platform::Vec3 own = GetObject().GetEulerAngles();
    // All three angles are written together, so an ignored axis gets its own current angle back.
    // With only m_IgnoreYAxis set, camera angles (10, 20, 0) and own angles (5, 90, 15) give (10,
    // 90, 0).
    GetObject().SetEulerAngles({m_IgnoreXAxis ? own.x : cameraAngles.x,
                                m_IgnoreYAxis ? own.y : cameraAngles.y,
                                m_IgnoreZAxis ? own.z : cameraAngles.z});
}

void TransformHelper::SetLocalZRotation(float rotation)
{
    // Replaces the local rotation rather than adding to it: calling twice with 90 leaves the angle
    // at 90.
    GetObject().SetLocalRotation(Platform::FromEuler({0.0f, 0.0f, rotation}));
}

void TransformHelper::SetLocalScale(float scale)
{
    GetObject().SetLocalScale(Platform::Vec3(scale));
}

void RenderTextureHelper::ClearToColour(StaticColourData* theColour)
{
    Platform::RenderTexture* texture = m_RenderTexture.Get();
    if (!texture || !theColour)
    {
        return;
    }
    // ClearActive works on whichever target is active, a setting shared with other code, so the
    // old target is saved first and put back last.
    Platform::RenderTexture* previous = Platform::RenderTexture::GetActive();
    Platform::RenderTexture::SetActive(texture);
    Platform::RenderTexture::ClearActive(true, true, theColour->m_Value);
    Platform::RenderTexture::SetActive(previous);
}

void SceneObjectExtension::DestroySceneObject(Platform::SceneObject* sceneObject)
{
    if (sceneObject)
    {
        sceneObject->GetWorld().Destroy(sceneObject);
    }
}

void RigidbodyExtensions::DisableCollisionDetection(Platform::Rigidbody* rigidbody)
{
    if (rigidbody)
    {
        rigidbody->SetDetectCollisions(false);
    }
}

void RigidbodyExtensions::EnableCollisionDetection(Platform::Rigidbody* rigidbody)
{
    if (rigidbody)
    {
        rigidbody->SetDetectCollisions(true);
    }
}

void PreviewObject::OnFirstFrame()
{
    GetWorld().Destroy(this);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The order must match CardinalDirections, because GetCardinalVector indexes by the enumerator's
// value.
const std::array<Platform::Vec3, 8>& CardinalVectors::Vectors()
{
    static const std::array<Platform::Vec3, 8> vectors = []
    {
        // About 0.7071, which gives the diagonals length 1: the squares 0.5 and 0.5 add up to 1.
        const float d = std::sqrt(0.5f);
        return std::array<Platform::Vec3, 8>{Platform::Vec3(0.0f, 1.0f, 0.0f),  Platform::Vec3(d, d, 0.0f),
                                             Platform::Vec3(1.0f, 0.0f, 0.0f),  Platform::Vec3(d, -d, 0.0f),
                                             Platform::Vec3(0.0f, -1.0f, 0.0f), Platform::Vec3(-d, -d, 0.0f),
                                             Platform::Vec3(-1.0f, 0.0f, 0.0f), Platform::Vec3(-d, d, 0.0f)};
    }();
    return vectors;
}

Platform::Vec3 CardinalVectors::GetCardinalVector(CardinalDirections direction)
{
    // Signed, so the check below also catches a negative value cast into the enumeration.
    const auto index = static_cast<std::int32_t>(direction);
    if (index < 0 || index >= 8)
    {
        throw std::out_of_range("no compass direction " + std::to_string(index) + " (0 to 7)");
    }
    return Vectors()[static_cast<std::size_t>(index)];
}

void FollowTransform::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "FollowUpdateLoop", FollowUpdateLoop, EachFrame, AfterFrame, PhysicsStep);
    auto type = registry.Component<FollowTransform>("FollowTransform").Base<SceneComponent>();
    REFLECT_FIELD(type, m_TransformToFollow);
    REFLECT_FIELD(type, m_Offset);
    REFLECT_FIELD(type, m_UpdateLoopToUse);
}

void Billboard::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<Billboard>("Billboard").Base<SceneComponent>();
    REFLECT_FIELD(type, m_IgnoreXAxis);
    REFLECT_FIELD(type, m_IgnoreYAxis);
    REFLECT_FIELD(type, m_IgnoreZAxis);
    // Kept apart from the authored fields because OnFirstFrame overwrites whatever it holds.
    REFLECT_NOT_AUTHORED(type, m_Camera);
}

void TransformHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<TransformHelper>("TransformHelper").Base<SceneComponent>();
    REFLECT_OPERATION(type, SetLocalZRotation);
    REFLECT_OPERATION(type, SetLocalScale);
}

void ColliderHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<ColliderHelper>("ColliderHelper").Base<SceneComponent>();
    REFLECT_FIELD(type, m_OnVolumeEnter);
    REFLECT_FIELD(type, m_OnVolumeExit);
    REFLECT_FIELD(type, m_OnVolumeStay);
    REFLECT_FIELD(type, m_Collider);
}

void OverlapListener::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<OverlapListener>("OverlapListener").Base<SceneComponent>();
    REFLECT_FIELD(type, m_OnOverlapEvent);
}

void RenderTextureHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<RenderTextureHelper>("RenderTextureHelper").Base<SceneComponent>();
    REFLECT_FIELD(type, m_RenderTexture);
    REFLECT_OPERATION(type, ClearToColour);
}

void SceneObjectExtension::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<SceneObjectExtension>("SceneObjectExtension").Base<DataAsset>();
    REFLECT_OPERATION(type, DestroySceneObject);
}

void RigidbodyExtensions::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<RigidbodyExtensions>("RigidbodyExtensions").Base<DataAsset>();
    REFLECT_OPERATION(type, DisableCollisionDetection);
    REFLECT_OPERATION(type, EnableCollisionDetection);
}

void PreviewObject::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<PreviewObject>("PreviewObject").Base<SceneComponent>();
    // CardinalVectors has no Describe of its own, so its enumeration is registered here; removing
    // this function would drop it too.
    REFLECT_ENUM(registry, "CardinalDirections", CardinalDirections, North, NorthEast, East, SouthEast, South,
                 SouthWest, West, NorthWest);
}

void Corvane::Physics::Trigger2DEvents::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<Trigger2DEvents>("Corvane::Physics::Trigger2DEvents").Base<SceneComponent>();
    REFLECT_FIELD(type, m_OnTriggerEnter);
    REFLECT_FIELD(type, m_OnTriggerExit);
}
