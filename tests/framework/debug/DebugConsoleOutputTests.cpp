#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "platform/scene/SceneObject.h"
#include "support/AllocationCounter.h"

using namespace ConsoleTest;
using Platform::Colour;
using Platform::KeyCode;
using Platform::Log;

namespace
{

// The console class by its full name: other sources of a unity batch may bring the namespace of
// the same name into scope.
using Console = Corvane::DebugConsole::DebugConsole;

class DebugConsoleOutputTest : public ConsoleFixture
{
protected:
    DebugOutputElement* Row(std::size_t i) const { return Console::s_MessageElements.at(i).Get(); }
    std::string CountShown(std::size_t i) const
    {
        Platform::Text* count = Row(i)->m_MessageCountText.Get();
        return count->GetObject().IsActiveSelf() ? count->GetText() : "";
    }
};

TEST_F(DebugConsoleOutputTest, TheRowCapDropsTheOldestRowWhileTheLogKeepsEveryMessage)
{
    MakeConsole();
    Start();
    Console::DestroyExistingMessages();
    for (int i = 1; i <= 11; ++i)
    {
        Console::LogMessage("message " + std::to_string(i));
    }
    const auto rows = RowTexts();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "message 2");
    EXPECT_EQ(rows.back(), "message 11");
    EXPECT_EQ(NewLogEntries().size(), 11u);
    Step(); // the cleared rows go at the end of the frame
    // The rows are the panel's children, in order, named by the messages before them.
    ASSERT_EQ(content->GetChildCount(), 10u);
    EXPECT_EQ(content->GetChild(9)->GetName(),
              "Log Element " + std::to_string(Console::s_MessagesAccepted - 1));
    EXPECT_EQ(Row(9)->m_OutputText->GetText(), "message 11");
    // With the panel open: one under another from the top, 20 units each; the view shows the
    // newest.
    Tap(KeyCode::BackQuote);
    const float top = content->GetChild(0)->GetLocalPosition().y;
    EXPECT_FLOAT_EQ(top - content->GetChild(9)->GetLocalPosition().y, 180.0f);
    EXPECT_FLOAT_EQ(console->m_Components.m_ScrollRect->GetVerticalNormalizedPosition(), 0.0f);
}

TEST_F(DebugConsoleOutputTest, CollapseMergesRepeatsByTextAndSwitchingItOnClears)
{
    MakeConsole();
    console->m_Toggles.m_CollapseLog = true;
    Start();
    console->m_Toggles.ToggleCollapse(true); // switching collapse on clears the output
    EXPECT_TRUE(RowTexts().empty());

    Console::LogMessage("same");
    Console::LogMessage("same");
    Console::LogWarning("same"); // merged into the log row, which keeps its colour
    Console::LogMessage("other");
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"same", "other"}));
    EXPECT_EQ(Row(0)->m_MessageCount, 3);
    EXPECT_EQ(CountShown(0), "3");
    EXPECT_EQ(CountShown(1), "");
    EXPECT_EQ(Row(0)->m_OutputText->m_Colour, (Colour{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(NewLogEntries().size(), 4u);

    // Off: the merged rows stay merged, new ones stop merging.
    console->m_Toggles.ToggleCollapse(false);
    Console::LogMessage("same");
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"same", "other", "same"}));
    EXPECT_EQ(Row(0)->m_MessageCount, 3);
}

TEST_F(DebugConsoleOutputTest, FiltersHideTheirKindAtOnceAndKeepCommandRows)
{
    MakeConsole();
    Start();
    Tap(KeyCode::BackQuote); // open: the output is laid out at once
    Console::DestroyExistingMessages();
    Delivered delivered;
    MakeReceiver({{"go", DebugConsoleCommandType::Command}}, delivered);
    Console::LogMessage("a log");
    Console::LogWarning("a warning");
    Console::LogError("an error");
    Console::CheckCommand("go");
    const auto visible = [&]
    {
        std::string shown;
        for (std::size_t i = 0; i < Console::s_MessageElements.size(); ++i)
        {
            shown += Row(i)->GetObject().IsActiveSelf() ? "1" : "0";
        }
        return shown;
    };
    EXPECT_EQ(visible(), "1111");
    const float firstRowY = Row(0)->GetObject().GetLocalPosition().y;
    EXPECT_FLOAT_EQ(firstRowY - Row(1)->GetObject().GetLocalPosition().y, 20.0f);
    console->m_Toggles.ToggleWarnings(false);
    EXPECT_EQ(visible(), "1011");
    console->m_Toggles.ToggleMessages(false);
    console->m_Toggles.ToggleErrors(false);
    EXPECT_EQ(visible(), "0001"); // the command row stays
    console->m_Toggles.ToggleWarnings(true);
    EXPECT_EQ(visible(), "0101");
    // Hidden rows take no room: the warning row moves to the top.
    EXPECT_FLOAT_EQ(Row(1)->GetObject().GetLocalPosition().y, firstRowY);
}

