#pragma once
// The console's command line on a touch screen: while the console is open and its command line
// has focus, the on-screen keyboard edits it (opened through the KeyboardInput beside the field,
// offering the registered commands as suggestions), and it hides when the console closes. When
// the console changes the line itself (a submitted line is emptied, Escape, the history), the
// keyboard takes the new text. Without a touch screen it does nothing: the window's keyboard types.

#include <string>
#include <vector>

#include "framework/ui/KeyboardPopup.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::DebugConsole
{

class DebugConsole;

class DebugConsoleKeyboard final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<DebugConsole> m_Console;
    Platform::Ref<KeyboardInput> m_KeyboardInput; // names the command line and the keyboard's helper

    DebugConsoleKeyboard() { m_Candidates.reserve(UI::KeyboardPopup::kCandidateCapacity); }

protected:
    void OnFrame() override;

private:
    std::vector<std::string> m_Candidates; // the registered commands, each once
};

} // namespace Corvane::DebugConsole
