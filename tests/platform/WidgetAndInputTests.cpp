/*
 * Tests the fill amount of images, the nesting of canvas groups, the conditions for a button
 * click, and the keyboard and mouse state of a frame. The widget tests build small object trees in
 * the fixture's world and ask the components directly. The input tests put a scripted source into
 * the world's Input, schedule events by frame number, and then step the world. What Input reports
 * belongs to the frame just stepped, so the events must be scheduled before the step that reaches
 * their frame.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

using WidgetTest = TestSupport::WorldFixture;

TEST_F(WidgetTest, ImageFillAmountIsClamped)
{
    auto* image = Make("Image")->AddComponent<Image>();
    const std::vector<std::pair<float, float>> cases = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f},
                                                        {1.0f, 1.0f},  {1.7f, 1.0f}, {1e9f, 1.0f}};
    for (const auto& [set, expected] : cases)
    {
        image->SetFillAmount(set);
        EXPECT_EQ(image->GetFillAmount(), expected) << set;
    }
    // Here the values come from scene text and not through a call of SetFillAmount in the test:
    // 2.5 must end as 1 and -1 as 0.
    Scene* s = LoadSceneText("Ui", R"({"objects": [
        {"name": "Over", "components": [{"type": "Image", "fields": {"m_FillAmount": 2.5}}]},
        {"name": "Under", "active": false, "components": [{"type": "Image", "fields": {"m_FillAmount": -1}}]}]})");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FindObject("Over")->GetComponent<Image>()->GetFillAmount(), 1.0f) << "loaded values too";
    EXPECT_EQ(s->FindObject("Under")->GetComponent<Image>()->GetFillAmount(), 0.0f)
        << "also on an object that has not been active yet";
}

TEST_F(WidgetTest, CanvasGroupsCombineDownTheHierarchy)
{
    SceneObject* top = Make("Top");
    SceneObject* middle = Make("Middle", top);
    SceneObject* bottom = Make("Bottom", middle);
    auto* topGroup = top->AddComponent<CanvasGroup>();
    auto* middleGroup = middle->AddComponent<CanvasGroup>();
    auto* bottomGroup = bottom->AddComponent<CanvasGroup>();
    topGroup->SetAlpha(0.5f);
    middleGroup->SetAlpha(0.5f);
    // An alpha above 1 is clamped when set, so the product down the tree is 0.5 * 0.5 * 1 = 0.25.
    bottomGroup->SetAlpha(2.0f);
    EXPECT_EQ(bottomGroup->m_Alpha, 1.0f);
    EXPECT_FLOAT_EQ(bottomGroup->GetAlphaInHierarchy(), 0.25f);
    EXPECT_TRUE(bottomGroup->IsInteractableInHierarchy());

    topGroup->m_Interactable = false;
    EXPECT_FALSE(bottomGroup->IsInteractableInHierarchy()) << "a group two levels up blocks";
    EXPECT_FALSE(middleGroup->IsInteractableInHierarchy());
    middleGroup->m_IgnoreParentGroups = true;
    EXPECT_TRUE(bottomGroup->IsInteractableInHierarchy())
        << "a group that ignores its parents stops the chain";
    // With the middle group ignoring its parents, the top group's 0.5 drops out of the product:
    // 0.5 * 1 = 0.5.
    EXPECT_FLOAT_EQ(bottomGroup->GetAlphaInHierarchy(), 0.5f);
    middleGroup->m_IgnoreParentGroups = false;
    // The chain reaches the top group again, whose m_Interactable is still false. Only its being
    // disabled lets the bottom group be interactable.
    topGroup->SetEnabled(false);
    EXPECT_TRUE(bottomGroup->IsInteractableInHierarchy()) << "a disabled group has no say";
    bottomGroup->m_Interactable = false;
    EXPECT_FALSE(bottomGroup->IsInteractableInHierarchy());
}

TEST_F(WidgetTest, AButtonClicksOnlyWhenInteractable)
{
    SceneObject* panel = Make("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* button = Make("Button", panel)->AddComponent<Button>();
    int clicks = 0;
    // The listener is given the address of this lambda, so it has to be a named local that lives
    // as long as the button is clicked.
    auto count = [&] { ++clicks; };
    button->m_OnClick.AddListener(EventHook<>::Handler::Functor(&count));

    struct Case
    {
        const char* what;
        bool interactable;
        bool enabled;
        bool active;
        bool groupInteractable;
        bool clicks;
    };
    const std::vector<Case> cases = {
        {"interactable", true, true, true, true, true},
        {"not interactable", false, true, true, true, false},
        {"disabled", true, false, true, true, false},
        {"inactive", true, true, false, true, false},
        {"under a group that is not interactable", true, true, true, false, false},
    };
    // Each case sets all four conditions and resets the counter, so nothing carries over from the
    // case before and the order of the cases does not matter.
    for (const Case& c : cases)
    {
        button->SetInteractable(c.interactable);
        button->SetEnabled(c.enabled);
        button->GetObject().SetActive(c.active);
        group->m_Interactable = c.groupInteractable;
        clicks = 0;
        button->Click();
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.what;
        EXPECT_EQ(button->IsInteractable(), c.clicks) << c.what;
    }
}

// --- Input -----------------------------------------------------------------------------------

class InputTest : public TestSupport::WorldFixture
{
protected:
    // The world's Input takes ownership of the source; the raw pointer is kept only to add events
    // to the script. It must not be used once another source has been set.
    InputTest()
    {
        auto source = std::make_unique<ScriptedInput>();
        script = source.get();
        world.GetInput().SetSource(std::move(source));
    }
    ScriptedInput* script = nullptr;
};

TEST_F(InputTest, KeyDownAndUpHoldOnlyForTheFrameOfTheChange)
{
    script->PressKey(2, KeyCode::Space);
    script->ReleaseKey(4, KeyCode::Space);
    script->TapKey(6, KeyCode::A);
    struct Expect
    {
        bool held;
        bool down;
        bool up;
    };
    // Row i is the state after step i + 1. The press at frame 2 shows in the second row as held
    // and down, and the third row keeps only held. The release at frame 4 shows in the fourth row
    // as up, with held already false.
    const std::vector<Expect> space = {{false, false, false}, {true, true, false},   {true, false, false},
                                       {false, false, true},  {false, false, false}, {false, false, false},
                                       {false, false, false}};
    // A tap at frame 6 counts as held and down in that frame and as up in the next, so it takes
    // two rows.
    const std::vector<Expect> a = {{false, false, false}, {false, false, false}, {false, false, false},
                                   {false, false, false}, {false, false, false}, {true, true, false},
                                   {false, false, true}};
    const Input& input = world.GetInput();
    for (std::size_t i = 0; i < space.size(); ++i)
    {
        Step();
        const std::uint64_t frame = world.Time().frameCount;
        EXPECT_EQ(input.GetKey(KeyCode::Space), space[i].held) << "frame " << frame;
        EXPECT_EQ(input.GetKeyDown(KeyCode::Space), space[i].down) << "frame " << frame;
        EXPECT_EQ(input.GetKeyUp(KeyCode::Space), space[i].up) << "frame " << frame;
        EXPECT_EQ(input.GetKey(KeyCode::A), a[i].held) << "frame " << frame;
        EXPECT_EQ(input.GetKeyDown(KeyCode::A), a[i].down) << "frame " << frame;
        EXPECT_EQ(input.GetKeyUp(KeyCode::A), a[i].up) << "frame " << frame;
        EXPECT_EQ(input.AnyKeyDown(), space[i].down || a[i].down) << "frame " << frame;
        EXPECT_FALSE(input.GetKey(KeyCode::B));
    }
}

// Press and release fall in the same frame, so down and up are both true while held is false. Code
// that looks only at GetKey would miss such a tap.
TEST_F(InputTest, ATapShorterThanAFrameIsStillSeen)
{
    script->PressKey(2, KeyCode::Return);
    script->ReleaseKey(2, KeyCode::Return);
    script->ReleaseKey(3, KeyCode::Return); // releasing a key that is up changes nothing
    const Input& input = world.GetInput();
    Step(2);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(input.GetKey(KeyCode::Return));
    EXPECT_TRUE(input.AnyKeyDown());
    Step();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Return));
    EXPECT_FALSE(input.GetKeyUp(KeyCode::Return));
}

// Moves scheduled for the same frame add up: (3, -1) and (1, 0.5) give (4, -0.5) in frame 2. A
// frame without a move reports zero and does not repeat the last motion.
TEST_F(InputTest, MouseAxesReportThisFramesMotion)
{
    script->MoveMouse(2, {3, -1});
    script->MoveMouse(2, {1, 0.5f});
    script->MoveMouse(3, {-2, 2});
    const std::vector<Vec2> expected = {{0, 0}, {4, -0.5f}, {-2, 2}, {0, 0}};
    for (const Vec2& e : expected)
    {
        Step();
        EXPECT_EQ(world.GetInput().GetAxis("Mouse X"), e.x) << "frame " << world.Time().frameCount;
        EXPECT_EQ(world.GetInput().GetAxis("Mouse Y"), e.y) << "frame " << world.Time().frameCount;
        EXPECT_EQ(world.GetInput().GetAxis("Horizontal"), 0.0f);
    }
    // The position is the sum of all the motion so far: 4 - 2 = 2 across and -0.5 + 2 = 1.5 along
    // y.
    EXPECT_EQ(world.GetInput().GetMousePosition(), Vec2(2, 1.5f));

    world.GetInput().SetSource(nullptr); // back to a silent source
    Step();
    EXPECT_EQ(world.GetInput().GetAxis("Mouse X"), 0.0f);
}

} // namespace
