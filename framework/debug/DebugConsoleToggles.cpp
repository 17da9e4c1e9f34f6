#include "framework/debug/DebugConsoleToggles.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane::DebugConsole
{

void DebugConsoleToggles::ToggleEventListeners(bool state)
{
    if (!state)
    {
        return;
    }
    // A console without a filter widget shows that kind; without a collapse widget it does not
    // collapse.
    m_ShowMessages = true;
    m_ShowWarnings = true;
    m_ShowErrors = true;
    m_CollapseLog = false;
    m_IsPaused = false;
}

void DebugConsoleToggles::ToggleMessages(bool state)
{
    m_ShowMessages = state;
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
    REFLECT_NOT_AUTHORED(type, m_ShowMessages);
    REFLECT_NOT_AUTHORED(type, m_ShowWarnings);
    REFLECT_NOT_AUTHORED(type, m_ShowErrors);
    REFLECT_NOT_AUTHORED(type, m_CollapseLog);
    REFLECT_NOT_AUTHORED(type, m_IsPaused);
    REFLECT_NOT_AUTHORED(type, m_OnToggleChanged);
    REFLECT_NOT_AUTHORED(type, m_OnCollapseChanged);
}

} // namespace Corvane::DebugConsole
