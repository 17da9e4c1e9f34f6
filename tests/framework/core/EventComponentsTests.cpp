/*
 * Checks components that turn moments, counts and presses into hooks: events raised by their own
 * life, by frames, by visibility or by an outside call, a random picker over such events, a count
 * with a threshold, and a button with a hold. The hooks mostly call plain counters, so a test
 * acts, steps the world and compares numbers of calls. The fixtures share a world with two running
 * loops that has already been stepped once. The button's hold runs on loop A's time, and the
 * picker draws from the world's random generator, which is seeded first.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "framework/core/CorvaneButton.h"
#include "framework/core/CorvaneEvent.h"
#include "platform/render/Renderer.h"
#include "support/AllocationCounter.h"

using namespace Corvane::Events;

namespace
{

struct Counter
{
    int calls = 0;
    void Call() { ++calls; }
};

class EventComponentsTest : public CoreTests::CoreFixture
{
protected:
    EventComponentsTest() { Step(); }
};

// Flags authored as an array of names; the hook counts into a BasicCountEvent of the scene.
TEST_F(EventComponentsTest, EnabledAndDisabledFlagsFireOnEveryChangeAndNeverOnCreation)
{
    // The two objects refer to each other by id. The threshold of 100 is far above what the test
    // reaches, and the count does not disable itself, so its current count is simply the number of
    // times the event's hook was raised.
    Platform::Scene* loaded = LoadSceneText("Events", R"({"objects": [
        {"id": "event", "components": [{"type": "Corvane::Events::CorvaneEvent", "fields": {
            "m_EventType": ["Enabled", "Disabled"],
            "m_OnTriggered": [{"target": "count", "operation": "IncrementCount"}]}}]},
        {"id": "count", "components": [{"type": "Corvane::Events::BasicCountEvent", "fields": {
            "m_CountToReach": 100, "m_DisableOnFire": false}}]}]})");
    ASSERT_NE(loaded, nullptr);
    auto* event = loaded->FindObject("event")->GetComponent<CorvaneEvent>();
    auto* count = loaded->FindObject("count")->GetComponent<BasicCountEvent>();
    EXPECT_EQ(event->m_EventType, CorvaneEventType::Enabled | CorvaneEventType::Disabled);
    EXPECT_EQ(count->m_CurrentCount, 1); // enabled once when the scene came in; not created
    for (int i = 0; i < 2; ++i)
    {
        // Each pass adds two, one for disabling and one for enabling: 1 + 2 * 2 = 5. The three
        // frames afterwards add nothing.
        event->SetEnabled(false);
        event->SetEnabled(true);
    }
    Step(3);
    EXPECT_EQ(count->m_CurrentCount, 5);

    // "Sometimes" names no flag, and the load must report that rather than keep "Enabled" and go
    // on. A non-empty text is the error.
    EXPECT_NE(TestSupport::SceneLoadError(world, R"({"objects": [{"components": [
        {"type": "Corvane::Events::CorvaneEvent", "fields": {"m_EventType": ["Enabled", "Sometimes"]}}]}]})"),
              "");
}

TEST_F(EventComponentsTest, MomentsOfItsOwnLifeAndExternalTriggers)
{
    // The three counts are running totals of one counter. AfterFrame with Created gives 1 on
    // creation, 1 + 2 = 3 after two frames, and still 3 after the refused trigger.
    struct Case
    {
        CorvaneEventType flags;
        int afterCreation;  // created, enabled
        int afterTwoFrames; // first frame, two frames, two after-frames
        int afterTrigger;
    };
    const Case cases[] = {
        {CorvaneEventType::Created, 1, 1, 1},
        {CorvaneEventType::FirstFrame, 0, 1, 1},
        {CorvaneEventType::EachFrame, 0, 2, 2},
        {CorvaneEventType::AfterFrame | CorvaneEventType::Created, 1, 3, 3},
        {CorvaneEventType::TriggeredExternally, 0, 0, 1},
        {CorvaneEventType::BecameVisible, 0, 0, 0}, // the trigger is refused, nothing raised
    };
    for (const Case& c : cases)
    {
        Counter counter;
        Platform::SceneObject* o = MakeInactive("event");
        auto* event = o->AddComponent<CorvaneEvent>();
        // Flags and listener go on while the object is inactive; after activation the Created and
        // Enabled moments would already have passed.
        event->m_EventType = c.flags;
        event->m_OnTriggered.AddListener<&Counter::Call>(&counter);
        o->SetActive(true);
        EXPECT_EQ(counter.calls, c.afterCreation) << static_cast<int>(c.flags);
        Step(2);
        EXPECT_EQ(counter.calls, c.afterTwoFrames) << static_cast<int>(c.flags);
        event->Trigger();
        EXPECT_EQ(counter.calls, c.afterTrigger) << static_cast<int>(c.flags);
        // The counter lives for one pass only, so the object holding its address is destroyed, and
        // the world stepped, before the next pass.
        world.Destroy(o);
        Step();
    }
    EXPECT_TRUE(log.Lines().empty()); // the refusal goes to the debug wrappers, which are off
}

// The candidates answer only to outside triggers, so a rise in one of the counters means that the
// randomiser picked that candidate.
class RandomiserTest : public EventComponentsTest
{
protected:
    RandomiserTest()
    {
        randomiser = MakeWith<EventRandomiser>("randomiser", [](EventRandomiser&) {});
        for (int i = 0; i < 3; ++i)
        {
            Platform::SceneObject* o = MakeInactive("candidate" + std::to_string(i));
            auto* e = o->AddComponent<CorvaneEvent>();
            e->m_EventType = CorvaneEventType::TriggeredExternally;
            e->m_OnTriggered.AddListener<&Counter::Call>(&counters[i]);
            o->SetActive(true);
            // Candidates are listed after the randomiser is already active. They become available
            // to it when a test calls ResetRandomiser.
            randomiser->m_Events.push_back(e);
        }
        randomiser->m_OnHitMaximumNumber.AddListener<&Counter::Call>(&hitMaximum);
        world.GetRandom().InitState(1234);
    }
    std::vector<int> Calls() const { return {counters[0].calls, counters[1].calls, counters[2].calls}; }
    EventRandomiser* randomiser = nullptr;
    Counter counters[3];
    Counter hitMaximum;
};

TEST_F(RandomiserTest, WithoutRepeatsEachCandidateOnceThenNothingUntilReset)
{
    randomiser->TriggerNextEvent(); // nothing is available before the first reset
    EXPECT_EQ(Calls(), (std::vector<int>{0, 0, 0}));

    randomiser->ResetRandomiser();
    randomiser->TriggerNextEvent();
    randomiser->TriggerNextEvent();
    EXPECT_EQ(hitMaximum.calls, 0);
    // The third pick uses up the last candidate, and the maximum hook is raised within the same
    // call. The order is random, but one call for each candidate is certain.
    randomiser->TriggerNextEvent();
    EXPECT_EQ(Calls(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(hitMaximum.calls, 1);
    randomiser->TriggerNextEvent();
    EXPECT_EQ(Calls(), (std::vector<int>{1, 1, 1}));
    // The fourth trigger found nothing to pick and is not counted as fired.
    EXPECT_EQ(randomiser->m_CurrentNumberFired, 3);

    randomiser->ResetRandomiser();
    EXPECT_EQ(randomiser->m_AllowedEvents, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(randomiser->m_CurrentNumberFired, 0);
    randomiser->TriggerNextEvent();
    // Resetting refills the candidates and zeroes the randomiser's own count, but the test's
    // counters run on: 3 + 1 = 4.
    EXPECT_EQ(counters[0].calls + counters[1].calls + counters[2].calls, 4);
}

TEST_F(RandomiserTest, LimitsWithRepeatsAndZero)
{
    // With repeats both picks may fall on the same candidate, so only the sum of the counters is
    // checked.
    randomiser->m_AllowRepeats = true;
    randomiser->m_MaximumNumberOfEvents = 2;
    randomiser->ResetRandomiser();
    randomiser->TriggerNextEvent();
    EXPECT_EQ(hitMaximum.calls, 0);
    randomiser->TriggerNextEvent();
    EXPECT_EQ(hitMaximum.calls, 1);
    // Triggers past the limit fire nothing and do not raise the maximum hook again.
    for (int i = 0; i < 5; ++i)
    {
        randomiser->TriggerNextEvent();
    }
    EXPECT_EQ(counters[0].calls + counters[1].calls + counters[2].calls, 2);
    EXPECT_EQ(randomiser->m_AllowedEvents.size(), 3u); // repeats keep every candidate
    EXPECT_EQ(hitMaximum.calls, 1);

    // A maximum of 0 means no events at all, not unlimited ones, so the sum stays at 2.
    randomiser->m_MaximumNumberOfEvents = 0;
    randomiser->ResetRandomiser();
    randomiser->TriggerNextEvent();
    EXPECT_EQ(counters[0].calls + counters[1].calls + counters[2].calls, 2);
}

TEST_F(RandomiserTest, PicksComeFromTheSharedGenerator)
{
    // Finds out which candidate fired by comparing the counts before and after each trigger. The
    // reset makes all three available, so both runs start from the same state.
    auto order = [&]
    {
        std::vector<int> picks;
        randomiser->ResetRandomiser();
        for (int i = 0; i < 3; ++i)
        {
            const std::vector<int> before = Calls();
            randomiser->TriggerNextEvent();
            const std::vector<int> after = Calls();
            for (int k = 0; k < 3; ++k)
            {
                if (after[k] != before[k])
                {
                    picks.push_back(k);
                }
            }
        }
        return picks;
    };
    world.GetRandom().InitState(99);
    const std::vector<int> first = order();
    // The same seed must give the same order, whatever that order is. This holds only while the
    // picks draw from the world's generator.
    world.GetRandom().InitState(99);
    EXPECT_EQ(order(), first);
    // Comparing two runs would also succeed if both were empty; this makes sure that three picks
    // were made, one of each candidate.
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
}

TEST_F(EventComponentsTest, CountEventThresholds)
{
    struct Case
    {
        ThresholdType type;
        bool disableOnFire;
        std::vector<std::string> expected; // per increment: b(efore), r(eached) or - (nothing)
    };
    // With the threshold at 3 the increments give counts 1 to 6. "Greater than" first fires at 4,
    // and having disabled itself it raises nothing at 5 and 6. "Equal to" fires at 3 and then goes
    // back to the before hook. "Greater than or equal" fires at 3 and on each later increment.
    const Case cases[] = {
        {ThresholdType::IsGreaterThan, true, {"b", "b", "b", "r", "-", "-"}},
        {ThresholdType::IsEqualTo, false, {"b", "b", "r", "b", "b", "b"}},
        {ThresholdType::IsGreaterThanOrEqualTo, false, {"b", "b", "r", "r", "r", "r"}},
    };
    for (const Case& c : cases)
    {
        Counter before, reached;
        auto* count = MakeWith<BasicCountEvent>("count",
                                                [&](BasicCountEvent& e)
                                                {
                                                    e.m_ThresholdType = c.type;
                                                    e.m_DisableOnFire = c.disableOnFire;
                                                });
        // The expected lists rest on this default.
        EXPECT_EQ(count->m_CountToReach, 3);
        count->m_BeforeReachingCount.AddListener<&Counter::Call>(&before);
        count->m_OnReachedCount.AddListener<&Counter::Call>(&reached);
        std::vector<std::string> seen;
        for (int i = 0; i < 6; ++i)
        {
            // Totals are taken before the increment, so each entry shows what that one call
            // raised.
            const int b = before.calls, r = reached.calls;
            count->IncrementCount();
            seen.push_back(before.calls > b ? "b" : reached.calls > r ? "r" : "-");
        }
        EXPECT_EQ(seen, c.expected) << static_cast<int>(c.type);
        EXPECT_EQ(count->IsEnabled(), !c.disableOnFire);
    }
}

class ButtonTest : public EventComponentsTest
{
protected:
    ButtonTest()
    {
        button = MakeWith<CorvaneButton>("button", [&](CorvaneButton& b) { b.m_UpdateLoop = loopA; });
        button->m_PointerDownEvents.AddListener<&Counter::Call>(&down);
        button->m_HeldEvents.AddListener<&Counter::Call>(&held);
        // The step has length zero, so the binding adds no time.
        Step(1, 0.0f); // its first frame binds the hold handler
    }
    CorvaneButton* button = nullptr;
    Counter down, held;
    Platform::PointerEventData pointer;
};

TEST_F(ButtonTest, HoldFiresOnceOnTheFirstStepPastTheHoldLength)
{
    EXPECT_FLOAT_EQ(button->m_HoldLength, 0.2f);
    EXPECT_TRUE(button->m_RequiresCleanup);
    button->OnPointerDown(pointer);
    EXPECT_EQ(down.calls, 1);
    EXPECT_TRUE(button->IsPressed());
    std::vector<int> heldAfterStep;
    // A sixteenth of a second is exact in binary, so the sums carry no rounding: three steps give
    // 0.1875 and the fourth 0.25. After firing, the hold stays quiet until a new press.
    for (int i = 0; i < 8; ++i) // 0.5 s in steps of 1/16 s
    {
        Step(1, 0.0625f);
        heldAfterStep.push_back(held.calls);
    }
    EXPECT_EQ(heldAfterStep, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1})); // 0.1875 → 0.25 passes 0.2

    // Releasing ends the press, so the four further steps do not time a second hold.
    button->OnPointerUp(pointer);
    EXPECT_FALSE(button->m_PointerDown);
    Step(4, 0.0625f);
    EXPECT_EQ(held.calls, 1);
    button->OnPointerDown(pointer); // a new press counts from 0
    EXPECT_EQ(down.calls, 2);
    Step(3, 0.0625f);
    EXPECT_EQ(held.calls, 1);
    Step(1, 0.0625f);
    EXPECT_EQ(held.calls, 2);
}

TEST_F(ButtonTest, HoldThatLandsExactlyOnTheLengthFiresOnTheNextStep)
{
    button->m_HoldLength = 0.25f;
    button->OnPointerDown(pointer);
    // The comparison with the hold length is strict. Four exact steps of 0.0625 land on 0.25
    // itself; with a step such as 0.05, rounding could put the sum on either side.
    Step(4, 0.0625f); // exactly 0.25: not yet past it
    EXPECT_EQ(held.calls, 0);
    Step(1, 0.0625f);
    EXPECT_EQ(held.calls, 1);
    Step(5, 0.0625f);
    EXPECT_EQ(held.calls, 1);
}

TEST_F(ButtonTest, NoHoldOnAPausedLoopAndNoPressWhenNotInteractable)
{
    loopA->PauseLoop();
    button->OnPointerDown(pointer);
    // This is half a second, well past the hold length of 0.2, but a paused loop passes no time to
    // the button. The press itself still counts.
    Step(10, 0.05f);
    EXPECT_EQ(held.calls, 0);
    // Released before anything else is tried, so the later steps can time nothing but the second
    // press.
    button->OnPointerUp(pointer);
    loopA->ResumeLoop();

    button->SetInteractable(false);
    button->OnPointerDown(pointer);
    Step(10, 0.05f);
    // The one call is from the press made while the loop was paused; the press on the
    // non-interactable button adds none.
    EXPECT_EQ(down.calls, 1);
    EXPECT_EQ(held.calls, 0);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->m_PointerDown);
}

TEST_F(ButtonTest, DestroyedButtonUnbindsItsHoldHandler)
{
    EXPECT_EQ(Record(0).m_OnLoopUpdateEvents.GetListenerCount(), 1u);
    // The list held the button's handler alone, so it must be empty afterwards. A handler left
    // behind would have the loop call into a destroyed component.
    world.Destroy(&button->GetObject());
    Step();
    EXPECT_EQ(Record(0).m_OnLoopUpdateEvents.GetListenerCount(), 0u);
}

} // namespace

namespace
{

TEST_F(EventComponentsTest, VisibilityFlagsFollowTheCamerasView)
{
    MakeMainCamera(Platform::Vec3(0.0f)); // looks along +Z
    Counter visible, invisible;
    Platform::SceneObject* o = MakeInactive("seen");
    // Five units in front of the camera. The renderer and both events sit on the same object, so
    // the events follow what happens to that renderer.
    o->SetPosition(Platform::Vec3(0.0f, 0.0f, 5.0f));
    auto* renderer = o->AddComponent<Platform::MeshRenderer>();
    auto* onVisible = o->AddComponent<CorvaneEvent>();
    onVisible->m_EventType = CorvaneEventType::BecameVisible;
    onVisible->m_OnTriggered.AddListener<&Counter::Call>(&visible);
    auto* onInvisible = o->AddComponent<CorvaneEvent>();
    onInvisible->m_EventType = CorvaneEventType::BecameInvisible;
    onInvisible->m_OnTriggered.AddListener<&Counter::Call>(&invisible);
    o->SetActive(true);

    // The step that brings the object into view stays outside the allocation count, which covers
    // two frames in which nothing changes.
    Step(1);
    {
        TestSupport::AllocationCounter allocations; // the visibility pass of a steady frame
        Step(2);
        EXPECT_EQ(allocations.Count(), 0u);
    }
    EXPECT_EQ(visible.calls, 1); // once, when it came into view
    EXPECT_EQ(invisible.calls, 0);
    o->SetPosition(Platform::Vec3(0.0f, 0.0f, -5.0f)); // behind the camera
    // Two frames out of view give one call, because the hook is raised on the change and not on
    // each frame.
    Step(2);
    EXPECT_EQ(invisible.calls, 1);
    // This moves from one unseen place to another, so neither hook is raised.
    o->SetPosition(Platform::Vec3(100.0f, 0.0f, 5.0f)); // far outside the field of view
    Step();
    EXPECT_EQ(visible.calls, 1);
    o->SetPosition(Platform::Vec3(1.0f, 1.0f, 5.0f));
    Step();
    EXPECT_EQ(visible.calls, 2);
    renderer->SetEnabled(false); // a renderer that is off is seen by nobody
    Step();
    // One call for going behind the camera and one for switching the renderer off. The move
    // between two unseen places added none.
    EXPECT_EQ(invisible.calls, 2);
}

} // namespace
