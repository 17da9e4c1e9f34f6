/*
 * Mirrors the console's toggle widgets in plain bools, so their state can be read without touching
 * a widget. ToggleEventListeners(true) attaches the handlers and then loads the copies; after
 * that, a widget's change runs its handler, which stores the new state. The filter and collapse
 * handlers also notify their own listeners, while pause is only stored.
 * ToggleEventListeners(false) detaches the handlers and leaves the copies as they were.
 */
#include "framework/debug/DebugConsoleToggles.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Corvane::DebugConsole
{

namespace
{

// One body both attaches and detaches, so the two always name the same handler and object. A
// missing widget is skipped.
template <auto Handler>
void Listen(const Platform::Ref<Platform::Toggle>& widget, DebugConsoleToggles* toggles, bool state)
{
    if (Platform::Toggle* toggle = widget.Get())
    {
        if (state)
        {
            toggle->m_OnValueChanged.AddListener<Handler>(toggles);
        }
        else
        {
            toggle->m_OnValueChanged.RemoveListener<Handler>(toggles);
        }
    }
}

// `absent` is the answer when there is no widget.
bool IsOn(const Platform::Ref<Platform::Toggle>& widget, bool absent)
{
    const Platform::Toggle* toggle = widget.Get();
    return toggle ? toggle->GetIsOn() : absent;
}

} // namespace

void DebugConsoleToggles::ToggleEventListeners(bool state)
{
    Listen<&DebugConsoleToggles::ToggleMessages>(m_Messages, this, state);
    Listen<&DebugConsoleToggles::ToggleWarnings>(m_Warnings, this, state);
    Listen<&DebugConsoleToggles::ToggleErrors>(m_Errors, this, state);
    Listen<&DebugConsoleToggles::ToggleCollapse>(m_Collapse, this, state);
    Listen<&DebugConsoleToggles::TogglePause>(m_Pause, this, state);
    if (!state)
    {
        return;
    }
    // The copies are assigned directly, so loading them sends no notification.
    m_ShowMessages = IsOn(m_Messages, true);
    m_ShowWarnings = IsOn(m_Warnings, true);
    m_ShowErrors = IsOn(m_Errors, true);
    m_CollapseLog = IsOn(m_Collapse, false);
    m_IsPaused = false;
    if (Platform::Toggle* pause = m_Pause.Get())
    {
        // TogglePause is already attached here; the widget is reset without notifying because the
        // copy is already false.
        pause->SetIsOnWithoutNotify(false);
    }
}

void DebugConsoleToggles::ToggleMessages(bool state)
{
    m_ShowMessages = state;
    // Sent after the store, so listeners that read the flags see the new state.
    m_OnToggleChanged.Notify();
}

void DebugConsoleToggles::ToggleWarnings(bool state)
{
    m_ShowWarnings = state;
    m_OnToggleChanged.Notify();
}

void DebugConsoleToggles::ToggleErrors(bool state)
{
    m_ShowErrors = state;
    m_OnToggleChanged.Notify();
}

void DebugConsoleToggles::ToggleCollapse(bool state)
{
    m_CollapseLog = state;
    m_OnCollapseChanged.Notify();
}

void DebugConsoleToggles::TogglePause(bool state)
{
    m_IsPaused = state;
}

void DebugConsoleToggles::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<DebugConsoleToggles>("Corvane::DebugConsole::DebugConsoleToggles");
    REFLECT_FIELD(type, m_Messages);
    REFLECT_NOT_AUTHORED(type, m_ShowMessages);
    REFLECT_FIELD(type, m_Warnings);
    REFLECT_NOT_AUTHORED(type, m_ShowWarnings);
    REFLECT_FIELD(type, m_Errors);
    REFLECT_NOT_AUTHORED(type, m_ShowErrors);
    REFLECT_FIELD(type, m_Collapse);
    REFLECT_NOT_AUTHORED(type, m_CollapseLog);
    REFLECT_FIELD(type, m_Pause);
    REFLECT_NOT_AUTHORED(type, m_IsPaused);
    REFLECT_NOT_AUTHORED(type, m_OnToggleChanged);
    REFLECT_NOT_AUTHORED(type, m_OnCollapseChanged);
}

} // namespace Corvane::DebugConsole
