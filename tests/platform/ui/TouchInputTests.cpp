// Touches as the pointer: the tracker that turns a touch screen's events into frames, and the
// input module that routes them to the widgets of screen-space canvases.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/input/Input.h"
#include "platform/input/TouchScreenInput.h"
#include "platform/input/TouchTracker.h"
#include "platform/scene/World.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"

using namespace Platform;
using UiTest::UiFixture;

namespace
{

// One frame of a case: the events before its poll ("b1 10 20" begin finger 1 at (10, 20),
// "m1 x y" move, "e1 x y" end, "c1" cancel), and what the poll reports: the pointer touch
// ("Began 10 20", "-" for none) and the left button ("down", "held", "up", "-").
struct Frame
{
    std::vector<std::string> events;
    std::string touch;
    std::string button;
};

// The frames of a case run in order on one tracker, so what a frame expects depends on the events
// of the frames before it.
struct TrackerCase
{
    const char* name;
    std::vector<Frame> frames;
    int gesture; // the finger count of the gesture that ended, taken after the last frame
};

// The ASSERT below needs a void function, and when it fails it returns from Apply alone: the event
// is dropped, the test is marked failed and the case goes on.
void Apply(TouchTracker& tracker, const std::string& event)
{
    char kind = 0;
    long long id = 0;
    float x = 0.0f, y = 0.0f;
    // A cancel such as "c1" has no position, so two parsed fields are enough; x and y then keep
    // their zeros.
    ASSERT_GE(std::sscanf(event.c_str(), "%c%lld %f %f", &kind, &id, &x, &y), 2) << event;
    switch (kind)
    {
    case 'b':
        tracker.Begin(id, {x, y});
        break;
    case 'm':
        tracker.Move(id, {x, y});
        break;
    case 'e':
        tracker.End(id, {x, y});
        break;
    // A letter other than b, m or e lands here, so a mistyped event acts as a cancel.
    default:
        tracker.Cancel(id);
        break;
    }
}

std::string Describe(const InputState& state)
{
    if (state.touchCount == 0)
    {
        return "-";
    }
    // Indexed by the phase's numeric value: the names have to stand in the order of the
    // enumerators.
    static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    const Touch& t = state.touches[0];
    // The casts cut off fractions, so 10.9 would read as "10"; the tables use whole coordinates to
    // keep the comparison exact.
    return std::string(kPhases[static_cast<int>(t.phase)]) + " " +
           std::to_string(static_cast<int>(t.position.x)) + " " +
           std::to_string(static_cast<int>(t.position.y));
}

// The order of the tests matters: a frame in which the button goes down reads "down" even if its
// held bit is set as well.
std::string ButtonState(const InputState& state)
{
    const auto b = static_cast<std::size_t>(KeyCode::Mouse0);
    if (state.pressed.test(b))
    {
        return "down";
    }
    if (state.released.test(b))
    {
        return "up";
    }
    return state.held.test(b) ? "held" : "-";
}

TEST(TouchTracker, ReportsThePointerFingerOncePerFrame)
{
    // In the second case the begin at (5, 5) and the end at (6, 6) share a frame. The first poll
    // reports Began at the latest position, (6, 6), and the end is kept back for the next poll,
    // which gets no events and reports Ended. In the third case finger 2 cancels finger 1 where it
    // stood, at (10, 10); the later move of finger 1 to (20, 20) shows nothing, yet the gesture
    // counts two fingers.
    const std::vector<TrackerCase> cases = {
        {"a touch held, moved and lifted",
         {{{"b1 10 20"}, "Began 10 20", "down"},
          {{}, "Stationary 10 20", "held"},
          {{"m1 30 20", "m1 40 25"}, "Moved 40 25", "held"},
          {{"e1 41 25"}, "Ended 41 25", "up"},
          {{}, "-", "-"}},
         1},
        {"a tap within one frame is down for a frame and up on the next",
         {{{"b7 5 5", "e7 6 6"}, "Began 6 6", "down"}, {{}, "Ended 6 6", "up"}, {{}, "-", "-"}},
         1},
        {"a second finger cancels the pointer: no click follows",
         {{{"b1 10 10"}, "Began 10 10", "down"},
          {{"b2 50 50"}, "Canceled 10 10", "up"},
          {{"m1 20 20", "e1 20 20"}, "-", "-"},
          {{"e2 50 50"}, "-", "-"}},
         2},
        {"two fingers landing within one frame never show a pointer",
         {{{"b1 10 10", "b2 50 50"}, "-", "-"}, {{"e1 10 10", "e2 50 50"}, "-", "-"}},
         2},
        {"three fingers in turn count three",
         {{{"b1 10 10"}, "Began 10 10", "down"},
          {{"b2 20 10", "b3 30 10"}, "Canceled 10 10", "up"},
          {{"e2 20 10", "e1 10 10", "e3 30 10"}, "-", "-"}},
         3},
        {"a system cancel ends the pointer and the gesture counts for nothing",
         {{{"b1 10 10"}, "Began 10 10", "down"}, {{"c1"}, "Canceled 10 10", "up"}},
         0},
        {"events of fingers that are not down are ignored",
         {{{"b1 3 4", "b1 8 8", "m9 1 1", "e9 1 1", "c9"}, "Began 3 4", "down"},
          {{"e1 3 4"}, "Ended 3 4", "up"}},
         1},
    };
    for (const TrackerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TouchTracker tracker;
        // Kept across the frames of a case, as a frame loop would keep it, so the held bit can
        // last from one poll to the next.
        InputState state;
        int frame = 0;
        for (const Frame& f : c.frames)
        {
            SCOPED_TRACE("frame " + std::to_string(frame++));
            for (const std::string& e : f.events)
            {
                Apply(tracker, e);
            }
            // Pressed, released and the touch count describe a single frame. A pressed bit left
            // from the last frame would make ButtonState read "down" again. The held bits stay as
            // the last poll left them.
            state.pressed.reset();
            state.released.reset();
            state.touchCount = 0;
            tracker.Poll(state);
            EXPECT_EQ(Describe(state), f.touch);
            EXPECT_EQ(ButtonState(state), f.button);
            // Expected of every poll, even one that reports no touch.
            EXPECT_TRUE(state.touchScreen);
        }
        // Zero means that there is no gesture to take, which is also what a canceled one leaves
        // behind.
        EXPECT_EQ(tracker.TakeFinishedGesture(), c.gesture);
        EXPECT_EQ(tracker.TakeFinishedGesture(), 0) << "a gesture is taken once";
    }
}

// A screen-space canvas on the 800 x 600 screen, fed by a page's touch screen.
class TouchPointer : public UiFixture
{
protected:
    TouchPointer()
    {
        auto source = std::make_unique<TouchScreenInput>();
        // The raw pointer is taken before the move, which leaves `source` empty. The world's input
        // owns the screen from then on; m_Screen only lets a test feed it events.
        m_Screen = source.get();
        world.GetInput().SetSource(std::move(source));
        Make("Input")->AddComponent<StandaloneInputModule>();
    }
    // A canvas point (origin at the screen's centre, y up) as a touch position (top left, y down).
    static Vec2 At(Vec2 canvasPoint) { return {canvasPoint.x + 400.0f, 300.0f - canvasPoint.y}; }

