/*
 * Checks when a world calls its components, by having probe components write calls into a shared
 * journal that is compared with the expected sequence. A test sets up objects, steps the world and
 * takes the journal, which empties it, so a comparison covers just the calls since the last take.
 * Hooks on the probe change the world from inside a call, to show what happens to objects made,
 * switched, destroyed or throwing in the middle of a frame. Later tests cover scaled time, physics
 * step counts, references into a destroyed world, the current world and the order of steps within
 * one frame.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatformTypes.h"

#include "platform/input/Input.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// Shared by all probes, so the entries of different objects interleave in the true order of the
// calls. It is a global because probes still write to it while their world is being torn down.
std::vector<std::string> g_Journal;

// Writes every lifecycle call into the journal as "<object>.<call>".
class LifecycleProbe final : public SceneComponent
{
public:
    // Runs inside OnFrame after the call is noted, so a hook that throws still leaves its entry.
    // Whatever it captures by reference must outlive the steps that run it.
    std::function<void()> m_OnFrameAction;
    std::function<void()> m_OnCreateAction;
    int m_PhysicsSteps = 0;
    // Starts true and is and-ed with each step's flag, so one step without the flag turns it false
    // for good. It also stays true when no step ran, so check it together with the step count.
    bool m_SawPhysicsFlag = true;

    void Note(const std::string& call) { g_Journal.push_back(GetObject().GetName() + "." + call); }

protected:
    void OnCreate() override
    {
        Note("OnCreate");
        if (m_OnCreateAction)
        {
            m_OnCreateAction();
        }
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnFirstFrame() override { Note("OnFirstFrame"); }
    void OnPhysicsStep() override
    {
        // Counted instead of noted, which keeps physics steps out of the journals the tests
        // compare.
        ++m_PhysicsSteps;
        m_SawPhysicsFlag = m_SawPhysicsFlag && GetWorld().Time().inPhysicsStep;
    }
    void OnFrame() override
    {
        Note("OnFrame");
        if (m_OnFrameAction)
        {
            m_OnFrameAction();
        }
    }
    void OnAfterFrame() override { Note("OnAfterFrame"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnQuit() override { Note("OnQuit"); }
    void OnPause(bool paused) override { Note(paused ? "OnPause(true)" : "OnPause(false)"); }
    void OnFocus(bool focused) override { Note(focused ? "OnFocus(true)" : "OnFocus(false)"); }
};

using Journal = std::vector<std::string>;

// Gives each test a world whose journal starts empty and whose frames hold no physics steps by
// default.
class LifecycleTest : public TestSupport::WorldFixture
{
protected:
    LifecycleTest()
    {
        // Scene texts name the probe by this string, so it must be registered before one is
        // loaded.
        TypeRegistry::Get().Component<LifecycleProbe>("LifecycleProbe").Base<SceneComponent>();
        // The base fixture's world goes away after the derived destructor has run, and its probes
        // can note calls even then. Clearing here as well keeps those out of the next test.
        g_Journal.clear();
        world.SetFixedDeltaTime(1000.0f); // no physics steps unless a test asks for them
    }
    ~LifecycleTest() override { g_Journal.clear(); }

    // On an active object, OnCreate and OnEnable have already run when this returns, so their
    // entries are in the journal before any step.
    LifecycleProbe* Probe(const std::string& name, SceneObject* parent = nullptr)
    {
        return Make(name, parent)->AddComponent<LifecycleProbe>();
    }
    // The journal since the last call.
    Journal Take() { return std::exchange(g_Journal, {}); }
};

// Creation and enabling happen at once, outside any frame. The first-frame call waits for the next
// step and does not come again in the second.
TEST_F(LifecycleTest, CallsComeInLifecycleOrder)
{
    Probe("A");
    EXPECT_EQ(Take(), (Journal{"A.OnCreate", "A.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Journal{"A.OnFirstFrame", "A.OnFrame", "A.OnAfterFrame"}));
    Step();
    EXPECT_EQ(Take(), (Journal{"A.OnFrame", "A.OnAfterFrame"}));
}

// Off is inactive, so its component is not even created. D's component is disabled but its object
// is active, so it gets OnCreate without OnEnable. A parent comes before its child in both passes.
TEST_F(LifecycleTest, ASceneCreatesEveryComponentBeforeEnablingAny)
{
    LoadSceneText("Pair", R"({"objects": [
        {"name": "A", "components": [{"type": "LifecycleProbe"}],
         "children": [{"name": "B", "components": [{"type": "LifecycleProbe"}]}]},
        {"name": "Off", "active": false, "components": [{"type": "LifecycleProbe"}]},
        {"name": "D", "components": [{"type": "LifecycleProbe", "enabled": false}]}]})");
    const Journal j = Take();
    EXPECT_EQ(j, (Journal{"A.OnCreate", "B.OnCreate", "D.OnCreate", "A.OnEnable", "B.OnEnable"}));
}

TEST_F(LifecycleTest, AComponentCreatedDuringAFrameStartsOnTheNextOne)
{
    LifecycleProbe* a = Probe("A");
    bool made = false;
    a->m_OnFrameAction = [&]
    {
        // The hook runs in both steps, so the flag keeps it from making a second B.
        if (!made)
        {
            made = true;
            Probe("B");
        }
    };
    Take();
    Step();
    // B is created and enabled on the spot but gets neither OnFrame nor OnAfterFrame in the frame
    // that made it.
    EXPECT_EQ(Take(), (Journal{"A.OnFirstFrame", "A.OnFrame", "B.OnCreate", "B.OnEnable", "A.OnAfterFrame"}));
    Step();
    // B's first-frame call comes before A.OnFrame, though A is older: the first-frame calls all
    // run before the first OnFrame.
    EXPECT_EQ(Take(),
              (Journal{"B.OnFirstFrame", "A.OnFrame", "B.OnFrame", "A.OnAfterFrame", "B.OnAfterFrame"}));
}

// Turns an object on from its physics step, which comes before the first-frame calls.
class Activator final : public SceneComponent
{
public:
    // Not owned, and used without a null check, so it must be set before the chosen frame comes.
    SceneObject* m_Target = nullptr;
    // Frames count from 1, so the default 0 matches none of them.
    std::uint64_t m_OnFrame = 0;

protected:
    void OnPhysicsStep() override
    {
        if (GetWorld().Time().frameCount == m_OnFrame)
        {
            m_Target->SetActive(true);
        }
    }
};

TEST_F(LifecycleTest, AComponentFirstActivatedDuringAFrameStartsOnTheNextOne)
{
    // Replaces the fixture's huge fixed step. Without physics steps the activator would not act at
    // all.
    world.SetFixedDeltaTime(kDelta);
    SceneObject* late = MakeInactive("Late");
    late->AddComponent<LifecycleProbe>(); // made now, created only when its object turns on
    auto* activator = Make("Activator")->AddComponent<Activator>();
    activator->m_Target = late;
    // Frames 1 and 2 pass with an empty journal. In frame 3 the physics step turns Late on before
    // that frame's first-frame calls, and still Late has to wait for frame 4.
    activator->m_OnFrame = 3;
    Step(2);
    EXPECT_EQ(Take(), Journal{});
    Step();
    EXPECT_EQ(Take(), (Journal{"Late.OnCreate", "Late.OnEnable"}))
        << "no frame calls in the frame it was created";
    Step();
    EXPECT_EQ(Take(), (Journal{"Late.OnFirstFrame", "Late.OnFrame", "Late.OnAfterFrame"}));
}

// Overrides the after-frame call only.
class AfterFrameOnly final : public SceneComponent
{
protected:
    void OnAfterFrame() override { g_Journal.push_back(GetObject().GetName() + ".OnAfterFrame"); }
};

// The frame calls reach the components that override them, in creation order, whether the
// world walks its lists of those components or every component (the parameter).
class FrameCallOrderTest : public LifecycleTest, public ::testing::WithParamInterface<bool>
{
};

// Creation order decides the place in a walk, not the order of starting or enabling. Both walks
// must give the same journals, so the expectations do not look at the parameter.
TEST_P(FrameCallOrderTest, ALateStarterAndAReEnabledComponentKeepTheirPlaces)
{
    world.SetWalkEveryComponent(GetParam());
    SceneObject* old = MakeInactive("Old");
    old->AddComponent<LifecycleProbe>(); // the oldest, started last
    LifecycleProbe* b = Probe("B");
    LifecycleProbe* c = Probe("C");
    // Q overrides one call, so it may appear in the after-frame part alone, whichever walk is
    // used.
    Make("Q")->AddComponent<AfterFrameOnly>();
    Take();
    Step();
    EXPECT_EQ(Take(), (Journal{"B.OnFirstFrame", "C.OnFirstFrame", "B.OnFrame", "C.OnFrame", "B.OnAfterFrame",
                               "C.OnAfterFrame", "Q.OnAfterFrame"}));
    bool done = false;
    b->m_OnFrameAction = [&]
    {
        // Acts in the first step that runs the hook. Toggling C again in later frames would add
        // more OnDisable and OnEnable entries.
        if (std::exchange(done, true))
        {
            return;
        }
        old->SetActive(true);
        c->SetEnabled(false); // and back before the walk reaches it: still called this frame
        c->SetEnabled(true);
    };
    Step();
    // Old is created in the middle of B's OnFrame and is left out of the rest of this frame. C was
    // started before, so being toggled costs it no call.
    EXPECT_EQ(Take(), (Journal{"B.OnFrame", "Old.OnCreate", "Old.OnEnable", "C.OnDisable", "C.OnEnable",
                               "C.OnFrame", "B.OnAfterFrame", "C.OnAfterFrame", "Q.OnAfterFrame"}));
    Step();
    // Old started last but was added first, so it now comes ahead of B in both parts of the frame.
    EXPECT_EQ(Take(), (Journal{"Old.OnFirstFrame", "Old.OnFrame", "B.OnFrame", "C.OnFrame",
                               "Old.OnAfterFrame", "B.OnAfterFrame", "C.OnAfterFrame", "Q.OnAfterFrame"}));
    // B gets no frame calls in the first of the two steps. Its OnDisable and OnDestroy close that
    // frame, after Q.OnAfterFrame, and the second step runs without it.
    world.Destroy(&b->GetObject());
    Step(2);
    EXPECT_EQ(Take(), (Journal{"Old.OnFrame", "C.OnFrame", "Old.OnAfterFrame", "C.OnAfterFrame",
                               "Q.OnAfterFrame", "B.OnDisable", "B.OnDestroy", "Old.OnFrame", "C.OnFrame",
                               "Old.OnAfterFrame", "C.OnAfterFrame", "Q.OnAfterFrame"}));
}

INSTANTIATE_TEST_SUITE_P(Walks, FrameCallOrderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param)
                         { return param.param ? "EveryComponent" : "OverridingComponents"; });

// Creation depends on the object being active, enabling on the component's own flag as well. So
// activating the object gives OnCreate alone, and the first-frame call is held back until the
// component is enabled.
TEST_F(LifecycleTest, ADisabledComponentGetsNoCalls)
{
    SceneObject* o = MakeInactive("A");
    auto* p = o->AddComponent<LifecycleProbe>();
    p->SetEnabled(false);
    EXPECT_EQ(Take(), Journal{}) << "nothing while the object is inactive";
    o->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"A.OnCreate"}));
    Step(3);
    EXPECT_EQ(Take(), Journal{});
    EXPECT_FALSE(p->IsActiveAndEnabled());

    p->SetEnabled(true);
    EXPECT_EQ(Take(), (Journal{"A.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Journal{"A.OnFirstFrame", "A.OnFrame", "A.OnAfterFrame"}));
    p->SetEnabled(false);
    // This frame leaves no entry, as the component is disabled. The journal below therefore covers
    // two steps but shows the calls of one.
    Step();
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Journal{"A.OnDisable", "A.OnEnable", "A.OnFrame", "A.OnAfterFrame"}))
        << "first frame only once";
}

// An object is active in the hierarchy when its own flag and those of its parents are set.
// Switching P leaves C's own flag alone, which is why C comes back with P while G does not.
TEST_F(LifecycleTest, SetActiveOnAParentCascades)
{
    LifecycleProbe* p = Probe("P");
    LifecycleProbe* c = Probe("C", &p->GetObject());
    SceneObject* g = MakeInactive("G", &c->GetObject());
    g->AddComponent<LifecycleProbe>();
    Step();
    Take();

    p->GetObject().SetActive(false);
    EXPECT_EQ(Take(), (Journal{"P.OnDisable", "C.OnDisable"}));
    EXPECT_FALSE(c->GetObject().IsActiveInHierarchy());
    EXPECT_TRUE(c->GetObject().IsActiveSelf());
    Step(2);
    EXPECT_EQ(Take(), Journal{});

    p->GetObject().SetActive(true);
    EXPECT_EQ(Take(), (Journal{"P.OnEnable", "C.OnEnable"}));
    EXPECT_FALSE(g->IsActiveInHierarchy()) << "its own flag keeps it inactive";
    // G's probe was added while G was inactive, so this is the moment it is created.
    g->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"G.OnCreate", "G.OnEnable"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame)
{
    LifecycleProbe* a = Probe("A");
    LifecycleProbe* b = Probe("B");
    Probe("BChild", &b->GetObject());
    Step();
    Take();
    // Refs follow the destruction and read null afterwards, which the raw pointers cannot do.
    Ref<LifecycleProbe> refB(b);
    Ref<SceneObject> refObject(&b->GetObject());
    // Uses the raw b, which is valid during the one step that follows. A further step would run
    // the hook again after B is gone.
    a->m_OnFrameAction = [&]
    {
        world.Destroy(&b->GetObject());
        EXPECT_TRUE(refB) << "still there during the frame";
        EXPECT_EQ(refB->GetObject().GetComponent<LifecycleProbe>(), nullptr) << "but no longer found";
    };
    const std::size_t roots = scene->GetRootCount();
    Step();
    // B gets no OnFrame or OnAfterFrame once marked, although it still exists. The teardown waits
    // until the frame calls are over, and the parent goes before its child.
    EXPECT_EQ(Take(), (Journal{"A.OnFrame", "A.OnAfterFrame", "B.OnDisable", "B.OnDestroy",
                               "BChild.OnDisable", "BChild.OnDestroy"}));
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refObject);
    // A reference whose target was destroyed still counts as assigned, which tells it apart from
    // one that was not set at all.
    EXPECT_TRUE(refB.IsAssigned());
    // Just one less, since BChild hung below B and was not a root.
    EXPECT_EQ(scene->GetRootCount(), roots - 1);
}

// The request covers the children the object has at the time of the call. Moving one out
// afterwards neither saves it nor has it destroyed twice.
TEST_F(LifecycleTest, AChildMovedOutOfADestroyedObjectIsDestroyedAsRequested)
{
    LifecycleProbe* parent = Probe("Parent");
    LifecycleProbe* child = Probe("Child", &parent->GetObject());
    Step();
    Take();
    Ref<SceneObject> childObject(&child->GetObject());
    world.Destroy(&parent->GetObject());
    child->GetObject().SetParent(nullptr); // moved out before the end of the frame
    Step();
    EXPECT_FALSE(childObject) << "not left behind half destroyed";
    const Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "Child.OnDestroy"), 1);
    EXPECT_EQ(scene->FindObject("Child"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject)
{
    LifecycleProbe* a = Probe("A");
    Ref<LifecycleProbe> ref(a);
    SceneObject& object = a->GetObject();
    world.Destroy(a);
    // The pointer is still valid here, because the component is not deleted before the step below.
    world.Destroy(a); // twice is once
    EXPECT_EQ(object.GetComponent<LifecycleProbe>(), nullptr);
    Step();
    EXPECT_EQ(Take(), (Journal{"A.OnCreate", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}))
        << "destroyed before its first frame: no frame calls";
    EXPECT_FALSE(ref);
    EXPECT_TRUE(object.GetAllComponents().empty());
    EXPECT_EQ(scene->FindObject("A"), &object);
}

// One failing callback must not cost the other components their calls, nor the thrower its later
// ones: A.OnAfterFrame still comes. The log entry names the component type and the call, followed
// by the exception's text.
TEST_F(LifecycleTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn)
{
    LifecycleProbe* a = Probe("A");
    Probe("B");
    a->m_OnFrameAction = [] { throw std::runtime_error("boom"); };
    Take();
    Step();
    EXPECT_EQ(Take(), (Journal{"A.OnFirstFrame", "B.OnFirstFrame", "A.OnFrame", "B.OnFrame", "A.OnAfterFrame",
                               "B.OnAfterFrame"}));
    EXPECT_EQ(log.Texts(LogLevel::Exception), (std::vector<std::string>{"LifecycleProbe.OnFrame: boom"}));

    // Whatever is thrown.
    a->m_OnFrameAction = [] { throw 42; };
    // Drops the boom entry, so that the exact comparison below sees the second exception alone.
    log.Clear();
    ASSERT_NO_THROW(Step());
    EXPECT_EQ(Take(), (Journal{"A.OnFrame", "B.OnFrame", "A.OnAfterFrame", "B.OnAfterFrame"}));
    EXPECT_EQ(log.Texts(LogLevel::Exception),
              (std::vector<std::string>{"LifecycleProbe.OnFrame: an exception of unknown type"}));

    auto* c = MakeInactive("C")->AddComponent<LifecycleProbe>();
    c->m_OnCreateAction = [] { throw std::logic_error("bad create"); };
    c->GetObject().SetActive(true);
    EXPECT_TRUE(log.Contains("LifecycleProbe.OnCreate: bad create"));
    EXPECT_TRUE(c->IsActiveAndEnabled()) << "OnEnable still follows";
}

// What counts is whether a component was created, not whether it is enabled: B is disabled and
// still hears everything, while the probe on the inactive object hears nothing, not even
// OnDestroy.
TEST_F(LifecycleTest, QuitPauseAndFocusAreBroadcastToCreatedComponents)
{
    Probe("A");
    Probe("B")->SetEnabled(false);
    MakeInactive("Never")->AddComponent<LifecycleProbe>();
    Step();
    Take();
    world.NotifyPause(true);
    world.NotifyFocus(false);
    EXPECT_EQ(Take(),
              (Journal{"A.OnPause(true)", "B.OnPause(true)", "A.OnFocus(false)", "B.OnFocus(false)"}));
    world.Shutdown();
    const Journal j = Take();
    // Must be an ASSERT, as the next line indexes the first two entries.
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ((Journal{j[0], j[1]}), (Journal{"A.OnQuit", "B.OnQuit"}));
    // Counts, so the test leaves the order of teardown open. A was enabled and is disabled once.
    // B's OnDisable came when it was switched off and is not repeated.
    EXPECT_EQ(std::count(j.begin(), j.end(), "A.OnDisable"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "A.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "B.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "B.OnDisable"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "Never.OnDestroy"), 0);
}

// --- Frame timing ----------------------------------------------------------------------------

TEST_F(LifecycleTest, ScaledAndUnscaledTime)
{
    // The scaled clock gets 0.25 * 0.5 = 0.125 in the first step and nothing at scale 0. The
    // unscaled clock gets 0.25 + 2 * 0.5 = 1.25, and paused frames still count as frames.
    EXPECT_EQ(world.Time().frameCount, 0u);
    world.SetTimeScale(0.5f);
    Step(1, 0.25f);
    EXPECT_EQ(world.Time().frameCount, 1u);
    EXPECT_FLOAT_EQ(world.Time().deltaTime, 0.125f);
    EXPECT_FLOAT_EQ(world.Time().unscaledDeltaTime, 0.25f);
    world.SetTimeScale(0.0f);
    Step(2, 0.5f);
    EXPECT_EQ(world.Time().deltaTime, 0.0f);
    EXPECT_EQ(world.Time().frameCount, 3u);
    EXPECT_DOUBLE_EQ(world.Time().time, 0.125);
    EXPECT_DOUBLE_EQ(world.Time().unscaledTime, 1.25);
    EXPECT_FLOAT_EQ(world.Time().timeScale, 0.0f);

    // Zero is a valid time scale but not a valid fixed step. Negative values and NaN are refused
    // for the scale.
    EXPECT_THROW(world.SetTimeScale(-1.0f), std::invalid_argument);
    EXPECT_THROW(world.SetTimeScale(std::nanf("")), std::invalid_argument);
    EXPECT_THROW(world.Step(-0.1f), std::invalid_argument);
    EXPECT_THROW(world.SetFixedDeltaTime(0.0f), std::invalid_argument);
    EXPECT_EQ(world.Time().frameCount, 3u) << "a refused step is not a frame";
}

TEST_F(LifecycleTest, PhysicsStepsFollowTheFixedStepInScaledTime)
{
    LifecycleProbe* p = Probe("P");
    world.SetFixedDeltaTime(0.25f);
    // Gets the first frame over with, and its zero length leaves no time behind for the cases.
    Step(1, 0.0f); // first frame
    struct Case
    {
        float scale;
        float delta;
        int steps;
    };
    // Leftover time carries from one case to the next, so their order matters. With a step of
    // 0.25, 0.625 runs two and leaves 0.125, which the next 0.125 completes to one. Likewise 0.1
    // runs none and 0.15 then makes up the step. 10 seconds would be 40 steps but stop at 8, and
    // the final 0.25 gives just one because the rest was dropped.
    const std::vector<Case> cases = {
        {1, 0.25f, 1}, {1, 0.625f, 2}, {1, 0.125f, 1}, {0, 1.0f, 0},  {2, 0.25f, 2},
        {1, 0.1f, 0},  {1, 0.15f, 1},  {1, 10.0f, 8},  {1, 0.25f, 1}, // a long frame drops its backlog
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        world.SetTimeScale(cases[i].scale);
        // The count is reset per case, while the leftover time inside the world is not.
        p->m_PhysicsSteps = 0;
        Step(1, cases[i].delta);
        EXPECT_EQ(p->m_PhysicsSteps, cases[i].steps) << "case " << i;
    }
    EXPECT_TRUE(p->m_SawPhysicsFlag);
    EXPECT_FALSE(world.Time().inPhysicsStep);
}

} // namespace

namespace
{

// Destroying a world without an explicit shutdown still runs OnDestroy. The live count falls by
// two: the object and its component.
TEST(WorldTest, ReferencesIntoAWorldReadNullOnceItIsGone)
{
    g_Journal.clear();
    auto w = std::make_unique<World>();
    w->Scenes().CreateScene("Only");
    SceneObject* o = w->CreateObject("A");
    Ref<SceneObject> object(o);
    Ref<LifecycleProbe> probe(o->AddComponent<LifecycleProbe>());
    w->Step(0.1f);
    const std::size_t live = ObjectTable::LiveCount();
    w.reset();
    EXPECT_FALSE(object);
    EXPECT_FALSE(probe);
    EXPECT_EQ(ObjectTable::LiveCount(), live - 2);
    EXPECT_EQ(g_Journal.back(), "A.OnDestroy");
    g_Journal.clear();
}

TEST(WorldTest, CurrentIsTheNewestWorldThatStillExists)
{
    // May be null or a world from elsewhere; the test just expects to get it back.
    World* before = World::Current();
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    EXPECT_EQ(World::Current(), b.get());
    World* first = a.get();
    // Removing the older world must not disturb the newer one, and must also keep b's end from
    // bringing the dead world back as current.
    a.reset(); // the older one goes first
    EXPECT_EQ(World::Current(), b.get());
    b.reset();
    EXPECT_EQ(World::Current(), before) << "not the world that went away first";
    EXPECT_NE(World::Current(), first);

    auto c = std::make_unique<World>();
    auto d = std::make_unique<World>();
    d.reset();
    EXPECT_EQ(World::Current(), c.get());
}

} // namespace

namespace
{

// The journal outlives every world, which notes OnDestroy at its shutdown too.
Journal g_Order;

// Notes the steps of one frame in the order journal.
class OrderProbe final : public SceneComponent
{
public:
    // The frame number is read at the time of the call, so an entry also shows which frame ran it.
    void Note(const std::string& what)
    {
        g_Order.push_back(what + "@" + std::to_string(GetWorld().Time().frameCount));
    }

protected:
    void OnPhysicsStep() override
    {
        Note(GetWorld().GetInput().GetKeyDown(KeyCode::Space) ? "physics+key" : "physics");
    }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override { Note("frame"); }
    void OnAfterFrame() override { Note("after"); }
    void OnDestroy() override { Note("destroy"); }
};

// The coroutine keeps the reference, not a copy of the probe, so the probe must still exist when
// the routine resumes.
FrameRoutine NoteNextFrame(OrderProbe& probe)
{
    co_await NextFrame{};
    probe.Note("routine");
}

using FrameOrderTest = TestSupport::WorldFixture;

TEST_F(FrameOrderTest, OneFrameRunsItsStepsInTheDocumentedOrder)
{
    Journal& journal = g_Order;
    journal.clear();
    auto script = std::make_unique<ScriptedInput>();
    // Pressed for frame 1, which has no physics step. By frame 3 the key no longer reads as newly
    // down, so the expected entry is plain physics.
    script->PressKey(1, KeyCode::Space);
    world.GetInput().SetSource(std::move(script));
    world.SetFixedDeltaTime(0.5f);
    auto* probe = Make("Probe")->AddComponent<OrderProbe>();
    probe->StartRoutine(NoteNextFrame(*probe));
    auto* doomed = Make("Doomed")->AddComponent<OrderProbe>();
    Step(1, 0.0f); // first frames run; no physics yet
    journal.clear();

    MakeMainCamera();
    auto rendered = [&](Camera*) { journal.push_back("render"); };
    // The hook is static and keeps a pointer to the local lambda, so the listener has to be
    // removed before the test ends.
    Camera::OnRendered().AddListener(EventHook<Camera*>::Handler::Functor(&rendered));
    world.Scenes().RegisterSceneSource(
        "Late", [] { return Json::parse(R"({"objects": []})"); }, "late.scene.json");
    AsyncHandle load = world.Scenes().LoadSceneAsync("Late");
    auto loaded = [&](Scene*) { journal.push_back("activate"); };
    world.Scenes().OnSceneLoaded().AddListener(EventHook<Scene*>::Handler::Functor(&loaded));
    // Resumes in frame 2, whose entries are cleared below, so no routine entry belongs in frame 3.
    probe->StartRoutine(NoteNextFrame(*probe));
    Step(1, 0.0f); // frame 2: the load is read
    // Requested between frames: Doomed gets no calls in frame 3, which is why physics, frame and
    // after appear once each, and its destroy comes after rendering.
    world.Destroy(&doomed->GetObject());
    journal.clear();
    Step(1, 0.5f); // frame 3: one physics step, the load is built and activated
    Camera::OnRendered().RemoveListener(EventHook<Camera*>::Handler::Functor(&rendered));

    // Activation comes last, so a scene loaded in the background does not take part in the frame
    // that activates it.
    EXPECT_EQ(journal, (Journal{"physics@3", "frame@3", "after@3", "render", "destroy@3", "activate"}));
    EXPECT_TRUE(load->IsDone());
}

TEST_F(FrameOrderTest, InputAndRoutinesTakeTheirPlaces)
{
    Journal& journal = g_Order;
    journal.clear();
    auto script = std::make_unique<ScriptedInput>();
    script->PressKey(2, KeyCode::Space);
    world.GetInput().SetSource(std::move(script));
    world.SetFixedDeltaTime(0.5f);
    auto* probe = Make("Probe")->AddComponent<OrderProbe>();
    // Gets the first-frame call out of the way, so frame 2 shows the repeating steps alone.
    Step(1, 0.0f);
    journal.clear();
    probe->StartRoutine(NoteNextFrame(*probe));
    Step(1, 0.5f);
    EXPECT_EQ(journal, (Journal{"physics+key@2", "frame@2", "routine@2", "after@2"}))
        << "input is read before the physics step; routines resume between frame and after-frame";
}

} // namespace
