/*
 * Keeps two snapshots of the input state and answers queries from them. BeginFrame saves the
 * current snapshot as the previous one, empties the per-frame parts and lets the source update the
 * rest, so a key change shows either as a recorded edge or as a difference between the snapshots.
 */
#include "platform/input/Input.h"

namespace Platform
{

namespace
{
class SilentInput final : public InputSource
{
public:
    void Poll(std::uint64_t, InputState& state) override { state.mouseDelta = Vec2(0.0f); }
};
} // namespace

void ScriptedInput::Poll(std::uint64_t frame, InputState& state)
{
    state.mouseDelta = Vec2(0.0f);
    if (auto scroll = m_Scrolls.find(frame); scroll != m_Scrolls.end())
    {
        state.mouseScroll = scroll->second;
    }
    if (auto typed = m_Texts.find(frame); typed != m_Texts.end())
    {
        state.text += typed->second;
    }
    auto it = m_Events.find(frame);
    if (it == m_Events.end())
    {
        return;
    }
    for (const Event& e : it->second)
    {
        // With no key, `down` tells an absolute position (true) from a relative motion (false);
        // only the latter adds to the delta.
        if (e.key == KeyCode::None && e.down)
        {
            state.mousePosition = e.mouse;
        }
        else if (e.key == KeyCode::None)
        {
            state.mouseDelta += e.mouse;
            state.mousePosition += e.mouse;
        }
        else
        {
            const auto key = static_cast<std::size_t>(e.key);
            // An edge is recorded only on a real change, so pressing a held key adds nothing. A
            // press and release on one frame set both edges and leave the key up.
            if (e.down && !state.held.test(key))
            {
                state.pressed.set(key);
            }
            else if (!e.down && state.held.test(key))
            {
                state.released.set(key);
            }
            state.held.set(key, e.down);
        }
    }
}

Input::Input() : m_Source(std::make_unique<SilentInput>()) {}

void Input::SetSource(std::unique_ptr<InputSource> source)
{
    // m_Source is never left null, because BeginFrame and GetSource dereference it unchecked.
    m_Source = source ? std::move(source) : std::make_unique<SilentInput>();
}

bool Input::AnyKeyDown() const
{
    return (m_Current.pressed | (m_Current.held & ~m_Previous.held)).any();
}

float Input::GetAxis(std::string_view name) const
{
    if (name == "Mouse X")
    {
        return m_Current.mouseDelta.x;
    }
    if (name == "Mouse Y")
    {
        return m_Current.mouseDelta.y;
    }
    return 0.0f;
}

void Input::BeginFrame(std::uint64_t frame)
{
    // Must precede the poll; held keys and the mouse position carry over into the new frame.
    m_Previous = m_Current;
    m_Current.pressed.reset();
    m_Current.released.reset();
    m_Current.mouseScroll = Vec2(0.0f);
    m_Current.text.clear();
    m_Current.touchCount = 0;
    m_Source->Poll(frame, m_Current);
}

} // namespace Platform
