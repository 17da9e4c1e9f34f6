#pragma once
// The input of a browser page on a phone (or a desktop browser): its touches, through a
// TouchTracker, and a mouse once one is seen; keys tapped by the front end (a gesture that
// stands for a key). The front end passes the page's events in between frames.

#include <bitset>
#include <cstdint>

#include "platform/input/Input.h"
#include "platform/input/TouchTracker.h"

namespace Platform
{

class TouchScreenInput final : public InputSource
{
public:
    TouchTracker& Touches() { return m_Touches; }
    // Window pixels from the top left.
    void MoveMouse(const Vec2& position);
    void SetMouseButton(bool down);
    // The key goes down and up within the next frame.
    void TapKey(KeyCode key) { m_Taps.set(static_cast<std::size_t>(key)); }
    // Off: the touches are not reported as pointer touches (the left button still follows the
    // first finger), for a view where the screen's positions do not meet what is drawn there.
    void SetPointerTouches(bool on) { m_PointerTouches = on; }

    void Poll(std::uint64_t frame, InputState& state) override;

private:
    TouchTracker m_Touches;
    bool m_MousePresent = false; // until the page sees a mouse
    Vec2 m_MousePosition{0.0f};
    bool m_ButtonPressed = false;
    bool m_ButtonReleased = false;
    InputState::Keys m_Taps;
    bool m_PointerTouches = true;
};

} // namespace Platform
