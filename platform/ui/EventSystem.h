#pragma once
// The event dispatcher: finds the widget under each pointer and sends it enter, exit, down, up,
// click, drag and scroll messages, keeps the selected object and sends it select, deselect,
// submit and cancel messages. The input module feeds it from the mouse, the touch screen or
// the gaze ray each frame; tests and other front ends call the Process operations directly.
//
// Routing of one pointer, each time it is processed:
//   1. the topmost widget under it is found (screen-space canvases by sorting order, then
//      hierarchy order; world-space canvases by distance along the ray);
//   2. exit reaches every object that was under the pointer and no longer is, enter every
//      object newly under it (the hit and its ancestors up to the ones shared with the old hit);
//   3. on the frame the button goes down: the first object from the hit upwards that takes
//      pointer-down gets it; the first that takes select becomes the selection (none: the
//      selection is cleared); the first that takes click is remembered;
//   4. while held and moved past the drag threshold: begin-drag once, then drag, to the first
//      object that takes drag;
//   5. on the frame it goes up: pointer-up to the object that took the press, end-drag to the
//      dragged object, and click to the remembered object when the pointer is released over it
//      (over it or one of its children).
// A message reaches every enabled PointerHandler component of the chosen object that names it.

#include <array>
#include <cstdint>

#include "platform/physics/Collider.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/PointerEvents.h"

namespace Platform
{

// The widget a raycast found.
struct UiHit
{
    SceneObject* object = nullptr;
    Vec3 worldPosition{0.0f};
    float distance = 0.0f;
    explicit operator bool() const { return object != nullptr; }
};

// Finds widgets: images and labels whose m_RaycastTarget is set, in an enabled canvas, not
// under a canvas group that lets pointers through.
struct UiRaycast
{
    // Screen-space canvases at `position` (pixels, origin bottom left, the screen's size).
    static UiHit Screen(const Vec2& position);
    // World-space canvases along `ray`, nearest first, up to `maxDistance`.
    static UiHit World(const Ray& ray, float maxDistance = 1000.0f);
    // The pointer's point in `object`'s local space (its rectangle's plane): for a screen
    // pointer through the object's screen-space canvas, for a ray pointer where the ray meets
    // the plane. False when the object is on no canvas or the ray misses the plane.
    static bool ToLocalPoint(const SceneObject& object, const PointerEventData& eventData, Vec2& local);
};

class EventSystem final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    static constexpr int kMaxPointers = 8;

    std::int32_t m_DragThreshold = 10; // pixels a held pointer moves before a drag begins
    Ref<SceneObject> m_FirstSelected;  // selected when the dispatcher is enabled

    // The current dispatcher (the most recently enabled); null when none is enabled.
    static EventSystem* GetCurrent() { return s_Current.Get(); }

    // --- Selection -----------------------------------------------------------------------
    SceneObject* GetCurrentSelectedGameObject() const { return m_Selected.Get(); }
    // Deselects the old selection, then selects `selected` (null: nothing is selected).
    // Selecting the object already selected does nothing.
    void SetSelectedGameObject(SceneObject* selected);
    // Submit and cancel messages to the selection (Return and Escape in the input module).
    void SendSubmit();
    void SendCancel();

    // --- Pointers ------------------------------------------------------------------------
    // Routes pointer `pointerId` (0 .. kMaxPointers-1; others throw std::out_of_range) at a
    // screen position with its button held or not, and the wheel motion of this frame.
    void ProcessScreenPointer(int pointerId, const Vec2& position, bool pressed,
                              const Vec2& scrollDelta = Vec2(0.0f));
    // Routes a ray pointer (the gaze): it hits world-space canvases only.
    void ProcessRayPointer(int pointerId, const Ray& ray, bool pressed);
    // The pointer is gone (a lifted finger, the mouse left the window): a held press ends
    // without a click, and exit reaches everything it was over.
    void RemovePointer(int pointerId);
    // The pointer's last data; null for an id never processed.
    const PointerEventData* GetPointerData(int pointerId) const;
    // Whether the pointer is over a widget.
    bool IsPointerOverWidget(int pointerId = 0) const;

    // --- Sending messages ----------------------------------------------------------------
    // The first object from `start` upwards with an enabled handler that takes `message`.
    static SceneObject* FindHandler(SceneObject* start, PointerMessage message);
    // Calls `call(handler)` on every enabled handler of `target` that takes `message`; true
    // when there was one.
    template <class F>
    static bool Execute(SceneObject* target, PointerMessage message, F&& call);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct PointerState
    {
        PointerEventData data;
        Ref<SceneObject> clickTarget;
        bool pressed = false;
        bool used = false;
        bool hasRay = false;
        Ray ray;
    };
    PointerState& State(int pointerId);
    void Route(PointerState& state, const UiHit& hit, const Vec2& position, bool pressed,
               const Vec2& scrollDelta);
    void UpdateHover(PointerState& state, SceneObject* hovered);
    void Press(PointerState& state, SceneObject* hit);
    void Release(PointerState& state, SceneObject* hit, bool allowClick);

    std::array<PointerState, kMaxPointers> m_Pointers{};
    Ref<SceneObject> m_Selected;
    bool m_Selecting = false; // guards SetSelectedGameObject against calls from its messages

    static inline Ref<EventSystem> s_Current;
};

// The standard input module: each frame it routes the mouse as pointer 0 (when the input has
// a mouse) and each touch as pointer 1 + its finger id, a touch's end releasing it and a
// cancelled touch leaving without a click; or, with m_GazeSource set, the gaze ray as pointer 0,
// pressed by a screen touch or the left button. It sends submit on Return and cancel on Escape
// to the selection.
class StandaloneInputModule final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    static constexpr int kFirstTouchPointer = 1;

    float m_InputActionsPerSecond = 10.0f;
    float m_RepeatDelay = 0.5f;
    // When set, pointer 0 is the ray along this object's forward axis (the viewer's camera).
    Ref<SceneObject> m_GazeSource;

private:
    void OnFrame() override;
};

namespace detail
{
std::size_t ComponentCount(const SceneObject& object);
// The component at `index` when it is an enabled handler that takes `message`, else null.
PointerHandler* HandlerAt(const SceneObject& object, std::size_t index, PointerMessage message);
} // namespace detail

template <class F>
bool EventSystem::Execute(SceneObject* target, PointerMessage message, F&& call)
{
    if (!target)
    {
        return false;
    }
    bool any = false;
    // By index: a handler may add components to the object while it runs.
    for (std::size_t i = 0; i < detail::ComponentCount(*target); ++i)
    {
        if (PointerHandler* handler = detail::HandlerAt(*target, i, message))
        {
            any = true;
            call(*handler);
        }
    }
    return any;
}

} // namespace Platform
