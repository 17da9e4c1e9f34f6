/*
 * Drives selection by gaze frame by frame: a test places selectables before a camera, turns the
 * camera to give or withdraw the gaze, and steps a known number of frames. The controller adds up
 * dwell time, shows it as the fill of a ring image and fires an event once the selection length is
 * reached. Tests read the count, the fill and the number of firings, so frame counts are chosen
 * just short of or just past a limit. The last two tests also replace the world's input source,
 * for the back key and for taps.
 */
#include <cstdlib>
#include <deque>
#include <filesystem>

#include <gtest/gtest.h>

#include "framework/io/SaveController.h"
#include "lesson/SelectionController.h"
#include "lesson/ViewerInput.h"
#include "platform/input/Input.h"
#include "platform/input/TouchScreenInput.h"
#include "platform/io/Files.h"
#include "platform/physics/Collider.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// A camera at the origin looking along +Z, and selectables placed on or off its gaze.
class SelectionTest : public TestSupport::WorldFixture
{
protected:
    // The event keeps a pointer to this record for OnFired, so a record must not move once it has
    // been added.
    struct Selectable
    {
        SelectionController* selector;
        Image* base;
        Image* ring;
        int fired = 0;
        void OnFired() { ++fired; }
    };

    SelectionTest() { camera = MakeMainCamera(); }

    // A selectable with a unit box at `position`; `configure` sets fields before its lifecycle starts.
    template <class F>
    Selectable& Add(const Vec3& position, F&& configure)
    {
        // Inactive while it is being built, so that the component starts with its collider, images
        // and configured fields in place.
        SceneObject* o = MakeInactive("Selectable");
        o->SetPosition(position);
        auto& s = selectables.emplace_back();
        s.base = o->AddComponent<Image>();
        s.ring = Make("Ring", o)->AddComponent<Image>();
        s.selector = o->AddComponent<SelectionController>();
        s.selector->m_Collider = o->AddComponent<BoxCollider>();
        s.selector->m_BaseImage = s.base;
        s.selector->m_SelectionCircleImage = s.ring;
        // Runs after the default wiring, so a test can override any field, and before activation.
        configure(*s.selector);
        s.selector->m_EventToTrigger.AddListener<&Selectable::OnFired>(&s);
        o->SetActive(true);
        return s;
    }
    Selectable& Add(const Vec3& position = {0, 0, 5})
    {
        return Add(position, [](SelectionController&) {});
    }

    // Half a turn about Y points the gaze from +Z to -Z, away from the selectables.
    void LookAway() { camera->SetRotation(FromEuler({0, 180, 0})); }
    void LookAhead() { camera->SetRotation(IdentityRotation()); }
    // Steps whole seconds of frames.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

    SceneObject* camera;
    // A deque keeps existing elements in place when it grows at the end. A vector could move them
    // and break both the listeners and the references returned by Add.
    std::deque<Selectable> selectables;
};

TEST_F(SelectionTest, DefaultsAreThoseOfTheLesson)
{
    const SelectionController s;
    EXPECT_FLOAT_EQ(s.m_SelectionLength, 2.0f);
    EXPECT_FLOAT_EQ(s.m_NotInteractableAlpha, 0.5f);
    EXPECT_FLOAT_EQ(s.m_ResetDelayDuration, 0.25f);
    EXPECT_TRUE(s.m_Interactable);
    // The flags are joined with "or", so the check passes only when all of them are off.
    EXPECT_FALSE(s.m_ForceFill || s.m_ResetOnComplete || s.m_Triggered || s.m_ResetDelayed ||
                 s.m_WaitingToReset);
    EXPECT_EQ(s.m_CurrentSelectionCount, 0.0f);
    EXPECT_EQ(s.m_DelayedResetTime, 0.0f);
}