    TouchScreenInput* m_Screen = nullptr;
};

// Runs the same tap twice, once over two frames and once within one, and expects the same five
// messages in the same order.
TEST_F(TouchPointer, ATapClicksAndHoversLikeTheMouse)
{
    SceneObject* o = Element("Button", nullptr, {100.0f, 100.0f}, {80.0f, 40.0f});
    Record(o, kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kPointerClick);
    // Nothing stands at the unused mouse position: a widget there is never entered.
    SceneObject* corner = Element("Corner", nullptr, {-390.0f, -290.0f}, {20.0f, 20.0f});
    // The widget covers -400 to -380 by -300 to -280, the bottom left corner of the canvas. Both
    // recorders write to one log, so a stray "Corner:enter" would break the exact comparisons
    // below.
    Record(corner, kPointerEnter);

    m_Screen->Touches().Begin(4, At({100.0f, 100.0f}));
    Step();
    // The finger lifts one unit away from where it landed, still over the 80 x 40 button, so the
    // release counts as a click.
    m_Screen->Touches().End(4, At({101.0f, 99.0f}));
    Step();
    // The exit comes in the same frame as the click: a lifted finger hovers over nothing, unlike a
    // mouse that stays where it was.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click",
                                                   "Button:exit"}));

    // A tap shorter than a frame still clicks.
    m_Screen->Touches().Begin(5, At({100.0f, 100.0f}));
    m_Screen->Touches().End(5, At({100.0f, 100.0f}));
    // Two frames are needed: the first shows the press, the second the release that was held back.
    Step(2);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click",
                                                   "Button:exit"}));
    EXPECT_FALSE(m_Events->IsPointerOverWidget(StandaloneInputModule::kFirstTouchPointer));
}

