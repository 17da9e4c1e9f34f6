#pragma once
// The console's filter, collapse and pause toggles and their run-time copies.

#include "framework/debug/CommandNotification.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::DebugConsole
{

class DebugConsoleToggles
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // Run-time copies of the widgets, loaded each time the console is enabled.
    bool m_ShowMessages = false;
    bool m_ShowWarnings = false;
    bool m_ShowErrors = false;
    bool m_CollapseLog = false;
    bool m_IsPaused = false;

    CommandNotification<> m_OnToggleChanged;   // one of the three kind filters changed
    CommandNotification<> m_OnCollapseChanged; // the collapse toggle changed

    // true: listen to the widgets and copy their states (pause forced off); false: stop.
    void ToggleEventListeners(bool state);

    void ToggleMessages(bool state);
    void ToggleWarnings(bool state);
    void ToggleErrors(bool state);
    void ToggleCollapse(bool state);
    void TogglePause(bool state);
};

} // namespace Corvane::DebugConsole