TEST_F(SelectionTest, TwoSecondsOfGazeFireOnceAndTheRingStaysFullAfterTheGazeLeaves)
{
    Selectable& s = Add();
    // 118 frames are about 1.97 s, just short of the 2 s length.
    Step(118);
    EXPECT_EQ(s.fired, 0);
    Step(3); // 2.0 s of frame deltas, give or take the rounding of their sum
    EXPECT_EQ(s.fired, 1);
    EXPECT_TRUE(s.selector->m_Triggered);
    Step(60);
    LookAway();
    Step(120);
    EXPECT_EQ(s.fired, 1);
    // Once triggered, the ring is no longer emptied by looking away.
    EXPECT_FLOAT_EQ(s.ring->GetFillAmount(), 1.0f);
    LookAhead();
    Step(200);
    EXPECT_EQ(s.fired, 1); // no reset, no second firing
}

TEST_F(SelectionTest, TheRingShowsThePreviousFramesProgress)
{
    Selectable& s = Add();
    // The ring is set from the count before the frame's time is added. After 30 frames the count
    // is 0.5 s, but the ring shows 29 frames: 29 / 60 / 2 = 0.242.
    Step(1);
    EXPECT_FLOAT_EQ(s.ring->GetFillAmount(), 0.0f);
    EXPECT_NEAR(s.selector->m_CurrentSelectionCount, kDelta, 1e-6f);
    Step(29);
    EXPECT_NEAR(s.ring->GetFillAmount(), 29 * kDelta / 2.0f, 1e-5f);
    EXPECT_NEAR(s.selector->m_CurrentSelectionCount, 30 * kDelta, 1e-5f);
}

TEST_F(SelectionTest, LookingAwayBeforeTheEndEmptiesTheRingAndTheNextLookStartsFromZero)
{
    Selectable& s = Add();
    Step(114); // 1.9 s
    LookAway();
    // A single frame without gaze drops the whole 1.9 s; it does not drain bit by bit.
    Step(1);
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, 0.0f);
    EXPECT_EQ(s.ring->GetFillAmount(), 0.0f);
    LookAhead();
    // Any time carried over from the first look would make this second one fire early.
    Step(118);
    EXPECT_EQ(s.fired, 0);
    Step(3);
    EXPECT_EQ(s.fired, 1);
}

TEST_F(SelectionTest, ANotInteractableSelectableStaysEmptyAndDimmedUntilAllowed)
{
    Selectable& s = Add();
    Step(60);
    s.selector->DisableInteraction();
    // The count is cleared by the call itself, without waiting for a frame.
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, 0.0f);
    Step(300);
    EXPECT_EQ(s.fired, 0);
    EXPECT_EQ(s.ring->GetFillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(s.base->GetColour().a, 0.5f);

    s.selector->m_CurrentSelectionCount = 1.0f; // AllowInteraction keeps whatever dwell there is
    s.selector->AllowInteraction();
    EXPECT_FLOAT_EQ(s.base->GetColour().a, 1.0f);
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, 1.0f);
    // Still empty although the count is 1, because no frame has run since to update the ring.
    EXPECT_EQ(s.ring->GetFillAmount(), 0.0f);
}

TEST_F(SelectionTest, ANotInteractableCanvasGroupSuspendsFillingAndEmptying)
{
    Selectable& s = Add();
    CanvasGroup* group = s.selector->GetObject().AddComponent<CanvasGroup>();
    s.selector->m_CanvasGroup = group;
    Step(60);
    group->m_Interactable = false;
    const float held = s.selector->m_CurrentSelectionCount;
    Step(100);
    LookAway();
    Step(10);
    // Compared exactly, because neither 100 gazed frames nor 10 unseen ones may touch the count
    // while the group is off.
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, held);
    LookAhead();
    group->m_Interactable = true;
    // 60 frames before the pause and 62 after it make about 2.03 s, enough only if the held time
    // was kept.
    Step(62);
    EXPECT_EQ(s.fired, 1);
}

