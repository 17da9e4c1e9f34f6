/*
 * Turns queued forces and gravity into a velocity and moves the object by it. AddForce either
 * changes the velocity at once or adds to a pending acceleration that the next Integrate consumes
 * and clears. Enabling and disabling keep the body in one process-wide list, and Describe
 * registers its fields and the checks on them.
 */
#include "platform/physics/Rigidbody.h"

#include <stdexcept>
#include <string>

#include "platform/physics/EnabledList.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Platform
{

namespace
{
detail::EnabledList<Rigidbody>& EnabledBodies()
{
    static detail::EnabledList<Rigidbody> bodies;
    return bodies;
}

void CheckMass(float mass)
{
    if (!(mass > 0.0f))
    {
        throw std::invalid_argument("a rigid body's mass must be above 0, not " + std::to_string(mass));
    }
}
} // namespace

std::span<Rigidbody* const> Rigidbody::GetEnabledBodies()
{
    return EnabledBodies().Items();
}

void Rigidbody::OnEnable()
{
    EnabledBodies().Add(this, m_ListIndex);
}

void Rigidbody::OnDisable()
{
    EnabledBodies().Remove(this, m_ListIndex, [](Rigidbody& b) -> std::size_t& { return b.m_ListIndex; });
}

void Rigidbody::SetMass(float mass)
{
    CheckMass(mass);
    m_Mass = mass;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode)
{
    if (m_IsKinematic)
    {
        return;
    }
    switch (mode)
    {
    case ForceMode::Force:
        // Divided by the mass of this moment: a later SetMass does not rescale what is already
        // pending.
        m_PendingAcceleration += force / m_Mass;
        break;
    case ForceMode::Acceleration:
        m_PendingAcceleration += force;
        break;
    case ForceMode::Impulse:
        m_Velocity += force / m_Mass;
        break;
    case ForceMode::VelocityChange:
        m_Velocity += force;
        break;
    default:
        throw std::invalid_argument("unknown force mode " + std::to_string(static_cast<std::int32_t>(mode)));
    }
}

void Rigidbody::Integrate(const Vec3& gravity, float dt)
{
    if (m_IsKinematic)
    {
        // Dropped, so that a force added earlier does not act once the body stops being kinematic.
        m_PendingAcceleration = Vec3(0.0f);
        return;
    }
    m_Velocity += (m_PendingAcceleration + (m_UseGravity ? gravity : Vec3(0.0f))) * dt;
    m_PendingAcceleration = Vec3(0.0f);
    if (m_Drag > 0.0f)
    {
        // Dividing never reverses the motion: with drag 100 and dt 0.02 the speed falls to a
        // third, where multiplying by 1 - 2 would flip it.
        m_Velocity /= 1.0f + m_Drag * dt;
    }
    SceneObject& object = GetObject();
    object.SetPosition(object.GetPosition() + m_Velocity * dt);
}

void Rigidbody::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "ForceMode", ForceMode, Force, Impulse, VelocityChange, Acceleration);
    auto type = registry.Component<Rigidbody>("Rigidbody").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Mass);
    REFLECT_FIELD(type, m_Drag);
    REFLECT_FIELD(type, m_UseGravity);
    REFLECT_FIELD(type, m_IsKinematic);
    REFLECT_FIELD(type, m_DetectCollisions);
    REFLECT_NOT_AUTHORED(type, m_Velocity);
    // m_Mass is public and can be set without SetMass, so its rule is checked here too.
    type.Validate(
        [](const Rigidbody& body)
        {
            CheckMass(body.m_Mass);
            if (!(body.m_Drag >= 0.0f))
            {
                throw std::invalid_argument("a rigid body's drag must be 0 or more");
            }
        });
}

} // namespace Platform
