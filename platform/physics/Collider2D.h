#pragma once
// 2D colliders: boxes and circles in the x-y plane of their object (z is ignored), which follow
// the object's world position, its rotation about z and its scale. They take part in 2D trigger
// contacts only (OnTriggerEnter2D / Stay2D / Exit2D, see PhysicsWorld.h); the body that makes a
// 2D collider move is the Rigidbody of its object.

#include <span>

#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class Collider2D : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    bool m_IsTrigger = false;
    Vec2 m_Offset{0.0f}; // in the object's local x-y plane

    // Whether this collider and `other` overlap now (touching counts).
    bool Overlaps(const Collider2D& other) const;

    // Every enabled 2D collider of every world, in the order they were enabled; null where one
    // was disabled since.
    static std::span<Collider2D* const> GetEnabledColliders();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
    std::size_t m_ListIndex = kNotListed;
};

class BoxCollider2D final : public Collider2D
{
public:
    static void Describe(TypeRegistry& registry);

    Vec2 m_Size{1.0f};
};

class CircleCollider2D final : public Collider2D
{
public:
    static void Describe(TypeRegistry& registry);

    float m_Radius = 0.5f;
};

} // namespace Platform
