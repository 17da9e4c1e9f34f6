/*
 * Checks what a component receives when its frame calls come from a loop instead of straight from
 * the platform. A probe writes its callbacks into a journal as text, and the tests compare that
 * with an expected list, often after clearing the start-up entries. Stepping the world drives
 * everything: a component binds to its loop's event lists in its first frame, so the tests usually
 * step once before they pause, disable or destroy something. Tests that count registrations read
 * the lists in loop A's record of the manager.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "framework/core/CorvaneBehaviour.h"
#include "framework/core/EditModeBehaviour.h"

using namespace Corvane;
using CoreTests::Journal;

namespace
{

// Float callbacks are written in thousandths, so a delta of 0.01 s reads "update:10". Two calls in
// a frame show as two entries, which is how a double registration would be noticed.
class Probe final : public CorvaneBehaviour
{
public:
    Journal journal;

protected:
    void OnPaused() override { journal.Add("paused"); }
    void OnResumed() override { journal.Add("resumed"); }
    void OnTimeModifierChanged(float m) override { journal.Add("modifier", m); }
    void RuntimeAwake() override { journal.Add("awake"); }
    void RuntimeEnable() override { journal.Add("enable"); }
    void RuntimeStart() override { journal.Add("start"); }
    void RuntimeFixedUpdate(float d) override { journal.Add("fixed", d); }
    void RuntimeLateUpdate(float d) override { journal.Add("late", d); }
    void RuntimeUpdate(float d) override { journal.Add("update", d); }
};

// Keeps the speeds in the order received, repeated values included.
class Speed final : public PauseableComponent
{
public:
    std::vector<float> speeds;
    void UpdateSpeed(float speed) override { speeds.push_back(speed); }
};

class CorvaneBehaviourTest : public CoreTests::CoreFixture
{
protected:
    CorvaneBehaviourTest()
    {
        world.SetFixedDeltaTime(1.0f); // no physics steps unless a test wants them
        // Takes the manager past its first frame, so a later step is a component's first frame but
        // not the manager's.
        Step();
    }
    Probe* MakeProbe(CorvaneLoop* loop)
    {
        // The loop is set while the object is still inactive, so it is in place before awake and
        // enable run.
        return MakeWith<Probe>("probe", [&](Probe& p) { p.m_TickLoop = loop; });
    }
    // Registrations of the six handlers on loop A's lists.
    std::vector<std::size_t> Registrations()
    {
        // Record 0 belongs to loop A, so a probe on loop B leaves these counts unchanged. The
        // order is fixed, update, late, modifier, paused, resumed.
        auto& r = Record(0);
        return {
            r.m_OnLoopFixedUpdateEvents.GetListenerCount(), r.m_OnLoopUpdateEvents.GetListenerCount(),
            r.m_OnLoopLateUpdateEvents.GetListenerCount(),  r.m_OnTimeModifierSetEvents.GetListenerCount(),
            r.m_OnLoopPausedEvents.GetListenerCount(),      r.m_OnLoopResumedEvents.GetListenerCount()};
    }
};

TEST_F(CorvaneBehaviourTest, LifecycleBindsOnTheFirstFrameAndTakesTheLoopsDeltas)
{
    // Activation runs awake and enable at once, while start and the binding wait for the first
    // frame. Loop B has modifier 0.5, so the 0.02 s frame below arrives as 0.01 s, written as 10.
    Probe* p = MakeProbe(loopB);
    EXPECT_EQ(p->journal.lines, (std::vector<std::string>{"awake", "enable"}));
    EXPECT_FALSE(p->m_RequiresCleanup);

    Step(1, kFrame);
    EXPECT_TRUE(p->m_Started);
    EXPECT_TRUE(p->m_RequiresCleanup);
    // First-frame calls come before the frame's per-frame calls: the first update is this frame's.
    EXPECT_EQ(p->journal.lines,
              (std::vector<std::string>{"awake", "enable", "start", "update:10", "late:10"}));
}

TEST_F(CorvaneBehaviourTest, DisablingAndEnablingThreeTimesLeavesOneRegistrationOfEachHandler)
{
    Probe* p = MakeProbe(loopA);
    Step(1, kFrame);
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{1, 1, 1, 1, 1, 1}));
    for (int i = 0; i < 3; ++i)
    {
        // Both switches act on the lists at once, with no step between. A component that has
        // already started binds again as soon as it is enabled.
        p->SetEnabled(false);
        EXPECT_EQ(Registrations(), (std::vector<std::size_t>{0, 0, 0, 0, 0, 0}));
        p->SetEnabled(true);
    }
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{1, 1, 1, 1, 1, 1}));
    p->journal.lines.clear();
    Step(1, kFrame);
    EXPECT_EQ(p->journal.lines, (std::vector<std::string>{"update:20", "late:20"}));

    // Bind() itself does not guard: a second call registers everything again.
    p->Bind();
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{2, 2, 2, 2, 2, 2}));
    // One cleanup clears both rounds of registrations, because unbinding a handler removes every
    // entry equal to it.
    p->Cleanup();
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(CorvaneBehaviourTest, PausedLoopGivesNoUpdatesAndOneNotification)
{
    Probe* p = MakeProbe(loopA);
    Step(1, kFrame);
    p->journal.lines.clear();

    // The three paused frames are dropped, not saved up: the update after resuming carries its own
    // 0.04 s (40), not 0.06 + 0.04 = 0.1 s (100).
    loopA->PauseLoop();
    Step(3, kFrame);
    loopA->ResumeLoop();
    Step(1, 0.04f);
    EXPECT_EQ(p->journal.lines, (std::vector<std::string>{"paused", "resumed", "update:40", "late:40"}));
}

TEST_F(CorvaneBehaviourTest, PhysicsStepsCarryTheFrameDeltaOfTheLoop)
{
    Probe* p = MakeProbe(loopB);
    Step(1, kFrame);
    world.SetFixedDeltaTime(0.005f); // several physics steps per frame, each with the frame's loop delta
    p->journal.lines.clear();
    Step(1, kFrame);
    ASSERT_GE(p->journal.lines.size(), 4u);
    // The number of physics steps is read from the journal rather than fixed. Everything before
    // the closing update and late entries must be a fixed call, and each carries 0.02 * 0.5 = 0.01
    // s, not the 0.005 s physics step.
    const std::size_t fixed = p->journal.lines.size() - 2;
    EXPECT_EQ(p->journal.lines,
              [&]
              {
                  std::vector<std::string> expected(fixed, "fixed:10");
                  expected.push_back("update:10");
                  expected.push_back("late:10");
                  return expected;
              }());
}

TEST_F(CorvaneBehaviourTest, DestroyedComponentGetsNoFurtherCalls)
{
    Probe* p = MakeProbe(loopA);
    Probe* survivor = MakeProbe(loopA);
    Step(1, kFrame);
    world.Destroy(p);
    Step(1, kFrame); // destroyed at the end of this frame
    // Two probes were bound, so a count of one on each list means the destroyed one took out its
    // own handlers and left the survivor's.
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{1, 1, 1, 1, 1, 1}));
    survivor->journal.lines.clear();
    loopA->SetTimeModifier(2.0f);
    loopA->PauseLoop();
    EXPECT_EQ(survivor->journal.lines, (std::vector<std::string>{"modifier:2000", "paused"}));
}

TEST_F(CorvaneBehaviourTest, DisabledBeforeItsFirstFrameIsNotBoundUntilEnabledAndStarted)
{
    Probe* p = MakeProbe(loopA);
    // Frames that pass while disabled do not count as the first frame. Enabling later only makes
    // the component eligible to start; the frame after that starts and binds it, unlike a started
    // component, which binds on enabling.
    p->SetEnabled(false);
    Step(2, kFrame);
    EXPECT_FALSE(p->m_Started);
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{0, 0, 0, 0, 0, 0}));
    p->SetEnabled(true);
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{0, 0, 0, 0, 0, 0})); // not started yet
    Step(1, kFrame);
    EXPECT_EQ(Registrations(), (std::vector<std::size_t>{1, 1, 1, 1, 1, 1}));
}

TEST_F(CorvaneBehaviourTest, UnknownLoopFailsAtBindingAndStaysMarkedForCleanup)
{
    CorvaneLoop* stranger = world.Assets().Create<CorvaneLoop>("loop.stranger");
    stranger->m_Identifier = "Nowhere";
    Probe* p = MakeProbe(stranger);
    // The manager has no record for this loop, so the binding in the first frame throws, and the
    // world logs the exception instead of passing it to the test. The cleanup flag is set even
    // though the binding failed.
    Step(1, kFrame);
    ASSERT_EQ(log.Texts(Platform::LogLevel::Exception).size(), 1u);
    EXPECT_NE(log.Texts(Platform::LogLevel::Exception)[0].find("\"Nowhere\""), std::string::npos);
    EXPECT_TRUE(p->m_RequiresCleanup);
}

TEST_F(CorvaneBehaviourTest, PauseableComponentTurnsNotificationsIntoSpeeds)
{
    Speed* s = MakeWith<Speed>("speed",
                               [&](Speed& c)
                               {
                                   c.m_TickLoop = loopB;
                                   c.m_UpdateLoop = loopB;
                               });
    Step(1, kFrame);
    loopB->PauseLoop();
    loopB->SetTimeModifier(0.75f);
    loopB->ResumeLoop();
    // Pausing gives speed 0, a modifier change gives the new value even while paused, and resuming
    // gives the current modifier again. The binding itself sends no speed.
    EXPECT_EQ(s->speeds, (std::vector<float>{0.0f, 0.75f, 0.75f}));
}

class EditProbe final : public EditModeCorvaneBehaviour
{
public:
    Journal journal;

protected:
    void RuntimeStart() override { journal.Add("start"); }
    void RuntimeUpdate(float d) override { journal.Add("update", d); }
    void OnPaused() override { journal.Add("paused"); }
};

// Has no loop, so its update takes no delta and goes on while loops are paused. An "editor" entry
// would show that the edit-mode update had run.
class PlainProbe final : public EditModeBehaviour
{
public:
    Journal journal;

protected:
    void RuntimeAwake() override { journal.Add("awake"); }
    void RuntimeStart() override { journal.Add("start"); }
    void RuntimeUpdate() override { journal.Add("update"); }
    void EditorUpdate() override { journal.Add("editor"); }
};

TEST_F(CorvaneBehaviourTest, EditModeRelatives)
{
    auto* edit = MakeWith<EditProbe>("edit", [&](EditProbe& e) { e.m_TickLoop = loopB; });
    auto* plain = MakeWith<PlainProbe>("plain", [](PlainProbe&) {});
    // The first frame runs with loop B paused: the loop-driven probe still starts but gets no
    // update, while the plain one gets both. After resuming, the delta is 0.02 * 0.5 = 0.01 s.
    // Neither pause is recorded, since the first comes before the binding and the second after
    // disabling.
    loopB->PauseLoop();
    Step(1, kFrame);
    loopB->ResumeLoop();
    Step(1, kFrame);
    edit->SetEnabled(false);
    loopB->PauseLoop();
    EXPECT_EQ(edit->journal.lines, (std::vector<std::string>{"start", "update:10"}));
    EXPECT_EQ(plain->journal.lines, (std::vector<std::string>{"awake", "start", "update", "update"}));
}

} // namespace
