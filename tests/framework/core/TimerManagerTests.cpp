/*
 * Exercises the TimerManager's two pools of 64, delays and tweens, through the static DelayCall
 * and Tween functions, which take a loop, a duration and bound callbacks. The fixture creates one
 * manager and runs a step before each test body, because the static calls need a living manager.
 * Time moves only when a test calls Step, so a test books calls, steps past their duration and
 * then reads small helper structs, the pool and listener counts, and the log. Callbacks are bound
 * to the helpers' addresses, so a helper must outlive the steps that may call it.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "framework/core/TimerManager.h"
#include "support/AllocationCounter.h"

using namespace Corvane;
using Corvane::Core::CorvaneTween;
using Corvane::Core::Delay;
using Corvane::Core::TimerManager;

namespace
{

// Compared in full, so a change to the manager's wording must be repeated here.
constexpr const char* kNoDelay = "<TimerManager> No available delay objects! Maybe increase the pool size?";
constexpr const char* kNoTween = "<TimerManager> No available tween objects! Maybe increase the pool size?";

struct CallCounter
{
    int calls = 0;
    void Call() { ++calls; }
};

class TimerManagerTest : public CoreTests::CoreFixture
{
protected:
    TimerManagerTest()
    {
        timers = MakeWith<TimerManager>("timers", [](TimerManager&) {});
        Step();
    }
    TimerManager* timers = nullptr;
};

TEST_F(TimerManagerTest, The65thSimultaneousDelayIsRefusedWithAWarning)
{
    // Sized up front: the vector does not reallocate, and the addresses bound below stay valid.
    std::vector<CallCounter> counters(65);
    for (CallCounter& c : counters)
    {
        TimerManager::DelayCall(loopA, 0.1f, Delay::Call::Bind<&CallCounter::Call>(&c));
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Platform::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, kNoDelay);
    EXPECT_EQ(timers->GetActiveDelayCount(), 64u);

    Step(6, kFrame); // past 0.1 s
    int called = 0;
    for (int i = 0; i < 64; ++i)
    {
        called += counters[i].calls;
    }
    EXPECT_EQ(called, 64);
    EXPECT_EQ(counters[64].calls, 0); // the refused one never fires
    EXPECT_EQ(timers->GetAvailableDelayCount(), 64u);
    EXPECT_EQ(Record(0).m_OnLoopUpdateEvents.GetListenerCount(), 0u);

    // The counter that was refused gets its call now that objects are back in the pool.
    TimerManager::DelayCall(loopA, 0.1f, Delay::Call::Bind<&CallCounter::Call>(&counters[64]));
    Step(6, kFrame);
    EXPECT_EQ(counters[64].calls, 1);
}

TEST_F(TimerManagerTest, DelaysRunOnLoopTime)
{
    CallCounter scaled, paused;
    LoopManager::SetTimeModifier(loopA, 0.5f);
    TimerManager::DelayCall(loopA, 0.5f, Delay::Call::Bind<&CallCounter::Call>(&scaled));
    LoopManager::PauseLoop(loopB);
    TimerManager::DelayCall(loopB, 0.01f, Delay::Call::Bind<&CallCounter::Call>(&paused));

    // At half speed a 0.25 s step adds 0.125 s: three steps give 0.375, and the fourth reaches 0.5
    // exactly, which is enough to fire.
    Step(3, 0.25f); // 0.75 s unscaled, 0.375 s of loop time
    EXPECT_EQ(scaled.calls, 0);
    Step(1, 0.25f); // 1.0 s
    EXPECT_EQ(scaled.calls, 1);
    // A whole second has passed for a delay of 0.01 s, but none of it counted while loopB was
    // paused.
    EXPECT_EQ(paused.calls, 0);
    LoopManager::ResumeLoop(loopB);
    Step(1, kFrame);
    EXPECT_EQ(paused.calls, 1);
}

// Books itself again from inside its own call until it has run three times, noting how many delays
// the pool offers at that moment.
struct Chain
{
    CorvaneLoop* loop = nullptr;
    TimerManager* timers = nullptr;
    int calls = 0;
    std::size_t availableAtCall = 0;
    void Call()
    {
        ++calls;
        availableAtCall = timers->GetAvailableDelayCount();
        if (calls < 3)
        {
            TimerManager::DelayCall(loop, 0.02f, Delay::Call::Bind<&Chain::Call>(this));
        }
    }
};

TEST_F(TimerManagerTest, DelayedCallThatDelaysAgainGetsAnotherObject)
{
    Chain chain{loopA, timers};
    TimerManager::DelayCall(loopA, 0.02f, Delay::Call::Bind<&Chain::Call>(&chain));
    Step(1, kFrame);
    // The delay booked during this step does not run in it, or the count would already be higher.
    EXPECT_EQ(chain.calls, 1);
    // An object goes back only after its callback returns. If it went back earlier, the nested
    // DelayCall could be handed the very object that is still finishing.
    EXPECT_EQ(chain.availableAtCall, 63u);        // the finishing delay is still out of the pool
    EXPECT_EQ(timers->GetActiveDelayCount(), 1u); // the new one
    Step(2, kFrame);
    EXPECT_EQ(chain.calls, 3);
    EXPECT_EQ(timers->GetAvailableDelayCount(), 64u);
}

struct Progress
{
    std::vector<float> values;
    int finished = 0;
    void Value(float v) { values.push_back(v); }
    void Finished() { ++finished; }
};

TEST_F(TimerManagerTest, TweenReportsUnclampedProgressThenFinishes)
{
    Progress p;
    TimerManager::Tween(loopA, 1.0f, CorvaneTween::Call::Bind<&Progress::Finished>(&p),
                        CorvaneTween::ValueCall::Bind<&Progress::Value>(&p));
    Step(3, 0.3f);
    EXPECT_EQ(p.finished, 0);
    // Progress is elapsed time over duration, so the fourth step reports 1.2 as it is. The fifth
    // finds the tween finished and adds nothing: four values, not five.
    Step(2, 0.3f);
    ASSERT_EQ(p.values.size(), 4u);
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.2f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(p.values[i], expected[i], 1e-5f);
    }
    EXPECT_EQ(p.finished, 1);
    EXPECT_EQ(timers->GetAvailableTweenCount(), 64u);
}

TEST_F(TimerManagerTest, EmptyTweenPoolRefusesWithAWarning)
{
    Progress p;
    for (int i = 0; i < 65; ++i)
    {
        TimerManager::Tween(loopA, 1.0f, {}, CorvaneTween::ValueCall::Bind<&Progress::Value>(&p));
    }
    EXPECT_EQ(log.Texts(Platform::LogLevel::Warning), (std::vector<std::string>{kNoTween}));
    Step(1, kFrame);
    // Each running tween reports once per step, so 64 values show that the 65th request got no
    // object.
    EXPECT_EQ(p.values.size(), 64u);
}

TEST_F(TimerManagerTest, PooledCallsAndTheirStepsAllocateNothing)
{
    CallCounter c;
    Progress p;
    // Reserved before counting starts, so the recorder's own growth is not counted. The 1280
    // tweens may report three values each (3840) and still fit.
    p.values.reserve(4096);
    TestSupport::AllocationCounter allocations;
    for (int round = 0; round < 20; ++round)
    {
        for (int i = 0; i < 64; ++i)
        {
            TimerManager::DelayCall(i % 2 ? loopA : loopB, 0.05f, Delay::Call::Bind<&CallCounter::Call>(&c));
            TimerManager::Tween(loopA, 0.05f, CorvaneTween::Call::Bind<&Progress::Finished>(&p),
                                CorvaneTween::ValueCall::Bind<&Progress::Value>(&p));
        }
        // Six frames outlast the 0.05 s, so both pools are full again before the next round takes
        // 64 of each. An object that came back late would show up as a missing call below.
        Step(6, kFrame);
    }
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(c.calls, 20 * 64);
    EXPECT_EQ(p.finished, 20 * 64);
}

TEST_F(TimerManagerTest, DelayThatRebindsItselfEveryFrameAllocatesNothing)
{
    Chain chain{loopA, timers};
    chain.calls = -1000; // keeps delaying again for a thousand frames
    TimerManager::DelayCall(loopA, 0.0f, Delay::Call::Bind<&Chain::Call>(&chain));
    // Counting starts after the first DelayCall, so it covers the rebooking inside Chain::Call.
    // One call a frame takes the count from -1000 to -500.
    TestSupport::AllocationCounter allocations;
    Step(500, kFrame);
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(chain.calls, -500);
}

TEST_F(TimerManagerTest, UnknownLoopThrowsAndLeavesThePoolAsItWas)
{
    CorvaneLoop* stranger = world.Assets().Create<CorvaneLoop>("loop.stranger");
    stranger->m_Identifier = "Nowhere";
    CallCounter c;
    EXPECT_THROW(TimerManager::DelayCall(stranger, 0.1f, Delay::Call::Bind<&CallCounter::Call>(&c)),
                 std::out_of_range);
    // The failed request has not kept an object. If it had, each such error would shrink the pool
    // for good.
    EXPECT_EQ(timers->GetAvailableDelayCount(), 64u);
    TimerManager::DelayCall(loopA, 0.02f, Delay::Call::Bind<&CallCounter::Call>(&c));
    Step(1, kFrame);
    EXPECT_EQ(c.calls, 1);
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());
}

class Target final : public Platform::SceneComponent
{
public:
    // Points outside the component, so the count can still be read once the component is
    // destroyed.
    int* calls = nullptr;
    void Call() { ++*calls; }
};

TEST_F(TimerManagerTest, DestroyedTargetIsNotCalledAndTheDelayReturns)
{
    int calls = 0;
    Target* t = MakeWith<Target>("target", [&](Target& c) { c.calls = &calls; });
    TimerManager::DelayCall(loopA, 0.1f, Delay::Call::Bind<&Target::Call>(t));
    world.Destroy(&t->GetObject());
    Step(6, kFrame);
    EXPECT_EQ(calls, 0);
    // Only the call is dropped. The object must still come back, or each destroyed target would
    // cost one of the 64.
    EXPECT_EQ(timers->GetAvailableDelayCount(), 64u);
}

TEST_F(TimerManagerTest, DestroyedManagerLeavesNothingBoundToTheLoops)
{
    CallCounter c;
    TimerManager::DelayCall(loopA, 1.0f, Delay::Call::Bind<&CallCounter::Call>(&c));
    TimerManager::Tween(loopB, 1.0f, {}, {});
    world.Destroy(&timers->GetObject());
    Step(1, kFrame);
    EXPECT_EQ(Record(0).m_OnLoopUpdateEvents.GetListenerCount(), 0u);
    EXPECT_EQ(Record(1).m_OnLoopUpdateEvents.GetListenerCount(), 0u);
    // Long enough for a surviving 1 s delay to fire.
    Step(60, kFrame);
    EXPECT_EQ(c.calls, 0);
    EXPECT_THROW(TimerManager::DelayCall(loopA, 1.0f, {}), std::logic_error);
}

} // namespace
