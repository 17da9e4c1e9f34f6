/*
 * Keeps one list of the enabled 2D colliders, which the physics step reads to find 2D trigger
 * pairs, and registers the collider types' fields for reflection.
 */
#include "platform/physics/Collider2D.h"

#include "platform/physics/EnabledList.h"
#include "platform/physics/Shapes.h"
#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

namespace
{
detail::EnabledList<Collider2D>& EnabledColliders2D()
{
    static detail::EnabledList<Collider2D> colliders;
    return colliders;
}
} // namespace

std::span<Collider2D* const> Collider2D::GetEnabledColliders()
{
    // The span views the list's own storage, so enabling or disabling a 2D collider while walking
    // it can leave it stale.
    return EnabledColliders2D().Items();
}

void Collider2D::OnEnable()
{
    EnabledColliders2D().Add(this, m_ListIndex);
}

void Collider2D::OnDisable()
{
    // Compaction moves the remaining colliders, so the lambda lets the list rewrite their indices:
    // with A, B, C, D listed, removing A then C moves B to 0 and D to 1.
    EnabledColliders2D().Remove(this, m_ListIndex,
                                [](Collider2D& c) -> std::size_t& { return c.m_ListIndex; });
}

bool Collider2D::Overlaps(const Collider2D& other) const
{
    return detail::Overlap2D(detail::MakeShape2D(*this), detail::MakeShape2D(other));
}

void Collider2D::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Collider2D>("Collider2D").Base<SceneComponent>();
    REFLECT_FIELD(type, m_IsTrigger);
    REFLECT_FIELD(type, m_Offset);
}

void BoxCollider2D::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<BoxCollider2D>("BoxCollider2D").Base<Collider2D>();
    REFLECT_FIELD(type, m_Size);
}

void CircleCollider2D::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<CircleCollider2D>("CircleCollider2D").Base<Collider2D>();
    REFLECT_FIELD(type, m_Radius);
}

} // namespace Platform
