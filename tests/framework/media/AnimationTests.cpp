// Animators and clip animations following their loop, sub-state reports, the animation event
// boolean and the hero broadcast.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/CoreFixture.h"
#include "framework/media/CorvaneAnimator.h"

using namespace Corvane;

// MakeAnimator builds one figure whose listener and tracker watch the same animator. The
// listener's three hooks write to the journal, so a test reads the order of the reports as a list
// of words.
class AnimationTest : public CoreTests::CoreFixture
{
protected:
    AnimationTest() { Step(); } // past the loop manager's first frame

    // An animator whose controller has the states "Idle" (a two-second loop, monitor "A"),
    // "Walk" (one second, monitor "B") and "Wave" (monitor "A" too).
    Platform::Animator* MakeAnimator()
    {
        auto* twoSeconds = world.Assets().Create<Platform::AnimationClip>("idle");
        twoSeconds->m_Length = 2.0f;
        // Looping lets Idle run past its end, which the test needs to show that a second pass
        // brings no second loop report.
        twoSeconds->m_Loop = true;
        auto* oneSecond = world.Assets().Create<Platform::AnimationClip>("walk");
        oneSecond->m_Length = 1.0f;
        monitorA = world.Assets().Create<SubstateMonitor>("monitor.a");
        monitorA->m_StateIdentifier = "A";
        monitorB = world.Assets().Create<SubstateMonitor>("monitor.b");
        monitorB->m_StateIdentifier = "B";
        monitorA2 = world.Assets().Create<SubstateMonitor>("monitor.a2");
        // A separate monitor with the same identifier: the listener matches on the identifier, not
        // on the monitor object, so Wave reports to it as Idle does.
        monitorA2->m_StateIdentifier = "A";
        auto* controller = world.Assets().Create<Platform::AnimatorController>("controller");
        // Idle stands first and is therefore the state entered on the first frame. Walk and Wave
        // share one clip and differ in their monitors.
        controller->m_States = {{"Idle", twoSeconds, 1.0f, {}, 1.0f, {monitorA}},
                                {"Walk", oneSecond, 1.0f, {}, 1.0f, {monitorB}},
                                {"Wave", oneSecond, 1.0f, {}, 1.0f, {monitorA2}}};
        // The object stays inactive until its components are wired to each other, so that
        // activation finds the controller, the animator and the identifiers in place.
        Platform::SceneObject* o = MakeInactive("Figure");
        animator = o->AddComponent<Platform::Animator>();
        animator->m_Controller = controller;
        listener = o->AddComponent<SubstateListener>();
        listener->m_Animator = animator;
        listener->m_StateIdentifier = "A";
        // The handler is given the address of a fixture member, which lives as long as the test
        // does; a local function object would be gone when this method returns.
        listener->m_OnStateEntered.AddListener(Events::VoidEvent::Handler::Functor(&onEntered));
        listener->m_OnStateExited.AddListener(Events::VoidEvent::Handler::Functor(&onExited));
        listener->m_OnStatedReachedLoopPoint.AddListener(Events::VoidEvent::Handler::Functor(&onLoop));
        tracker = o->AddComponent<SubstateIdentifierTracker>();
        tracker->m_Animator = animator;
        o->SetActive(true);
        return animator;
    }

    Platform::Animator* animator = nullptr;
    SubstateMonitor* monitorA = nullptr;
    SubstateMonitor* monitorB = nullptr;
    SubstateMonitor* monitorA2 = nullptr;
    SubstateListener* listener = nullptr;
    SubstateIdentifierTracker* tracker = nullptr;
    std::vector<std::string> journal;
    // The hooks are members because their addresses are handed to the listener.
    std::function<void()> onEntered = [this] { journal.push_back("entered"); };
    std::function<void()> onExited = [this] { journal.push_back("exited"); };
    std::function<void()> onLoop = [this]
    {
        // Records the position as a whole percentage. Adding 0.5 before the cast rounds to the
        // nearest number, so 0.999 gives 99.9 + 0.5 = 100.4 and is written as "loop@100" in spite
        // of float drift.
        journal.push_back("loop@" + std::to_string(static_cast<int>(
                                        animator->GetCurrentStateInfo().m_NormalizedTime * 100.0f + 0.5f)));
    };
};

