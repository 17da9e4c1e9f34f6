/*
 * Builds a debug console and command receivers in code, feeds them scripted input and turns what
 * they did into plain strings for a test to compare. A test calls MakeConsole, can still change
 * the console while its object is inactive, and then calls Start to enable it. MakeReceiver
 * connects the hooks of each command to a Recorder, which writes into the Delivered that the
 * caller passed. The console's log is static, so the fixture notes the number of accepted messages
 * when it is built and NewLogEntries returns only what came later.
 */
#include "ConsoleFixture.h"

#include <functional>
#include <sstream>

#include "platform/scene/SceneObject.h"

namespace ConsoleTest
{

// The hooks' listeners: one callable per channel, kept for the fixture's life.
struct ConsoleFixture::Recorder
{
    // Borrowed from the test, so it must live for as long as the receiver can still fire.
    Delivered* out = nullptr;
    std::function<void(std::int32_t)> onInt = [this](std::int32_t v)
    { out->calls.push_back("int:" + std::to_string(v)); };
    std::function<void(float)> onFloat = [this](float v)
    {
        // A stream drops trailing zeros: 0.5 becomes "float:0.5", where std::to_string would give
        // "float:0.500000".
        std::ostringstream s;
        s << "float:" << v;
        out->calls.push_back(s.str());
    };
    std::function<void(bool)> onBool = [this](bool v)
    { out->calls.push_back(v ? "bool:true" : "bool:false"); };
    std::function<void(std::string)> onString = [this](const std::string& v)
    { out->calls.push_back("string:" + v); };
    std::function<void()> onCommand = [this] { out->calls.push_back("command"); };
};

ConsoleFixture::ConsoleFixture()
{
    auto input = std::make_unique<Platform::ScriptedInput>();
    // Taken before the move. From then on the world's input owns the source, and this is only a
    // borrowed pointer.
    script = input.get();
    world.GetInput().SetSource(std::move(input));
    logAtStart = DebugConsole::s_MessagesAccepted;
}

// Defined here because destroying the unique_ptrs needs the full Recorder type, which the header
// only declares.
ConsoleFixture::~ConsoleFixture() = default;

DebugConsole* ConsoleFixture::MakeConsole()
{
    // Inactive while it is put together, so the console does not start with its references still
    // empty.
    consoleObject = MakeInactive("Debug Console");
    panel = Make("Panel", consoleObject);
    Platform::SceneObject* view = Make("Output", panel);
    view->AddComponent<Platform::RectTransform>()->m_SizeDelta = {400.0f, 100.0f};
    content = Make("Content", view);
    auto* contentRect = content->AddComponent<Platform::RectTransform>();
    contentRect->m_SizeDelta = {400.0f, 100.0f};
    contentRect->m_Pivot = {0.5f, 1.0f};
    content->AddComponent<Platform::VerticalLayoutGroup>();
    auto* scroll = view->AddComponent<Platform::ScrollRect>();
    scroll->m_Content = contentRect;
    scroll->m_Horizontal = false;
    Platform::SceneObject* line = Make("Command Line", panel);
    line->AddComponent<Platform::RectTransform>()->m_SizeDelta = {400.0f, 20.0f};
    auto* field = line->AddComponent<Platform::InputField>();
    field->m_TextComponent = Make("Text", line)->AddComponent<Platform::Text>();
    // The template stays inactive even when the console's object is enabled.
    rowTemplate = MakeInactive("Row", consoleObject);
    auto* rect = rowTemplate->AddComponent<Platform::RectTransform>();
    rect->m_SizeDelta = {400.0f, 20.0f};
    auto* background = rowTemplate->AddComponent<Platform::Image>();
    auto* text = Make("Text", rowTemplate)->AddComponent<Platform::Text>();
    auto* count = Make("Count", rowTemplate)->AddComponent<Platform::Text>();
    auto* element = rowTemplate->AddComponent<DebugOutputElement>();
    element->m_BackgroundPanel = background;
    element->m_OutputText = text;
    element->m_MessageCountText = count;

    // Added once the panel, scroll view, input field and row template exist, so its references can
    // be filled in at once.
    console = consoleObject->AddComponent<DebugConsole>();
    console->m_Components.m_MainPanel = panel;
    console->m_Components.m_ScrollRect = scroll;
    console->m_Components.m_InputField = field;
    console->m_Components.m_OutputElementTemplate = rowTemplate;
    console->m_Colours.m_BackgroundColours = {{0.1f, 0.1f, 0.1f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}};
    console->m_Toggles.m_ShowMessages = true;
    console->m_Toggles.m_ShowWarnings = true;
    console->m_Toggles.m_ShowErrors = true;
    return console;
}

void ConsoleFixture::Start()
{
    consoleObject->SetActive(true);
    Step(); // the first frame closes the panel
}

DebugCommandReceiver*
ConsoleFixture::MakeReceiver(const std::vector<std::pair<std::string, DebugConsoleCommandType>>& records,
                             Delivered& out, const std::string& name)
{
    // Inactive until the records are in place, so the receiver is enabled with its full command
    // list.
    Platform::SceneObject* object = MakeInactive(name);
    auto* receiver = object->AddComponent<DebugCommandReceiver>();
    // Later receivers may make this vector grow, but that moves only the owning pointers. The
    // recorders stay where they are, so the addresses held by the hooks remain valid.
    auto& recorder = *m_Recorders.emplace_back(std::make_unique<Recorder>());
    recorder.out = &out; // the callables capture the recorder itself, so it is made in place
    for (const auto& [command, type] : records)
    {
        DebugConsoleCommand record;
        record.m_Command = command;
        record.m_ValueType = type;
        // Each record gets all five hooks whatever its type. A value sent on the wrong channel is
        // then recorded and fails the comparison, where a missing hook would hide it.
        record.m_IntEvent.AddListener(Platform::Delegate<std::int32_t>::Functor(&recorder.onInt));
        record.m_FloatEvent.AddListener(Platform::Delegate<float>::Functor(&recorder.onFloat));
        record.m_BoolEvent.AddListener(Platform::Delegate<bool>::Functor(&recorder.onBool));
        record.m_StringEvent.AddListener(Platform::Delegate<std::string>::Functor(&recorder.onString));
        record.m_CommandEvent.AddListener(Platform::Delegate<>::Functor(&recorder.onCommand));
        receiver->m_Commands.push_back(std::move(record));
    }
    object->SetActive(true);
    return receiver;
}

std::vector<std::string> ConsoleFixture::RowTexts() const
{
    std::vector<std::string> texts;
    for (const auto& row : DebugConsole::s_MessageElements)
    {
        // Slots can be empty. They are skipped, so the result may be shorter than the element
        // list.
        if (row)
        {
            texts.push_back(row->m_Message.GetText());
        }
    }
    return texts;
}

std::vector<std::string> ConsoleFixture::NewLogEntries() const
{
    // Indexed by the number of the message type, so the order must match the enum.
    static const char* const kTypes[] = {"log", "warning", "error", "command"};
    const std::uint64_t fresh = DebugConsole::s_MessagesAccepted - logAtStart;
    const std::size_t size = DebugConsole::s_MessageLog.Size();
    std::vector<std::string> entries;
    // The new messages are the last ones in the log. With 100 entries held and 3 new, this starts
    // at 97; with 150 new it starts at 0. Without the min, 100 - 150 would wrap to a huge unsigned
    // value and the loop would return nothing.
    for (std::size_t i = size - std::min<std::size_t>(size, fresh); i < size; ++i)
    {
        const auto& m = DebugConsole::s_MessageLog[i];
        entries.push_back(std::string(kTypes[static_cast<int>(m.GetMessageType())]) + ":" + m.GetText());
    }
    return entries;
}

void ConsoleFixture::Tap(Platform::KeyCode key)
{
    // Pressed on the next frame, released on the one after: keys act when released.
    const std::uint64_t next = world.Time().frameCount + 1;
    script->TapKey(next, key);
    // If 10 frames have run, the press falls on 11 and the release on 12. Running both means the
    // key has acted by the time Tap returns.
    Step(2);
}

} // namespace ConsoleTest
