#pragma once
// The debug console: a panel with a scrolling list of messages and a one-line command input.
//
// Commands are not built in: enabled DebugCommandReceivers register their names and hear the
// five command notifications. A submitted line is split into a name and a value; the value's
// form alone (integer, float, bool, else text) picks the notification. Everything written to
// the platform log while a console is enabled is shown in it.
//
// Driven by the platform's per-frame call: the back-quote key opens and closes the panel,
// Escape empties the command line, the Up and Down arrows walk the history.
//
// The class-wide lists last for the process. Unlike the rest of the console's state they are
// bounded: the message log keeps the newest kMessageLogLimit messages and the history the
// newest kHistoryLimit lines, so a long session's memory stays flat.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/debug/CommandNotification.h"
#include "framework/debug/DebugConsoleOutput.h"
#include "framework/debug/DebugConsoleToggles.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace Corvane::DebugConsole
{

// The widgets of one console.
class DebugConsoleComponents
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::SceneObject> m_MainPanel; // activated to open the console
    Platform::Ref<Platform::ScrollRect> m_ScrollRect; // the scrolling output list
    Platform::Ref<Platform::InputField> m_InputField; // the command line
    Platform::Ref<Platform::Button> m_SubmitButton;
    Platform::Ref<Platform::Button> m_ClearButton;
    Platform::Ref<Platform::SceneObject> m_OutputElementTemplate; // one output row

    // The content area of the scroll view, under which rows are placed; null without one.
    Platform::SceneObject* GetOutputPanel() const;
};

// A bounded list that keeps the newest entries, oldest first; a full list reuses the slot of
// its oldest entry, so that steady use does not allocate.
template <class T>
class RecentList
{
public:
    explicit RecentList(std::size_t limit) : m_Limit(limit) {}

    std::size_t Size() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }
    std::size_t Limit() const { return m_Limit; }
    // Entry `index` from the oldest.
    const T& operator[](std::size_t index) const { return m_Items[(m_First + index) % m_Items.size()]; }
    // The slot for a new newest entry (the oldest one's when full), to be assigned by the caller.
    T& Append()
    {
        if (m_Items.size() < m_Limit)
        {
            m_Items.emplace_back();
            ++m_Count;
            return m_Items.back();
        }
        T& slot = m_Items[m_First];
        m_First = (m_First + 1) % m_Items.size();
        return slot;
    }

private:
    std::vector<T> m_Items;
    std::size_t m_Limit;
    std::size_t m_First = 0; // index of the oldest entry once the list is full
    std::size_t m_Count = 0;
};

class DebugConsole final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    static constexpr std::size_t kMessageLogLimit = 1000;
    static constexpr std::size_t kHistoryLimit = 100;

    // --- Authored ----------------------------------------------------------------------------
    DebugConsoleComponents m_Components;
    DebugConsoleToggles m_Toggles;
    DebugConsoleColours m_Colours;
    std::int32_t m_LogMessageLimit = 10; // most rows kept on screen

    // --- Run-time ----------------------------------------------------------------------------
    bool m_IsPanelOpen = false;
    bool m_IsInputFieldSelected = false;

    // --- Class-wide state (kept across scenes and consoles) ---------------------------------
    static inline CommandNotification<const std::string&, std::int32_t> m_OnIntCommandReceived;
    static inline CommandNotification<const std::string&, float> m_OnFloatCommandReceived;
    static inline CommandNotification<const std::string&, bool> m_OnBoolCommandReceived;
    static inline CommandNotification<const std::string&, const std::string&> m_OnStringCommandReceived;
    static inline CommandNotification<const std::string&> m_OnCommandReceived;

    static inline RecentList<DebugConsoleMessage> s_MessageLog{kMessageLogLimit};
    static inline std::vector<Platform::Ref<DebugOutputElement>> s_MessageElements;
    static inline std::vector<std::string> s_AvailableCommands; // duplicates allowed
    static inline RecentList<std::string> s_PreviouslyExecutedCommands{kHistoryLimit};
    static inline std::int32_t s_CommandIndex = 0;
    static inline Platform::Ref<DebugConsole> s_Instance;
    // Messages accepted since the process started (the log keeps only the newest of them).
    static inline std::uint64_t s_MessagesAccepted = 0;

    // --- Class-wide operations ---------------------------------------------------------------
    static void RegisterCommand(const std::string& command);
    static void UnRegisterCommand(const std::string& command);
    static void LogMessage(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogCommandSuccess(std::string_view message);
    static Platform::Colour GetBackgroundColour();
    static Platform::Colour GetTextColour(DebugMessageType messageType);
    // The current console's row template and output panel; its pause flag (false without one).
    static Platform::SceneObject* GetOutputElementTemplate();
    static Platform::SceneObject* GetOutputPanel();
    static bool IsPaused();

    // Interprets one command line: history, split, value type, notification or error.
    static void CheckCommand(const std::string& message);

    // --- Widget reports (public so that authored listeners can reach them too) --------------
    void OnInputSubmitted(const std::string& message);
    void OnSubmitButtonClicked();
    void OnInputSelected(const std::string& text);
    void OnInputDeselected(const std::string& text);
    // The command line's text (empty without an input field); setting it puts the caret at
    // its end.
    const std::string& GetInputText() const;
    void SetInputText(const std::string& text);
    // The clear button: removes every row; the message log is kept.
    static void DestroyExistingMessages();

protected:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    static void CreateMessage(std::string_view message, DebugMessageType messageType);
    static bool CreateMessageElement(std::string_view text, DebugMessageType messageType);
    void FilterMessages();
    void OnCollapseChanged();
    void OnPlatformLogMessageReceived(const Platform::LogLine& line);
    void NavigateHistory();
    void FocusInputField();
    void ScrollOutputToBottom();
    static inline bool s_ReportingMissingElement = false;
    static inline bool s_TemplateLacksElement = false; // the last row could not be made
};

// Writes test messages from the keys 7, 8 and 9, and keeps values set by command hooks.
class DebugConsoleTester final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    bool m_LogTestMessages = false;
    std::int32_t m_TestInt = 0;
    float m_TestFloat = 0.0f;
    bool m_TestBool = false;
    std::string m_TestString;

    void SetInteger(std::int32_t value) { m_TestInt = value; }
    void SetFloat(float value) { m_TestFloat = value; }
    void SetBool(bool value) { m_TestBool = value; }
    void SetString(const std::string& value) { m_TestString = value; }

protected:
    void OnFrame() override;
};

} // namespace Corvane::DebugConsole