TEST_F(DebugConsoleOutputTest, TheToggleWidgetsAreReadOnEnablingAndDriveTheFilters)
{
    MakeConsole();
    auto& toggles = console->m_Toggles;
    const auto widget = [&](const char* name, bool on)
    {
        auto* toggle = Make(name, panel)->AddComponent<Platform::Toggle>();
        toggle->m_IsOn = on;
        return toggle;
    };
    toggles.m_Messages = widget("Messages", true);
    toggles.m_Warnings = widget("Warnings", false);
    toggles.m_Errors = widget("Errors", true);
    toggles.m_Collapse = widget("Collapse", false);
    toggles.m_Pause = widget("Pause", true);
    Start();
    EXPECT_TRUE(toggles.m_ShowMessages);
    EXPECT_FALSE(toggles.m_ShowWarnings);
    EXPECT_FALSE(toggles.m_CollapseLog);
    EXPECT_FALSE(toggles.m_IsPaused); // pause is forced off, the widget too
    EXPECT_FALSE(toggles.m_Pause->GetIsOn());

    Console::DestroyExistingMessages();
    Console::LogWarning("hidden warning");
    EXPECT_FALSE(Row(0)->GetObject().IsActiveSelf());
    toggles.m_Warnings->SetIsOn(true); // the widget's report re-filters at once
    EXPECT_TRUE(Row(0)->GetObject().IsActiveSelf());
    toggles.m_Pause->SetIsOn(true);
    EXPECT_TRUE(Console::IsPaused());
    toggles.m_Pause->SetIsOn(false);

    // Disabled, the console no longer hears the widgets.
    consoleObject->SetActive(false);
    toggles.m_Warnings->SetIsOn(false);
    EXPECT_TRUE(toggles.m_ShowWarnings);
}

TEST_F(DebugConsoleOutputTest, PlatformLogLinesAreCapturedByTypeAndPauseLosesThemForGood)
{
    MakeConsole();
    Start();
    Console::DestroyExistingMessages();
    Log::Info("info line");
    Log::Warning("warning line");
    Log::Assert("assert line");
    Log::Error("error line");
    Log::Exception("boom");
    EXPECT_EQ(NewLogEntries(),
              (std::vector<std::string>{"log:info line", "warning:warning line", "warning:assert line",
                                        "error:error line", "error:(Exception) boom"}));
    EXPECT_EQ(Row(4)->m_OutputText->m_Colour, (Colour{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Row(1)->m_OutputText->m_Colour, (Colour{1.0f, 165.0f / 255.0f, 0.0f, 1.0f}));

    Delivered delivered;
    MakeReceiver({{"go", DebugConsoleCommandType::Command}}, delivered);
    const std::size_t before = NewLogEntries().size();
    console->m_Toggles.TogglePause(true);
    Log::Warning("lost warning");
    Console::CheckCommand("go");
    console->m_Toggles.TogglePause(false);
    const auto entries = NewLogEntries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back(), "command:(command) Executing Command 'go'");
    EXPECT_EQ(RowTexts().back(), "(command) Executing Command 'go'");

    // Disabled, the console no longer captures; its rows are gone.
    consoleObject->SetActive(false);
    EXPECT_TRUE(RowTexts().empty());
    Log::Info("after disabling");
    EXPECT_EQ(NewLogEntries().back(), "command:(command) Executing Command 'go'");
}

TEST_F(DebugConsoleOutputTest, BackgroundsCycleAcrossClearsAndARestartShowsClearedMessages)
{
    MakeConsole();
    console->m_Colours.m_BackgroundColours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    Start();
    Console::DestroyExistingMessages();
    console->m_Colours.m_BackgroundColourIndex = 0;
    Console::LogMessage("one");
    Console::LogMessage("two");
    Console::DestroyExistingMessages(); // the clear button
    EXPECT_TRUE(RowTexts().empty());
    Console::LogMessage("three");
    EXPECT_EQ(Row(0)->m_BackgroundPanel->GetColour(), (Colour{0, 0, 1, 1}));

    // Off and on again: the log is replayed into rows, up to the limit.
    console->m_LogMessageLimit = 3;
    consoleObject->SetActive(false);
    consoleObject->SetActive(true);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"one", "two", "three"}));
    // Every kept message (earlier tests' too) is made a row again, the colours cycling on from
    // the first: the first row shown is the third from the end of the log.
    const std::size_t kept = Console::s_MessageLog.Size();
    ASSERT_GE(kept, 3u);
    const std::size_t first = kept - 3;
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Row(i)->m_BackgroundPanel->GetColour(),
                  console->m_Colours.m_BackgroundColours[(first + i) % 3]);
    }

    EXPECT_THROW(console->m_Colours.GetTextColour(static_cast<DebugMessageType>(9)), std::out_of_range);
}

