/*
 * Finds the widget under each pointer and turns pointer samples into handler calls. A sample is
 * hit-tested against the enabled canvases, then Route compares it with the pointer's stored state
 * and sends the messages that follow. Press, drag, click and scroll targets are found by climbing
 * from the hit object to the nearest handler, while hover reaches the whole chain of parents that
 * changed. Submit and cancel go to the single selected object instead. StandaloneInputModule feeds
 * all this each frame from gaze or touches and mouse, and from the keys.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

// --- Handlers ------------------------------------------------------------------------------

namespace detail
{

std::size_t ComponentCount(const SceneObject& object)
{
    return object.GetAllComponents().size();
}

// Gives the component only if it is active and enabled, is a PointerHandler and has the message's
// bit in HandledMessages. The index must be below ComponentCount, as it is not checked here.
PointerHandler* HandlerAt(const SceneObject& object, std::size_t index, PointerMessage message)
{
    SceneComponent* component = object.GetAllComponents()[index].get();
    if (!component->IsActiveAndEnabled())
    {
        return nullptr;
    }
    auto* handler = dynamic_cast<PointerHandler*>(component);
    return handler && (handler->HandledMessages() & message) != 0 ? handler : nullptr;
}

} // namespace detail

SceneObject* EventSystem::FindHandler(SceneObject* start, PointerMessage message)
{
    // The search includes start itself and ends at the first match, so a label inside a button
    // passes the press on to the button, and a null start gives null.
    for (SceneObject* o = start; o; o = o->GetParent())
    {
        if (!o->IsActiveInHierarchy())
        {
            continue;
        }
        for (std::size_t i = 0; i < detail::ComponentCount(*o); ++i)
        {
            if (detail::HandlerAt(*o, i, message))
            {
                return o;
            }
        }
    }
    return nullptr;
}

// --- Raycasts ------------------------------------------------------------------------------

namespace
{

// What the walks need of an object's components, found in one pass. The types are final, so a
// type comparison stands in for a cast: the walks run for every pointer on every frame.
struct UiParts
{
    const RectTransform* rect = nullptr; // enabled
    bool target = false;                 // an enabled image or label with m_RaycastTarget
    const CanvasGroup* group = nullptr;  // the first enabled group
    bool mask = false;                   // an enabled RectMask2D
};

UiParts Inspect(const SceneObject& object)
{
    UiParts parts;
    for (const auto& c : object.GetAllComponents())
    {
        const SceneComponent& component = *c;
        // typeid on a reference gives the dynamic type, which the static casts below rely on. A
        // subclass of these types would not match, so they have to stay final.
        const std::type_info& type = typeid(component);
        if (type == typeid(CanvasGroup))
        {
            if (!parts.group && component.IsEnabled())
            {
                parts.group = static_cast<const CanvasGroup*>(&component);
            }
            continue;
        }
        if (!component.IsActiveAndEnabled())
        {
            continue;
        }
        if (type == typeid(RectTransform))
        {
            parts.rect = static_cast<const RectTransform*>(&component);
        }
        else if (type == typeid(Image))
        {
            parts.target = parts.target || static_cast<const Image&>(component).m_RaycastTarget;
        }
        else if (type == typeid(Text))
        {
            parts.target = parts.target || static_cast<const Text&>(component).m_RaycastTarget;
        }
        else if (type == typeid(RectMask2D))
        {
            parts.mask = true;
        }
    }
    return parts;
}

// Whether the object's canvas group (if any) lets pointers hit it and its children.
bool GroupBlocks(const UiParts& parts, bool parentBlocks)
{
    if (const CanvasGroup* group = parts.group)
    {
        // With parentBlocks false, a group that has m_BlocksRaycasts set still gives false, unless
        // m_IgnoreParentGroups lets it answer for itself and give true.
        return group->m_IgnoreParentGroups ? group->m_BlocksRaycasts
                                           : parentBlocks && group->m_BlocksRaycasts;
    }
    return parentBlocks;
}

bool HasRaycaster(const Canvas& canvas)
{
    const auto* raycaster = canvas.GetObject().GetComponent<GraphicRaycaster>();
    return raycaster && raycaster->IsActiveAndEnabled();
}

// The screen rectangle of an element of a screen-space canvas, in pixels from the screen's
// centre (where the renderer draws it).
Rect ScreenRect(const SceneObject& object, const RectTransform& rect, const Vec3& canvasPosition)
{
    // An element offset by (100, 50) with scale 2 and a local rectangle at (-80, -15) of 160 x 30
    // covers 320 x 60 pixels from (-60, 20).
    const Vec3 offset = object.GetPosition() - canvasPosition;
    const Vec3 scale = object.GetLossyScale();
    const Rect r = rect.GetRect();
    return {offset.x + r.x * scale.x, offset.y + r.y * scale.y, r.width * scale.x, r.height * scale.y};
}

// Visits parents before children and siblings in order, overwriting hit each time, so the last
// match stays. blocks is passed by value so that a canvas group affects only its own subtree.
void WalkScreen(SceneObject& object, const Vec3& canvasPosition, const Vec2& point, bool blocks, UiHit& hit)
{
    if (!object.IsActiveInHierarchy())
    {
        return;
    }
    const UiParts parts = Inspect(object);
    blocks = GroupBlocks(parts, blocks);
    if (parts.mask && parts.rect && !ScreenRect(object, *parts.rect, canvasPosition).Contains(point))
    {
        return; // masked away: nothing below it is hit here
    }
    if (blocks && parts.target && parts.rect &&
        ScreenRect(object, *parts.rect, canvasPosition).Contains(point))
    {
        hit.object = &object; // later in the hierarchy draws on top
        hit.worldPosition = Vec3(point, 0.0f);
    }
    // Children are tried even where the parent was missed, since they may lie outside its
    // rectangle.
    for (std::size_t i = 0; i < object.GetChildCount(); ++i)
    {
        WalkScreen(*object.GetChild(i), canvasPosition, point, blocks, hit);
    }
}

// Where `ray` meets the plane of `object`'s rectangle: the local point and the ray parameter.
bool IntersectPlane(const SceneObject& object, const Vec3& origin, const Vec3& direction, Vec2& local,
                    float& t)
{
    // In local space the rectangle lies in the plane z = 0, so o.z + d.z * t = 0 gives the hit:
    // o.z = -2 and d.z = 0.5 give t = 4. The w of 0 keeps translation out of the direction. The
    // transform preserves the ray parameter, so t also holds for the world-space ray.
    const glm::mat4 toLocal = object.GetWorldToLocal();
    const Vec3 o = Vec3(toLocal * Vec4(origin, 1.0f));
    const Vec3 d = Vec3(toLocal * Vec4(direction, 0.0f));
    if (std::abs(d.z) < 1e-8f)
    {
        return false;
    }
    t = -o.z / d.z;
    if (t < 0.0f)
    {
        return false;
    }
    local = Vec2(o.x + d.x * t, o.y + d.y * t);
    return true;
}

void WalkWorld(SceneObject& object, const Ray& ray, float maxDistance, bool ignoreReversed, bool blocks,
               UiHit& hit)
{
    if (!object.IsActiveInHierarchy())
    {
        return;
    }
    const UiParts parts = Inspect(object);
    blocks = GroupBlocks(parts, blocks);
    if (blocks && parts.target)
    {
        Vec2 local{0.0f};
        float t = 0.0f;
        // A ray running against the object's forward axis sees it from behind. This cheap test
        // comes before the matrix work in IntersectPlane, which fills in the local point for the
        // rectangle test.
        if (const RectTransform* rect = parts.rect;
            rect && !(ignoreReversed && glm::dot(ray.direction, object.GetForward()) < 0.0f) &&
            IntersectPlane(object, ray.origin, ray.direction, local, t) && rect->GetRect().Contains(local))
        {
            // t counts lengths of ray.direction, which need not be 1: t = 4 with a direction of
            // length 0.5 is a distance of 2. The tolerance below absorbs rounding between widgets
            // on one plane, each computed through its own matrix.
            const float distance = t * glm::length(ray.direction);
            // Nearest wins; at the same distance the later in the hierarchy (drawn on top).
            if (distance <= maxDistance && (!hit.object || distance <= hit.distance + 1e-5f))
            {
                hit.object = &object;
                hit.distance = distance;
                hit.worldPosition = ray.origin + ray.direction * t;
            }
        }
    }
    for (std::size_t i = 0; i < object.GetChildCount(); ++i)
    {
        WalkWorld(*object.GetChild(i), ray, maxDistance, ignoreReversed, blocks, hit);
    }
}

} // namespace

UiHit UiRaycast::Screen(const Vec2& position)
{
    // Moves the origin from the screen's corner to its centre, to match ScreenRect: on a 1920 x
    // 1080 screen (960, 540) becomes (0, 0) and (0, 0) becomes (-960, -540).
    const Vec2 point = position - Vec2(static_cast<float>(Platform::Screen::GetWidth()),
                                       static_cast<float>(Platform::Screen::GetHeight())) *
                                      0.5f;
    UiHit best;
    std::int32_t bestOrder = 0;
    for (Canvas* canvas : Canvas::GetEnabledCanvases())
    {
        // Canvases below the best sorting order are skipped without a walk. Equal orders are still
        // walked, so among them the canvas enabled later wins.
        if (!canvas->IsScreenSpace() || !HasRaycaster(*canvas) ||
            (best && canvas->m_SortingOrder < bestOrder))
        {
            continue;
        }
        UiHit hit;
        WalkScreen(canvas->GetObject(), canvas->GetObject().GetPosition(), point, true, hit);
        if (hit)
        {
            best = hit;
            bestOrder = canvas->m_SortingOrder;
        }
    }
    return best;
}

UiHit UiRaycast::World(const Ray& ray, float maxDistance)
{
    UiHit best;
    for (Canvas* canvas : Canvas::GetEnabledCanvases())
    {
        if (canvas->IsScreenSpace() || !HasRaycaster(*canvas))
        {
            continue;
        }
        const bool ignoreReversed =
            canvas->GetObject().GetComponent<GraphicRaycaster>()->m_IgnoreReversedGraphics;
        UiHit hit;
        WalkWorld(canvas->GetObject(), ray, maxDistance, ignoreReversed, true, hit);
        // Sorting order plays no part here: the nearest canvas wins, and at exactly the same
        // distance the one enabled later.
        if (hit && (!best || hit.distance <= best.distance))
        {
            best = hit;
        }
    }
    return best;
}

// Converts a pointer into the object's own coordinates, writing local only on success. A ray is
// met with the object's plane, while a screen pointer needs a screen-space canvas on the object or
// above it and gets false without one.
bool UiRaycast::ToLocalPoint(const SceneObject& object, const PointerEventData& eventData, Vec2& local)
{
    if (eventData.fromRay)
    {
        float t = 0.0f;
        return IntersectPlane(object, eventData.rayOrigin, eventData.rayDirection, local, t);
    }
    const SceneObject* canvasObject = nullptr;
    for (const SceneObject* o = &object; o && !canvasObject; o = o->GetParent())
    {
        if (const auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsScreenSpace())
        {
            canvasObject = o;
        }
    }
    if (!canvasObject)
    {
        return false;
    }
    const Vec2 point = eventData.position - Vec2(static_cast<float>(Platform::Screen::GetWidth()),
                                                 static_cast<float>(Platform::Screen::GetHeight())) *
                                                0.5f;
    const Vec3 offset = object.GetPosition() - canvasObject->GetPosition();
    const Vec3 scale = object.GetLossyScale();
    if (scale.x == 0.0f || scale.y == 0.0f)
    {
        return false;
    }
    // Undoes ScreenRect's mapping: a point at 140 with offset 100 and scale 2 is 20 in local
    // units. The division is why a scale of zero was turned away above.
    local = Vec2((point.x - offset.x) / scale.x, (point.y - offset.y) / scale.y);
    return true;
}

// --- Selection -----------------------------------------------------------------------------

void EventSystem::SetSelectedGameObject(SceneObject* selected)
{
    // A handler called below may try to select something itself. Such a nested call is dropped, as
    // it would change m_Selected halfway through the deselect and select pair.
    if (m_Selecting)
    {
        Log::Warning(
            "<EventSystem> Attempting to select an object while another selection is under way; ignored",
            this);
        return;
    }
    SceneObject* old = m_Selected.Get();
    if (old == selected)
    {
        return;
    }
    m_Selecting = true;
    BaseEventData data;
    // During OnDeselect m_Selected still holds the old object, and during OnSelect it already
    // holds the new one.
    Execute(old, kDeselect, [&](PointerHandler& h) { h.OnDeselect(data); });
    m_Selected = selected;
    Execute(selected, kSelect, [&](PointerHandler& h) { h.OnSelect(data); });
    m_Selecting = false;
}

void EventSystem::SendSubmit()
{
    BaseEventData data;
    Execute(m_Selected.Get(), kSubmit, [&](PointerHandler& h) { h.OnSubmit(data); });
}

void EventSystem::SendCancel()
{
    BaseEventData data;
    Execute(m_Selected.Get(), kCancel, [&](PointerHandler& h) { h.OnCancel(data); });
}

void EventSystem::OnEnable()
{
    s_Current = this;
    if (m_FirstSelected)
    {
        SetSelectedGameObject(m_FirstSelected.Get());
    }
}

void EventSystem::OnDisable()
{
    // Another system may have become current since this one was enabled, and it must keep its
    // place.
    if (s_Current.Get() == this)
    {
        s_Current.Reset();
    }
}

// --- Pointers ------------------------------------------------------------------------------

EventSystem::PointerState& EventSystem::State(int pointerId)
{
    // The id indexes a fixed array, so a bad one throws before any state is touched.
    // GetPointerData answers the same mistake with null.
    if (pointerId < 0 || pointerId >= kMaxPointers)
    {
        throw std::out_of_range("EventSystem: pointer id " + std::to_string(pointerId) + " is outside 0.." +
                                std::to_string(kMaxPointers - 1));
    }
    PointerState& state = m_Pointers[static_cast<std::size_t>(pointerId)];
    state.data.pointerId = pointerId;
    return state;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const
{
    if (pointerId < 0 || pointerId >= kMaxPointers || !m_Pointers[static_cast<std::size_t>(pointerId)].used)
    {
        return nullptr;
    }
    return &m_Pointers[static_cast<std::size_t>(pointerId)].data;
}

bool EventSystem::IsPointerOverWidget(int pointerId) const
{
    const PointerEventData* data = GetPointerData(pointerId);
    return data && data->pointerCurrent;
}

void EventSystem::ProcessScreenPointer(int pointerId, const Vec2& position, bool pressed,
                                       const Vec2& scrollDelta)
{
    PointerState& state = State(pointerId);
    state.data.fromRay = false;
    Route(state, UiRaycast::Screen(position), position, pressed, scrollDelta);
}

void EventSystem::ProcessRayPointer(int pointerId, const Ray& ray, bool pressed)
{
    PointerState& state = State(pointerId);
    state.data.fromRay = true;
    state.data.rayOrigin = ray.origin;
    state.data.rayDirection = ray.direction;
    const UiHit hit = UiRaycast::World(ray);
    // A ray pointer has no screen position; it keeps the last one, so it never drags.
    Route(state, hit, state.data.position, pressed, Vec2(0.0f));
}

void EventSystem::RemovePointer(int pointerId)
{
    PointerState& state = State(pointerId);
    if (!state.used)
    {
        return;
    }
    if (state.pressed)
    {
        // The pressed target still gets its pointer-up and a running drag its end, but no click,
        // because the pointer vanished instead of being let go over a widget.
        Release(state, nullptr, false);
        state.pressed = false;
    }
    UpdateHover(state, nullptr);
    state.data.pointerCurrent = nullptr;
}

void EventSystem::Route(PointerState& state, const UiHit& hit, const Vec2& position, bool pressed,
                        const Vec2& scrollDelta)
{
    // data is filled in before any message goes out, since handlers receive this same object.
    // state.pressed still holds the previous sample, and comparing it with pressed tells a press,
    // a hold and a release apart.
    PointerEventData& data = state.data;
    data.delta = state.used ? position - data.position : Vec2(0.0f);
    data.position = position;
    data.scrollDelta = scrollDelta;
    data.pointerCurrent = hit.object;
    data.worldPosition = hit.worldPosition;
    data.distance = hit.distance;
    state.used = true;

    UpdateHover(state, hit.object);
    if (pressed && !state.pressed)
    {
        Press(state, hit.object);
    }
    else if (pressed && data.pointerDrag && data.delta != Vec2(0.0f))
    {
        // The distance is measured from the press position, so small steps add up: with a
        // threshold of 10, two moves of 6 the same way start the drag on the second.
        if (!data.dragging &&
            glm::length(data.position - data.pressPosition) >= static_cast<float>(m_DragThreshold))
        {
            data.dragging = true;
            Execute(data.pointerDrag.Get(), kBeginDrag, [&](PointerHandler& h) { h.OnBeginDrag(data); });
            // Dragging something other than what took the press cancels the press (a button in a
            // scroll view lets the view scroll).
            if (data.pointerPress != data.pointerDrag.Get())
            {
                Execute(data.pointerPress.Get(), kPointerUp, [&](PointerHandler& h) { h.OnPointerUp(data); });
                data.pointerPress = nullptr;
                state.clickTarget = nullptr;
            }
        }
        // The sample that starts the drag falls through to here, so OnBeginDrag is followed at
        // once by an OnDrag with the same data.
        if (data.dragging)
        {
            Execute(data.pointerDrag.Get(), kDrag, [&](PointerHandler& h) { h.OnDrag(data); });
        }
    }
    if (!pressed && state.pressed)
    {
        Release(state, hit.object, true);
    }
    state.pressed = pressed;
    if (scrollDelta != Vec2(0.0f))
    {
        Execute(FindHandler(hit.object, kScroll), kScroll, [&](PointerHandler& h) { h.OnScroll(data); });
    }
}

void EventSystem::UpdateHover(PointerState& state, SceneObject* hovered)
{
    PointerEventData& data = state.data;
    SceneObject* old = data.pointerEnter.Get();
    if (old == hovered)
    {
        return;
    }
    // The deepest object under both the old and the new hit keeps the pointer.
    SceneObject* common = nullptr;
    // Moving from a label in button A to button B in the same panel finds the panel: the label and
    // A get the exit, B gets the enter and the panel hears nothing. Without a shared parent both
    // chains run to the root.
    for (SceneObject* o = old; o && !common; o = o->GetParent())
    {
        if (hovered && (hovered == o || hovered->IsChildOf(o)))
        {
            common = o;
        }
    }
    data.pointerEnter = hovered;
    for (SceneObject* o = old; o && o != common; o = o->GetParent())
    {
        Execute(o, kPointerExit, [&](PointerHandler& h) { h.OnPointerExit(data); });
    }
    for (SceneObject* o = hovered; o && o != common; o = o->GetParent())
    {
        Execute(o, kPointerEnter, [&](PointerHandler& h) { h.OnPointerEnter(data); });
    }
}

void EventSystem::Press(PointerState& state, SceneObject* hit)
{
    PointerEventData& data = state.data;
    data.pressPosition = data.position;
    data.dragging = false;
    SceneObject* down = FindHandler(hit, kPointerDown);
    SceneObject* click = FindHandler(hit, kPointerClick);
    // Pressing outside the selection deselects it (a control selects itself on pointer-down).
    if (SceneObject* select = FindHandler(hit, kSelect); select != m_Selected.Get())
    {
        SetSelectedGameObject(select);
    }
    // A widget that handles only clicks still counts as pressed, so the pointer-up and the
    // cancelling by a drag apply to it too.
    data.pointerPress = down ? down : click;
    data.pointerDrag = FindHandler(hit, kDrag);
    state.clickTarget = click;
    Execute(down, kPointerDown, [&](PointerHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Release(PointerState& state, SceneObject* hit, bool allowClick)
{
    PointerEventData& data = state.data;
    Execute(data.pointerPress.Get(), kPointerUp, [&](PointerHandler& h) { h.OnPointerUp(data); });
    SceneObject* click = state.clickTarget.Get();
    // A click needs the release to lead to the same click handler as the press: pressing a
    // button's label and letting go on its background counts, letting go on a neighbour does not.
    if (allowClick && click && FindHandler(hit, kPointerClick) == click)
    {
        ++data.clickCount;
        Execute(click, kPointerClick, [&](PointerHandler& h) { h.OnPointerClick(data); });
    }
    // The drag ends after the click, so a click handler can still see from data.dragging that the
    // pointer was dragged.
    if (data.dragging)
    {
        Execute(data.pointerDrag.Get(), kEndDrag, [&](PointerHandler& h) { h.OnEndDrag(data); });
    }
    data.dragging = false;
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
    state.clickTarget = nullptr;
}

void EventSystem::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<EventSystem>("EventSystem").Base<SceneComponent>();
    REFLECT_FIELD(type, m_DragThreshold);
    REFLECT_FIELD(type, m_FirstSelected);
    REFLECT_OPERATION(type, SetSelectedGameObject);
}

// --- Input module --------------------------------------------------------------------------

void StandaloneInputModule::OnFrame()
{
    EventSystem* events = EventSystem::GetCurrent();
    if (!events)
    {
        return;
    }
    const Input& input = GetWorld().GetInput();
    const bool pressed = input.GetKey(KeyCode::Mouse0);
    if (SceneObject* gaze = m_GazeSource.Get())
    {
        events->ProcessRayPointer(0, Ray{gaze->GetPosition(), gaze->GetForward()}, pressed);
    }
    else
    {
        const auto height = static_cast<float>(Screen::GetHeight());
        for (std::size_t i = 0; i < input.GetTouchCount(); ++i)
        {
            const Touch& touch = input.GetTouch(i);
            // The upper limit keeps a large finger id from making State throw; ids beyond it share
            // the last pointer.
            const int id = std::clamp(kFirstTouchPointer + touch.fingerId, kFirstTouchPointer,
                                      EventSystem::kMaxPointers - 1);
            // The input's y is flipped for the event system: on a 1080-high screen a touch at y =
            // 100 becomes 980.
            const Vec2 position{touch.position.x, height - touch.position.y};
            switch (touch.phase)
            {
            case TouchPhase::Began:
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                events->ProcessScreenPointer(id, position, true);
                break;
            case TouchPhase::Ended:
                // The release goes through the normal route first so that a click can happen, and
                // RemovePointer then sends the hover exits. A cancelled touch skips the first step
                // and so gives no click.
                events->ProcessScreenPointer(id, position, false);
                events->RemovePointer(id);
                break;
            case TouchPhase::Canceled:
                events->RemovePointer(id);
                break;
            }
        }
        if (input.IsMousePresent())
        {
            const Vec2 mouse = input.GetMousePosition();
            // While there are touches the mouse pointer is never pressed, so one press is not
            // handled both as a touch and as Mouse0.
            events->ProcessScreenPointer(0, {mouse.x, height - mouse.y},
                                         pressed && input.GetTouchCount() == 0, input.GetMouseScrollDelta());
        }
    }
    // The keys are read after the pointers, so submit and cancel go to whatever this frame's press
    // has just selected.
    if (input.GetKeyDown(KeyCode::Return))
    {
        events->SendSubmit();
    }
    if (input.GetKeyDown(KeyCode::Escape))
    {
        events->SendCancel();
    }
}

void StandaloneInputModule::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<StandaloneInputModule>("StandaloneInputModule").Base<SceneComponent>();
    REFLECT_FIELD(type, m_InputActionsPerSecond);
    REFLECT_FIELD(type, m_RepeatDelay);
    REFLECT_FIELD(type, m_GazeSource);
}

} // namespace Platform
