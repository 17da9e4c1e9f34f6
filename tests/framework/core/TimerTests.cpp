/*
 * Checks the Timer component by stepping a world and comparing what its hooks report with an exact
 * list of text lines. MakeTimer builds a timer on loopA and connects its hooks to a Sink, which
 * writes each call into the shared Journal; a test triggers the timer, steps it and compares the
 * lines, clearing them between phases. The order of the lines counts: within a step a custom event
 * comes before the normalised and inverse values, and the finish call comes last. Values are
 * written in thousandths, so 0.25 appears as t:250. The last test loads its timer and hooks from
 * scene text instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "framework/core/Timer.h"
#include "platform/ui/Widgets.h"

using namespace Corvane;
using CoreTests::Journal;
using Corvane::Core::CustomTimerEvent;
using Corvane::Core::Timer;

namespace
{

struct Sink
{
    Journal* journal;
    void Normalised(float v) { journal->Add("t", v); }
    void Inverse(float v) { journal->Add("inv", v); }
    void Finished() { journal->Add("finished"); }
    void Custom() { journal->Add("custom"); }
};

class TimerTest : public CoreTests::CoreFixture
{
protected:
    TimerTest()
    {
        world.SetFixedDeltaTime(1.0f);
        Step();
    }
    // Returns a timer that is bound to its loop but not yet triggered, with an empty journal. The
    // listeners are added after the event list has its final size.
    Timer* MakeTimer(float length, bool loop, std::vector<float> customTimes)
    {
        Timer* t = MakeWith<Timer>("timer",
                                   [&](Timer& c)
                                   {
                                       c.m_TickLoop = loopA;
                                       c.m_TimerLength = length;
                                       c.m_LoopTimer = loop;
                                       // A straight line cannot bend the reported values, so the
                                       // tests can expect plain count / length.
                                       c.m_OutputCurve =
                                           Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
                                       c.m_CustomTimerEvents.resize(customTimes.size());
                                       for (std::size_t i = 0; i < customTimes.size(); ++i)
                                       {
                                           c.m_CustomTimerEvents[i].m_EventNormalisedTime = customTimes[i];
                                       }
                                   });
        for (CustomTimerEvent& e : t->m_CustomTimerEvents)
        {
            e.m_OnFiredEvent.AddListener<&Sink::Custom>(&sink);
        }
        t->m_OnNormalisedTime.AddListener<&Sink::Normalised>(&sink);
        t->m_OnInverseNormalisedTime.AddListener<&Sink::Inverse>(&sink);
        t->m_OnTimerFinished.AddListener<&Sink::Finished>(&sink);
        // The step has zero length, so the count is still 0 when the test begins.
        Step(1, 0.0f); // its first frame binds it
        journal.lines.clear();
        return t;
    }
    // Declared before the sink, which keeps its address.
    Journal journal;
    Sink sink{&journal};
};

TEST_F(TimerTest, DefaultsAndTheDefaultCurve)
{
    Timer t;
    EXPECT_FLOAT_EQ(t.m_TimerLength, 1.0f);
    EXPECT_FALSE(t.m_LoopTimer);
    EXPECT_TRUE(t.m_CallTimeEventsAtFinish);
    EXPECT_TRUE(t.m_CustomTimerEvents.empty());
    EXPECT_FALSE(t.IsTimerTriggered());
    // The default curve eases in and out: at 0.25 it gives 3 * 0.0625 - 2 * 0.015625 = 0.15625,
    // while 0, 0.5 and 1 map to themselves.
    for (float x : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
    {
        EXPECT_NEAR(t.m_OutputCurve.Evaluate(x), 3 * x * x - 2 * x * x * x, 1e-5f) << x;
    }
}

TEST_F(TimerTest, CustomEventFiresOnceOnTheCrossingStepAndAgainNextCycle)
{
    Timer* t = MakeTimer(2.0f, true, {0.5f, 1.0f});
    t->TriggerTimer();
    Step(2, 0.5f); // 0.25, 0.5: the second step reaches 0.5 exactly
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"t:250", "inv:750", "custom", "t:500", "inv:500"}));
    journal.lines.clear();
    Step(2, 0.5f); // 0.75, then the finishing step: restarts at 0, event at 1 never fires
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"t:750", "inv:250", "t:1000", "inv:0", "finished"}));
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 0.0f);
    journal.lines.clear();
    // 0.6 s of a 2 s length is 0.3 a step. The event at 0.5 fires again because the restart begins
    // a new cycle for it.
    Step(2, 0.6f); // crosses 0.5 again (0.3 → 0.6)
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"t:300", "inv:700", "custom", "t:600", "inv:400"}));
}

TEST_F(TimerTest, FinishingStepReportsTheEndValuesAndSkipsCrossedEvents)
{
    Timer* t = MakeTimer(1.0f, false, {0.9f});
    t->TriggerTimer();
    Step(1, 0.5f);
    journal.lines.clear();
    Step(1, 0.7f); // crosses 0.9 on the finishing step: skipped
    // The sum is 1.2 s, but the values and the count stop at the end: 1000 and 1.0, not 1200 and
    // 1.2.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"t:1000", "inv:0", "finished"}));
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 1.0f);
    EXPECT_FALSE(t->IsTimerTriggered());
    journal.lines.clear();
    Step(3, 0.5f);
    EXPECT_TRUE(journal.lines.empty());

    // With this flag off the finishing step leaves out both values and reports only the finish.
    // The event at 0.9 is skipped here as well, although the single 2 s step passes it.
    t->m_CallTimeEventsAtFinish = false;
    t->TriggerTimer();
    Step(1, 2.0f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"finished"}));
}

TEST_F(TimerTest, StopResetAndTheUpdateGate)
{
    Timer* t = MakeTimer(1.0f, false, {});
    t->TriggerTimer();
    Step(1, 0.25f);
    t->StopTimer();
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 0.25f);
    // Stopping kept the count at 0.25, while triggering starts from 0. The closed gate then holds
    // it at 0 although the timer is triggered.
    t->SetCanUpdateTimer(false);
    t->TriggerTimer();
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 0.0f);
    t->SetCanUpdateTimer(true);
    Step(1, 0.25f);
    // The open gate has just let 0.25 s through. ResetTimer takes the count back to 0 without
    // stopping the timer.
    t->ResetTimer();
    EXPECT_TRUE(t->IsTimerTriggered());
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 0.0f);
    loopA->PauseLoop(); // the timer runs on its loop
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 0.0f);
}

// A hook that restarts the timer during a step has its count overwritten by the step's store.
struct Restarter
{
    Timer* timer;
    void Restart() { timer->TriggerTimer(); }
};

TEST_F(TimerTest, CountIsStoredAfterTheStepsHooks)
{
    Timer* t = MakeTimer(1.0f, false, {0.5f});
    Restarter restarter{t};
    t->m_CustomTimerEvents[0].m_OnFiredEvent.AddListener<&Restarter::Restart>(&restarter);
    t->TriggerTimer();
    Step(1, 0.6f);
    // The hook at 0.5 called TriggerTimer, which sets the count to 0, but the step then stores the
    // 0.6 it had worked out before calling its hooks.
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 0.6f);
}

TEST_F(TimerTest, AuthoredTimerFromASceneFile)
{
    // The timer's hooks name "group" before the text has defined it, so loading must not depend on
    // the order of the objects.
    Platform::Scene* loaded = LoadSceneText("Timed", R"({"objects": [
        {"id": "timer", "components": [{"type": "Corvane::Core::Timer", "fields": {
            "m_TickLoop": "loop.a", "m_TimerLength": 0.5, "m_TimerIsTriggered": true,
            "m_CustomTimerEvents": [{"m_EventDescription": "half", "m_EventNormalisedTime": 0.5,
                "m_OnFiredEvent": [{"target": "group", "operation": "SetAlpha", "argument": 0.5}]}],
            "m_OnTimerFinished": [{"target": "group", "operation": "SetAlpha", "argument": 0}]}}]},
        {"id": "group", "components": [{"type": "CanvasGroup"}]}]})");
    ASSERT_NE(loaded, nullptr);
    auto* group = loaded->FindObject("group")->GetComponent<Platform::CanvasGroup>();
    // Each 0.1 s step covers 0.2 of the 0.5 s length: 0.2, 0.4, 0.6, so the event at 0.5 fires on
    // the third. Waiting for the change avoids counting the frames before the timer starts to run.
    StepUntil([&] { return group->m_Alpha < 1.0f; }, 100, 0.1f);
    EXPECT_FLOAT_EQ(group->m_Alpha, 0.5f);
    // Two more steps reach 0.5 s; the third leaves room for rounding in the summed time.
    Step(3, 0.1f);
    EXPECT_FLOAT_EQ(group->m_Alpha, 0.0f);
}

} // namespace
