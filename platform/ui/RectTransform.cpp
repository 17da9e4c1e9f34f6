/*
 * Works out a rectangle from the parent's rectangle, the anchors, the pivot and m_SizeDelta each
 * time it is asked for. Nothing is cached, so a stretched element asks its parent, which may ask
 * its own, and so on up the hierarchy. The place itself is kept only in the object's local
 * position; the anchored position and the offsets are converted to and from it through
 * AnchorReference.
 */
#include "platform/ui/RectTransform.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Platform
{

Rect RectTransform::GetParentRect() const
{
    if (const SceneObject* parent = GetObject().GetParent())
    {
        if (const auto* rect = parent->GetComponent<RectTransform>())
        {
            return rect->GetRect();
        }
    }
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

Vec2 RectTransform::GetSize() const
{
    // Anchors at one point span nothing, so the parent need not be looked up.
    if (m_AnchorMin == m_AnchorMax)
    {
        return m_SizeDelta;
    }
    const Rect parent = GetParentRect();
    return {(m_AnchorMax.x - m_AnchorMin.x) * parent.width + m_SizeDelta.x,
            (m_AnchorMax.y - m_AnchorMin.y) * parent.height + m_SizeDelta.y};
}

void RectTransform::SetSize(const Vec2& size)
{
    // The anchors' share is the same before and after, so the whole difference goes into
    // m_SizeDelta: a width of 180 with a delta of -20, set to 150, gives a delta of -50.
    m_SizeDelta += size - GetSize();
}

Vec2 RectTransform::AnchorReference() const
{
    const Rect parent = GetParentRect();
    const Vec2 anchor = m_AnchorMin + (m_AnchorMax - m_AnchorMin) * m_Pivot;
    return {parent.x + anchor.x * parent.width, parent.y + anchor.y * parent.height};
}

Vec2 RectTransform::GetAnchoredPosition() const
{
    const Vec3 local = GetObject().GetLocalPosition();
    return Vec2(local.x, local.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const Vec2& position)
{
    const Vec2 p = AnchorReference() + position;
    const Vec3 local = GetObject().GetLocalPosition();
    GetObject().SetLocalPosition({p.x, p.y, local.z});
}

Vec2 RectTransform::GetOffsetMin() const
{
    return GetAnchoredPosition() - m_SizeDelta * m_Pivot;
}

Vec2 RectTransform::GetOffsetMax() const
{
    return GetAnchoredPosition() + m_SizeDelta * (Vec2(1.0f) - m_Pivot);
}

void RectTransform::SetOffsetMin(const Vec2& offset)
{
    // Taken before m_SizeDelta changes, because GetOffsetMin reads it. With pivot 0.5 a change of
    // 10 shrinks the size by 10 and moves the pivot by 5, so the lower-left corner moves by 10 and
    // the upper-right stays.
    const Vec2 change = offset - GetOffsetMin();
    m_SizeDelta -= change;
    SetAnchoredPosition(GetAnchoredPosition() + change * (Vec2(1.0f) - m_Pivot));
}

void RectTransform::SetOffsetMax(const Vec2& offset)
{
    const Vec2 change = offset - GetOffsetMax();
    m_SizeDelta += change;
    SetAnchoredPosition(GetAnchoredPosition() + change * m_Pivot);
}

void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) const
{
    const Rect r = GetRect();
    const SceneObject& object = GetObject();
    corners[0] = object.TransformPoint({r.x, r.y, 0.0f});
    corners[1] = object.TransformPoint({r.x, r.YMax(), 0.0f});
    corners[2] = object.TransformPoint({r.XMax(), r.YMax(), 0.0f});
    corners[3] = object.TransformPoint({r.XMax(), r.y, 0.0f});
}

void RectTransform::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<RectTransform>("RectTransform").Base<SceneComponent>();
    REFLECT_FIELD(type, m_SizeDelta);
    REFLECT_FIELD(type, m_Pivot);
    REFLECT_FIELD(type, m_AnchorMin);
    REFLECT_FIELD(type, m_AnchorMax);
}

} // namespace Platform
