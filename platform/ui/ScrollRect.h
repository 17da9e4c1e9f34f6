#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging, the wheel, its
// scrollbars or code, and the scrollbars that show and set where it is.
//
// Geometry is in the viewport's space (the content is the viewport's child). The normalised
// position is 0..1 on each axis: horizontally 0 shows the content's left edge, vertically 0
// shows its bottom edge and 1 its top. A content no larger than the viewport counts as fully
// shown at either end.

#include <cstdint>

#include "platform/event/EventHook.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

class RectTransform;

enum class ScrollbarDirection : std::int32_t
{
    LeftToRight,
    RightToLeft,
    BottomToTop,
    TopToBottom,
};

// A bar with a handle: the handle's share of the bar is m_Size, its place m_Value (0..1).
// The handle is laid out by anchors inside its parent (the sliding area).
class Scrollbar : public Selectable
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<RectTransform> m_HandleRect;
    ScrollbarDirection m_Direction = ScrollbarDirection::LeftToRight;
    float m_Value = 0.0f;
    float m_Size = 0.2f;
    std::int32_t m_NumberOfSteps = 0; // 0 or 1: continuous; else the value snaps to this many steps
    EventHook<float> m_OnValueChanged;

    float GetValue() const { return m_Value; }
    // Clamps to 0..1 (and the steps), moves the handle, and reports when the value changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float GetSize() const { return m_Size; }
    // Clamps to 0..1 and resizes the handle.
    void SetSize(float size);
    bool IsVertical() const
    {
        return m_Direction == ScrollbarDirection::BottomToTop ||
               m_Direction == ScrollbarDirection::TopToBottom;
    }

    std::uint32_t HandledMessages() const override
    {
        return Selectable::HandledMessages() | kBeginDrag | kDrag | kEndDrag;
    }
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    void UpdateVisuals();
    void SetValueFromPointer(const PointerEventData& eventData);
    float m_DragOffset = 0.0f; // the grab point's offset from the handle's centre, in value units
};

enum class ScrollMovementType : std::int32_t
{
    Unrestricted, // the content can move anywhere
    Elastic,      // it can be pulled past the edges and springs back
    Clamped,      // it stops at the edges
};

class ScrollRect : public SceneComponent, public PointerHandler
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    ScrollMovementType m_MovementType = ScrollMovementType::Elastic;
    float m_Elasticity = 0.1f; // seconds the content takes to spring most of the way back
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f; // share of the speed left after one second
    float m_ScrollSensitivity = 20.0f; // content units one wheel step moves
    Ref<RectTransform> m_Viewport;     // none: this object's own rectangle
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    EventHook<> m_OnValueChanged; // the content moved

    // --- Position ------------------------------------------------------------------------
    Vec2 GetNormalizedPosition() const
    {
        return {GetHorizontalNormalizedPosition(), GetVerticalNormalizedPosition()};
    }
    void SetNormalizedPosition(const Vec2& position);
    float GetHorizontalNormalizedPosition() const { return NormalizedPosition(0); }
    float GetVerticalNormalizedPosition() const { return NormalizedPosition(1); }
    // Moves the content so that the position is `value` (not clamped: outside 0..1 the content
    // is pulled past its edge); the scrollbars follow.
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(0, value); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(1, value); }
    Vec2 GetVelocity() const { return m_Velocity; }
    void StopMovement() { m_Velocity = Vec2(0.0f); }
    bool IsDragging() const { return m_Dragging; }

    // Lays the content out again (its layout group, if any), then brings the scrollbars' sizes
    // and values up to date. Runs after each frame's updates; call it after changing the
    // content to see the result at once.
    virtual void Rebuild();

    std::uint32_t HandledMessages() const override { return kBeginDrag | kDrag | kEndDrag | kScroll; }
    void OnBeginDrag(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnEndDrag(const PointerEventData& eventData) override;
    void OnScroll(const PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The after-frame update: spring-back, inertia, then Rebuild().
    void OnAfterFrame() override;

private:
    struct Bounds
    {
        Vec2 min{0.0f};
        Vec2 max{0.0f};
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);
    // How far the content must move to sit inside the viewport after moving by `delta`.
    Vec2 CalculateOffset(const Vec2& delta) const;
    void MoveContent(const Vec2& delta);
    void OnHorizontalBar(float value) { SetNormalizedPosition(0, value); }
    void OnVerticalBar(float value) { SetNormalizedPosition(1, value); }

    Vec2 m_Velocity{0.0f};
    Vec2 m_PointerStart{0.0f};
    Vec2 m_ContentStart{0.0f};
    Vec2 m_PreviousContent{0.0f};
    bool m_Dragging = false;
    bool m_UpdatingBars = false;
};

// Clips what its object and everything below it draw on a screen-space canvas to its
// rectangle, and lets pointers reach them only inside it: the viewport of a scroll view.
class RectMask2D final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);
};

// Stacks the active children that have a rectangle from the top of its own rectangle down,
// each as wide as the rectangle (less the padding), and, with m_FitHeightToChildren, makes its
// own height the stack's (the top edge stays where it is).
class VerticalLayoutGroup final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    float m_PaddingLeft = 0.0f;
    float m_PaddingRight = 0.0f;
    float m_PaddingTop = 0.0f;
    float m_PaddingBottom = 0.0f;
    float m_Spacing = 0.0f;
    bool m_ChildControlWidth = true;
    bool m_FitHeightToChildren = true;

    // Places the children now (also run after each frame's updates).
    void Arrange();

private:
    void OnAfterFrame() override { Arrange(); }
};

} // namespace Platform
