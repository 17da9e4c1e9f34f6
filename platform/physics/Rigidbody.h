#pragma once
// Rigid bodies: a mass that moves its object under gravity, forces and impulses, stepped in the
// world's fixed physics step (see PhysicsWorld.h for the order of a step). Linear motion only:
// a body keeps its orientation.

#include <cstdint>
#include <span>

#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

// How AddForce applies its vector.
enum class ForceMode : std::int32_t
{
    Force = 0,          // newtons, spread over the next physics step (scaled by its length / mass)
    Impulse = 1,        // an instant change of momentum: velocity += vector / mass
    VelocityChange = 2, // an instant change of velocity, whatever the mass
    Acceleration = 5,   // spread over the next physics step, whatever the mass
};

class Rigidbody final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    float m_Mass = 1.0f; // above 0
    float m_Drag = 0.0f; // linear damping per second, 0 or more
    bool m_UseGravity = true;
    // Moved only by its object's transform: no gravity, forces or contact pushes.
    bool m_IsKinematic = false;
    // Off: the body passes through everything and takes part in no contact (collisions and
    // trigger volumes alike); it still moves.
    bool m_DetectCollisions = true;
    Vec3 m_Velocity{0.0f}; // scene units per second (run-time)

    // Throws std::invalid_argument for a mass that is not above 0 (or not a number).
    void SetMass(float mass);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect) { m_DetectCollisions = detect; }

    // Every enabled body of every world, in the order they were enabled; null where one was
    // disabled since.
    static std::span<Rigidbody* const> GetEnabledBodies();
    // One fixed step of this body: gravity, the forces added since the last step and drag
    // change the velocity, which then moves the object. Kinematic bodies do not move.
    void Integrate(const Vec3& gravity, float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
    Vec3 m_PendingAcceleration{0.0f}; // forces and accelerations added since the last step
    std::size_t m_ListIndex = kNotListed;
};

} // namespace Platform