TEST_F(SelectionTest, ForceFillFiresWithoutGazeAndIsClearedByTheFiring)
{
    // The camera turns away before the selectable exists, so no gaze contributes to the filling.
    LookAway();
    Selectable& s = Add({0, 0, 5}, [](SelectionController& c) { c.m_ForceFill = true; });
    Step(121);
    EXPECT_EQ(s.fired, 1);
    EXPECT_FALSE(s.selector->m_ForceFill);
}

// The nearer box does not shadow the farther one, and both fire within the same 121 frames.
TEST_F(SelectionTest, SelectablesBehindOneAnotherBothFill)
{
    Selectable& near = Add({0, 0, 3});
    Selectable& far = Add({0, 0, 8});
    Step(121);
    EXPECT_EQ(near.fired, 1);
    EXPECT_EQ(far.fired, 1);
}

TEST_F(SelectionTest, GazeBeyondTheMaximumDistanceDoesNotCount)
{
    // The near face of the unit box is 1000.5 away, and even 2.5 s of looking does not fire.
    Selectable& s = Add({0, 0, 1001});
    Step(150);
    EXPECT_EQ(s.fired, 0);
}

TEST_F(SelectionTest, DecreaseSelectionStaysWithinZeroAndTheLength)
{
    // Not interactable, so frames do not fill it and the count changes only through the direct
    // calls below.
    Selectable& s = Add({0, 0, 5}, [](SelectionController& c) { c.m_Interactable = false; });
    Step(1);
    s.selector->DecreaseSelection();
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, 0.0f);
    s.selector->m_CurrentSelectionCount = 5.0f;
    s.selector->DecreaseSelection();
    // 5 less one frame is still above the length, so the count is cut to 2. The next call takes
    // off a single frame delta.
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, 2.0f);
    s.selector->DecreaseSelection();
    EXPECT_NEAR(s.selector->m_CurrentSelectionCount, 2.0f - kDelta, 1e-6f);
}

TEST_F(SelectionTest, ResetOnCompleteFiresAgainEveryLengthWhileGazed)
{
    Selectable& s = Add({0, 0, 5}, [](SelectionController& c) { c.m_ResetOnComplete = true; });
    // Three rounds of 121 frames, leaving room for rounding in each. A fourth firing would need
    // about 480.
    Step(363);
    EXPECT_EQ(s.fired, 3);
}

TEST_F(SelectionTest, DelayedResetHoldsWhileGazedAndEmptiesWhenTheGazeLeaves)
{
    Selectable& s = Add({0, 0, 5},
                        [](SelectionController& c)
                        {
                            c.m_ResetOnComplete = true;
                            c.m_ResetDelayed = true;
                        });
    Step(121);
    EXPECT_EQ(s.fired, 1);
    Step(240);
    EXPECT_EQ(s.fired, 1); // re-armed every frame: no second firing
    // Every gazed frame restarts the 0.25 s delay, so it cannot run out while the gaze stays.
    EXPECT_TRUE(s.selector->m_WaitingToReset);
    EXPECT_FLOAT_EQ(s.ring->GetFillAmount(), 1.0f);
    LookAway();
    Step(1);
    // The count empties on the first frame without gaze, while the delay is still running.
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, 0.0f);
    EXPECT_TRUE(s.selector->m_WaitingToReset);
    // 15 frames of 1/60 s are the 0.25 s delay.
    Step(15); // the armed delay runs out
    EXPECT_FALSE(s.selector->m_WaitingToReset);
    LookAhead();
    Step(121);
    EXPECT_EQ(s.fired, 2);
}

TEST_F(SelectionTest, DisablingFreezesAndEnablingStartsFromIdle)
{
    Selectable& s = Add();
    Step(60);
    s.selector->SetEnabled(false);
    const float frozen = s.selector->m_CurrentSelectionCount;
    Step(120);
    // A disabled controller neither fills nor empties, even though the gaze is still on it.
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, frozen);
    EXPECT_EQ(s.fired, 0);
    s.selector->SetEnabled(true);
    // Enabling clears the count at once, before any frame runs.
    EXPECT_EQ(s.selector->m_CurrentSelectionCount, 0.0f);
    EXPECT_FALSE(s.selector->m_Triggered);
}

