// The shipped core scene's console on a phone's touch screen: a three-finger tap opens it (the
// page taps the console's key for it), the on-screen keyboard slides up for its command line,
// its keys and suggestions type into the line and its Return runs it; closing hides the keyboard.
// In the window (no touch screen) the keyboard stays away.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/LessonRunner.h"
#include "framework/debug/DebugConsole.h"
#include "framework/ui/KeyboardPopup.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/TouchScreenInput.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "support/AllocationCounter.h"

using Corvane::DebugConsole::DebugConsole;
using Corvane::UI::KeyboardPopup;

namespace
{

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

class ConsoleOnTouchScreen : public ::testing::Test
{
protected:
    ConsoleOnTouchScreen() : m_Runner(TRUSS_CONTENT_DIR)
    {
        Platform::Screen::SetSize(kScreenWidth, kScreenHeight);
        m_Runner.Start();
    }
    ~ConsoleOnTouchScreen() override { Platform::Screen::SetSize(1920, 1080); }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_Time += 1.0 / 60.0;
            ASSERT_TRUE(m_Runner.StepLesson(m_Time, 1.0f / 60.0f, Platform::IdentityRotation()));
        }
    }

    Platform::TouchScreenInput& UseTouchScreen()
    {
        auto input = std::make_unique<Platform::TouchScreenInput>();
        Platform::TouchScreenInput& screen = *input;
        m_Runner.GetWorld().GetInput().SetSource(std::move(input));
        return screen;
    }

    // Three fingers down and up, as the page passes them; the page taps the console's key for
    // the finished gesture.
    static void ThreeFingerTap(Platform::TouchScreenInput& screen)
    {
        for (int finger = 1; finger <= 3; ++finger)
        {
            screen.Touches().Begin(finger, {300.0f + 100.0f * static_cast<float>(finger), 360.0f});
        }
        for (int finger = 1; finger <= 3; ++finger)
        {
            screen.Touches().End(finger, {300.0f + 100.0f * static_cast<float>(finger), 360.0f});
        }
        ASSERT_EQ(screen.Touches().TakeFinishedGesture(), 3);
        screen.TapKey(Platform::KeyCode::BackQuote);
    }

    // A finger's tap on the middle of `object` of a screen-space canvas, held for a frame.
    void Tap(Platform::TouchScreenInput& screen, Platform::SceneObject* object)
    {
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->IsActiveInHierarchy()) << object->GetName();
        const Platform::SceneObject* canvas = object;
        while (canvas && !canvas->GetComponent<Platform::Canvas>())
        {
            canvas = canvas->GetParent();
        }
        ASSERT_NE(canvas, nullptr);
        const Platform::Vec3 offset = object->GetPosition() - canvas->GetPosition();
        const Platform::Vec2 at{kScreenWidth / 2.0f + offset.x, kScreenHeight / 2.0f - offset.y};
        screen.Touches().Begin(++m_Finger, at);
        Step();
        screen.Touches().End(m_Finger, at);
        Step();
    }

    Platform::SceneObject* Key(const std::string& path)
    {
        return KeyboardPopup::s_Instance->GetObject().Find("Panel/" + path);
    }

    TrussTrainer::LessonRunner m_Runner;
    double m_Time = 0.0;
    std::int64_t m_Finger = 10;
};

TEST_F(ConsoleOnTouchScreen, TheKeyboardTypesAndRunsACommandAndHidesWithTheConsole)
{
    Platform::TouchScreenInput& screen = UseTouchScreen();
    Step();
    ThreeFingerTap(screen);
    Step(20); // the keyboard's slide takes a quarter of a second
    DebugConsole* console = DebugConsole::s_Instance.Get();
    KeyboardPopup* keyboard = KeyboardPopup::s_Instance.Get();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(console->m_IsPanelOpen);
    ASSERT_TRUE(keyboard->m_IsShown) << "opening the console focuses its line, which opens the keyboard";
    EXPECT_EQ(keyboard->m_CurrentInputField.Get(), console->m_Components.m_InputField.Get());
    EXPECT_TRUE(Key("Uppercase")->IsActiveSelf());
    // On an empty line the first three registered commands are offered, each once (the lesson
    // registers "dwell" for whole and decimal values).
    EXPECT_EQ(keyboard->m_CurrentAutoCompleteOptions,
              (std::vector<std::string>{"dwell", "assess", "submit"}));
    {
        // A finger resting on a key while the open console and the keyboard wait: nothing
        // allocates.
        screen.Touches().Begin(99, {640.0f, 600.0f});
        Step(2);
        const TestSupport::AllocationCounter allocations;
        Step(30);
        EXPECT_EQ(allocations.Count(), 0u);
        screen.Touches().Cancel(99);
        Step();
    }

    Tap(screen, Key("Uppercase/Key abc"));
    Tap(screen, Key("Lowercase/Key s"));
    Tap(screen, Key("Lowercase/Key u"));
    EXPECT_EQ(console->GetInputText(), "su");
    // The registered commands are the suggestions, each once.
    ASSERT_EQ(keyboard->m_CurrentAutoCompleteOptions, (std::vector<std::string>{"submit"}));
    Tap(screen, Key("Suggestion 1"));
    EXPECT_EQ(console->GetInputText(), "submit");
    EXPECT_EQ(m_Runner.GetSubmissionCount(), 0);
    Tap(screen, Key("Key return"));
    EXPECT_EQ(m_Runner.GetSubmissionCount(), 1) << "Return ran the line";
    EXPECT_EQ(console->GetInputText(), "");
    EXPECT_EQ(keyboard->m_CurrentText, "") << "the keyboard follows the emptied line";

    // A space, then a capital: the keyboard's own layout rules hold on the console's line.
    Tap(screen, Key("Key space"));
    EXPECT_TRUE(Key("Uppercase")->IsActiveSelf());
    Tap(screen, Key("Key delete"));
    EXPECT_EQ(console->GetInputText(), "");

    ThreeFingerTap(screen);
    Step(20);
    EXPECT_FALSE(console->m_IsPanelOpen);
    EXPECT_FALSE(keyboard->m_IsShown);
    EXPECT_FALSE(keyboard->GetObject().Find("Panel")->IsActiveSelf()) << "the keyboard slid away";
}

TEST_F(ConsoleOnTouchScreen, InTheWindowTheConsoleOpensWithoutTheKeyboard)
{
    auto input = std::make_unique<Platform::ScriptedInput>();
    Platform::ScriptedInput* script = input.get();
    m_Runner.GetWorld().GetInput().SetSource(std::move(input));
    Step();
    script->TapKey(m_Runner.GetWorld().Time().frameCount + 1, Platform::KeyCode::BackQuote);
    Step(20);
    ASSERT_TRUE(DebugConsole::s_Instance->m_IsPanelOpen);
    EXPECT_FALSE(KeyboardPopup::s_Instance->m_IsShown);
}

} // namespace
