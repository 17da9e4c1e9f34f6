/*
 * Checks a sliding popup panel and a set of small UI helpers by stepping the world with chosen
 * frame lengths and comparing the state afterwards. PopupTest shares one panel on a 960 by 540
 * screen, so its positions can be worked out by hand, while the helper tests build what they need
 * in the plain world fixture. Components whose settings must be in place when they wake are added
 * to inactive objects, wired and then activated. The screen size outlives a single test, so tests
 * that change it finish at 1920 by 1080.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/PopupManager.h"
#include "framework/ui/StaticDataAssets.h"
#include "framework/ui/UiHelpers.h"
#include "platform/app/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

class PopupTest : public TestSupport::WorldFixture
{
protected:
    PopupTest()
    {
        Screen::SetSize(960, 540);
        panel = Make("Keyboard Panel");
        rect = panel->AddComponent<RectTransform>();
        popup = Make("Popup")->AddComponent<Corvane::UI::PopupManager>();
        popup->m_MainObject = panel;
        popup->m_ParentRectTransform = rect;
        popup->m_Height = 400.0f;
    }
    ~PopupTest() override { Screen::SetSize(1920, 1080); }
    // Gives the height the panel has risen above its hidden position. The bottom edge of the
    // screen is 270 below the centre and the panel's middle is 200 above its own bottom, so fully
    // shown is y = -70. Fully hidden is one panel height lower, at -470, and the result runs from
    // 0 to 400.
    float Raised() const { return panel->GetLocalPosition().y - (200.0f - 270.0f - 400.0f); }

    SceneObject* panel = nullptr;
    RectTransform* rect = nullptr;
    Corvane::UI::PopupManager* popup = nullptr;
};

TEST_F(PopupTest, SlidesWithTheEasedCurveAndActivatesAtTheEnds)
{
    Step(3, 0.1f);
    EXPECT_TRUE(panel->IsActiveSelf()) << "a panel never shown keeps its authored active state";
    EXPECT_EQ(popup->m_CurrentShownCount, 0.0f);
    // Switched off by hand so that the first check in the loop proves that showing the panel
    // activates it.
    panel->SetActive(false);
    popup->SetShown(true);
    struct Moment
    {
        float delta;
        float progress;
        float raised; // share of the height
    };
    // 3t² − 2t³: 0.25 → 5/32, 0.5 → 1/2; one second in all.
    const std::vector<Moment> moments = {
        {0.25f, 0.25f, 5.0f / 32.0f}, {0.25f, 0.5f, 0.5f}, {0.5f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f}};
    for (const Moment& m : moments)
    {
        Step(1, m.delta);
        EXPECT_TRUE(panel->IsActiveSelf());
        EXPECT_FLOAT_EQ(popup->m_CurrentShownCount, m.progress);
        EXPECT_NEAR(Raised(), m.raised * 400.0f, 1e-3f) << m.progress;
    }
    EXPECT_EQ(rect->GetSize(), Vec2(960.0f, 400.0f)) << "screen width in pixels without a scaler";
    EXPECT_FLOAT_EQ(panel->GetLocalPosition().y, 200.0f - 270.0f) << "its bottom on the screen's bottom";

    world.SetTimeScale(0.0f);
    // The popup was shown, so the toggle asks it to hide. The request outlasts the frozen frames
    // and is what moves the panel once time runs again.
    popup->DebugToggle();
    Step(5, 0.1f);
    EXPECT_EQ(popup->m_CurrentShownCount, 1.0f) << "time scale 0: nothing moves";
    world.SetTimeScale(1.0f);
    // Hiding runs the same one-second count backwards: 1 - 0.75 = 0.25.
    Step(1, 0.75f);
    EXPECT_FLOAT_EQ(popup->m_CurrentShownCount, 0.25f);
    // The new direction continues from the current progress without a jump, so another 0.25 s
    // gives 0.5.
    popup->SetShown(true); // reversed half-way
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(popup->m_CurrentShownCount, 0.5f);
    popup->SetShown(false);
    // Exactly the remaining 0.5 s, so progress reaches 0 in this frame and the panel is switched
    // off within it.
    Step(1, 0.5f);
    EXPECT_FALSE(panel->IsActiveSelf()) << "deactivated when it is fully gone";
    const float hiddenY = panel->GetLocalPosition().y;
    Step(1, 0.5f);
    EXPECT_EQ(panel->GetLocalPosition().y, hiddenY) << "a hidden panel is not moved";
}

TEST_F(PopupTest, ACanvasScalerConvertsPixelsToCanvasUnits)
{
    auto* scaler = Make("Canvas")->AddComponent<CanvasScaler>();
    scaler->m_ReferenceResolution = {1920.0f, 1080.0f};
    popup->m_CanvasScaler = scaler;
    popup->SetShown(true);
    // One second is the whole slide, so the checks below see the end position.
    Step(1, 1.0f);
    EXPECT_EQ(rect->GetSize(), Vec2(1920.0f, 400.0f)) << "s = 1920 / 960 = 2";
    // The 540 pixel screen height counts as 1080 canvas units, half of which is 540, giving y =
    // -340. The popup's own height of 400 is already in canvas units and is not scaled.
    EXPECT_FLOAT_EQ(panel->GetLocalPosition().y, 200.0f - 540.0f) << "the screen height enters doubled";
    popup->m_AnimationLength = 0.0f;
    popup->SetShown(false);
    Step(1, 0.01f);
    EXPECT_FALSE(panel->IsActiveSelf()) << "no length: the slide is instant";
}

using HelpersTest = TestSupport::WorldFixture;

TEST_F(HelpersTest, GroupsApplyToEveryMember)
{
    auto* buttons = Make("Buttons")->AddComponent<ButtonGroup>();
    auto* images = Make("Images")->AddComponent<ImageGroup>();
    auto* objects = Make("Objects")->AddComponent<SceneObjectGroup>();
    std::vector<SceneObject*> made;
    // Two members, so that a group acting on its first entry alone would fail the checks.
    for (int i = 0; i < 2; ++i)
    {
        SceneObject* o = Make("Member " + std::to_string(i));
        made.push_back(o);
        buttons->m_Buttons.push_back(o->AddComponent<Button>());
        images->m_Images.push_back(o->AddComponent<Image>());
        objects->m_SceneObjects.push_back(o);
    }
    buttons->SetInteractable(false);
    buttons->SetEnabled(false);
    images->SetRaycastTargets(false);
    images->SetEnabled(false);
    for (SceneObject* o : made)
    {
        EXPECT_FALSE(o->GetComponent<Button>()->m_Interactable);
        EXPECT_FALSE(o->GetComponent<Button>()->IsEnabled());
        EXPECT_FALSE(o->GetComponent<Image>()->m_RaycastTarget);
        EXPECT_FALSE(o->GetComponent<Image>()->IsEnabled());
    }
    objects->SetActive(false);
    EXPECT_FALSE(made[1]->IsActiveSelf());
    // The group's list empties at once, while the absence of the objects themselves is checked
    // only after the next step.
    objects->Destroy();
    EXPECT_TRUE(objects->m_SceneObjects.empty());
    objects->SetActive(true); // nothing left to act on
    Step();
    EXPECT_EQ(scene->FindObject("Member 0"), nullptr);
}

TEST_F(HelpersTest, SpriteMatcherMirrorsTheShownSpriteAndTheLastMatchWins)
{
    auto* a = world.Assets().Create<Sprite>("a");
    auto* b = world.Assets().Create<Sprite>("b");
    auto* c = world.Assets().Create<Sprite>("c");
    SceneObject* o = Make("Button");
    auto* image = o->AddComponent<Image>();
    auto* button = o->AddComponent<Button>();
    button->m_TargetGraphic = image;
    button->m_Transition = ButtonTransition::SpriteSwap;
    // Only the pressed state has a sprite, and the image starts without one, so the button shows
    // nothing until the pointer goes down.
    button->m_SpriteState.m_PressedSprite = a;
    auto* target = Make("Mirror")->AddComponent<Image>();
    auto* matcher = Make("Matcher")->AddComponent<ButtonSpriteMatcher>();
    matcher->m_ButtonToCheck = button;
    matcher->m_ImageToAffect = target;
    // Each entry pairs the sprite the button shows with the sprite to copy to the target. The
    // empty first entry matches the idle button. Once a shows, the second and third both match,
    // and the later one leaves c.
    matcher->m_SpriteStates = {{nullptr, b}, {a, b}, {a, c}};
    Step();
    EXPECT_EQ(target->GetSprite(), b) << "none matches a button showing no sprite";
    button->OnPointerDown(PointerEventData{});
    Step();
    EXPECT_EQ(target->GetSprite(), c) << "the pressed state sprite shows; the last match wins";
    // The button still shows a, while the only entry waits for b. The target is cleared first so
    // that any write would be visible.
    matcher->m_SpriteStates = {{b, a}};
    target->SetSprite(nullptr);
    Step();
    EXPECT_EQ(target->GetSprite(), nullptr) << "no match leaves the image alone";
    auto* colour = world.Assets().Create<StaticColourData>("colour");
    colour->m_Value = {0.1f, 0.2f, 0.3f, 1.0f};
    auto* helper = Make("Helper")->AddComponent<ImageHelper>();
    helper->m_Image = target;
    helper->SetColour(colour);
    EXPECT_EQ(target->m_Colour, colour->m_Value);
}

TEST_F(HelpersTest, SliderListenerFiresOnceAfterTheIdleTime)
{
    auto* slider = Make("Slider")->AddComponent<Slider>();
    SceneObject* o = MakeInactive("Listener");
    auto* listener = o->AddComponent<Corvane::SliderListener>();
    listener->m_SliderToListenTo = slider;
    int fired = 0;
    std::function<void()> count = [&fired] { ++fired; };
    listener->m_OnIdleTimeExceeded.AddListener(EventHook<>::Handler::Functor(&count));
    o->SetActive(true);
    // Thirty seconds pass without a press, far beyond the idle time, so the count cannot have been
    // running.
    Step(60, 0.5f);
    EXPECT_EQ(fired, 0) << "waits for the first press";
    listener->OnPointerDown();
    Step(20, 0.5f);
    EXPECT_EQ(fired, 0) << "holding keeps the count at 0";
    listener->OnPointerUp();
    // Nine frames of 0.5 s make 4.5 s, just short of the limit, and the tenth lands on 5 s
    // exactly. Halves have no rounding error in floating point, so the boundary is reliable.
    Step(9, 0.5f);
    EXPECT_EQ(fired, 0);
    Step(1, 0.5f);
    EXPECT_EQ(fired, 1) << "5 s after the release";
    Step(40, 0.5f);
    EXPECT_EQ(fired, 1) << "quiet until refreshed";
    // A refresh starts the count again without a new press.
    listener->RefreshCount();
    Step(10, 0.5f);
    EXPECT_EQ(fired, 2);
    slider->m_Interactable = false;
    listener->RefreshCount();
    // Cleared by hand so that the check after the press shows whether OnPointerDown sets it again.
    listener->m_IsListening = false;
    listener->OnPointerDown();
    EXPECT_FALSE(listener->m_IsListening) << "a non-interactable slider does not start listening";
    // Listening is now forced on, yet ten seconds pass without a call: a slider that is not
    // interactable holds the count back even then.
    listener->SetIsListening(true);
    Step(20, 0.5f);
    EXPECT_EQ(fired, 2) << "nor counts";
}

TEST_F(HelpersTest, CanvasAndCameraSizingFollowTheScreen)
{
    auto* scaler = Make("Canvas")->AddComponent<CanvasScaler>();
    SceneObject* o = MakeInactive("Sizer");
    auto* sizer = o->AddComponent<CorvaneCanvasScaler>();
    sizer->m_CanvasScaler = scaler;
    o->SetActive(true);
    // The ratios are about 2.22, 1.33 and 1.78. The widest and the 16:9 reference itself give a
    // match of 1, and the narrower screen gives 0. The last row also sets the screen size that the
    // world canvas checks below rely on.
    const std::vector<std::pair<Vec2, float>> screens = {
        {{2400.0f, 1080.0f}, 1.0f}, {{1440.0f, 1080.0f}, 0.0f}, {{1920.0f, 1080.0f}, 1.0f}};
    for (const auto& [size, match] : screens)
    {
        Screen::SetSize(static_cast<std::int32_t>(size.x), static_cast<std::int32_t>(size.y));
        Step();
        EXPECT_EQ(scaler->m_MatchWidthOrHeight, match) << size.x;
        EXPECT_EQ(scaler->m_UiScaleMode, CanvasScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->m_ReferenceResolution, Vec2(1920.0f, 1080.0f));
    }
    SceneObject* worldCanvas = MakeInactive("World Canvas");
    auto* rect = worldCanvas->AddComponent<RectTransform>();
    worldCanvas->AddComponent<Corvane::AutomaticCanvasResizer>()->m_RectTransform = rect;
    auto* camera = worldCanvas->AddComponent<Camera>();
    worldCanvas->AddComponent<Corvane::AutomaticOrthographicCameraResizer>()->m_Camera = camera;
    worldCanvas->SetActive(true);
    // A hundred pixels make one world unit, so 1920 by 1080 becomes 19.2 by 10.8, and the camera
    // takes half the height, 5.4. No step runs in between: activation alone does the sizing.
    EXPECT_NEAR(rect->GetSize().x, 19.2f, 1e-4f);
    EXPECT_NEAR(rect->GetSize().y, 10.8f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->m_OrthographicSize, 5.4f);
}

TEST_F(HelpersTest, FixedHandleScrollViewAndSceneUtilities)
{
    SceneObject* viewObject = MakeInactive("View");
    viewObject->AddComponent<RectTransform>()->m_SizeDelta = {100.0f, 100.0f};
    auto* view = viewObject->AddComponent<FixedHandleSizeScrollView>();
    // The size is set while the object is inactive because the helper copies it to the view as it
    // wakes. A value set after that would come too late for this copy.
    viewObject->AddComponent<FixedScrollViewHelper>()->m_FixedVerticalHandleSize = 0.3f;
    SceneObject* content = Make("Content", viewObject);
    auto* contentRect = content->AddComponent<RectTransform>();
    // The view shows 100 of 1000 units, so a proportional handle would be 0.1, clearly different
    // from the fixed 0.3.
    contentRect->m_SizeDelta = {100.0f, 1000.0f};
    SceneObject* barObject = Make("Bar");
    auto* bar = barObject->AddComponent<Scrollbar>();
    view->m_Content = contentRect;
    view->m_VerticalScrollbar = bar;
    view->m_MovementType = ScrollMovementType::Clamped;
    viewObject->SetActive(true);
    EXPECT_FLOAT_EQ(view->m_FixedVerticalHandleSize, 0.3f) << "the helper copies its sizes when created";
    view->SetVerticalNormalizedPosition(0.9f);
    Step();
    EXPECT_FLOAT_EQ(bar->GetSize(), 0.3f) << "not the visible tenth of the content";
    // 0.9 + 0.3 would be 1.2, so the position stops at 1, and the handle keeps its fixed size.
    view->AddToPosition(0.3f);
    EXPECT_FLOAT_EQ(view->GetVerticalNormalizedPosition(), 1.0f);
    EXPECT_FLOAT_EQ(bar->GetSize(), 0.3f);

    SceneObject* parent = Make("Parent");
    Make("First", parent);
    // Created second, so it starts at index 1 and has to move to reach the front.
    SceneObject* last = Make("Last", parent);
    last->AddComponent<ForceAsFirstSibling>();
    Step();
    EXPECT_EQ(last->GetSiblingIndex(), 0u);

    SceneObject* hidden = MakeInactive("Hidden");
    hidden->AddComponent<DisableOnAwake>();
    hidden->SetActive(true);
    Step();
    EXPECT_FALSE(hidden->IsActiveSelf());
    EXPECT_EQ(hidden->GetComponent<DisableOnAwake>(), nullptr) << "it removes itself";
}

} // namespace

// On its first frame the canvas takes the real camera the manager holds for the chosen layer;
// a layer without a camera leaves it with none.
TEST_F(HelpersTest, AutoAssignGivesTheCanvasTheLayersCameraOnItsFirstFrame)
{
    using Corvane::CameraLayerNames;
    Camera* front = Make("Front Camera")->AddComponent<Camera>();
    SceneObject* cameras = MakeInactive("Cameras");
    auto* manager = cameras->AddComponent<Corvane::CameraManager>();
    Corvane::CameraLayer entry;
    entry.m_Layer = CameraLayerNames::Foreground;
    entry.m_Camera = front;
    // The manager's list is filled before activation, and only the foreground layer gets an entry.
    manager->m_CameraLayers = {entry};
    cameras->SetActive(true);

    const auto canvasFor = [this](const char* name, CameraLayerNames layer)
    {
        SceneObject* o = Make(name);
        auto* canvas = o->AddComponent<Canvas>();
        // Each canvas starts with a camera of its own. Without it, a canvas left alone could not
        // be told from one that was deliberately given no camera.
        canvas->SetWorldCamera(o->AddComponent<Camera>());
        // The layer is chosen after the component was added to an active object, which works
        // because the assignment waits for the first frame.
        o->AddComponent<Corvane::AutoAssignCameraToCanvas>()->m_CameraLayer = layer;
        return canvas;
    };
    Canvas* onFront = canvasFor("Front Canvas", CameraLayerNames::Foreground);
    Canvas* onBack = canvasFor("Back Canvas", CameraLayerNames::Background);
    EXPECT_NE(onFront->GetWorldCamera(), front) << "not before its first frame";
    Step();
    EXPECT_EQ(onFront->GetWorldCamera(), front);
    EXPECT_EQ(onBack->GetWorldCamera(), nullptr);
}