TEST_F(AnimationTest, LoopPointFiresOnceAfterTheFirstPassAndAgainAfterReEntry)
{
    MakeAnimator();
    Step(1, 0.1f); // first frame: the first state (Idle) is entered, then runs 0.1 s
    EXPECT_EQ(journal, (std::vector<std::string>{"entered"}));
    // The 18 frames come on top of the first 0.1 s, which leaves Idle one frame short of its two
    // seconds.
    Step(18, 0.1f); // 1.9 s
    EXPECT_EQ(journal.size(), 1u);
    Step(1, 0.1f);  // 2.0 s: first pass over
    // Three more seconds bring the clock to 5.0 s, beyond the end of the second pass at 4.0 s.
    Step(30, 0.1f); // the second pass ends too: no second report
    EXPECT_EQ(journal, (std::vector<std::string>{"entered", "loop@100"}));
    // Both changes come without a frame between them, and the journal still gets an exit and an
    // entry. Entering Idle again also re-arms the loop report, which comes after another 20 x 0.1
    // = 2.0 s.
    animator->Play("Walk");
    animator->Play("Idle");
    Step(20, 0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"entered", "loop@100", "exited", "entered", "loop@100"}));
}

TEST_F(AnimationTest, LeavingBeforeTheEndReportsExitButNoLoopPointAndTheTrackerKeepsTheLatest)
{
    MakeAnimator();
    Step(1, 0.1f);
    Step(5, 0.1f);
    animator->Play("Walk"); // leaves Idle at a quarter
    // Three seconds outlast Walk's one-second clip, yet no loop point is recorded, since Walk's
    // monitor carries "B" and the listener waits for "A".
    Step(30, 0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"entered", "exited"}));
    EXPECT_EQ(tracker->m_CurrentStateIdentifier, "B");
    animator->Play("Wave"); // a second monitor of "A" feeds the same listener
    // Read without a frame in between: Play reports the entry during the call itself.
    EXPECT_EQ(journal.back(), "entered");
    EXPECT_EQ(tracker->m_CurrentStateIdentifier, "A");
    // An unknown state name is logged and does not throw.
    animator->Play("Nowhere");
    EXPECT_TRUE(log.Contains("<Animator> no state \"Nowhere\" on layer 0"));
}

TEST_F(AnimationTest, CorvaneAnimatorFollowsItsLoop)
{
    auto* follower = MakeWith<CorvaneAnimator>("Follower", [](CorvaneAnimator&) {});
    follower->m_TickLoop = loopB;
    // The follower was made without an animator. Switching the object off, adding one and
    // switching it on again lets the follower find it.
    follower->GetObject().SetActive(false);
    follower->GetObject().AddComponent<Platform::Animator>();
    follower->GetObject().SetActive(true);
    Step();
    Platform::Animator* own = follower->GetAnimator();
    ASSERT_NE(own, nullptr);
    // Pausing sets the speed to zero during the call, and resuming takes the loop's modifier, not
    // a plain 1. A later modifier change reaches the animator at once, with no frame needed.
    LoopManager::PauseLoop(loopB);
    EXPECT_FLOAT_EQ(own->m_Speed, 0.0f);
    LoopManager::ResumeLoop(loopB);
    EXPECT_FLOAT_EQ(own->m_Speed, 0.5f); // loop B's modifier
    LoopManager::SetTimeModifier(loopB, 1.5f);
    EXPECT_FLOAT_EQ(own->m_Speed, 1.5f);
}

TEST_F(AnimationTest, ClipAnimationPausedWhileNothingPlaysLeavesLaterClipsAtTheirOwnSpeed)
{
    auto* clip = world.Assets().Create<Platform::AnimationClip>("spin");
    clip->m_Length = 1.0f;
    Platform::SceneObject* o = MakeInactive("Spinner");
    auto* animation = o->AddComponent<Platform::Animation>();
    // Two states over one clip, each with its own speed, so a change meant for the playing one can
    // be told from a change to both.
    animation->AddClip(clip, "Spin");
    animation->AddClip(clip, "Idle");
    auto* follower = o->AddComponent<CorvaneClipAnimation>();
    follower->m_TickLoop = loopA;
    follower->m_UpdateLoop = loopA;
    o->SetActive(true);
    Step();
    // Nothing plays at this point. Had the pause written zero into the states, Spin would start
    // frozen and its time would not reach 0.25 below.
    LoopManager::PauseLoop(loopA);
    EXPECT_FLOAT_EQ(animation->GetState("Spin")->m_Speed, 1.0f);
    LoopManager::ResumeLoop(loopA);
    animation->Play("Spin");
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(animation->GetState("Spin")->m_Time, 0.25f);
    LoopManager::SetTimeModifier(loopA, 0.5f);
    EXPECT_FLOAT_EQ(animation->GetState("Spin")->m_Speed, 0.5f);
    EXPECT_FLOAT_EQ(animation->GetState("Idle")->m_Speed, 1.0f); // not playing: kept
    LoopManager::PauseLoop(loopA);
    // A whole frame of 0.25 s passes, but the paused state keeps the time it had.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(animation->GetState("Spin")->m_Time, 0.25f);
}

