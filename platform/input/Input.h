#pragma once
// Keyboard and mouse state for the current frame, fed by a replaceable source: a script in
// tests and headless runs, a window in a desktop front end.

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Platform
{

enum class KeyCode : std::uint16_t
{
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Delete,
    BackQuote,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    PageUp,
    PageDown,
    Home,
    End,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};

// Where a finger on a touch screen is in its life, as one frame sees it.
enum class TouchPhase : std::uint8_t
{
    Began,      // it touched the screen since the last frame
    Moved,      // still down, and it moved
    Stationary, // still down, where it was
    Ended,      // lifted since the last frame (its last frame)
    Canceled,   // taken away from the pointer (a second finger came, the system took the touch)
};

struct Touch
{
    std::int32_t fingerId = 0; // small and stable while the finger is down
    Vec2 position{0.0f};       // window pixels, origin at the top left
    TouchPhase phase = TouchPhase::Began;
};

// The raw state a source reports for one frame.
struct InputState
{
    static constexpr std::size_t kMaxTouches = 8;

    using Keys = std::bitset<static_cast<std::size_t>(KeyCode::Count)>;
    Keys held;
    // Keys that went down or up during the frame, also when they went back before its end (a
    // tap shorter than a frame). Cleared by Input before each poll; a source that only
    // reports `held` still gets its changes seen.
    Keys pressed;
    Keys released;
    Vec2 mouseDelta{0.0f};
    Vec2 mousePosition{0.0f}; // window pixels, origin at the top left
    Vec2 mouseScroll{0.0f};   // wheel motion of the frame (+y away from the user)
    // Characters typed during the frame (UTF-8), as the keyboard's layout makes them. Cleared
    // by Input before each poll.
    std::string text;
    // The touches of the frame (the first `touchCount`), written afresh by each poll.
    std::array<Touch, kMaxTouches> touches{};
    std::size_t touchCount = 0;
    // The device has a touch screen (a touch has been seen), and whether it has a mouse: a phone's
    // page reports none, so that no pointer stands at the mouse's unused position.
    bool touchScreen = false;
    bool mousePresent = true;
};

class InputSource
{
public:
    virtual ~InputSource() = default;
    // Fills `state` for frame `frame`; `state` holds the previous frame's state on entry.
    virtual void Poll(std::uint64_t frame, InputState& state) = 0;
};

// A source that plays back key presses and mouse motion planned by frame number.
class ScriptedInput final : public InputSource
{
public:
    void PressKey(std::uint64_t frame, KeyCode key) { m_Events[frame].push_back({key, true, {}}); }
    void ReleaseKey(std::uint64_t frame, KeyCode key) { m_Events[frame].push_back({key, false, {}}); }
    // Presses on `frame` and releases on the next one.
    void TapKey(std::uint64_t frame, KeyCode key)
    {
        PressKey(frame, key);
        ReleaseKey(frame + 1, key);
    }
    void MoveMouse(std::uint64_t frame, Vec2 delta)
    {
        m_Events[frame].push_back({KeyCode::None, false, delta});
    }
    // Puts the mouse at `position` (window pixels, origin top left) on `frame`.
    void SetMousePosition(std::uint64_t frame, Vec2 position)
    {
        m_Events[frame].push_back({KeyCode::None, true, position});
    }
    void ScrollMouse(std::uint64_t frame, Vec2 scroll) { m_Scrolls[frame] += scroll; }
    // Types `utf8` on `frame`, as text entry reports it (no key presses).
    void TypeText(std::uint64_t frame, const std::string& utf8) { m_Texts[frame] += utf8; }
    void Poll(std::uint64_t frame, InputState& state) override;

private:
    struct Event
    {
        KeyCode key;
        bool down;
        Vec2 mouse;
    };
    std::map<std::uint64_t, std::vector<Event>> m_Events;
    std::map<std::uint64_t, Vec2> m_Scrolls;
    std::map<std::uint64_t, std::string> m_Texts;
};

class Input
{
public:
    Input();
    // Replaces the source; null restores a source that reports nothing.
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource& GetSource() { return *m_Source; }

    bool GetKey(KeyCode key) const { return m_Current.held.test(Index(key)); }
    bool GetKeyDown(KeyCode key) const
    {
        return m_Current.pressed.test(Index(key)) ||
               (m_Current.held.test(Index(key)) && !m_Previous.held.test(Index(key)));
    }
    bool GetKeyUp(KeyCode key) const
    {
        return m_Current.released.test(Index(key)) ||
               (!m_Current.held.test(Index(key)) && m_Previous.held.test(Index(key)));
    }
    bool AnyKeyDown() const;
    // "Mouse X" and "Mouse Y": the mouse motion of this frame; 0 for other names.
    float GetAxis(std::string_view name) const;
    Vec2 GetMousePosition() const { return m_Current.mousePosition; }
    Vec2 GetMouseScrollDelta() const { return m_Current.mouseScroll; }
    // The characters typed this frame (UTF-8).
    const std::string& GetInputString() const { return m_Current.text; }
    std::size_t GetTouchCount() const { return m_Current.touchCount; }
    // Touch `index` of this frame, 0 .. GetTouchCount()-1.
    const Touch& GetTouch(std::size_t index) const { return m_Current.touches.at(index); }
    bool HasTouchScreen() const { return m_Current.touchScreen; }
    bool IsMousePresent() const { return m_Current.mousePresent; }

    bool IsCursorLocked() const { return m_CursorLocked; }
    void SetCursorLocked(bool locked) { m_CursorLocked = locked; }
    bool IsCursorVisible() const { return m_CursorVisible; }
    void SetCursorVisible(bool visible) { m_CursorVisible = visible; }

    // Called by the world at the start of each frame.
    void BeginFrame(std::uint64_t frame);

private:
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    std::unique_ptr<InputSource> m_Source;
    InputState m_Current;
    InputState m_Previous;
    bool m_CursorLocked = false;
    bool m_CursorVisible = true;
};

} // namespace Platform
