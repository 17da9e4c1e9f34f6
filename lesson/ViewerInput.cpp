#include "lesson/ViewerInput.h"

#include "framework/debug/DebugConsole.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

void ViewerInput::OnFrame()
{
    // The phone's back key arrives as Escape; while the debug console is open, Escape is its own
    // (it empties the command line).
    const auto* console = Corvane::DebugConsole::DebugConsole::s_Instance.Get();
    if (console && console->m_IsPanelOpen)
    {
        return;
    }
    if (GetWorld().GetInput().GetKeyDown(Platform::KeyCode::Escape))
    {
        GetWorld().Quit();
    }
}

void ViewerInput::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<ViewerInput>("ViewerInput").Base<SceneComponent>();
}