TEST_F(TouchPointer, ASecondFingerTakesThePressAwayWithoutAClick)
{
    SceneObject* o = Element("Button", nullptr, {0.0f, 0.0f}, {80.0f, 40.0f});
    int clicks = 0;
    auto count = [&clicks] { ++clicks; };
    // The handler is given the address of the lambda, so `count` is a named local that stays in
    // scope for every Step below.
    o->AddComponent<Platform::Button>()->m_OnClick.AddListener(EventHook<>::Handler::Functor(&count));
    Record(o, kPointerExit | kPointerUp);
    m_Screen->Touches().Begin(1, At({0.0f, 0.0f}));
    Step();
    // This finger lands at x = 200, well outside the button's -40 to 40: its landing alone ends
    // the press, wherever it is.
    m_Screen->Touches().Begin(2, At({200.0f, 0.0f}));
    Step();
    m_Screen->Touches().End(1, At({0.0f, 0.0f}));
    m_Screen->Touches().End(2, At({200.0f, 0.0f}));
    // Both fingers are up now. Further frames must not turn the canceled press into a click or
    // send a second up or exit.
    Step(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Button:up", "Button:exit"}));
    EXPECT_EQ(m_Screen->Touches().TakeFinishedGesture(), 2);
}

TEST_F(TouchPointer, ADragMovesASlider)
{
    // The slider is 400 wide and centred on x = 0, so it spans -200 to 200. A finger at -100 is
    // 100 of 400 along, which gives 0.25; one at 100 is 300 of 400 along, which gives 0.75.
    SceneObject* o = Element("Slider", nullptr, {0.0f, -100.0f}, {400.0f, 30.0f});
    auto* slider = o->AddComponent<Slider>();
    SceneObject* area = Make("Handle Area", o);
    area->AddComponent<RectTransform>()->m_SizeDelta = {400.0f, 30.0f};
    SceneObject* handle = Make("Handle", area);
    slider->m_HandleRect = handle->AddComponent<RectTransform>();
    m_Screen->Touches().Begin(1, At({-100.0f, -100.0f}));
    Step();
    EXPECT_NEAR(slider->GetValue(), 0.25f, 1e-4f) << "the press sets the value under the finger";
    // One move per frame, so that the drag passes through the dispatcher several times instead of
    // jumping to its end.
    for (float x : {-50.0f, 0.0f, 100.0f})
    {
        m_Screen->Touches().Move(1, At({x, -100.0f}));
        Step();
    }
    EXPECT_NEAR(slider->GetValue(), 0.75f, 1e-4f);
    // Lifting the finger must leave the value where the drag put it.
    m_Screen->Touches().End(1, At({100.0f, -100.0f}));
    Step();
    EXPECT_NEAR(slider->GetValue(), 0.75f, 1e-4f);
}

TEST_F(TouchPointer, AMouseOfTheSamePageIsThePointerWhenItIsThere)
{
    SceneObject* o = Element("Button", nullptr, {100.0f, 100.0f}, {80.0f, 40.0f});
    int clicks = 0;
    auto count = [&clicks] { ++clicks; };
    o->AddComponent<Platform::Button>()->m_OnClick.AddListener(EventHook<>::Handler::Functor(&count));
    // The mouse position uses the same top left origin as the touches, so At serves both.
    m_Screen->MoveMouse(At({100.0f, 100.0f}));
    m_Screen->SetMouseButton(true);
    m_Screen->SetMouseButton(false); // within a frame: down now, up on the next
    Step(2);
    EXPECT_EQ(clicks, 1);
    // One Step is enough here, while the mouse click above needed a second frame for its release.
    m_Screen->TapKey(KeyCode::Return);
    Step();
    EXPECT_EQ(clicks, 2) << "a tapped key reaches the dispatcher too";
}

} // namespace