TEST_F(SelectionTest, TheBackKeyQuits)
{
    auto input = std::make_unique<ScriptedInput>();
    // The key is scheduled for the third frame from now, so two steps must not quit and the next
    // one must.
    input->TapKey(world.Time().frameCount + 3, KeyCode::Escape);
    world.GetInput().SetSource(std::move(input));
    Make("Viewer")->AddComponent<ViewerInput>();
    Step(2);
    EXPECT_FALSE(world.IsQuitRequested());
    Step(1);
    EXPECT_TRUE(world.IsQuitRequested());
}

// A tap selects what the gaze rests on at once when the save file's "TapToSelect" is on; off (by
// default) a tap changes nothing and the dwell alone selects.
TEST_F(SelectionTest, ATapSelectsTheGazedSelectableAtOnceOnlyWhenSwitchedOn)
{
    const std::string previousData = Files::GetPersistentDataPath();
    std::string folder = (std::filesystem::temp_directory_path() / "truss-tap-select-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string itself, so `folder` then holds the real path.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // Redirected before the save controller starts, so the test's setting goes to the temporary
    // folder and not to the user's data.
    Files::SetPersistentDataPath(folder);
    SceneObject* save = MakeInactive("Save");
    save->AddComponent<Corvane::IO::SaveController>();
    save->SetActive(true);

    struct Case
    {
        const char* name;
        bool switchedOn;
        bool gazed;
        int fingers; // 0: the left button; else fingers on a touch screen, landing within a frame
        int firedAfterTap;
    };
    for (const Case& c :
         {Case{"on, gazed", true, true, 0, 1}, Case{"on, looking away", true, false, 0, 0},
          Case{"off, gazed", false, true, 0, 0}, Case{"on, gazed, a finger", true, true, 1, 1},
          Case{"on, gazed, two fingers", true, true, 2, 0}})
    {
        SCOPED_TRACE(c.name);
        Corvane::IO::SaveController::UpdateBoolSetting(false, SelectionController::kTapToSelectSetting,
                                                       c.switchedOn);
        // Each case adds its own selectable 10 units farther out: 5, 15, 25 and so on.
        Selectable& s = Add({0, 0, 5 + static_cast<float>(selectables.size()) * 10});
        c.gazed ? LookAhead() : LookAway();
        // Ten frames are about 0.17 s of dwell, far from 2 s, so a firing on the next frame can
        // only come from the tap.
        Step(10);
        if (c.fingers == 0)
        {
            auto input = std::make_unique<ScriptedInput>();
            input->TapKey(world.Time().frameCount + 1, KeyCode::Mouse0);
            world.GetInput().SetSource(std::move(input));
        }
        else
        {
            auto input = std::make_unique<TouchScreenInput>();
            // All fingers land before any lifts, so two fingers count as one two-finger touch,
            // which must not select, and not as two taps in turn.
            for (int finger = 0; finger < c.fingers; ++finger)
            {
                input->Touches().Begin(finger, {100.0f * static_cast<float>(finger), 100.0f});
            }
            for (int finger = 0; finger < c.fingers; ++finger)
            {
                input->Touches().End(finger, {100.0f * static_cast<float>(finger), 100.0f});
            }
            world.GetInput().SetSource(std::move(input));
        }
        Step(1);
        EXPECT_EQ(s.fired, c.firedAfterTap);
        // The dwell still works beside the tap.
        LookAhead();
        StepSeconds(2.1f);
        // One firing in every case: a tapped selectable does not fire again without a reset, and
        // an untapped one fires by dwell alone.
        EXPECT_EQ(s.fired, 1);
        // Switched off so that it no longer takes part while later cases look along the same line.
        s.selector->GetObject().SetActive(false);
    }
    Files::SetPersistentDataPath(previousData);
    std::filesystem::remove_all(folder);
}

} // namespace
