/*
 * Moves a content rectangle within a viewport in answer to drags, the wheel, scrollbars and its
 * own momentum, and stacks children in a column. Content moves go through MoveContent, which
 * raises m_OnValueChanged; Rebuild then arranges the content's layout and hands size and position
 * to the bars without their change event. A bar moved by the pointer reports back through the
 * listeners that OnEnable registers. OnAfterFrame springs the content back or lets it coast, and
 * rebuilds every frame. Edges are compared in the view object's local space.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace Platform
{

namespace
{

// Picks x for axis 0 and y for axis 1, so that one loop can serve both directions.
float Component(const Vec2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

float& Component(Vec2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

// How far a content pulled `overStretch` past its edge shows as pulled: less and less.
float RubberDelta(float overStretch, float viewSize)
{
    // Without a view size there is nothing to scale the pull by, and the division below would be
    // by zero.
    if (viewSize <= 0.0f)
    {
        return 0.0f;
    }
    const float sign = overStretch < 0.0f ? -1.0f : 1.0f;
    // Grows towards viewSize but never passes it: in a view of 100, a pull of 100 shows as 100 *
    // (1 - 1 / 1.55), about 35.5.
    return (1.0f - 1.0f / (std::abs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

} // namespace

// --- Scrollbar -----------------------------------------------------------------------------

void Scrollbar::SetValueWithoutNotify(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    // Steps count the stops, both ends included, so 5 steps have 4 intervals: 0.6 becomes
    // round(2.4) / 4 = 0.5. With 0 or 1 the value stays continuous, which also avoids dividing by
    // zero.
    if (m_NumberOfSteps > 1)
    {
        const auto steps = static_cast<float>(m_NumberOfSteps - 1);
        value = std::round(value * steps) / steps;
    }
    m_Value = value;
    UpdateVisuals();
}

void Scrollbar::SetValue(float value)
{
    const float before = m_Value;
    SetValueWithoutNotify(value);
    // Compared after clamping and snapping, so dragging within one step raises no event.
    if (m_Value != before)
    {
        m_OnValueChanged.Invoke(m_Value);
    }
}

void Scrollbar::SetSize(float size)
{
    size = std::clamp(size, 0.0f, 1.0f);
    if (size != m_Size)
    {
        m_Size = size;
        UpdateVisuals();
    }
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    // Places the handle from the field values as they stand, which may not have come through the
    // setters.
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals()
{
    RectTransform* handle = m_HandleRect.Get();
    if (!handle)
    {
        return;
    }
    const int axis = IsVertical() ? 1 : 0;
    const bool reversed =
        m_Direction == ScrollbarDirection::RightToLeft || m_Direction == ScrollbarDirection::TopToBottom;
    // The handle covers m_Size of its parent, so its start can only travel over the remaining 1 -
    // m_Size. With size 0.25 and value 0.5 the anchors run from 0.375 to 0.625. The reversed
    // directions count the value from the far end.
    const float start = (reversed ? 1.0f - m_Value : m_Value) * (1.0f - m_Size);
    Vec2 anchorMin{0.0f};
    Vec2 anchorMax{1.0f};
    Component(anchorMin, axis) = start;
    Component(anchorMax, axis) = start + m_Size;
    if (handle->m_AnchorMin != anchorMin || handle->m_AnchorMax != anchorMax)
    {
        handle->m_AnchorMin = anchorMin;
        handle->m_AnchorMax = anchorMax;
        // Must follow the anchors, since the anchored position is measured from the point they
        // define.
        handle->SetAnchoredPosition(Vec2(0.0f));
    }
}

// Turns the pointer's place in the handle's parent into a value, the inverse of UpdateVisuals.
// Does nothing without a handle, without a rectangle on its parent, or when the pointer gives no
// local point there.
void Scrollbar::SetValueFromPointer(const PointerEventData& eventData)
{
    RectTransform* handle = m_HandleRect.Get();
    SceneObject* area = handle ? handle->GetObject().GetParent() : nullptr;
    const RectTransform* areaRect = area ? area->GetComponent<RectTransform>() : nullptr;
    Vec2 local{0.0f};
    if (!areaRect || !UiRaycast::ToLocalPoint(*area, eventData, local))
    {
        return;
    }
    const int axis = IsVertical() ? 1 : 0;
    const Rect r = areaRect->GetRect();
    const float length = axis == 0 ? r.width : r.height;
    const float origin = axis == 0 ? r.x : r.y;
    const float travel = length * (1.0f - m_Size);
    // A handle that fills the area has nowhere to go, and the division below needs a positive
    // travel.
    if (travel <= 0.0f)
    {
        return;
    }
    // Measures from where the handle's centre lies at value 0, half a handle in from the area's
    // edge. In an area 200 long from -100, with size 0.25, the travel is 150 and a pointer at 0
    // gives (0 + 100 - 25) / 150 = 0.5. The result may leave 0..1 when the pointer does; SetValue
    // clamps it.
    float t = (Component(local, axis) - origin - length * m_Size * 0.5f) / travel - m_DragOffset;
    const bool reversed =
        m_Direction == ScrollbarDirection::RightToLeft || m_Direction == ScrollbarDirection::TopToBottom;
    SetValue(reversed ? 1.0f - t : t);
}

void Scrollbar::OnPointerDown(const PointerEventData& eventData)
{
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable())
    {
        return;
    }
    // With no offset the handle's centre jumps to the pointer, so a press beside the handle moves
    // it there at once.
    m_DragOffset = 0.0f;
    SetValueFromPointer(eventData);
}

void Scrollbar::OnDrag(const PointerEventData& eventData)
{
    if (IsInteractable())
    {
        SetValueFromPointer(eventData);
    }
}

void Scrollbar::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "ScrollbarDirection", ScrollbarDirection, LeftToRight, RightToLeft, BottomToTop,
                 TopToBottom);
    auto type = registry.Component<Scrollbar>("Scrollbar").Base<Selectable>();
    REFLECT_FIELD(type, m_HandleRect);
    REFLECT_FIELD(type, m_Direction);
    REFLECT_FIELD(type, m_Value);
    REFLECT_FIELD(type, m_Size);
    REFLECT_FIELD(type, m_NumberOfSteps);
    REFLECT_FIELD(type, m_OnValueChanged);
    REFLECT_OPERATION(type, SetValue);
    REFLECT_OPERATION(type, SetSize);
}

// --- ScrollRect ----------------------------------------------------------------------------

ScrollRect::Bounds ScrollRect::ViewBounds() const
{
    // Without a viewport the object's own rectangle is the view.
    const RectTransform* view = m_Viewport ? m_Viewport.Get() : GetObject().GetComponent<RectTransform>();
    if (!view)
    {
        return {};
    }
    const Rect r = view->GetRect();
    return {{r.x, r.y}, {r.XMax(), r.YMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const
{
    const RectTransform* content = m_Content.Get();
    if (!content)
    {
        return {};
    }
    const SceneObject& viewObject = m_Viewport ? m_Viewport->GetObject() : GetObject();
    const SceneObject& contentObject = content->GetObject();
    // A direct child's local position is already in the view's space; content nested deeper has to
    // go through world space to be comparable with ViewBounds.
    const Vec3 p = contentObject.GetParent() == &viewObject
                       ? contentObject.GetLocalPosition()
                       : viewObject.InverseTransformPoint(contentObject.GetPosition());
    const Rect r = content->GetRect();
    return {{p.x + r.x, p.y + r.y}, {p.x + r.XMax(), p.y + r.YMax()}};
}

// The share of the hidden length that lies before the view's lower or left edge: 0 with the
// minimum edges aligned, 1 with the maximum edges aligned. A view of 0..100 over content of
// -150..150 hides 200 and gives 150 / 200 = 0.75. Content pulled past an edge gives a value
// outside 0..1.
float ScrollRect::NormalizedPosition(int axis) const
{
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    const float hidden = (Component(content.max, axis) - Component(content.min, axis)) -
                         (Component(view.max, axis) - Component(view.min, axis));
    // When everything fits there is no length to divide by, so the answer is one end or the other,
    // depending on whether the content starts before the view does.
    if (hidden <= 0.0f)
    {
        return Component(view.min, axis) > Component(content.min, axis) + 0.001f ? 1.0f : 0.0f;
    }
    return (Component(view.min, axis) - Component(content.min, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(const Vec2& position)
{
    SetNormalizedPosition(0, position.x);
    SetNormalizedPosition(1, position.y);
}

void ScrollRect::SetNormalizedPosition(int axis, float value)
{
    if (!m_Content)
    {
        return;
    }
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    const float hidden = (Component(content.max, axis) - Component(content.min, axis)) -
                         (Component(view.max, axis) - Component(view.min, axis));
    // NormalizedPosition solved for the content's edge: 0.75 of 200 hidden units puts it 150
    // before the view's edge.
    const float targetMin = Component(view.min, axis) - value * hidden;
    const float delta = targetMin - Component(content.min, axis);
    if (std::abs(delta) > 0.001f)
    {
        Vec2 move{0.0f};
        Component(move, axis) = delta;
        MoveContent(move);
        // Ends any coasting, on both axes, which would otherwise carry the content away from the
        // place just set.
        m_Velocity = Vec2(0.0f);
    }
    // Rebuild raises this flag while it writes to the bars; a position set in that time must not
    // start another Rebuild inside it.
    if (!m_UpdatingBars)
    {
        Rebuild();
    }
}

// Needs m_Content, which the callers check first. Listeners run before the caller's Rebuild, so
// they see the new position while the bars still show the previous one.
void ScrollRect::MoveContent(const Vec2& delta)
{
    SceneObject& content = m_Content->GetObject();
    const Vec3 p = content.GetLocalPosition();
    content.SetLocalPosition({p.x + delta.x, p.y + delta.y, p.z});
    m_OnValueChanged.Invoke();
}

// Returns what must be added to `delta` to leave no gap between the content's edge and the view's,
// or zero when there is none. In a view of 0..100, content of -50..150 moved by 80 would start at
// 30, so the offset is -30 and the content moves by 50 in total. An axis that does not scroll gets
// no correction.
Vec2 ScrollRect::CalculateOffset(const Vec2& delta) const
{
    Vec2 offset{0.0f};
    if (m_MovementType == ScrollMovementType::Unrestricted || !m_Content)
    {
        return offset;
    }
    const Bounds view = ViewBounds();
    Bounds content = ContentBounds();
    // A content smaller than the viewport counts as the viewport's size around its pivot.
    for (int axis = 0; axis < 2; ++axis)
    {
        // Widening makes the pivot decide where small content rests: 60 units in a view of 100
        // with pivot 1 gain 40 below and none above, so the content's top is held at the view's
        // top. Afterwards the content is at least as long as the view, so a gap can open on one
        // side at most.
        const float excess = (Component(view.max, axis) - Component(view.min, axis)) -
                             (Component(content.max, axis) - Component(content.min, axis));
        if (excess > 0.0f)
        {
            const float pivot = Component(m_Content->m_Pivot, axis);
            Component(content.min, axis) -= excess * pivot;
            Component(content.max, axis) += excess * (1.0f - pivot);
        }
    }
    if (m_Horizontal)
    {
        const float minOffset = view.min.x - (content.min.x + delta.x);
        const float maxOffset = view.max.x - (content.max.x + delta.x);
        if (minOffset < -0.001f)
        {
            offset.x = minOffset;
        }
        else if (maxOffset > 0.001f)
        {
            offset.x = maxOffset;
        }
    }
    if (m_Vertical)
    {
        const float minOffset = view.min.y - (content.min.y + delta.y);
        const float maxOffset = view.max.y - (content.max.y + delta.y);
        if (maxOffset > 0.001f)
        {
            offset.y = maxOffset;
        }
        else if (minOffset < -0.001f)
        {
            offset.y = minOffset;
        }
    }
    return offset;
}

void ScrollRect::OnBeginDrag(const PointerEventData& eventData)
{
    if (!m_Content || !IsActiveAndEnabled())
    {
        return;
    }
    const SceneObject& viewObject = m_Viewport ? m_Viewport->GetObject() : GetObject();
    // From where the pointer went down, so that the content stays under it past the threshold.
    PointerEventData start = eventData;
    start.position = eventData.pressPosition;
    // Without a starting point the drag does not begin, and OnDrag ignores the moves that follow.
    if (!UiRaycast::ToLocalPoint(viewObject, start, m_PointerStart))
    {
        return;
    }
    const Vec3 p = m_Content->GetObject().GetLocalPosition();
    m_ContentStart = {p.x, p.y};
    m_Velocity = Vec2(0.0f);
    m_Dragging = true;
}

void ScrollRect::OnDrag(const PointerEventData& eventData)
{
    if (!m_Dragging || !m_Content)
    {
        return;
    }
    const SceneObject& viewObject = m_Viewport ? m_Viewport->GetObject() : GetObject();
    Vec2 local{0.0f};
    if (!UiRaycast::ToLocalPoint(viewObject, eventData, local))
    {
        return;
    }
    // The target is worked out from the start of the drag, not added up frame by frame, so the
    // content meets the pointer again after being held at an edge.
    Vec2 move = local - m_PointerStart;
    move.x = m_Horizontal ? move.x : 0.0f;
    move.y = m_Vertical ? move.y : 0.0f;
    const Vec3 p = m_Content->GetObject().GetLocalPosition();
    Vec2 position = m_ContentStart + move;
    const Vec2 current{p.x, p.y};
    // CalculateOffset expects a move from where the content is now, not from where the drag began.
    const Vec2 offset = CalculateOffset(position - current);
    position += offset;
    if (m_MovementType == ScrollMovementType::Elastic)
    {
        const Bounds view = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
        {
            if (Component(offset, axis) != 0.0f)
            {
                // The full offset has just put the content at its edge; this gives part of the
                // pull back. An offset of -100 in a view of 100 leaves the content about 35.5 past
                // the edge.
                Component(position, axis) -= RubberDelta(
                    Component(offset, axis), Component(view.max, axis) - Component(view.min, axis));
            }
        }
    }
    if (position != current)
    {
        MoveContent(position - current);
        Rebuild();
    }
}

void ScrollRect::OnEndDrag(const PointerEventData& eventData)
{
    (void)eventData;
    // The velocity gathered during the drag is kept, for OnAfterFrame to coast on.
    m_Dragging = false;
}

void ScrollRect::OnScroll(const PointerEventData& eventData)
{
    if (!m_Content || !IsActiveAndEnabled())
    {
        return;
    }
    Vec2 delta = eventData.scrollDelta;
    delta.y = -delta.y; // the wheel away from the user shows what is above
    if (m_Vertical && !m_Horizontal)
    {
        // With one scrolling axis the stronger of the two wheel motions drives it, so a sideways
        // wheel also scrolls a vertical list.
        delta.y = std::abs(delta.x) > std::abs(delta.y) ? delta.x : delta.y;
        delta.x = 0.0f;
    }
    else if (m_Horizontal && !m_Vertical)
    {
        delta.x = std::abs(delta.y) > std::abs(delta.x) ? delta.y : delta.x;
        delta.y = 0.0f;
    }
    Vec2 move = delta * m_ScrollSensitivity;
    if (m_MovementType == ScrollMovementType::Clamped)
    {
        // Only clamped content is stopped here. Elastic content may pass its edge, and
        // OnAfterFrame brings it back.
        move += CalculateOffset(move);
    }
    if (move != Vec2(0.0f))
    {
        MoveContent(move);
        Rebuild();
    }
}

void ScrollRect::OnEnable()
{
    if (Scrollbar* bar = m_HorizontalScrollbar.Get())
    {
        bar->m_OnValueChanged.AddListener<&ScrollRect::OnHorizontalBar>(this);
    }
    if (Scrollbar* bar = m_VerticalScrollbar.Get())
    {
        bar->m_OnValueChanged.AddListener<&ScrollRect::OnVerticalBar>(this);
    }
}

// Takes back the listeners that OnEnable added, on the bars held at this moment, so exchange a bar
// only while the component is disabled. Drag and velocity are cleared so that enabling it again
// does not resume an old movement.
void ScrollRect::OnDisable()
{
    if (Scrollbar* bar = m_HorizontalScrollbar.Get())
    {
        bar->m_OnValueChanged.RemoveListener<&ScrollRect::OnHorizontalBar>(this);
    }
    if (Scrollbar* bar = m_VerticalScrollbar.Get())
    {
        bar->m_OnValueChanged.RemoveListener<&ScrollRect::OnVerticalBar>(this);
    }
    m_Dragging = false;
    m_Velocity = Vec2(0.0f);
}

void ScrollRect::OnAfterFrame()
{
    if (!m_Content)
    {
        return;
    }
    // Unscaled time keeps scrolling at its usual pace when game time is slowed or stopped.
    const float dt = GetWorld().Time().unscaledDeltaTime;
    const Vec3 p = m_Content->GetObject().GetLocalPosition();
    const Vec2 current{p.x, p.y};
    if (dt > 0.0f)
    {
        const Vec2 offset = CalculateOffset(Vec2(0.0f));
        // During a drag OnDrag alone places the content; spring and inertia would pull against the
        // pointer.
        if (!m_Dragging && (offset != Vec2(0.0f) || m_Velocity != Vec2(0.0f)))
        {
            Vec2 position = current;
            for (int axis = 0; axis < 2; ++axis)
            {
                float& speed = Component(m_Velocity, axis);
                if (m_MovementType == ScrollMovementType::Elastic && Component(offset, axis) != 0.0f)
                {
                    // The lower bound keeps the division below finite when the elasticity is 0.
                    const float elasticity = std::max(m_Elasticity, 0.0001f);
                    // Covers a fixed share of the remaining distance per unit of time, whatever
                    // the frame rate: at elasticity 0.1 and 60 frames a second it is 1 -
                    // exp(-0.5), about 39% each frame.
                    Component(position, axis) +=
                        Component(offset, axis) * (1.0f - std::exp(-3.0f * dt / elasticity));
                    // Close to the edge the full offset is added as well, so that the easing does
                    // not go on through ever smaller steps.
                    if (std::abs(Component(offset, axis)) < 0.01f)
                    {
                        Component(position, axis) += Component(offset, axis);
                    }
                    speed = 0.0f;
                }
                else if (m_Inertia)
                {
                    // The rate is the share of the speed left after one second, so the slowdown
                    // does not depend on the frame rate: at 0.25, a speed of 800 is 400 after half
                    // a second. Below one unit per second it stops.
                    speed *= std::pow(m_DecelerationRate, dt);
                    speed = std::abs(speed) < 1.0f ? 0.0f : speed;
                    Component(position, axis) += speed * dt;
                }
                else
                {
                    speed = 0.0f;
                }
            }
            if (m_MovementType == ScrollMovementType::Clamped)
            {
                position += CalculateOffset(position - current);
            }
            if (position != current)
            {
                MoveContent(position - current);
            }
        }
        if (m_Dragging && m_Inertia)
        {
            // Measures how far the content went since the end of the last OnAfterFrame. Blending
            // in a sixth of the difference per frame at 60 frames a second smooths out jerks of
            // the pointer; a frame of 0.1 s or longer takes the new speed whole.
            const Vec2 speed = (current - m_PreviousContent) / dt;
            m_Velocity += (speed - m_Velocity) * std::min(dt * 10.0f, 1.0f);
        }
    }
    // Read again, because the content may have moved above.
    const Vec3 after = m_Content->GetObject().GetLocalPosition();
    m_PreviousContent = {after.x, after.y};
    Rebuild();
}

void ScrollRect::Rebuild()
{
    if (!m_Content)
    {
        return;
    }
    if (auto* layout = m_Content->GetObject().GetComponent<VerticalLayoutGroup>();
        layout && layout->IsActiveAndEnabled())
    {
        // Has to come before the bounds are read, as arranging can change the content's height and
        // position.
        layout->Arrange();
    }
    m_UpdatingBars = true;
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    for (int axis = 0; axis < 2; ++axis)
    {
        Scrollbar* bar = axis == 0 ? m_HorizontalScrollbar.Get() : m_VerticalScrollbar.Get();
        if (!bar)
        {
            continue;
        }
        const float viewSize = Component(view.max, axis) - Component(view.min, axis);
        const float contentSize = Component(content.max, axis) - Component(content.min, axis);
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25. Empty
        // content gives a full-length handle.
        bar->SetSize(contentSize > 0.0f ? std::clamp(viewSize / contentSize, 0.0f, 1.0f) : 1.0f);
        // The quiet setter, so that showing the position does not come back as a request to
        // scroll. It also clamps the value of content pulled past an edge.
        bar->SetValueWithoutNotify(NormalizedPosition(axis));
    }
    m_UpdatingBars = false;
}

void ScrollRect::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "ScrollMovementType", ScrollMovementType, Unrestricted, Elastic, Clamped);
    auto type = registry.Component<ScrollRect>("ScrollRect").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Content);
    REFLECT_FIELD(type, m_Horizontal);
    REFLECT_FIELD(type, m_Vertical);
    REFLECT_FIELD(type, m_MovementType);
    REFLECT_FIELD(type, m_Elasticity);
    REFLECT_FIELD(type, m_Inertia);
    REFLECT_FIELD(type, m_DecelerationRate);
    REFLECT_FIELD(type, m_ScrollSensitivity);
    REFLECT_FIELD(type, m_Viewport);
    REFLECT_FIELD(type, m_HorizontalScrollbar);
    REFLECT_FIELD(type, m_VerticalScrollbar);
    REFLECT_FIELD(type, m_OnValueChanged);
    REFLECT_OPERATION(type, SetVerticalNormalizedPosition);
    REFLECT_OPERATION(type, SetHorizontalNormalizedPosition);
    REFLECT_OPERATION(type, Rebuild);
    REFLECT_OPERATION(type, StopMovement);
}

void RectMask2D::Describe(TypeRegistry& registry)
{
    registry.Component<RectMask2D>("RectMask2D").Base<SceneComponent>();
}

// --- VerticalLayoutGroup -------------------------------------------------------------------

void VerticalLayoutGroup::Arrange()
{
    // Works in two passes over the active children that have a rectangle: the first adds up their
    // heights, so that this object can be fitted to them, and the second places them from the top
    // down in child order.
    auto* own = GetObject().GetComponent<RectTransform>();
    if (!own)
    {
        return;
    }
    SceneObject& object = GetObject();
    float total = m_PaddingTop + m_PaddingBottom;
    std::size_t count = 0;
    for (std::size_t i = 0; i < object.GetChildCount(); ++i)
    {
        const SceneObject* child = object.GetChild(i);
        if (const auto* rect = child->GetComponent<RectTransform>(); rect && child->IsActiveSelf())
        {
            total += rect->GetSize().y;
            ++count;
        }
    }
    // Gaps lie only between children: heights of 30 and 50 with spacing 10 and padding of 5 at
    // both ends total 100.
    total += count > 1 ? m_Spacing * static_cast<float>(count - 1) : 0.0f;
    if (m_FitHeightToChildren && std::abs(own->GetSize().y - total) > 0.0001f)
    {
        // The top edge stays: the position moves by the pivot's share of the change.
        const float change = total - own->GetSize().y;
        own->SetSize({own->GetSize().x, total});
        const Vec3 p = object.GetLocalPosition();
        // With pivot 0.5, growing from 100 to 140 lowers the position by 20, and all the growth
        // shows at the bottom.
        object.SetLocalPosition({p.x, p.y - change * (1.0f - own->m_Pivot.y), p.z});
    }
    // Read after the fitting, since the children are placed from the new top edge.
    const Rect box = own->GetRect();
    float top = box.YMax() - m_PaddingTop;
    const float width = box.width - m_PaddingLeft - m_PaddingRight;
    for (std::size_t i = 0; i < object.GetChildCount(); ++i)
    {
        SceneObject* child = object.GetChild(i);
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect || !child->IsActiveSelf())
        {
            continue;
        }
        if (m_ChildControlWidth && rect->GetSize().x != width)
        {
            rect->SetSize({width, rect->GetSize().y});
        }
        // Read after the width is set, because the pivot's distance from the left edge depends on
        // it.
        const Vec2 size = rect->GetSize();
        const Vec3 p = child->GetLocalPosition();
        // Converts the wanted left and top edges into a pivot position: with the top at 45, a
        // child 30 high with pivot 0.5 sits at 30, and after a spacing of 10 the next one starts
        // at 5.
        const Vec3 placed{box.x + m_PaddingLeft + rect->m_Pivot.x * size.x,
                          top - (1.0f - rect->m_Pivot.y) * size.y, p.z};
        // ScrollRect::Rebuild may run this every frame, so children already in place are left
        // untouched.
        if (placed != p)
        {
            child->SetLocalPosition(placed);
        }
        top -= size.y + m_Spacing;
    }
}

void VerticalLayoutGroup::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<VerticalLayoutGroup>("VerticalLayoutGroup").Base<SceneComponent>();
    REFLECT_FIELD(type, m_PaddingLeft);
    REFLECT_FIELD(type, m_PaddingRight);
    REFLECT_FIELD(type, m_PaddingTop);
    REFLECT_FIELD(type, m_PaddingBottom);
    REFLECT_FIELD(type, m_Spacing);
    REFLECT_FIELD(type, m_ChildControlWidth);
    REFLECT_FIELD(type, m_FitHeightToChildren);
    REFLECT_OPERATION(type, Arrange);
}

} // namespace Platform
