/*
 * Follows pointers from a screen point or a ray to the objects that receive their messages.
 * Handlers recorded on test objects write "name:message" into a log, and TakeLog hands over what
 * has gathered since it was last called, so a check sees the messages of the latest calls. Hover,
 * press, drag and selection are kept between calls, which makes the order of the calls part of
 * each test. The last two tests use the plain fixture, for world canvases and for mouse and
 * keyboard input.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"

using namespace Platform;
using UiTest::UiFixture;

namespace
{

using Log = std::vector<std::string>;

// A panel reaching from -200 to 200 across and -150 to 150 up, with A centred at x -100 and B at x
// 100, each 100 x 50. Points are canvas units from the centre, one unit to a pixel.
class PointerRouting : public UiFixture
{
protected:
    PointerRouting()
    {
        m_Panel = Element("Panel", nullptr, {0.0f, 0.0f}, {400.0f, 300.0f});
        m_A = Element("A", m_Panel, {-100.0f, 0.0f}, {100.0f, 50.0f});
        m_B = Element("B", m_Panel, {100.0f, 0.0f}, {100.0f, 50.0f});
        // Every message except the three of a drag. If these objects handled drags, moving a held
        // pointer from A to B would begin one and cancel the press, and the sequences below would
        // change.
        const std::uint32_t noDrag = ~(kBeginDrag | kDrag | kEndDrag);
        Record(m_Panel, noDrag);
        Record(m_A, noDrag);
        Record(m_B, kPointerEnter | kPointerExit); // B takes only hover: presses bubble to Panel
        // A label over A, without handlers of its own: its hits go to A.
        SceneObject* label = Make("Label", m_A);
        // The label covers x -120 to -80 and y -10 to 10, so a pointer at A's centre hits the
        // label first.
        label->AddComponent<RectTransform>()->m_SizeDelta = {40.0f, 20.0f};
        label->AddComponent<Text>();
    }
    void Pointer(Vec2 canvasPoint, bool pressed)
    {
        m_Events->ProcessScreenPointer(0, ScreenPoint(canvasPoint), pressed);
    }

    SceneObject* m_Panel = nullptr;
    SceneObject* m_A = nullptr;
    SceneObject* m_B = nullptr;
};

TEST_F(PointerRouting, SequencesDeliverTheExpectedMessages)
{
    struct Step
    {
        Vec2 at;
        bool pressed;
        // Messages this step alone must produce, in order; an empty list demands silence.
        Log expected;
    };
    const Vec2 outside{-390.0f, -290.0f}; // on the screen, off the panel
    // The steps form one continuous story and can't be reordered. Enter runs from the inner object
    // outwards. Going from A to B leaves Panel unmentioned, because it contains both and stays
    // hovered. Select and down for a press on B go to Panel, while hover stays with B.
    const std::vector<Step> steps = {
        {{-100.0f, 0.0f}, false, {"A:enter", "Panel:enter"}},
        {{-100.0f, 0.0f}, true, {"A:select", "A:down"}},
        {{-100.0f, 0.0f}, true, {}},
        {{-100.0f, 0.0f}, false, {"A:up", "A:click"}},
        {{-110.0f, 5.0f}, false, {}}, // the label: still A
        {{100.0f, 0.0f}, false, {"A:exit", "B:enter"}},
        {{100.0f, 0.0f}, true, {"A:deselect", "Panel:select", "Panel:down"}},
        {outside, true, {"B:exit", "Panel:exit"}},
        {outside, false, {"Panel:up"}},      // released off it: no click
        {outside, true, {"Panel:deselect"}}, // a press on nothing clears the selection
        {outside, false, {}},
        // Pressed on A, released on B: A gets up but no click; B's press is not a click on Panel.
        {{-100.0f, 0.0f}, true, {"A:enter", "Panel:enter", "A:select", "A:down"}},
        {{100.0f, 0.0f}, true, {"A:exit", "B:enter"}},
        {{100.0f, 0.0f}, false, {"A:up"}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        Pointer(steps[i].at, steps[i].pressed);
        EXPECT_EQ(TakeLog(), steps[i].expected) << "step " << i;
    }
    // Releasing over B did not move the selection, which was made when A was pressed.
    EXPECT_EQ(m_Events->GetCurrentSelectedGameObject(), m_A);
}

TEST_F(PointerRouting, GroupsThatLetPointersThroughAndInactiveObjectsAreNotHit)
{
    auto* group = m_A->AddComponent<CanvasGroup>();
    group->m_BlocksRaycasts = false;
    Pointer({-100.0f, 0.0f}, false);
    EXPECT_EQ(TakeLog(), (Log{"Panel:enter"})) << "A and its label are skipped; the panel is under them";
    group->m_BlocksRaycasts = true;
    // The image is ignored but the panel below is still hit. It was entered in the first step, so
    // nothing new is logged.
    m_A->GetComponent<Image>()->m_RaycastTarget = false;
    Pointer({-130.0f, 20.0f}, false); // on A, off its label
    EXPECT_EQ(TakeLog(), Log{}) << "an image that is no raycast target is not hit";
    m_A->SetActive(false);
    Pointer({-100.0f, 0.0f}, false);
    EXPECT_EQ(TakeLog(), Log{});
    // Pointer 0 has been used throughout, pointer 1 not at all. The constant kMaxPointers is
    // itself already out of range as an index.
    EXPECT_FALSE(m_Events->GetPointerData(1)) << "a pointer never routed has no data";
    EXPECT_THROW(m_Events->ProcessScreenPointer(EventSystem::kMaxPointers, {0.0f, 0.0f}, false),
                 std::out_of_range);
}

TEST_F(PointerRouting, HigherSortingOrderWinsAndRemovingAPointerEndsItsPress)
{
    SceneObject* top = Make("TopCanvas");
    // A second canvas lying over the one that holds A. Its higher order decides, so neither A nor
    // Panel hears of the press.
    top->AddComponent<Canvas>()->m_SortingOrder = 5;
    top->AddComponent<GraphicRaycaster>();
    SceneObject* cover = Element("Cover", top, {-100.0f, 0.0f}, {50.0f, 50.0f});
    Record(cover, kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kPointerClick);
    Pointer({-100.0f, 0.0f}, true);
    EXPECT_EQ(TakeLog(), (Log{"Cover:enter", "Cover:down"})) << "the covering canvas takes the pointer";
    // Removed while still pressed: the press is ended with an up and the hover with an exit, so no
    // object stays stuck in either state.
    m_Events->RemovePointer(0);
    EXPECT_EQ(TakeLog(), (Log{"Cover:up", "Cover:exit"})) << "no click for a pointer that went away";
}

TEST_F(PointerRouting, DragBeginsPastTheThresholdAndCancelsAPressElsewhere)
{
    // The panel drags (a scroll view); A is a button on it.
    SceneObject* dragged = Element("Dragged", nullptr, {0.0f, -200.0f}, {300.0f, 100.0f});
    // The parent records drags and its child records presses, so the log shows which role each
    // message belongs to. Both lie below the panel's lower edge at y -150, which keeps Panel out
    // of it.
    Record(dragged, kBeginDrag | kDrag | kEndDrag);
    SceneObject* button = Element("Button", dragged, {0.0f, 0.0f}, {50.0f, 50.0f});
    Record(button, kPointerDown | kPointerUp | kPointerClick);
    Pointer({0.0f, -200.0f}, true);
    EXPECT_EQ(TakeLog(), (Log{"Button:down"}));
    Pointer({5.0f, -200.0f}, true);
    EXPECT_EQ(TakeLog(), Log{}) << "5 pixels is below the threshold of 10";
    // 15 pixels from the press passes the threshold of 10. One call begins the drag, takes the
    // press away from the button and delivers the first drag.
    Pointer({15.0f, -200.0f}, true);
    EXPECT_EQ(TakeLog(), (Log{"Dragged:begindrag", "Button:up", "Dragged:drag"}));
    Pointer({15.0f, -200.0f}, true);
    EXPECT_EQ(TakeLog(), Log{}) << "no drag without motion";
    // The pointer has moved 5 more pixels by the release, yet only the end of the drag is
    // reported.
    Pointer({20.0f, -200.0f}, false);
    EXPECT_EQ(TakeLog(), (Log{"Dragged:enddrag"})) << "the cancelled press gives no click";
}

TEST_F(UiFixture, RayPointerHitsWorldCanvasesNearestFirst)
{
    // Builds a canvas at depth z with a 2 x 1 panel in its middle and returns the canvas, so that
    // the caller can turn it.
    auto makeWorldCanvas = [&](const std::string& name, float z)
    {
        SceneObject* canvas = Make(name);
        canvas->AddComponent<Canvas>()->m_RenderMode = CanvasRenderMode::WorldSpace;
        canvas->AddComponent<GraphicRaycaster>();
        canvas->SetPosition({0.0f, 0.0f, z});
        SceneObject* panel = Element(name + "Panel", canvas, {0.0f, 0.0f}, {2.0f, 1.0f});
        Record(panel, kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kPointerClick);
        return canvas;
    };
    makeWorldCanvas("Far", 8.0f);
    SceneObject* nearCanvas = makeWorldCanvas("Near", 4.0f);
    const Ray ahead{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    UiHit hit = UiRaycast::World(ahead);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object->GetName(), "NearPanel");
    // The ray starts at the origin with a direction of length 1, so the distance equals the
    // canvas's z. The limit of 3 further down therefore excludes it.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_FALSE(UiRaycast::World(Ray{{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}})) << "a ray that passes by";
    EXPECT_FALSE(UiRaycast::World(ahead, 3.0f)) << "beyond the distance limit";
    // A click of the gaze: press and release while looking at the panel.
    m_Events->ProcessRayPointer(0, ahead, true);
    m_Events->ProcessRayPointer(0, ahead, false);
    EXPECT_EQ(TakeLog(), (Log{"NearPanel:enter", "NearPanel:down", "NearPanel:up", "NearPanel:click"}));
    // Turned away, the near panel is seen from behind and ignored: the far one is hit.
    nearCanvas->SetEulerAngles({0.0f, 180.0f, 0.0f});
    m_Events->ProcessRayPointer(0, ahead, false);
    EXPECT_EQ(TakeLog(), (Log{"NearPanel:exit", "FarPanel:enter"}));
    EXPECT_TRUE(UiRaycast::Screen({400.0f, 300.0f}).object == nullptr)
        << "world canvases are not on the screen";
}

TEST_F(UiFixture, InputModuleClicksAButtonWithTheMouseAndSubmitsWithReturn)
{
    auto source = std::make_unique<ScriptedInput>();
    // Kept for scheduling keys after ownership of the source has passed to the input.
    ScriptedInput* script = source.get();
    world.GetInput().SetSource(std::move(source));
    Make("Input")->AddComponent<StandaloneInputModule>();
    SceneObject* o = Element("Button", nullptr, {100.0f, 100.0f}, {80.0f, 40.0f});
    auto* button = o->AddComponent<Button>();
    int clicks = 0;
    auto count = [&clicks] { ++clicks; };
    button->m_OnClick.AddListener(EventHook<>::Handler::Functor(&count));
    const std::uint64_t f = world.Time().frameCount + 1;
    // The window's mouse has its origin at the top left: canvas (100, 100) is (500, 200).
    script->SetMousePosition(f, {500.0f, 200.0f});
    script->PressKey(f + 1, KeyCode::Mouse0);
    script->ReleaseKey(f + 2, KeyCode::Mouse0);
    // Runs frames f to f + 2: move, press, release. The module turns the scripted input into
    // pointer events during these frames.
    Step(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(m_Events->GetCurrentSelectedGameObject(), o) << "the pressed button is selected";
    script->TapKey(f + 3, KeyCode::Return);
    // Covers frames f + 3 and f + 4, so the next free frame is f + 5, the one used for the last
    // press.
    Step(2);
    EXPECT_EQ(clicks, 2) << "Return submits the selected button";
    button->SetInteractable(false);
    EXPECT_EQ(m_Events->GetCurrentSelectedGameObject(), nullptr) << "a control made non-interactable lets go";
    // The mouse still rests on the button, so this would be a third click if the button took
    // input.
    script->PressKey(f + 5, KeyCode::Mouse0);
    script->ReleaseKey(f + 6, KeyCode::Mouse0);
    Step(2);
    EXPECT_EQ(clicks, 2);
}

} // namespace
