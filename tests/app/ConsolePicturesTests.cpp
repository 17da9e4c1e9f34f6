// Pictures of the debug console over the shipped lesson and of the example on-screen keyboard,
// drawn headless. With TRUSS_DOC_PICTURES set to a folder they are written there (the
// documentation's pictures come from scripts/make-doc-pictures.sh this way).

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/LessonRunner.h"
#include "framework/debug/DebugConsole.h"
#include "framework/ui/KeyboardPopup.h"
#include "platform/input/Input.h"
#include "platform/io/Files.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

using Corvane::DebugConsole::DebugConsole;
using Corvane::UI::KeyboardPopup;

namespace
{

constexpr std::int32_t kWidth = 960;
constexpr std::int32_t kHeight = 540;

struct View
{
    std::vector<std::uint8_t> rgba;
    // The brightest channel of the pixel at (x, y) from the top left.
    int Brightest(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return std::max({rgba[i], rgba[i + 1], rgba[i + 2]});
    }
};

View Read(Platform::RenderDevice& device, const std::string& name)
{
    View view;
    device.ReadViewPixels(view.rgba);
    if (const char* folder = std::getenv("TRUSS_DOC_PICTURES"))
    {
        Platform::WriteFileBytes(std::string(folder) + "/" + name + ".png",
                                 Platform::EncodePng(kWidth, kHeight, view.rgba));
    }
    return view;
}

TEST(ConsolePictures, TheOpenConsoleCoversTheTopOfTheLessonWithItsRows)
{
    Platform::HeadlessContext context;
    TrussTrainer::LessonRunner runner(TRUSS_CONTENT_DIR);
    runner.Start();
    Platform::RenderDevice device({TRUSS_CONTENT_DIR, {}});
    device.SetViewSize(kWidth, kHeight);
    device.View().m_Stereo = false; // the desktop window's view
    device.MakeActive();
    auto input = std::make_unique<Platform::ScriptedInput>();
    Platform::ScriptedInput* script = input.get();
    runner.GetWorld().GetInput().SetSource(std::move(input));
    double time = 0.0;
    const auto step = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            time += 1.0 / 60.0;
            ASSERT_TRUE(runner.StepLesson(time, 1.0f / 60.0f, Platform::IdentityRotation()));
        }
    };
    step(1);
    const View closed = Read(device, "console-closed");

    script->TapKey(runner.GetWorld().Time().frameCount + 1, Platform::KeyCode::BackQuote);
    step(2);
    DebugConsole* console = DebugConsole::s_Instance.Get();
    ASSERT_NE(console, nullptr);
    for (const char* line : {"dwell 1.5", "assess", "submit", "teleport 3"})
    {
        console->OnInputSubmitted(line);
    }
    console->SetInputText("stereo fa"); // a line half typed
    step(1);
    const View open = Read(device, "console");

    // The stereo view: the console's canvas is scaled into each eye (960 of 2400 units: 0.4 of the
    // view's width), clear of the lens's edges, its command line across each eye's middle.
    Platform::SceneObject& canvas = console->GetObject();
    EXPECT_FLOAT_EQ(canvas.GetLocalScale().x, 1.0f);
    device.View().m_Stereo = true;
    step(1);
    EXPECT_FLOAT_EQ(canvas.GetLocalScale().x, 0.4f);
    const View stereo = Read(device, "console-stereo");
    device.View().m_Stereo = false;
    step(1);
    EXPECT_FLOAT_EQ(canvas.GetLocalScale().x, 1.0f);
    Platform::RenderDevice::Deactivate();
    for (const int eyeCentre : {kWidth / 4, kWidth * 3 / 4})
    {
        EXPECT_GT(stereo.Brightest(eyeCentre, 236), 150) << "the command line in the eye at " << eyeCentre;
    }

    // Inside the panel, between the command line and the toggles: the panel's dark colour,
    // where the lesson showed before.
    EXPECT_LT(open.Brightest(480, 219), 40);
    EXPECT_NE(closed.Brightest(480, 219), open.Brightest(480, 219));
    // The newest row, at the bottom of the output, is text on a row background: some bright
    // pixels (the letters) along it.
    int bright = 0;
    for (int x = 20; x < 940; ++x)
    {
        bright += open.Brightest(x, 166) > 150 ? 1 : 0;
    }
    EXPECT_GT(bright, 20);
    // The output is clipped to its view: nothing of the older rows shows above the panel.
    EXPECT_EQ(closed.Brightest(480, 40), open.Brightest(480, 40));
}

class KeyboardPictureTest : public TestSupport::WorldFixture
{
};

TEST_F(KeyboardPictureTest, TheExampleKeyboardTypesThroughItsKeysAndSuggests)
{
    Platform::HeadlessContext context;
    Platform::Scene* keyboardScene =
        LoadSceneFile("Keyboard", std::string(TRUSS_CONTENT_DIR) + "/../docs/examples/keyboard.scene.json");
    ASSERT_NE(keyboardScene, nullptr);
    KeyboardPopup* keyboard = KeyboardPopup::s_Instance.Get();
    ASSERT_NE(keyboard, nullptr);
    const std::vector<std::string> commands = {"assess", "dwell 1.5", "stereo", "stereo false", "submit"};
    keyboard->ShowAlphanumericKeyboard(nullptr, &commands);

    // Presses the key labelled `label` on the layout shown now.
    const auto press = [&](const std::string& label)
    {
        Platform::SceneObject* found = nullptr;
        for (const char* layout : {"Uppercase", "Lowercase", "Numerical"})
        {
            Platform::SceneObject* parent = keyboardScene->FindObject(layout);
            if (parent && parent->IsActiveSelf())
            {
                found = parent->Find("Key " + label);
            }
            if (found)
            {
                break;
            }
        }
        if (!found)
        {
            found = keyboardScene->FindObject("Key " + label);
        }
        ASSERT_NE(found, nullptr) << label;
        found->GetComponent<Platform::Button>()->Click();
    };
    press("S");
    EXPECT_TRUE(keyboardScene->FindObject("Lowercase")->IsActiveSelf()); // a capital leads to lowercase
    press("t");
    press("e");
    EXPECT_EQ(keyboard->m_CurrentText, "Ste");
    EXPECT_EQ(keyboard->m_CurrentAutoCompleteOptions, (std::vector<std::string>{"stereo", "stereo false"}));
    EXPECT_EQ(keyboardScene->FindObject("Preview")->GetComponent<Platform::Text>()->GetText(), "Ste");
    press("space");
    EXPECT_TRUE(keyboardScene->FindObject("Uppercase")->IsActiveSelf());
    press("delete");
    EXPECT_EQ(keyboard->m_CurrentText, "Ste");

    Platform::RenderDevice device({TRUSS_CONTENT_DIR, {}});
    device.SetViewSize(kWidth, kHeight);
    device.MakeActive();
    Step();
    const View view = Read(device, "keyboard");
    Platform::RenderDevice::Deactivate();
    // The first suggestion slot's blue, above the keys; the panel's dark grey between keys.
    const std::size_t slot = (static_cast<std::size_t>(270 + 110 - 88) * kWidth + 330) * 4;
    EXPECT_GT(view.rgba[slot + 2], view.rgba[slot]);
    EXPECT_LT(view.Brightest(480 + 255, 270 + 110), 70);
}

} // namespace
