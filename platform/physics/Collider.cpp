/*
 * Keeps one list of the enabled colliders of all worlds and casts rays against it. OnEnable and
 * OnDisable maintain the list, and each collider remembers its index in it. The Physics functions
 * walk the list and filter by world; Collider::Raycast takes the ray into the collider's own
 * space, leaves the shape test to RaycastLocal and turns the result back into world space. The
 * Describe functions register the types and their fields.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Platform
{

namespace
{
// Every enabled collider of every world, in the order they were enabled (ties of a ray cast go
// to the earlier one). A disabled collider leaves a null behind; the list is compacted, keeping
// its order, once at least half of it is holes, so that enabling and disabling in bulk stays
// linear.
struct ColliderList
{
    std::vector<Collider*> items;
    std::size_t holes = 0;
};

ColliderList& EnabledColliders()
{
    static ColliderList colliders;
    return colliders;
}
} // namespace

std::span<Collider* const> Collider::GetEnabledColliders()
{
    return EnabledColliders().items;
}

void Collider::OnEnable()
{
    ColliderList& list = EnabledColliders();
    m_ListIndex = list.items.size();
    list.items.push_back(this);
}

void Collider::OnDisable()
{
    ColliderList& list = EnabledColliders();
    // Not in the list, for instance when disabled twice; going on would count a hole that does not
    // exist.
    if (m_ListIndex >= list.items.size() || list.items[m_ListIndex] != this)
    {
        return;
    }
    list.items[m_ListIndex] = nullptr;
    m_ListIndex = kNotListed;
    // With 4 entries the first disable only leaves a hole (2 < 4); the second reaches half (4 < 4
    // fails) and compacts the list.
    if (++list.holes * 2 < list.items.size())
    {
        return;
    }
    std::erase(list.items, nullptr);
    for (std::size_t i = 0; i < list.items.size(); ++i)
    {
        // Entries have moved down, and a stale index would make a later OnDisable return early and
        // leave a dangling pointer in the list.
        list.items[i]->m_ListIndex = i;
    }
    list.holes = 0;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const
{
    // The negated comparison also turns away a NaN distance.
    if (!IsActiveAndEnabled() || !(maxDistance >= 0.0f))
    {
        return false;
    }
    const float length = glm::length(ray.direction);
    if (length < 1e-12f)
    {
        return false;
    }
    const glm::mat4& toWorld = GetObject().GetLocalToWorld();
    if (std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f)
    {
        return false; // scaled to nothing on some axis: no volume to hit (and no inverse)
    }
    const Vec3 worldDir = ray.direction / length;
    // Into the collider's space: translate, rotate and scale away the transform; distances are
    // measured back in world space.
    const glm::mat4& toLocal = GetObject().GetWorldToLocal();
    const Vec3 localOrigin = Vec3(toLocal * Vec4(ray.origin, 1.0f)) - m_Center;
    // With w = 0 the translation is left out. The result is deliberately not normalised: an affine
    // transform keeps the ray's parameter, so t means the same in both spaces. At scale 2 a world
    // step of 1 is a local step of 0.5.
    const Vec3 localDir = Vec3(toLocal * Vec4(worldDir, 0.0f));
    float t = 0.0f;
    Vec3 localNormal{0.0f};
    if (!RaycastLocal(localOrigin, localDir, t, localNormal))
    {
        return false;
    }
    const Vec3 localPoint = localOrigin + localDir * t + m_Center;
    const Vec3 worldPoint = Vec3(toWorld * Vec4(localPoint, 1.0f));
    const float distance = glm::length(worldPoint - ray.origin);
    if (distance > maxDistance)
    {
        return false;
    }
    hit.collider = const_cast<Collider*>(this);
    hit.point = worldPoint;
    // Normals go through the inverse transpose of the object's matrix, which keeps them
    // perpendicular to the surface under uneven scale.
    const Vec3 n = Vec3(glm::transpose(toLocal) * Vec4(localNormal, 0.0f));
    // A ray that starts inside has a zero normal; normalising it would give NaN.
    hit.normal = glm::dot(n, n) > 0.0f ? glm::normalize(n) : n;
    hit.distance = distance;
    return true;
}

bool BoxCollider::RaycastLocal(const Vec3& origin, const Vec3& direction, float& t, Vec3& normal) const
{
    // Slab test against the box of half extents |size| / 2.
    const Vec3 half = glm::abs(m_Size) * 0.5f;
    // Starting at 0 ignores what lies behind the origin: a box wholly behind gives a negative tMax
    // and so a miss. From inside, no entry exceeds 0, so t is 0 and the normal stays zero.
    float tMin = 0.0f;
    float tMax = std::numeric_limits<float>::max();
    int axisHit = -1;
    float sign = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Parallel to this pair of faces: dividing would blow up, and the ray can only hit if it
        // already runs between them.
        if (std::abs(direction[axis]) < 1e-12f)
        {
            if (origin[axis] < -half[axis] || origin[axis] > half[axis])
            {
                return false;
            }
            continue;
        }
        // Where the ray crosses the two faces. With half = 1, origin -3 and direction +1 this
        // gives 2 and 4, entering through the negative face. From +3 with direction -1 it gives 4
        // and 2, so they are swapped and the normal points to the positive side.
        float t1 = (-half[axis] - origin[axis]) / direction[axis];
        float t2 = (half[axis] - origin[axis]) / direction[axis];
        float s = -1.0f;
        if (t1 > t2)
        {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > tMin)
        {
            tMin = t1;
            axisHit = axis;
            sign = s;
        }
        tMax = std::min(tMax, t2);
        // The ray leaves one pair of faces before it has entered another, so it misses the box.
        if (tMin > tMax)
        {
            return false;
        }
    }
    t = tMin;
    normal = Vec3(0.0f);
    if (axisHit >= 0)
    {
        normal[axisHit] = sign;
    }
    return true;
}

bool SphereCollider::RaycastLocal(const Vec3& origin, const Vec3& direction, float& t, Vec3& normal) const
{
    const float r = std::abs(m_Radius);
    const float a = glm::dot(direction, direction);
    const float b = glm::dot(origin, direction);
    const float c = glm::dot(origin, origin) - r * r;
    if (c <= 0.0f)
    {
        t = 0.0f; // starts inside
        normal = Vec3(0.0f);
        return true;
    }
    const float disc = b * b - a * c;
    // The origin is outside here. A negative discriminant means the line misses the sphere; a
    // positive b means the ray is heading away from it.
    if (disc < 0.0f || b > 0.0f)
    {
        return false;
    }
    // The smaller root is the near side. Dividing by a is needed as the direction may not have
    // length 1: from z = -5 with direction 0.5 and radius 1, a = 0.25, b = -2.5, c = 24, so t =
    // (2.5 - 0.5) / 0.25 = 8.
    t = (-b - std::sqrt(disc)) / a;
    normal = glm::normalize(origin + direction * t);
    return true;
}

bool Physics::Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance, bool hitTriggers)
{
    bool found = false;
    RaycastHit candidate;
    for (Collider* c : EnabledColliders().items)
    {
        if (!c || &c->GetWorld() != &world || (!hitTriggers && c->m_IsTrigger))
        {
            continue;
        }
        // The strict comparison leaves a tie with the collider enabled earlier.
        if (c->Raycast(ray, candidate, maxDistance) && (!found || candidate.distance < hit.distance))
        {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(World& world, const Ray& ray, float maxDistance)
{
    std::vector<RaycastHit> hits;
    RaycastHit candidate;
    for (Collider* c : EnabledColliders().items)
    {
        // Triggers are reported too, as m_IsTrigger is not looked at here.
        if (c && &c->GetWorld() == &world && c->Raycast(ray, candidate, maxDistance))
        {
            hits.push_back(candidate);
        }
    }
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return hits;
}

void Collider::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Collider>("Collider").Base<SceneComponent>();
    REFLECT_FIELD(type, m_IsTrigger);
    REFLECT_FIELD(type, m_Center);
}

void BoxCollider::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<BoxCollider>("BoxCollider").Base<Collider>();
    REFLECT_FIELD(type, m_Size);
}

void SphereCollider::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<SphereCollider>("SphereCollider").Base<Collider>();
    REFLECT_FIELD(type, m_Radius);
}

} // namespace Platform