TEST_F(DebugConsoleOutputTest, ATemplateWithoutARowComponentIsReportedOnceAndLeavesNoRows)
{
    MakeConsole();
    Platform::SceneObject* plain = MakeInactive("Plain Row");
    console->m_Components.m_OutputElementTemplate = plain;
    Start();
    log.Clear();
    Console::LogMessage("needs a row");
    const std::string report =
        "Debug Console: OutputElementTemplate is missing the DebugOutputElement component";
    EXPECT_EQ(log.Texts(Platform::LogLevel::Error), std::vector<std::string>{report});
    // Both messages are kept; the report came back (first) as a console error of its own.
    const auto entries = NewLogEntries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "error:" + report);
    EXPECT_EQ(entries.back(), "log:needs a row");
    Step();
    EXPECT_EQ(content->GetChildCount(), 0u);
    // Enabled again, the replay stops at the first row it cannot make: one report, no loop.
    log.Clear();
    consoleObject->SetActive(false);
    consoleObject->SetActive(true);
    EXPECT_EQ(log.Texts(Platform::LogLevel::Error), std::vector<std::string>{report});
}

TEST_F(DebugConsoleOutputTest, LogOperationsWithoutAConsoleOnlyKeepTheMessage)
{
    ASSERT_FALSE(Console::s_Instance);
    Console::LogError("no console here");
    EXPECT_EQ(NewLogEntries(), std::vector<std::string>{"error:no console here"});
    EXPECT_FALSE(Console::IsPaused());
}

TEST_F(DebugConsoleOutputTest, TheTesterWritesItsThreeMessagesFromTheDigitKeys)
{
    auto* tester = MakeInactive("Tester")->AddComponent<Corvane::DebugConsole::DebugConsoleTester>();
    tester->GetObject().SetActive(true);
    Tap(KeyCode::Alpha7);
    EXPECT_TRUE(NewLogEntries().empty()); // off by default
    tester->m_LogTestMessages = true;
    Tap(KeyCode::Alpha7);
    Tap(KeyCode::Alpha8);
    Tap(KeyCode::Alpha9);
    EXPECT_EQ(NewLogEntries(), (std::vector<std::string>{"log:This is a test LOG message",
                                                         "warning:This is a test WARNING message",
                                                         "error:This is a test ERROR message"}));
}

TEST_F(DebugConsoleOutputTest, SteadyMessagesAtTheCapReuseTheirStorage)
{
    MakeConsole();
    Start();
    const std::string line = "a line that is long enough not to fit in a short string";
    for (std::size_t i = 0; i < Console::kMessageLogLimit + 20; ++i)
    {
        Console::LogMessage(line);
    }
    TestSupport::AllocationCounter allocations;
    for (int i = 0; i < 200; ++i)
    {
        Console::LogMessage(line);
    }
    // The rows taken over keep their storage, their new names ("Log Element 1234") included.
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(RowTexts().size(), 10u);
    EXPECT_EQ(Console::s_MessageLog.Size(), Console::kMessageLogLimit);
}

} // namespace