TEST_F(AnimationTest, AnimationEventTurnsChangesIntoHooksOnTheNextFrame)
{
    int trues = 0;
    int falses = 0;
    std::function<void()> onTrue = [&] { ++trues; };
    std::function<void()> onFalse = [&] { ++falses; };
    auto* event = MakeWith<CorvaneAnimationEvent>(
        "Event",
        [&](CorvaneAnimationEvent& e)
        {
            // The starting value counts as already reported, so a boolean that begins as true
            // raises nothing on the first frames.
            e.m_FireEvent = true;
            e.m_OnSetToTrueEvent.AddListener(Events::VoidEvent::Handler::Functor(&onTrue));
            e.m_OnSetToFalseEvent.AddListener(Events::VoidEvent::Handler::Functor(&onFalse));
        });
    Step(2); // true from the start: no event
    EXPECT_EQ(trues + falses, 0);
    event->SetValue(false);
    // SetValue stores the value and leaves the hook to the next frame, so the count is still zero
    // here.
    EXPECT_EQ(falses, 0);
    Step();
    EXPECT_EQ(falses, 1);
    event->SetValue(true);
    // The last reported value is false and the value at the next frame is false again, so neither
    // hook runs for the short change to true.
    event->SetValue(false); // undone within the frame
    Step();
    EXPECT_EQ(trues, 0);
    // This calls the hook directly, without a change of value and without waiting for a frame.
    event->FireTrueEvent();
    EXPECT_EQ(trues, 1);
}

TEST_F(AnimationTest, HeroBroadcastHidesAndShowsItsListenersAndForwardsTheValue)
{
    auto* hero = world.Assets().Create<HeroObject>("hero");
    std::vector<bool> forwarded;
    // Declared ahead of the listeners because the handler below takes its address.
    std::function<void(bool)> record = [&](bool v) { forwarded.push_back(v); };
    auto* hides = MakeWith<HeroObjectListener>("Hides",
                                               [&](HeroObjectListener& l)
                                               {
                                                   l.m_HeroObject = hero;
                                                   l.m_OnSetEnabled.AddListener(
                                                       Events::BoolEvent::Handler::Functor(&record));
                                               });
    auto* stays = MakeWith<HeroObjectListener>("Stays",
                                               [&](HeroObjectListener& l)
                                               {
                                                   l.m_HeroObject = hero;
                                                   l.m_SetEnabledForSelf = false;
                                               });
    // Without a hero object there is nothing to listen to, so this listener stays unattached and
    // adds nothing to the count at the end.
    auto* alone = MakeWith<HeroObjectListener>("Alone", [](HeroObjectListener&) {});
    EXPECT_FALSE(alone->IsAttached());
    hero->SetEnabled(false);
    // The broadcast acts during the call. The object that hides itself goes inactive, while the
    // one with m_SetEnabledForSelf off is left as it was.
    EXPECT_FALSE(hides->GetObject().IsActiveSelf());
    EXPECT_TRUE(stays->GetObject().IsActiveSelf());
    // The hidden listener must stay subscribed while inactive, or this call could not bring it
    // back. Both values are also forwarded, in order.
    hero->SetEnabled(true);
    EXPECT_TRUE(hides->GetObject().IsActiveSelf());
    EXPECT_EQ(forwarded, (std::vector<bool>{false, true}));
    world.Destroy(&hides->GetObject());
    Step();
    // The one left is the listener on "Stays"; the destroyed object has taken its own off.
    EXPECT_EQ(hero->m_OnSetEnabled.GetListenerCount(), 1u);
}

TEST_F(AnimationTest, PreviewPosesOnlyWhileAuthoring)
{
    MakeAnimator();
    Step();
    auto* preview = Make("Preview")->AddComponent<AnimationPreview>();
    preview->m_Animator = animator;
    preview->m_AnimationName = "Walk";
    preview->m_NormalisedTime = 0.5f;
    preview->Refresh(); // running: nothing
    EXPECT_EQ(animator->GetCurrentStateInfo().m_Name, "Idle");
    // The switch is static and shared by all previews, so it is turned off again straight after
    // the one call that needs it.
    AnimationPreview::SetAuthoring(true);
    preview->Refresh();
    AnimationPreview::SetAuthoring(false);
    EXPECT_EQ(animator->GetCurrentStateInfo().m_Name, "Walk");
    // Refresh puts the animator halfway into Walk, and the zero speed holds it there as a still
    // pose.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().m_NormalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(animator->m_Speed, 0.0f);
}
