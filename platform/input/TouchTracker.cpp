/*
 * Follows the fingers on the screen in two ways at once. Begin, Move, End and Cancel keep a packed
 * list of fingers down, from which a finished gesture's finger count comes, and a small set of
 * flags for the one pointer finger. Poll turns those flags into at most one touch per frame, and
 * the pointer stays active until its end has been reported, even after the finger has left the
 * list.
 */
#include "platform/input/TouchTracker.h"

#include <algorithm>

namespace Platform
{

bool TouchTracker::IsDown(std::int64_t identifier) const
{
    const auto end = m_Down.begin() + static_cast<std::ptrdiff_t>(m_DownCount);
    return std::find(m_Down.begin(), end, identifier) != end;
}

void TouchTracker::Remove(std::int64_t identifier)
{
    const auto end = m_Down.begin() + static_cast<std::ptrdiff_t>(m_DownCount);
    if (const auto it = std::find(m_Down.begin(), end, identifier); it != end)
    {
        // Closes the gap to keep the used entries in front: removing 5 from {5, 7, 9} gives {7, 9,
        // 9} with a count of 2, and the stale last slot is not searched.
        std::copy(it + 1, end, it);
        --m_DownCount;
    }
}

void TouchTracker::Begin(std::int64_t identifier, const Vec2& position)
{
    m_Seen = true;
    // A repeated identifier or an eleventh finger is dropped; since the latter never enters the
    // list, its later End or Cancel does nothing.
    if (IsDown(identifier) || m_DownCount == kMaxFingers)
    {
        return;
    }
    if (m_DownCount == 0)
    {
        m_GestureFingers = 0;
        m_GestureCanceled = false;
        // The first finger is the pointer, unless the last one is still to be reported up.
        if (!m_PointerActive)
        {
            m_PointerActive = true;
            m_PointerReported = false;
            m_PointerLifted = false;
            m_PointerCanceled = false;
            m_PointerId = identifier;
            m_PointerPosition = position;
        }
    }
    else if (m_PointerActive && !m_PointerLifted)
    {
        m_PointerCanceled = true; // a gesture of several fingers is no pointer
    }
    m_Down[m_DownCount++] = identifier;
    // Keeps the peak, not the current number: if two fingers are down and lift one after the
    // other, the gesture still counts as 2.
    m_GestureFingers = std::max(m_GestureFingers, m_DownCount);
}

void TouchTracker::Move(std::int64_t identifier, const Vec2& position)
{
    if (m_PointerActive && !m_PointerLifted && identifier == m_PointerId && IsDown(identifier))
    {
        m_PointerPosition = position;
    }
}

void TouchTracker::End(std::int64_t identifier, const Vec2& position)
{
    if (!IsDown(identifier))
    {
        return;
    }
    if (m_PointerActive && !m_PointerLifted && identifier == m_PointerId)
    {
        m_PointerLifted = true;
        m_PointerPosition = position;
    }
    Remove(identifier);
    if (m_DownCount == 0)
    {
        // Holds just the latest gesture, so one that ends before the previous was taken replaces
        // it.
        m_Finished = m_GestureCanceled ? 0 : static_cast<int>(m_GestureFingers);
    }
}

void TouchTracker::Cancel(std::int64_t identifier)
{
    if (!IsDown(identifier))
    {
        return;
    }
    m_GestureCanceled = true;
    if (m_PointerActive && !m_PointerLifted && identifier == m_PointerId)
    {
        m_PointerCanceled = true;
        // Marked as lifted too, so that later moves and fingers leave this pointer alone until
        // Poll has reported it.
        m_PointerLifted = true;
    }
    Remove(identifier);
    if (m_DownCount == 0)
    {
        m_Finished = 0;
    }
}

int TouchTracker::TakeFinishedGesture()
{
    const int finished = m_Finished;
    m_Finished = 0;
    return finished;
}

void TouchTracker::Poll(InputState& state)
{
    state.touchScreen = state.touchScreen || m_Seen;
    if (!m_PointerActive)
    {
        return;
    }
    const auto button = static_cast<std::size_t>(KeyCode::Mouse0);
    const auto report = [&state](const Vec2& position, TouchPhase phase)
    {
        if (state.touchCount < state.touches.size())
        {
            state.touches[state.touchCount++] = Touch{0, position, phase};
        }
    };
    if (!m_PointerReported)
    {
        if (m_PointerCanceled)
        {
            m_PointerActive = false; // never seen: nothing to take back
            return;
        }
        report(m_PointerPosition, TouchPhase::Began);
        // A touch and lift between two polls gives Began here; the lifted flag stays set and
        // yields Ended on the next poll.
        m_ReportedPosition = m_PointerPosition;
        m_PointerReported = true;
        state.pressed.set(button);
        state.held.set(button);
        return;
    }
    if (m_PointerCanceled || m_PointerLifted)
    {
        // Cancellation wins over lifting, but the button is released either way, so it can't stay
        // held.
        report(m_PointerPosition, m_PointerCanceled ? TouchPhase::Canceled : TouchPhase::Ended);
        m_PointerActive = false;
        state.released.set(button);
        state.held.reset(button);
        return;
    }
    // Compared with the last reported position, not the last event: a finger that moves away and
    // back between polls is Stationary.
    report(m_PointerPosition,
           m_PointerPosition == m_ReportedPosition ? TouchPhase::Stationary : TouchPhase::Moved);
    m_ReportedPosition = m_PointerPosition;
}

} // namespace Platform
