#pragma once
// The console's filter, collapse and pause toggles and their run-time copies.

#include "framework/debug/CommandNotification.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Controls.h"

namespace Corvane::DebugConsole
{

class DebugConsoleToggles
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // The widgets, each followed by its run-time copy (loaded each time the console is enabled;
    // a console without a filter widget shows that kind, without a collapse widget it does not
    // collapse).
    Platform::Ref<Platform::Toggle> m_Messages;
    bool m_ShowMessages = false;
    Platform::Ref<Platform::Toggle> m_Warnings;
    bool m_ShowWarnings = false;
    Platform::Ref<Platform::Toggle> m_Errors;
    bool m_ShowErrors = false;
    Platform::Ref<Platform::Toggle> m_Collapse;
    bool m_CollapseLog = false;
    Platform::Ref<Platform::Toggle> m_Pause;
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
