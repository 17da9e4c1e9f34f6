#pragma once
// The messages the event dispatcher sends to widgets, and what it passes with them.
//
// A pointer is the mouse in a window, a finger on a touch screen, or the gaze ray of the viewer:
// all three give the same messages. A component receives them by deriving from PointerHandler
// (besides SceneComponent) and overriding the calls it wants; HandledMessages() says which
// those are, so that a message bubbles up the hierarchy to the first object that takes it.

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace Platform
{

class SceneObject;

// The messages, as bits, so that a handler can name the set it takes.
enum PointerMessage : std::uint32_t
{
    kPointerEnter = 1u << 0,
    kPointerExit = 1u << 1,
    kPointerDown = 1u << 2,
    kPointerUp = 1u << 3,
    kPointerClick = 1u << 4,
    kBeginDrag = 1u << 5,
    kDrag = 1u << 6,
    kEndDrag = 1u << 7,
    kScroll = 1u << 8,
    kSelect = 1u << 9,
    kDeselect = 1u << 10,
    kSubmit = 1u << 11,
    kCancel = 1u << 12,
};

// What the user-interface input passes with a selection, submit or cancel message.
struct BaseEventData
{
    bool used = false; // set by a handler that consumed the event
};

// What a pointer message carries. Positions are screen pixels, origin at the bottom left.
struct PointerEventData : BaseEventData
{
    Vec2 position{0.0f};      // where the pointer is now
    Vec2 delta{0.0f};         // how far it moved since the last frame
    Vec2 pressPosition{0.0f}; // where it went down
    Vec2 scrollDelta{0.0f};   // wheel motion of this frame (scroll messages)
    int pointerId = 0;
    int clickCount = 0; // clicks in a row on the same object
    bool dragging = false;
    // For a ray pointer (the gaze) the world point hit, and its distance along the ray.
    Vec3 worldPosition{0.0f};
    float distance = 0.0f;
    bool fromRay = false; // a ray pointer: rayOrigin and rayDirection hold its ray
    Vec3 rayOrigin{0.0f};
    Vec3 rayDirection{0.0f, 0.0f, 1.0f};
    Ref<SceneObject> pointerEnter;   // the object under the pointer (the raycast hit)
    Ref<SceneObject> pointerPress;   // the object that took the press
    Ref<SceneObject> pointerDrag;    // the object that takes the drag
    Ref<SceneObject> pointerCurrent; // the object hit on this frame
};

// Implemented by components that take pointer or selection messages. The defaults do nothing.
class PointerHandler
{
public:
    virtual ~PointerHandler() = default;

    // The PointerMessage bits this handler takes; a message skips handlers that do not name it.
    virtual std::uint32_t HandledMessages() const = 0;

    virtual void OnPointerEnter(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnPointerExit(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnPointerDown(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnPointerUp(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnPointerClick(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnBeginDrag(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnDrag(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnEndDrag(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnScroll(const PointerEventData& eventData) { (void)eventData; }
    virtual void OnSelect(const BaseEventData& eventData) { (void)eventData; }
    virtual void OnDeselect(const BaseEventData& eventData) { (void)eventData; }
    virtual void OnSubmit(const BaseEventData& eventData) { (void)eventData; }
    virtual void OnCancel(const BaseEventData& eventData) { (void)eventData; }
};

} // namespace Platform
