// The debug console of the shipped core scene driving the shipped lesson: opened with its key,
// commands typed, their effects and the rows seen, closed again.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/LessonRunner.h"
#include "framework/debug/DebugConsole.h"
#include "lesson/SelectionController.h"
#include "lesson/TrussPlacementController.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"

using Corvane::DebugConsole::DebugConsole;
using Platform::KeyCode;

namespace
{

class ConsoleInLessonTest : public ::testing::Test
{
protected:
    ConsoleInLessonTest() : runner(TRUSS_CONTENT_DIR)
    {
        runner.Start();
        auto input = std::make_unique<Platform::ScriptedInput>();
        script = input.get();
        runner.GetWorld().GetInput().SetSource(std::move(input));
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            time += 1.0 / 60.0;
            ASSERT_TRUE(runner.StepLesson(time, 1.0f / 60.0f, Platform::IdentityRotation()));
        }
    }
    void Tap(KeyCode key)
    {
        script->TapKey(runner.GetWorld().Time().frameCount + 1, key);
        Step(2);
    }
    // The texts of the rows on screen, oldest first.
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> texts;
        for (const auto& row : DebugConsole::s_MessageElements)
        {
            texts.push_back(row->m_OutputText->GetText());
        }
        return texts;
    }
    static bool Shows(const std::string& text)
    {
        const auto rows = Rows();
        return std::find(rows.begin(), rows.end(), text) != rows.end();
    }

    TrussTrainer::LessonRunner runner;
    Platform::ScriptedInput* script = nullptr;
    double time = 0.0;
};

TEST_F(ConsoleInLessonTest, ATesterOpensTheConsoleDrivesTheLessonAndClosesIt)
{
    DebugConsole* console = DebugConsole::s_Instance.Get();
    ASSERT_NE(console, nullptr);
    Platform::SceneObject* panel = console->m_Components.m_MainPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsActiveSelf()); // closed at the start
    // The start-up's log is already there, shown as rows.
    EXPECT_FALSE(Rows().empty());

    Tap(KeyCode::BackQuote);
    EXPECT_TRUE(console->m_IsPanelOpen);
    EXPECT_TRUE(panel->IsActiveInHierarchy());

    // Typed on the keyboard into the focused command line, then Return.
    EXPECT_TRUE(console->m_Components.m_InputField->IsFocused());
    script->TypeText(runner.GetWorld().Time().frameCount + 1, "dwell 0.5");
    Step(1);
    EXPECT_EQ(console->GetInputText(), "dwell 0.5");
    Tap(KeyCode::Return);
    EXPECT_EQ(console->GetInputText(), ""); // emptied, and focused again for the next line
    EXPECT_TRUE(console->m_Components.m_InputField->IsFocused());
    EXPECT_TRUE(Shows("(float) Executing Command 'dwell' with a value of '0.5'"));
    TrussPlacementController* roof = runner.GetAssessment();
    ASSERT_NE(roof, nullptr);
    for (const auto& piece : roof->m_TrussPieceController)
    {
        EXPECT_FLOAT_EQ(piece->m_SelectionController->m_SelectionLength, 0.5f);
    }
    const auto rows = Rows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const std::string& row)
                            { return row.starts_with("<LessonCommands> Dwell length 0.5 s on "); }));
    console->OnInputSubmitted("dwell 2");
    EXPECT_FLOAT_EQ(roof->m_TrussPieceController.front()->m_SelectionController->m_SelectionLength, 2.0f);
    console->OnInputSubmitted("dwell -1");
    EXPECT_EQ(Rows().back(), "<LessonCommands> A dwell length must be a positive number of seconds, not -1");
    EXPECT_FLOAT_EQ(roof->m_TrussPieceController.front()->m_SelectionController->m_SelectionLength, 2.0f);

    // Before the skip the assessment's pieces cannot be chosen; after it they can.
    EXPECT_FALSE(roof->m_TrussPieceController.front()->m_SelectionController->m_Interactable);
    console->OnInputSubmitted("assess");
    Step();
    EXPECT_TRUE(roof->m_TrussPieceController.front()->m_SelectionController->m_Interactable);
    EXPECT_TRUE(Shows("<LessonCommands> Practice skipped: the assessment is open"));

    const int submissions = runner.GetSubmissionCount();
    console->OnInputSubmitted("submit");
    EXPECT_EQ(runner.GetSubmissionCount(), submissions + 1);
    EXPECT_EQ(Rows().back(), "<LessonCommands> Assessment submitted with 0 placements");

    console->OnInputSubmitted("stereo"); // no view in a headless run
    EXPECT_EQ(Rows().back(), "<LessonCommands> No view to switch: nothing is drawn in this run");
    console->OnInputSubmitted("teleport 3");
    EXPECT_EQ(Rows().back(), "Command not recognised or unavailable in current scene 'teleport'");

    // Escape is the console's while it is open: the line empties and the lesson goes on.
    console->SetInputText("half");
    Tap(KeyCode::Escape);
    EXPECT_EQ(console->GetInputText(), "");

    // Up brings the last line back; closing discards it and hides the panel.
    Tap(KeyCode::UpArrow);
    EXPECT_EQ(console->GetInputText(), "teleport 3");
    Tap(KeyCode::BackQuote);
    EXPECT_FALSE(panel->IsActiveSelf());
    EXPECT_EQ(console->GetInputText(), "");
    EXPECT_EQ(runner.GetFirstError(), "");
}

namespace fs = std::filesystem;

// The screenshots a windowed run under a virtual display saved after typing `line` into its
// console (the key, the text and Return arrive as the window's own keyboard events).
std::vector<fs::path> ScreenshotsAfterTyping(const std::string& line)
{
    const fs::path folder =
        fs::temp_directory_path() / ("truss-console-window-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string command = "XDG_PICTURES_DIR='" + folder.string() +
                                "' ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' '" +
                                TRUSS_TRAINER_EXE + "' --data-dir '" + folder.string() +
                                "' window --size 640x360 --frames 60 --type-console '" + line + "' 2>'" +
                                (folder / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream err(folder / "err.txt");
    const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
    std::vector<fs::path> shots;
    if (fs::is_directory(folder / "Truss"))
    {
        for (const auto& entry : fs::directory_iterator(folder / "Truss"))
        {
            shots.push_back(entry.path());
        }
    }
    fs::remove_all(folder);
    return shots;
}

TEST(ConsoleInWindow, ACommandTypedOnTheWindowsKeyboardReachesTheLesson)
{
    EXPECT_EQ(ScreenshotsAfterTyping("screenshot").size(), 1u);
    EXPECT_TRUE(ScreenshotsAfterTyping("screenshots").empty()); // not a command: nothing is saved
}

} // namespace
