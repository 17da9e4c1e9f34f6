/*
 * Checks how the loop manager hands frame time to the handlers bound to each loop, and what
 * pausing, modifier changes, unbinding, unknown loops and a missing manager do. Handlers sit on
 * small listener objects that write into one journal, so an expected list fixes both the order and
 * the values of the calls. The static calls work on the manager held in s_Instance and on its
 * record for the given loop, which keeps the running flag, the modifier and the event lists. The
 * last test takes its manager from scene text instead of building it in code.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "framework/core/LoopEvent.h"
#include "platform/ui/Widgets.h"

using namespace Corvane;
using CoreTests::Journal;

namespace
{

using FloatHandler = Events::FloatEvent::Handler;
using VoidHandler = Events::VoidEvent::Handler;

// The name tells which instance was called and the suffix which operation. A handler is identified
// by both together, so one listener can be bound several times in different ways.
struct Listener
{
    Journal* journal;
    std::string name;
    void Tick(float d) { journal->Add(name, d); }
    void Late(float d) { journal->Add(name + "-late", d); }
    void Fixed(float d) { journal->Add(name + "-fixed", d); }
    void Paused() { journal->Add(name + "-paused"); }
    void Resumed() { journal->Add(name + "-resumed"); }
    void Modifier(float m) { journal->Add(name + "-modifier", m); }
};

// A plain component whose platform per-frame call marks where the frame's updates are.
class FrameMarker final : public Platform::SceneComponent
{
public:
    Journal* journal = nullptr;

protected:
    void OnFrame() override { journal->Add("platform-frame"); }
};

class LoopManagerTest : public CoreTests::CoreFixture
{
protected:
    LoopManagerTest() { Step(); } // past the manager's first frame
    Journal journal;
    Listener a{&journal, "a"}, b{&journal, "b"}, c{&journal, "c"};
};

TEST_F(LoopManagerTest, EachLoopGetsTheUnscaledDeltaTimesItsModifierInLoopOrder)
{
    world.SetTimeScale(3.0f);       // the loops read the unscaled delta
    world.SetFixedDeltaTime(0.06f); // 0.02 * 3 scaled: one physics step per frame
    // Loop B is bound before loop A, yet A's update comes first below: the order follows the
    // manager's records, not the binding.
    LoopManager::BindToUpdateEvent(loopB, FloatHandler::Bind<&Listener::Tick>(&b));
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));
    LoopManager::BindToLateUpdateEvent(loopA, FloatHandler::Bind<&Listener::Late>(&a));
    LoopManager::BindToFixedUpdateEvent(loopB, FloatHandler::Bind<&Listener::Fixed>(&b));
    MakeWith<FrameMarker>("marker", [&](FrameMarker& m) { m.journal = &journal; });
    Step(1, kFrame); // the marker's first frame
    journal.lines.clear();

    Step(2, kFrame);

    // Physics comes first, then the loops' updates, the platform's own per-frame calls and the
    // late updates. Loop B gets 0.02 * 0.5 = 0.01 s (10); the scaled delta would give 30. Its
    // fixed call carries the same 10, not the 0.06 s physics step.
    const std::vector<std::string> frame = {"b-fixed:10", "a:20", "b:10", "platform-frame", "a-late:20"};
    std::vector<std::string> expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(journal.lines, expected);
}

TEST_F(LoopManagerTest, PausingStopsOneLoopAndNotifiesEveryTimeWhileTheModifierStays)
{
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));
    LoopManager::BindToUpdateEvent(loopB, FloatHandler::Bind<&Listener::Tick>(&b));
    LoopManager::BindToPauseEvent(loopA, VoidHandler::Bind<&Listener::Paused>(&a));
    LoopManager::BindToResumeEvent(loopA, VoidHandler::Bind<&Listener::Resumed>(&a));

    LoopManager::PauseLoop(loopA);
    Step(2, kFrame);
    // The pause notification is written during the call, before the first step. Loop B goes on
    // undisturbed.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a-paused", "b:10", "b:10"}));
    // Pausing clears the running flag and leaves the modifier alone, so resuming has nothing to
    // restore.
    EXPECT_FLOAT_EQ(LoopManager::GetCurrentTimeModifier(loopA), 1.0f);
    EXPECT_FALSE(LoopManager::LoopIsRunning(loopA));
    EXPECT_TRUE(LoopManager::LoopIsRunning(loopB));

    journal.lines.clear();
    loopA->PauseLoop(); // the asset's authored form; a paused loop is notified again
    loopA->ResumeLoop();
    // Loop A gets this frame's 0.03 s (30), not the paused 0.04 s on top (70).
    Step(1, 0.03f); // time did not accumulate while paused
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a-paused", "a-resumed", "a:30", "b:15"}));
}

TEST_F(LoopManagerTest, TimeModifierOfALoopThatAffectsTheTimeScale)
{
    Record(0).m_AffectsDefaultTimeScale = true;
    LoopManager::BindToOnTimeModifierChangedEvent(loopA, FloatHandler::Bind<&Listener::Modifier>(&a));
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));

    LoopManager::SetTimeModifier(loopA, 0.25f);
    Step(1, kFrame);
    EXPECT_FLOAT_EQ(world.Time().timeScale, 0.25f);
    // The notification arrives during the call. The tick is 0.02 * 0.25 = 0.005 s (5): the
    // unscaled delta is used, so the time scale, now 0.25 as well, is not applied a second time.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a-modifier:250", "a:5"}));

    // A negative scale is refused by the platform before anything changes.
    EXPECT_THROW(LoopManager::SetTimeModifier(loopA, -1.0f), std::invalid_argument);
    EXPECT_FLOAT_EQ(LoopManager::GetCurrentTimeModifier(loopA), 0.25f);

    // Without the flag: no range check, and a modifier of 0 still calls with 0.
    LoopManager::SetTimeModifier(loopB, 0.0f);
    // Loop B lacks the flag, so its modifier leaves the time scale where loop A put it.
    EXPECT_FLOAT_EQ(world.Time().timeScale, 0.25f);
    LoopManager::BindToUpdateEvent(loopB, FloatHandler::Bind<&Listener::Tick>(&b));
    journal.lines.clear();
    Step(1, kFrame);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:5", "b:0"}));
}

// Unbinds itself from inside its own call, and binds a newcomer during the same dispatch.
struct SelfRemover
{
    Journal* journal;
    CorvaneLoop* loop;
    Listener* newcomer;
    void Tick(float d)
    {
        journal->Add("self", d);
        // A handler built afresh from the same instance and operation equals the registered one,
        // so there is no need to keep the original for unbinding.
        LoopManager::UnbindFromUpdateEvent(loop, FloatHandler::Bind<&SelfRemover::Tick>(this));
        LoopManager::BindToUpdateEvent(loop, FloatHandler::Bind<&Listener::Tick>(newcomer));
    }
};

TEST_F(LoopManagerTest, HandlerThatUnbindsItselfDuringItsCall)
{
    SelfRemover self{&journal, loopA, &c};
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&SelfRemover::Tick>(&self));
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));

    Step(1, kFrame);
    // Removing the running handler must not make the dispatch skip the one after it, and the
    // newcomer bound during the dispatch waits for the next frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"self:20", "a:20"}));
    journal.lines.clear();
    Step(1, kFrame);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:20", "c:20"}));
}

TEST_F(LoopManagerTest, UnbindingRemovesEveryRegistrationOfThatInstanceOnly)
{
    Listener other{&journal, "other"};
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&other));
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));
    LoopManager::BindToUpdateEvent(loopA,
                                   FloatHandler::Bind<&Listener::Late>(&a)); // same instance, other operation

    // The same handler is registered twice, on either side of the other listener's, and one call
    // removes both. What stays differs in instance or in operation, and keeps its order.
    LoopManager::UnbindFromUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));
    Step(1, kFrame);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"other:20", "a-late:20"}));
}

TEST_F(LoopManagerTest, UnknownLoopsAndMissingManager)
{
    CorvaneLoop* stranger = world.Assets().Create<CorvaneLoop>("loop.stranger");
    stranger->m_Identifier = "Nowhere";
    // Asking whether a loop runs is harmless for an unknown or null loop and answers false.
    // Binding, pausing and reading the modifier throw for an unknown loop.
    EXPECT_FALSE(LoopManager::LoopIsRunning(stranger));
    EXPECT_FALSE(LoopManager::LoopIsRunning(nullptr));
    // The exception is caught by hand so that its message can be checked for the loop's
    // identifier.
    try
    {
        LoopManager::BindToUpdateEvent(stranger, FloatHandler::Bind<&Listener::Tick>(&a));
        FAIL() << "binding to an unknown loop must throw";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_NE(std::string(e.what()).find("\"Nowhere\""), std::string::npos);
    }
    EXPECT_THROW(LoopManager::PauseLoop(stranger), std::out_of_range);
    EXPECT_THROW(LoopManager::GetCurrentTimeModifier(stranger), std::out_of_range);

    // The reference is put back at the end, so the world does not leave this test without its
    // manager.
    const Platform::Ref<LoopManager> saved = LoopManager::s_Instance;
    LoopManager::s_Instance.Reset();
    // The loop itself is known, so what is reported here is the missing manager. Since
    // std::out_of_range is a kind of std::logic_error, code that must tell the two cases apart has
    // to catch std::out_of_range first.
    EXPECT_THROW(LoopManager::PauseLoop(loopA), std::logic_error);
    EXPECT_FALSE(LoopManager::LoopIsRunning(loopA));
    LoopManager::s_Instance = saved;
}

TEST_F(LoopManagerTest, DuplicateIdentifiersFailAtTheSecondRecord)
{
    Platform::SceneObject* o = MakeInactive("Duplicates");
    auto* second = o->AddComponent<LoopManager>();
    second->m_TheLoops.resize(3);
    second->m_TheLoops[0].m_TheLoop = loopB;
    second->m_TheLoops[1].m_TheLoop = loopA;
    // Records 1 and 2 share loop A, and the message must name the later one, index 2.
    second->m_TheLoops[2].m_TheLoop = loopA;
    o->SetActive(true); // Init runs on creation and throws; the world logs it

    ASSERT_EQ(log.Texts(Platform::LogLevel::Exception).size(), 1u);
    EXPECT_NE(log.Texts(Platform::LogLevel::Exception)[0].find("m_TheLoops[2]"), std::string::npos);
    EXPECT_EQ(LoopManager::s_Instance.Get(), second); // a later manager replaces the earlier one
    EXPECT_TRUE(second->IsInitialised());
    // The pause is carried out by the second manager on its record 1, which was entered before the
    // duplicate stopped Init.
    EXPECT_NO_THROW(LoopManager::PauseLoop(loopA)); // the records before the duplicate stay
    EXPECT_FALSE(second->m_TheLoops[1].m_IsRunning);
}

TEST_F(LoopManagerTest, UnbindingAfterTheManagerIsGoneDoesNothing)
{
    LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a));
    world.Destroy(&manager->GetObject());
    Step();
    // A component may clean up after its manager has been destroyed, so unbinding then must not
    // throw. Binding has nowhere to go and still reports the missing manager.
    EXPECT_NO_THROW(LoopManager::UnbindFromUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a)));
    EXPECT_THROW(LoopManager::BindToUpdateEvent(loopA, FloatHandler::Bind<&Listener::Tick>(&a)),
                 std::logic_error);
}

// Uses the plain world, without the two loops built in code, so the manager from the scene text is
// the one in charge.
class LoopSceneTest : public TestSupport::WorldFixture
{
};

// The shipped loop assets drive a manager authored in a scene; authored listeners of a loop
// list run before run-time ones, and a LoopEvent raises its hook on its loop's pause.
TEST_F(LoopSceneTest, AuthoredManagerOverTheShippedLoops)
{
    // The loop assets are loaded first because the scene text refers to "loop.main" and "loop.ui"
    // by id.
    world.Assets().LoadFile(std::string(TRUSS_CONTENT_DIR) + "/assets/loops.assets.json");
    Platform::Scene* loaded = LoadSceneText("Core", R"({"objects": [
        {"id": "managers", "components": [{"id": "loops", "type": "Corvane::LoopManager", "fields": {
            "m_TheLoops": [
                {"m_TheLoop": "loop.main", "m_IsRunning": true, "m_LoopTimeModifier": 1,
                 "m_OnLoopUpdateEvents": [{"target": "fill", "operation": "SetFillAmount"}]},
                {"m_TheLoop": "loop.ui", "m_IsRunning": true, "m_LoopTimeModifier": 0.5}]}}]},
        {"id": "fill", "components": [{"type": "Image", "fields": {"m_FillAmount": 0}}]},
        {"id": "group", "components": [{"type": "CanvasGroup"}]},
        {"id": "onPause", "components": [{"type": "Corvane::LoopEvent", "fields": {
            "m_TickLoop": "loop.ui", "m_LoopType": "Paused",
            "m_EventTriggered": [{"target": "group", "operation": "SetAlpha", "argument": 0.25}]}}]}]})");
    ASSERT_NE(loaded, nullptr);
    auto* image = loaded->FindObject("fill")->GetComponent<Platform::Image>();
    auto* group = loaded->FindObject("group")->GetComponent<Platform::CanvasGroup>();
    auto& main = world.Assets().Get<CorvaneLoop>("loop.main");
    auto& ui = world.Assets().Get<CorvaneLoop>("loop.ui");
    // Starts at a value the scene does not give the image, so a handler that did not run would be
    // noticed.
    float fillSeenByRunTimeHandler = -1.0f;
    // The functor stays in a named variable because the same address is needed again to unbind it.
    auto seen = [&](float) { fillSeenByRunTimeHandler = image->GetFillAmount(); };
    LoopManager::BindToUpdateEvent(&main, FloatHandler::Functor(&seen));

    Step(1, 0.05f);
    EXPECT_FLOAT_EQ(image->GetFillAmount(), 0.05f);
    // The authored listener sets the fill to 0.05 * 1 in the same dispatch. The run-time handler
    // already sees 0.05 instead of the authored 0, so it ran second.
    EXPECT_FLOAT_EQ(fillSeenByRunTimeHandler, 0.05f);
    EXPECT_FLOAT_EQ(LoopManager::GetCurrentTimeModifier(&ui), 0.5f);

    // The hook is raised during the pause call, with no frame between. The step above has already
    // let the LoopEvent bind to its loop.
    ui.PauseLoop();
    EXPECT_FLOAT_EQ(group->m_Alpha, 0.25f);
    // The handler refers to local variables of this test, so it is taken off the list before they
    // go out of scope.
    LoopManager::UnbindFromUpdateEvent(&main, FloatHandler::Functor(&seen));
}

} // namespace
