#pragma once
// Box and sphere colliders on transforms, single-collider ray tests and a scene-wide ray cast.
// Colliders follow their object's world position, rotation and scale.

#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class World;

struct Ray
{
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f}; // normalised by the tests
};

class Collider;

struct RaycastHit
{
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

class Collider : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    bool m_IsTrigger = false;
    Vec3 m_Center{0.0f}; // in the object's local space

    // The nearest hit of `ray` on this collider within `maxDistance`. A ray starting inside
    // hits at distance 0. Disabled colliders or inactive objects are never hit.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Every enabled collider of every world, in the order they were enabled; null where one
    // was disabled since (the list is compacted now and then).
    static std::span<Collider* const> GetEnabledColliders();

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The ray in the collider's local space (unit scale) gives the hit there.
    virtual bool RaycastLocal(const Vec3& origin, const Vec3& direction, float& t, Vec3& normal) const = 0;

private:
    static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
    std::size_t m_ListIndex = kNotListed; // in the list of enabled colliders
};

class BoxCollider final : public Collider
{
public:
    static void Describe(TypeRegistry& registry);

    Vec3 m_Size{1.0f};

protected:
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float& t, Vec3& normal) const override;
};

class SphereCollider final : public Collider
{
public:
    static void Describe(TypeRegistry& registry);

    float m_Radius = 0.5f;

protected:
    bool RaycastLocal(const Vec3& origin, const Vec3& direction, float& t, Vec3& normal) const override;
};

class Physics
{
public:
    // The nearest hit among every enabled collider of `world` (triggers included when
    // `hitTriggers`); false when nothing is hit within `maxDistance`.
    static bool Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                        bool hitTriggers = true);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(World& world, const Ray& ray, float maxDistance = 1e30f);
};

} // namespace Platform
