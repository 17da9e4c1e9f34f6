/*
 * Gathers mouse, touch and tap events between frames and merges them into one state per poll,
 * clearing each flag once it is reported.
 */
#include "platform/input/TouchScreenInput.h"

namespace Platform
{

void TouchScreenInput::MoveMouse(const Vec2& position)
{
    m_MousePresent = true;
    m_MousePosition = position;
}

void TouchScreenInput::SetMouseButton(bool down)
{
    m_MousePresent = true;
    (down ? m_ButtonPressed : m_ButtonReleased) = true;
}

void TouchScreenInput::Poll(std::uint64_t, InputState& state)
{
    const auto button = static_cast<std::size_t>(KeyCode::Mouse0);
    state.mouseDelta = Vec2(0.0f);
    state.mousePresent = m_MousePresent;
    state.mousePosition = m_MousePosition;
    // A click within one frame is down for this frame and up on the next.
    if (m_ButtonPressed)
    {
        state.pressed.set(button);
        state.held.set(button);
        m_ButtonPressed = false;
    }
    else if (m_ButtonReleased)
    {
        state.released.set(button);
        state.held.reset(button);
        m_ButtonReleased = false;
    }
    // Runs after the mouse, so a touch that starts or ends on this frame has the last word on the
    // shared left button.
    m_Touches.Poll(state);
    if (!m_PointerTouches)
    {
        state.touchCount = 0;
    }
    // Both edges are set but `held` is untouched, so a tap is seen by GetKeyDown and GetKeyUp, not
    // by GetKey.
    state.pressed |= m_Taps;
    state.released |= m_Taps;
    m_Taps.reset();
}

} // namespace Platform
