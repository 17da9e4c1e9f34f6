#pragma once
// Turns a touch screen's events into the frames' input: the first finger of a gesture is the
// pointer (a touch of the frame, and the left mouse button, which the lesson's tap reads), and a
// gesture of several fingers is counted when its last finger lifts.
//
// Events come between frames, any number of them; each frame's poll reports the pointer once:
// Began on the first frame after it touched (also when it already lifted: its Ended then comes
// a frame later, so that every tap is seen down and up), then Moved or Stationary, then Ended.
// A second finger takes the pointer away: it is reported Canceled (no click follows), or not at
// all when it had not been reported yet. Nothing here allocates.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace Platform
{

class TouchTracker
{
public:
    static constexpr std::size_t kMaxFingers = 10; // further fingers are not counted

    // `identifier` is the screen's name for the finger; positions are window pixels from the top
    // left. Moves, ends and cancels of fingers that are not down are ignored.
    void Begin(std::int64_t identifier, const Vec2& position);
    void Move(std::int64_t identifier, const Vec2& position);
    void End(std::int64_t identifier, const Vec2& position);
    // The system took the touch (a scroll of the page, a call): the gesture counts for nothing.
    void Cancel(std::int64_t identifier);

    // Writes this frame's pointer touch into `state` and changes its left mouse button when
    // the pointer goes down or up (leaving it alone otherwise, for a mouse beside the screen).
    void Poll(InputState& state);

    // The number of fingers of a gesture that ended since the last call (the most that were down
    // at once; 0 when none ended or it was cancelled).
    int TakeFinishedGesture();
    std::size_t GetFingersDown() const { return m_DownCount; }

private:
    bool IsDown(std::int64_t identifier) const;
    void Remove(std::int64_t identifier);

    std::array<std::int64_t, kMaxFingers> m_Down{};
    std::size_t m_DownCount = 0;
    std::size_t m_GestureFingers = 0;
    bool m_GestureCanceled = false;
    int m_Finished = 0;
    bool m_Seen = false;

    // The pointer finger, from its touch until its last report.
    bool m_PointerActive = false;
    bool m_PointerReported = false; // its Began has been reported
    bool m_PointerLifted = false;
    bool m_PointerCanceled = false;
    std::int64_t m_PointerId = 0;
    Vec2 m_PointerPosition{0.0f};
    Vec2 m_ReportedPosition{0.0f};
};

} // namespace Platform
