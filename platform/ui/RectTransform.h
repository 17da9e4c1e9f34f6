#pragma once
// The rectangle of a user-interface element, placed in its parent's rectangle by anchors.
//
// The anchors are two points in the parent's rectangle (0..1 on each axis). The element's size
// is the distance between them, in the parent's units, plus m_SizeDelta; with both anchors at
// one point (the default, the parent's centre) the size is m_SizeDelta. The pivot says where in
// the element's rectangle its object's position lies (0.5, 0.5: the centre). The position itself
// is the object's local position; the anchored position is that position measured from the
// anchors' reference point (the point between the anchors at the pivot's fractions).
// Without a parent rectangle the parent counts as an empty rectangle at its object's origin.

#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class RectTransform final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Vec2 m_SizeDelta{100.0f, 100.0f}; // the size beyond the anchors' distance
    Vec2 m_Pivot{0.5f, 0.5f};
    Vec2 m_AnchorMin{0.5f, 0.5f};
    Vec2 m_AnchorMax{0.5f, 0.5f};

    // The rectangle relative to the object's position: (-pivot * size, size).
    Rect GetRect() const
    {
        const Vec2 size = GetSize();
        return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
    }
    // The element's width and height: the anchors' distance in the parent plus m_SizeDelta.
    Vec2 GetSize() const;
    // The parent's rectangle relative to the parent's position; empty without one.
    Rect GetParentRect() const;

    void SetSizeDelta(const Vec2& size) { m_SizeDelta = size; }
    // Sets the size by changing m_SizeDelta, keeping the anchors.
    void SetSize(const Vec2& size);
    void SetAnchorMin(const Vec2& anchor) { m_AnchorMin = anchor; }
    void SetAnchorMax(const Vec2& anchor) { m_AnchorMax = anchor; }
    void SetPivot(const Vec2& pivot) { m_Pivot = pivot; }

    Vec2 GetAnchoredPosition() const;
    // Moves the object so that its pivot is `position` from the anchors' reference point.
    void SetAnchoredPosition(const Vec2& position);
    // The corners of the rectangle relative to the lower-left anchor (offset minimum) and the
    // upper-right anchor (offset maximum); their difference is m_SizeDelta.
    Vec2 GetOffsetMin() const;
    Vec2 GetOffsetMax() const;
    // Each moves one edge pair and keeps the other corner in place.
    void SetOffsetMin(const Vec2& offset);
    void SetOffsetMax(const Vec2& offset);

    // The rectangle's corners in world space: lower left, upper left, upper right, lower right.
    void GetWorldCorners(Vec3 (&corners)[4]) const;

private:
    Vec2 AnchorReference() const;
};

} // namespace Platform
