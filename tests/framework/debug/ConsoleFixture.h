#pragma once
// A console built in code: panel, output area, a row template with its labels, two background
// colours, and every filter on. Commands are recorded by channel.

#include <memory>
#include <string>
#include <vector>

#include "framework/debug/DebugCommandReceiver.h"
#include "framework/debug/DebugConsole.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

namespace ConsoleTest
{

using Corvane::DebugConsole::DebugCommandReceiver;
using Corvane::DebugConsole::DebugConsole;
using Corvane::DebugConsole::DebugConsoleCommand;
using Corvane::DebugConsole::DebugConsoleCommandType;
using Corvane::DebugConsole::DebugMessageType;
using Corvane::DebugConsole::DebugOutputElement;

// What a receiver's hooks delivered: "channel:value" in order.
struct Delivered
{
    std::vector<std::string> calls;
};

class ConsoleFixture : public TestSupport::WorldFixture
{
protected:
    ConsoleFixture();
    ~ConsoleFixture() override;

    // A console on a new inactive object; call Start() to enable it.
    DebugConsole* MakeConsole();
    void Start();
    // An enabled receiver with one record per (name, type); every hook writes into `out`.
    DebugCommandReceiver*
    MakeReceiver(const std::vector<std::pair<std::string, DebugConsoleCommandType>>& records, Delivered& out,
                 const std::string& name = "Receiver");
    // The texts of the rows on screen, oldest first.
    std::vector<std::string> RowTexts() const;
    // The messages of the log since this fixture began, oldest first, as "type:text".
    std::vector<std::string> NewLogEntries() const;
    void Tap(Platform::KeyCode key);

    Platform::SceneObject* consoleObject = nullptr;
    Platform::SceneObject* panel = nullptr;
    Platform::SceneObject* content = nullptr;
    Platform::SceneObject* rowTemplate = nullptr;
    DebugConsole* console = nullptr;
    Platform::ScriptedInput* script = nullptr;
    std::uint64_t logAtStart = 0;

private:
    struct Recorder;
    std::vector<std::unique_ptr<Recorder>> m_Recorders;
};

} // namespace ConsoleTest
