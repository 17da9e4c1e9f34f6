#include "framework/debug/DebugConsoleKeyboard.h"

#include <algorithm>

#include "framework/debug/DebugConsole.h"
#include "framework/ui/UiHelpers.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane::DebugConsole
{

void DebugConsoleKeyboard::OnFrame()
{
    DebugConsole* console = m_Console.Get();
    KeyboardInput* opener = m_KeyboardInput.Get();
    if (!console || !opener || !GetWorld().GetInput().HasTouchScreen())
    {
        return;
    }
    Platform::InputField* field = opener->m_InputField.Get();
    UI::KeyboardPopup* keyboard = UI::KeyboardPopup::s_Instance.Get();
    if (!field || !keyboard)
    {
        return;
    }
    // In the stereo view the console is fitted into each eye to be read in the viewer; typing
    // is for the mono view, where the screen's touches meet what they show.
    const bool open = console->m_IsPanelOpen && field->GetObject().IsActiveInHierarchy() &&
                      !StereoCanvasFit::IsStereoView();
    const bool editing = keyboard->m_IsShown && keyboard->m_CurrentInputField.Get() == field;
    if (!open)
    {
        if (editing)
        {
            keyboard->Hide();
        }
        return;
    }
    if (!editing)
    {
        // A key's press takes the selection from the field for a moment; only a field that has
        // focus while the keyboard is elsewhere (or hidden) opens it.
        if (field->IsFocused())
        {
            // A command registered by several records (one per value type) is offered once.
            m_Candidates.clear();
            for (const std::string& command : DebugConsole::s_AvailableCommands)
            {
                if (std::find(m_Candidates.begin(), m_Candidates.end(), command) == m_Candidates.end())
                {
                    m_Candidates.push_back(command);
                }
            }
            opener->ShowKeyboard(m_Candidates);
        }
        return;
    }
    if (field->GetText() != keyboard->m_CurrentText)
    {
        keyboard->SetText(field->GetText());
    }
}

void DebugConsoleKeyboard::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<DebugConsoleKeyboard>("Corvane::DebugConsole::DebugConsoleKeyboard")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Console);
    REFLECT_FIELD(type, m_KeyboardInput);
}

} // namespace Corvane::DebugConsole
