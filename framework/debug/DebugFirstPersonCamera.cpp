/*
 * Flies a camera with the mouse and held keys, pushes a rigid body once on request, and switches
 * the flying on and off. Toggle saves the main camera's pose in one static SwitchState, then adds
 * the component that takes over the pose in OnFrame. The next Toggle puts the saved pose back and
 * destroys the component. IsOn and GetFlyCamera read the same state, so there is one switch for
 * the whole process and not one per world.
 */
#include "framework/debug/DebugFirstPersonCamera.h"

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace
{
// `v` without its vertical part, normalised; zero when nothing is left.
Platform::Vec3 Flat(Platform::Vec3 v)
{
    v.y = 0.0f;
    const float length = glm::length(v);
    // The threshold avoids a division by almost zero: looking straight up or down leaves next to
    // no level part, and W and S then do not move the camera.
    return length > 1e-6f ? v / length : Platform::Vec3(0.0f);
}

struct SwitchState
{
    Platform::Ref<DebugFirstPersonCamera> fly;
    Platform::Vec3 position{0.0f};
    Platform::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

SwitchState& Switch()
{
    static SwitchState state;
    return state;
}
} // namespace

void DebugFirstPersonCamera::OnFirstFrame()
{
    Platform::Application::SetCursorLockMode(Platform::CursorLockMode::Locked);
}

void DebugFirstPersonCamera::OnFrame()
{
    Platform::Camera* camera = m_Camera.Get();
    if (!camera)
    {
        return;
    }
    Platform::World& world = GetWorld();
    const Platform::Input& input = world.GetInput();
    // The angles accumulate in the fields and are not read back from the object. With speed 2, an
    // axis value of 0.5 adds 1 degree of yaw or takes 1 degree of pitch.
    m_XRotation -= input.GetAxis("Mouse Y") * m_VerticalRotationSpeed;
    m_YRotation += input.GetAxis("Mouse X") * m_HorizontalRotationSpeed;
    // Stops the view from tipping over backwards; yaw has no limit.
    m_XRotation = std::clamp(m_XRotation, -90.0f, 90.0f);

    Platform::SceneObject& object = camera->GetObject();
    // Taken before this frame's rotation is set below, so movement follows the heading the object
    // had when the frame began.
    const Platform::Vec3 forward = Flat(object.GetForward());
    const Platform::Vec3 right = Flat(object.GetRight());
    const float step = m_MovementSpeed * world.Time().deltaTime;
    using Platform::KeyCode;
    if (input.GetKey(KeyCode::W))
    {
        object.SetPosition(object.GetPosition() + forward * step);
    }
    else if (input.GetKey(KeyCode::S))
    {
        object.SetPosition(object.GetPosition() - forward * step);
    }
    else if (input.GetKey(KeyCode::A))
    {
        object.SetPosition(object.GetPosition() - right * step);
    }
    else if (input.GetKey(KeyCode::D))
    {
        object.SetPosition(object.GetPosition() + right * step);
    }
    object.SetRotation(Platform::FromEuler({m_XRotation, m_YRotation, 0.0f}));
}

void DebugPhysicsPush::DebugPush()
{
    if (Platform::Rigidbody* body = m_RigidbodyToAffect.Get())
    {
        // The direction is not normalised, so its length counts too: (0, 2, 0) with a force of 3
        // gives an impulse of 6.
        body->AddForce(m_Direction * m_Force, Platform::ForceMode::Impulse);
    }
}

bool DebugCameraSwitch::Toggle(Platform::World& world)
{
    SwitchState& state = Switch();
    // A component already marked for destruction counts as off, so the call goes on to start a new
    // one.
    if (DebugFirstPersonCamera* fly = state.fly.Get(); fly && !fly->IsDestroyRequested())
    {
        if (Platform::Camera* camera = fly->m_Camera.Get())
        {
            camera->GetObject().SetPosition(state.position);
            camera->GetObject().SetRotation(state.rotation);
        }
        world.Destroy(fly);
        state.fly.Reset();
        Platform::Application::SetCursorLockMode(Platform::CursorLockMode::None);
        return false;
    }
    Platform::Camera* camera = Platform::Camera::GetMain(&world);
    if (!camera)
    {
        return false;
    }
    // Must be read before the component is added, since its first OnFrame overwrites the rotation.
    state.position = camera->GetObject().GetPosition();
    state.rotation = camera->GetObject().GetRotation();
    DebugFirstPersonCamera* fly = camera->GetObject().AddComponent<DebugFirstPersonCamera>();
    fly->m_Camera = camera;
    state.fly = fly;
    return true;
}

bool DebugCameraSwitch::IsOn()
{
    return GetFlyCamera() != nullptr;
}

DebugFirstPersonCamera* DebugCameraSwitch::GetFlyCamera()
{
    DebugFirstPersonCamera* fly = Switch().fly.Get();
    return fly && !fly->IsDestroyRequested() ? fly : nullptr;
}

void DebugFirstPersonCamera::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<DebugFirstPersonCamera>("DebugFirstPersonCamera").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Camera);
    REFLECT_FIELD(type, m_HorizontalRotationSpeed);
    REFLECT_FIELD(type, m_VerticalRotationSpeed);
    REFLECT_FIELD(type, m_MovementSpeed);
    REFLECT_FIELD(type, m_XRotation);
    REFLECT_FIELD(type, m_YRotation);
}

void DebugPhysicsPush::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<DebugPhysicsPush>("DebugPhysicsPush").Base<SceneComponent>();
    REFLECT_FIELD(type, m_RigidbodyToAffect);
    REFLECT_FIELD(type, m_Direction);
    REFLECT_FIELD(type, m_Force);
    REFLECT_OPERATION(type, DebugPush);
}
