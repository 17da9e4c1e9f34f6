/*
 * Runs the console: it turns log calls and platform log lines into rows under an output panel, and
 * typed lines into command notifications. Messages, history, available names and rows are static,
 * so they are shared by the class and can outlast one console; widgets are reached through
 * s_Instance, set in OnEnable. A message goes through CreateMessage to a row and then into the
 * log, which a console enabled later replays. A submitted line goes through CheckCommand, which
 * looks the name up, picks the value's type and notifies the receivers of that type.
 */
#include "framework/debug/DebugConsole.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "framework/debug/CommandLine.h"
#include "platform/event/EventHook.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"

namespace Corvane::DebugConsole
{

namespace
{

// "{prefix}'{name}' with a value of '{value}'", composed into one reused buffer.
const std::string& ComposeSuccess(std::string_view prefix, std::string_view name, std::string_view value)
{
    // Each call overwrites the text the last one returned, so a result must be used before the
    // next call; CheckCommand hands it straight to LogCommandSuccess.
    static std::string text;
    text.assign(prefix);
    text.append(" Executing Command '");
    text.append(name);
    text.append("' with a value of '");
    text.append(value);
    text.push_back('\'');
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Components

Platform::SceneObject* DebugConsoleComponents::GetOutputPanel() const
{
    const Platform::ScrollRect* scroll = m_ScrollRect.Get();
    Platform::RectTransform* content = scroll ? scroll->m_Content.Get() : nullptr;
    return content ? &content->GetObject() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Class-wide operations

void DebugConsole::RegisterCommand(const std::string& command)
{
    // Duplicates stay: a name registered by two receivers has two entries and remains available
    // until both have withdrawn it. Empty names are ignored here and in UnRegisterCommand, so the
    // two stay in balance.
    if (!command.empty())
    {
        s_AvailableCommands.push_back(command);
    }
}

void DebugConsole::UnRegisterCommand(const std::string& command)
{
    if (command.empty())
    {
        return;
    }
    const auto it = std::find(s_AvailableCommands.begin(), s_AvailableCommands.end(), command);
    if (it != s_AvailableCommands.end())
    {
        s_AvailableCommands.erase(it);
    }
}

void DebugConsole::LogMessage(std::string_view message)
{
    CreateMessage(message, DebugMessageType::Log);
}

void DebugConsole::LogWarning(std::string_view message)
{
    CreateMessage(message, DebugMessageType::Warning);
}

void DebugConsole::LogError(std::string_view message)
{
    CreateMessage(message, DebugMessageType::Error);
}

void DebugConsole::LogCommandSuccess(std::string_view message)
{
    CreateMessage(message, DebugMessageType::Command);
}

Platform::Colour DebugConsole::GetBackgroundColour()
{
    DebugConsole* console = s_Instance.Get();
    return console ? console->m_Colours.GetBackgroundColour() : Platform::Colour{0.0f, 0.0f, 0.0f, 0.0f};
}

Platform::Colour DebugConsole::GetTextColour(DebugMessageType messageType)
{
    DebugConsole* console = s_Instance.Get();
    return console ? console->m_Colours.GetTextColour(messageType)
                   : DebugConsoleColours{}.GetTextColour(messageType);
}

Platform::SceneObject* DebugConsole::GetOutputElementTemplate()
{
    DebugConsole* console = s_Instance.Get();
    return console ? console->m_Components.m_OutputElementTemplate.Get() : nullptr;
}

Platform::SceneObject* DebugConsole::GetOutputPanel()
{
    DebugConsole* console = s_Instance.Get();
    return console ? console->m_Components.GetOutputPanel() : nullptr;
}

bool DebugConsole::IsPaused()
{
    DebugConsole* console = s_Instance.Get();
    return console && console->m_Toggles.m_IsPaused;
}

// ---------------------------------------------------------------------------------------------
// The command path

void DebugConsole::CheckCommand(const std::string& message)
{
    if (message.empty())
    {
        return;
    }
    // The line enters the history as typed and before the lookup, so an unrecognised command can
    // be recalled and corrected too.
    s_PreviouslyExecutedCommands.Append() = message;
    // One past the newest entry: with three lines kept the index is 3, and the first Up moves it
    // to 2, the line just entered.
    s_CommandIndex = static_cast<std::int32_t>(s_PreviouslyExecutedCommands.Size());

    std::string line = message;
    RemoveSpacesAroundEquals(line);
    // The two views point into line, so it must not change or go away until name and value have
    // been copied.
    const SplitLine split = SplitCommandLine(line);
    // The name is copied: a command's hooks may register and withdraw names meanwhile.
    const std::string name(split.name);
    // The name must match in case here, although receivers compare without regard to case: with
    // only "Heal" registered, "heal" is refused.
    const bool available =
        std::find(s_AvailableCommands.begin(), s_AvailableCommands.end(), name) != s_AvailableCommands.end();
    if (!available)
    {
        LogError("Command not recognised or unavailable in current scene '" + name + "'");
        return;
    }
    if (!split.hasValue)
    {
        LogCommandSuccess("(command) Executing Command '" + name + "'");
        m_OnCommandReceived.Notify(name);
        return;
    }
    const std::string value(split.value);
    // The order decides the type. Integers come first because each would also parse as a float:
    // "5" is an int, "5.0" a float, and "2147483648", too large for an int, a float as well. What
    // no parser takes is a string, including the empty value of "cmd ". The success row is logged
    // before Notify, so it stands above anything the hooks log.
    if (const auto integer = ParseConsoleInt(value))
    {
        LogCommandSuccess(ComposeSuccess("(int)", name, value));
        m_OnIntCommandReceived.Notify(name, *integer);
    }
    else if (const auto number = ParseConsoleFloat(value))
    {
        LogCommandSuccess(ComposeSuccess("(float)", name, value));
        m_OnFloatCommandReceived.Notify(name, *number);
    }
    else if (const auto flag = ParseConsoleBool(value))
    {
        LogCommandSuccess(ComposeSuccess("(bool)", name, value));
        m_OnBoolCommandReceived.Notify(name, *flag);
    }
    else
    {
        LogCommandSuccess(ComposeSuccess("(string)", name, value));
        m_OnStringCommandReceived.Notify(name, value);
    }
}

void DebugConsole::OnInputSubmitted(const std::string& message)
{
    // The report may pass the field's own text: keep a copy before the field is emptied.
    const std::string line = message;
    SetInputText({});
    // An empty submission only clears the field; it reaches neither the history nor the focus call
    // below.
    if (line.empty())
    {
        return;
    }
    CheckCommand(line);
    FocusInputField();
}

void DebugConsole::OnSubmitButtonClicked()
{
    OnInputSubmitted(GetInputText());
}

void DebugConsole::OnInputSelected(const std::string&)
{
    m_IsInputFieldSelected = true;
}

void DebugConsole::OnInputDeselected(const std::string&)
{
    m_IsInputFieldSelected = false;
}

void DebugConsole::NavigateHistory()
{
    Platform::Input& input = GetWorld().GetInput();
    const auto count = static_cast<std::int32_t>(s_PreviouslyExecutedCommands.Size());
    if (input.GetKeyUp(Platform::KeyCode::UpArrow))
    {
        // Up stops at the oldest line. With an empty history the index stays 0, and the test below
        // keeps it from reading an entry.
        s_CommandIndex = std::max(0, s_CommandIndex - 1);
        if (s_CommandIndex < count)
        {
            SetInputText(s_PreviouslyExecutedCommands[static_cast<std::size_t>(s_CommandIndex)]);
        }
    }
    if (input.GetKeyUp(Platform::KeyCode::DownArrow))
    {
        // With three lines, Down from index 1 shows entry 2; the next press reaches 3, one past
        // the newest, and empties the field. The index is then held at the count, so further
        // presses do not add up and a single Up gets back to the newest line.
        ++s_CommandIndex;
        if (s_CommandIndex < count)
        {
            SetInputText(s_PreviouslyExecutedCommands[static_cast<std::size_t>(s_CommandIndex)]);
        }
        else
        {
            s_CommandIndex = count;
            SetInputText({});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Messages and rows

void DebugConsole::CreateMessage(std::string_view message, DebugMessageType messageType)
{
    // While paused, a message is dropped altogether: it is neither logged nor counted, so it does
    // not appear on resuming. Replies to commands still get through.
    if (messageType != DebugMessageType::Command && IsPaused())
    {
        return;
    }
    if (DebugConsole* console = s_Instance.Get())
    {
        // True only when the text was merged into an existing row; the view then stays where it
        // is. Filtering comes before scrolling because it also rebuilds the layout that the scroll
        // position depends on.
        const bool merged = CreateMessageElement(message, messageType);
        console->FilterMessages();
        if (!merged)
        {
            console->ScrollOutputToBottom();
        }
    }
    // Kept after its row is made: a message logged meanwhile (the platform log re-entering)
    // comes before it, and a console enabled later shows it.
    s_MessageLog.Append().Assign(message, messageType);
    ++s_MessagesAccepted;
}

bool DebugConsole::CreateMessageElement(std::string_view text, DebugMessageType messageType)
{
    DebugConsole* console = s_Instance.Get();
    if (!console)
    {
        return false;
    }
    // Rows are compared by text alone, so a warning with the text of an earlier log message is
    // added to that message's row. Handles whose row is gone are passed over.
    if (console->m_Toggles.m_CollapseLog)
    {
        for (const auto& row : s_MessageElements)
        {
            if (DebugOutputElement* element = row.Get(); element && element->m_Message.GetText() == text)
            {
                element->AddMessage();
                return true;
            }
        }
    }
    Platform::SceneObject* rowTemplate = console->m_Components.m_OutputElementTemplate.Get();
    Platform::SceneObject* panel = console->m_Components.GetOutputPanel();
    if (!rowTemplate || !panel)
    {
        return false;
    }
    // Rows are named by the messages accepted before this one.
    char name[40] = "Log Element ";
    // The prefix takes 12 of the 40 characters. The 28 left hold any 64-bit number, which needs at
    // most 20, so the error needs no handling.
    const auto [end, error] = std::to_chars(name + 12, name + sizeof name, s_MessagesAccepted);
    (void)error;
    const std::string_view rowName(name, static_cast<std::size_t>(end - name));

    const auto limit = static_cast<std::size_t>(std::max(console->m_LogMessageLimit, 0));
    DebugOutputElement* element = nullptr;
    // The test for a positive limit also keeps front() from being called on an empty list when the
    // limit is 0. An oldest row that no longer exists cannot be reused, so a new one is then
    // instantiated.
    if (limit > 0 && s_MessageElements.size() >= limit && s_MessageElements.front())
    {
        // The cap would destroy the oldest row right after making the new one: its object is
        // taken over as the new row instead, which shows the same and allocates nothing.
        element = s_MessageElements.front().Get();
        // The row moves to the end of the list and of its siblings alike, so both keep the same
        // order and the front of the list remains the oldest.
        s_MessageElements.erase(s_MessageElements.begin());
        Platform::SceneObject& object = element->GetObject();
        object.SetName(rowName);
        object.SetAsLastSibling();
        object.SetActive(true);
    }
    else
    {
        Platform::SceneObject* object = console->GetWorld().Instantiate(*rowTemplate, panel);
        object->SetName(std::string(rowName));
        object->SetActive(true);
        element = object->GetComponent<DebugOutputElement>();
        if (!element)
        {
            // The report comes back through the platform log as a console error of its own;
            // that nested message does not report again. The row is not kept either: untracked
            // rows would pile up under the panel with every message.
            console->GetWorld().Destroy(object);
            // OnEnable's replay stops on this flag; the return value cannot tell it, as false also
            // means that a new row was made.
            s_TemplateLacksElement = true;
            if (!s_ReportingMissingElement)
            {
                s_ReportingMissingElement = true;
                Platform::Log::Error(
                    "Debug Console: OutputElementTemplate is missing the DebugOutputElement component");
                s_ReportingMissingElement = false;
            }
            return false;
        }
    }
    element->SetMessage(text, messageType, console->m_Colours.GetTextColour(messageType),
                        console->m_Colours.GetBackgroundColour());
    s_MessageElements.push_back(element);
    // Cap (also when the limit was lowered meanwhile): one row per message.
    if (s_MessageElements.size() > limit)
    {
        // With 100 rows and the limit lowered to 50, reuse leaves 100 and this step takes it to
        // 99, so the surplus shrinks by one with each new row.
        if (DebugOutputElement* oldest = s_MessageElements.front().Get())
        {
            console->GetWorld().Destroy(&oldest->GetObject());
        }
        s_MessageElements.erase(s_MessageElements.begin());
    }
    return false;
}

void DebugConsole::DestroyExistingMessages()
{
    for (const auto& row : s_MessageElements)
    {
        // The operation is static, so the world is taken from the row itself. s_MessageLog is left
        // alone, and the next OnEnable shows its messages again.
        if (DebugOutputElement* element = row.Get())
        {
            element->GetWorld().Destroy(&element->GetObject());
        }
    }
    s_MessageElements.clear();
}

void DebugConsole::FilterMessages()
{
    for (const auto& row : s_MessageElements)
    {
        if (DebugOutputElement* element = row.Get())
        {
            // Filtered-out rows stay in the list, so they still count towards the limit and can
            // still be merged into.
            element->ToggleMessage(m_Toggles.m_ShowMessages, m_Toggles.m_ShowWarnings,
                                   m_Toggles.m_ShowErrors);
        }
    }
    // The rows stand where the output's layout puts them at once, not after the frame.
    if (Platform::ScrollRect* scroll = m_Components.m_ScrollRect.Get())
    {
        scroll->Rebuild();
    }
}

void DebugConsole::OnCollapseChanged()
{
    // Turning collapse on clears the rows, since those already made may repeat one another;
    // turning it off leaves the merged rows as they are.
    if (m_Toggles.m_CollapseLog)
    {
        DestroyExistingMessages();
    }
}

void DebugConsole::OnPlatformLogMessageReceived(const Platform::LogLine& line)
{
    // Assertions are shown as warnings, and exceptions as errors with a prefix to tell them apart.
    // A level outside these cases throws.
    switch (line.level)
    {
    case Platform::LogLevel::Error:
        LogError(line.text);
        break;
    case Platform::LogLevel::Assert:
    case Platform::LogLevel::Warning:
        LogWarning(line.text);
        break;
    case Platform::LogLevel::Info:
        LogMessage(line.text);
        break;
    case Platform::LogLevel::Exception:
    {
        static std::string text;
        text.assign("(Exception) ");
        text.append(line.text);
        LogError(text);
        break;
    }
    default:
        throw std::out_of_range("DebugConsole: log type out of range (type)");
    }
}

// ---------------------------------------------------------------------------------------------
// Widgets

const std::string& DebugConsole::GetInputText() const
{
    static const std::string none;
    const Platform::InputField* field = m_Components.m_InputField.Get();
    return field ? field->GetText() : none;
}

void DebugConsole::SetInputText(const std::string& text)
{
    if (Platform::InputField* field = m_Components.m_InputField.Get())
    {
        field->SetText(text);
        field->MoveTextEnd(false);
    }
}

void DebugConsole::FocusInputField()
{
    if (Platform::InputField* field = m_Components.m_InputField.Get())
    {
        field->ActivateInputField();
        field->MoveTextEnd(false);
    }
}

void DebugConsole::ScrollOutputToBottom()
{
    if (Platform::ScrollRect* scroll = m_Components.m_ScrollRect.Get())
    {
        scroll->SetVerticalNormalizedPosition(0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void DebugConsole::OnEnable()
{
    // Set before the replay, because CreateMessageElement finds its console through s_Instance.
    s_Instance = this;
    if (Platform::SceneObject* panel = m_Components.m_MainPanel.Get())
    {
        m_IsPanelOpen = panel->IsActiveSelf();
    }
    // A new row can be appended before the oldest is dropped, so the list may briefly hold one
    // more than the limit: a limit of 100 needs room for 101.
    s_MessageElements.reserve(static_cast<std::size_t>(std::max(m_LogMessageLimit, 0)) + 1);
    // The log as it stands: a row template without its component stops the replay at the first
    // message (its one report would otherwise be replayed into the log being walked).
    s_TemplateLacksElement = false;
    const std::size_t kept = s_MessageLog.Size();
    for (std::size_t i = 0; i < kept && !s_TemplateLacksElement; ++i)
    {
        const DebugConsoleMessage& message = s_MessageLog[i];
        // Going through CreateMessageElement and not CreateMessage keeps the replayed messages
        // from being stored a second time.
        CreateMessageElement(message.GetText(), message.GetMessageType());
    }
    FilterMessages();
    if (Platform::InputField* field = m_Components.m_InputField.Get())
    {
        field->m_OnSubmit.AddListener<&DebugConsole::OnInputSubmitted>(this);
        field->m_OnSelect.AddListener<&DebugConsole::OnInputSelected>(this);
        field->m_OnDeselect.AddListener<&DebugConsole::OnInputDeselected>(this);
    }
    if (Platform::Button* clear = m_Components.m_ClearButton.Get())
    {
        // DestroyExistingMessages is static, so the delegate is bound without an instance;
        // OnDisable binds the same function again to remove it.
        clear->m_OnClick.AddListener(Platform::Delegate<>::Bind<&DebugConsole::DestroyExistingMessages>());
    }
    if (Platform::Button* submit = m_Components.m_SubmitButton.Get())
    {
        submit->m_OnClick.AddListener<&DebugConsole::OnSubmitButtonClicked>(this);
    }
    // Joined after the replay, so platform lines logged during it do not come in through this
    // console's listener.
    Platform::Log::OnLine().AddListener<&DebugConsole::OnPlatformLogMessageReceived>(this);
    m_Toggles.ToggleEventListeners(true);
    m_Toggles.m_OnToggleChanged.Subscribe<&DebugConsole::FilterMessages>(this);
    m_Toggles.m_OnCollapseChanged.Subscribe<&DebugConsole::OnCollapseChanged>(this);
}

void DebugConsole::OnFirstFrame()
{
    m_IsPanelOpen = false;
    if (Platform::SceneObject* panel = m_Components.m_MainPanel.Get())
    {
        panel->SetActive(false);
    }
    // The history is static and may hold lines from an earlier console, so browsing starts past
    // its newest line.
    s_CommandIndex = static_cast<std::int32_t>(s_PreviouslyExecutedCommands.Size());
}

void DebugConsole::OnFrame()
{
    Platform::Input& input = GetWorld().GetInput();
    if (input.GetKeyUp(Platform::KeyCode::BackQuote))
    {
        m_IsPanelOpen = !m_IsPanelOpen;
        if (Platform::SceneObject* panel = m_Components.m_MainPanel.Get())
        {
            panel->SetActive(m_IsPanelOpen);
        }
        m_IsInputFieldSelected = m_IsPanelOpen;
        if (m_IsPanelOpen)
        {
            FocusInputField();
            // The output was closed while rows came: it is laid out as it opens, newest in view.
            FilterMessages();
            ScrollOutputToBottom();
        }
        else
        {
            SetInputText({});
        }
    }
    // While the panel is closed only the toggle key is read; the history keys and Escape do
    // nothing.
    if (!m_IsPanelOpen)
    {
        return;
    }
    if (m_IsInputFieldSelected && input.GetKeyUp(Platform::KeyCode::Escape))
    {
        SetInputText({});
        FocusInputField();
    }
    NavigateHistory();
}

void DebugConsole::OnDisable()
{
    // The rows go, but the messages stay in s_MessageLog for the next console. The steps below
    // must mirror OnEnable, or the widgets and the platform log could keep calling a disabled
    // console.
    DestroyExistingMessages();
    if (Platform::InputField* field = m_Components.m_InputField.Get())
    {
        field->m_OnSubmit.RemoveListener<&DebugConsole::OnInputSubmitted>(this);
        field->m_OnSelect.RemoveListener<&DebugConsole::OnInputSelected>(this);
        field->m_OnDeselect.RemoveListener<&DebugConsole::OnInputDeselected>(this);
    }
    if (Platform::Button* clear = m_Components.m_ClearButton.Get())
    {
        clear->m_OnClick.RemoveListener(Platform::Delegate<>::Bind<&DebugConsole::DestroyExistingMessages>());
    }
    if (Platform::Button* submit = m_Components.m_SubmitButton.Get())
    {
        submit->m_OnClick.RemoveListener<&DebugConsole::OnSubmitButtonClicked>(this);
    }
    Platform::Log::OnLine().RemoveListener<&DebugConsole::OnPlatformLogMessageReceived>(this);
    m_Toggles.ToggleEventListeners(false);
    m_Toggles.m_OnToggleChanged.Unsubscribe<&DebugConsole::FilterMessages>(this);
    m_Toggles.m_OnCollapseChanged.Unsubscribe<&DebugConsole::OnCollapseChanged>(this);
}

// ---------------------------------------------------------------------------------------------
// Tester

void DebugConsoleTester::OnFrame()
{
    if (!m_LogTestMessages)
    {
        return;
    }
    Platform::Input& input = GetWorld().GetInput();
    if (input.GetKeyUp(Platform::KeyCode::Alpha7))
    {
        // The test messages take the same path as other messages, so pausing, collapsing and
        // filtering can be tried with them.
        DebugConsole::LogMessage("This is a test LOG message");
    }
    if (input.GetKeyUp(Platform::KeyCode::Alpha8))
    {
        DebugConsole::LogWarning("This is a test WARNING message");
    }
    if (input.GetKeyUp(Platform::KeyCode::Alpha9))
    {
        DebugConsole::LogError("This is a test ERROR message");
    }
}

// ---------------------------------------------------------------------------------------------
// Descriptions

void DebugConsoleComponents::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<DebugConsoleComponents>("Corvane::DebugConsole::DebugConsoleComponents");
    REFLECT_FIELD(type, m_MainPanel);
    REFLECT_FIELD(type, m_ScrollRect);
    REFLECT_FIELD(type, m_InputField);
    REFLECT_FIELD(type, m_SubmitButton);
    REFLECT_FIELD(type, m_ClearButton);
    REFLECT_FIELD(type, m_OutputElementTemplate);
}

void DebugConsole::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<DebugConsole>("Corvane::DebugConsole::DebugConsole")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Components);
    REFLECT_FIELD(type, m_Toggles);
    REFLECT_FIELD(type, m_Colours);
    REFLECT_FIELD(type, m_LogMessageLimit);
    // This is run-time state: OnFirstFrame sets it to false, so an authored value would not last.
    REFLECT_NOT_AUTHORED(type, m_IsPanelOpen);
    REFLECT_NOT_AUTHORED(type, m_IsInputFieldSelected);
    REFLECT_OPERATION(type, OnSubmitButtonClicked);
    // Validation asks for at least one background colour and a limit of at least 1.
    // CreateMessageElement still clamps a negative limit to 0, which covers a value changed after
    // this check.
    type.Validate(
        [](const DebugConsole& console)
        {
            if (console.m_Colours.m_BackgroundColours.empty())
            {
                throw std::invalid_argument("m_Colours.m_BackgroundColours needs at least one colour");
            }
            if (console.m_LogMessageLimit < 1)
            {
                throw std::invalid_argument("m_LogMessageLimit must be at least 1");
            }
        });
}

void DebugConsoleTester::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<DebugConsoleTester>("Corvane::DebugConsole::DebugConsoleTester")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_LogTestMessages);
    REFLECT_FIELD(type, m_TestInt);
    REFLECT_FIELD(type, m_TestFloat);
    REFLECT_FIELD(type, m_TestBool);
    REFLECT_FIELD(type, m_TestString);
    REFLECT_OPERATION(type, SetInteger);
    REFLECT_OPERATION(type, SetFloat);
    REFLECT_OPERATION(type, SetBool);
    REFLECT_OPERATION(type, SetString);
}

} // namespace Corvane::DebugConsole
