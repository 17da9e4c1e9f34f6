/*
 * Checks EventHook, which calls a list of listeners with a typed argument, for both kinds of
 * listener: those authored in scene JSON, which name a target and an operation, and those added at
 * run time. Run-time listeners are mostly a member function paired with a target pointer, and they
 * write into a journal owned by the fixture, whose order the tests compare. Further tests change
 * the list while it is being invoked, destroy targets, count allocations, and compare the load
 * errors of authored listeners whose target, operation or argument does not fit.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/event/EventHook.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneLoader.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// A listener that records its calls into a shared journal.
struct Recorder
{
    // Points to the fixture's journal. The recorders share it, so the order of calls across
    // several of them can be compared.
    std::vector<std::string>* journal;
    std::string name;
    void Call() { journal->push_back(name); }
    // The value is cut to an integer to keep the entries readable: "B" called with 1.0f writes
    // "B:1".
    void CallWith(float v) { journal->push_back(name + ":" + std::to_string(static_cast<int>(v))); }
    void Other() { journal->push_back(name + "-other"); }
};

// A component whose operations authored listeners can call.
class HookProbe final : public SceneComponent
{
public:
    EventHook<> m_Hook;
    EventHook<float> m_FloatHook;
    EventHook<Colour> m_ColourHook; // an argument authored listeners cannot take
    std::vector<std::string> m_Calls;
    void Ping() { m_Calls.push_back("Ping"); }
    void Take(float v) { m_Calls.push_back("Take " + std::to_string(v)); }
    void Name(std::string s) { m_Calls.push_back("Name " + s); }
    // Takes a component pointer, so that the argument checks also meet an operation whose authored
    // argument is an id. A null pointer is recorded instead of followed.
    void Probe(HookProbe* other)
    {
        m_Calls.push_back(other ? "Probe " + other->GetObject().GetName() : "Probe none");
    }
};

void RegisterProbe()
{
    auto type = TypeRegistry::Get().Component<HookProbe>("HookProbe").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Hook);
    REFLECT_FIELD(type, m_FloatHook);
    REFLECT_FIELD(type, m_ColourHook);
    // The order of these four lines is visible to a test: the error for an unknown operation lists
    // them as described here, followed by SetEnabled.
    REFLECT_OPERATION(type, Ping);
    REFLECT_OPERATION(type, Take);
    REFLECT_OPERATION(type, Name);
    REFLECT_OPERATION(type, Probe);
}

class EventHookTest : public TestSupport::WorldFixture
{
protected:
    // The type has to be described before a scene text that names HookProbe is loaded, so this
    // happens before the body of each test.
    EventHookTest() { RegisterProbe(); }
    std::vector<std::string> journal;
    Recorder a{&journal, "A"}, b{&journal, "B"}, c{&journal, "C"};
};

TEST_F(EventHookTest, AuthoredListenersRunFirstThenRunTimeOnesInOrderAdded)
{
    Scene* loaded = LoadSceneText("Hooks", R"({"objects": [
        {"id": "source", "components": [{"id": "probe", "type": "HookProbe",
            "fields": {"m_Hook": [{"target": "sink", "operation": "Ping"},
                                  {"target": "sink", "operation": "Name", "argument": "authored"}]}}]},
        {"id": "sink", "components": [{"type": "HookProbe"}]}]})");
    ASSERT_NE(loaded, nullptr);
    auto* source = loaded->FindObject("source")->GetComponent<HookProbe>();
    auto* sink = loaded->FindObject("sink")->GetComponent<HookProbe>();
    std::vector<std::string> order;
    // Records how many calls the sink had already received when this listener ran; "B:2" proves
    // that both authored calls came earlier.
    auto first = [&] { order.push_back("B:" + std::to_string(sink->m_Calls.size())); };
    auto second = [&] { order.push_back("C"); };
    // The functors are handed over by address, so they are named locals that live past the Invoke
    // below.
    source->m_Hook.AddListener(EventHook<>::Handler::Functor(&first));
    source->m_Hook.AddListener(EventHook<>::Handler::Functor(&second));

    source->m_Hook.Invoke();

    EXPECT_EQ(sink->m_Calls, (std::vector<std::string>{"Ping", "Name authored"}));
    EXPECT_EQ(order, (std::vector<std::string>{"B:2", "C"})); // both authored calls happened before B
}

TEST_F(EventHookTest, DuplicatesAreCalledTwiceAndOneRemovalRemovesEveryRegistration)
{
    EventHook<> hook;
    hook.AddListener<&Recorder::Call>(&b);
    hook.AddListener<&Recorder::Call>(&b);
    hook.AddListener<&Recorder::Other>(&b); // same target, other operation: another handler
    hook.Invoke();
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "B", "B-other"}));

    journal.clear();
    hook.RemoveListener<&Recorder::Call>(&b); // a handler made anew for the same pair
    hook.RemoveListener<&Recorder::Call>(&c); // not registered: nothing
    hook.Invoke();
    EXPECT_EQ(journal, (std::vector<std::string>{"B-other"}));
}

TEST_F(EventHookTest, ChangesDuringAnInvocationFollowTheSnapshotRules)
{
    EventHook<float> hook;
    // Changes the list in three ways from inside a call: it removes itself, adds a listener, and
    // removes one that is due later in the same pass.
    struct SelfRemover
    {
        EventHook<float>* hook;
        std::vector<std::string>* journal;
        Recorder* toAdd;
        Recorder* toRemove;
        void Run(float v)
        {
            journal->push_back("self:" + std::to_string(static_cast<int>(v)));
            hook->RemoveListener<&SelfRemover::Run>(this);
            hook->AddListener<&Recorder::CallWith>(toAdd);
            hook->RemoveListener<&Recorder::CallWith>(toRemove);
        }
    } remover{&hook, &journal, &c, &b};

    hook.AddListener<&SelfRemover::Run>(&remover);
    hook.AddListener<&Recorder::CallWith>(&b); // removed during the call but not yet reached
    hook.Invoke(1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"self:1", "B:1"})); // C added during: not called

    journal.clear();
    hook.Invoke(2.0f);
    // The first pass removed both original listeners and added c, so C alone hears the second
    // call.
    EXPECT_EQ(journal, (std::vector<std::string>{"C:2"}));
}

TEST_F(EventHookTest, NestedInvocationsSeeTheListenersOfTheirOwnStart)
{
    EventHook<float> hook;
    struct Reentrant
    {
        EventHook<float>* hook;
        std::vector<std::string>* journal;
        Recorder* late;
        void Run(float v)
        {
            journal->push_back("outer:" + std::to_string(static_cast<int>(v)));
            // Ends the recursion after one level: the call with 1 invokes the hook with 2, and the
            // call with 2 invokes nothing.
            if (v < 2.0f)
            {
                hook->AddListener<&Recorder::CallWith>(late);
                hook->Invoke(v + 1.0f); // started after the addition: sees the late listener
            }
        }
    } reentrant{&hook, &journal, &c};
    hook.AddListener<&Reentrant::Run>(&reentrant);
    hook.AddListener<&Recorder::CallWith>(&a);

    hook.Invoke(1.0f);

    // The outer pass starts with two listeners, Run and a. Run writes outer:1, adds c and starts a
    // nested pass over all three, which gives outer:2, A:2 and C:2. The outer pass then goes on
    // with A:1 and ends without C, because c was added after it had started.
    EXPECT_EQ(journal, (std::vector<std::string>{"outer:1", "outer:2", "A:2", "C:2", "A:1"}));
}

TEST_F(EventHookTest, RemovalInsideANestedInvocationStillServesTheOuterOne)
{
    EventHook<float> hook;
    struct Nester
    {
        EventHook<float>* hook;
        Recorder* victim;
        void Run(float v)
        {
            if (v < 2.0f)
            {
                hook->Invoke(2.0f);
                // At this point the nested pass has already served b, while the outer pass has b
                // next. The outer pass must still call it, since b was registered when that pass
                // began.
                hook->RemoveListener<&Recorder::CallWith>(victim);
            }
        }
    } nester{&hook, &b};
    hook.AddListener<&Nester::Run>(&nester);
    hook.AddListener<&Recorder::CallWith>(&b);

    hook.Invoke(1.0f);
    // With 3 the nester does nothing, so a "B:3" in the journal would mean that b was still
    // registered.
    hook.Invoke(3.0f);

    // B got the nested call and the outer one (removed while the outer was under way), then no more.
    EXPECT_EQ(journal, (std::vector<std::string>{"B:2", "B:1"}));
}

TEST_F(EventHookTest, ListenersOfDestroyedObjectsAreSkipped)
{
    SceneObject* o = Make("probe");
    auto* probe = o->AddComponent<HookProbe>();
    EventHook<> hook;
    hook.AddListener<&HookProbe::Ping>(probe);
    hook.Invoke();
    // Proves that the listener worked while its target was alive; otherwise its silence after the
    // destruction would show nothing.
    ASSERT_EQ(probe->m_Calls.size(), 1u);

    world.Destroy(o);
    // A step lets the world carry out the destruction before the hook is invoked again.
    Step();
    hook.Invoke();                          // would touch freed memory if the target were not checked
    EXPECT_EQ(hook.GetListenerCount(), 0u); // and the dead listener is gone for good
}

TEST_F(EventHookTest, ATargetDestroyedDuringAnInvocationIsNotCalledByIt)
{
    // Plain objects outside any world go away at once, in the middle of the invocation.
    struct Target : Object
    {
        std::vector<std::string>* journal;
        void Call() { journal->push_back("target"); }
    };
    struct Killer
    {
        // Points to the test's own pointer variable, so that Run can delete the object and also
        // clear the variable, which the test checks at the end.
        Target** victim;
        std::vector<std::string>* journal;
        void Run()
        {
            journal->push_back("killer");
            delete *victim;
            *victim = nullptr;
        }
    };
    auto* target = new Target;
    target->journal = &journal;
    Killer killer{&target, &journal};
    EventHook<> hook;
    hook.AddListener<&Killer::Run>(&killer);
    // Target derives from Object, which is what lets the hook notice that it has died. Registered
    // between the other two, it is still due when the killer deletes it.
    hook.AddListener<&Target::Call>(target);
    hook.AddListener<&Recorder::Call>(&a);

    hook.Invoke();

    // A listener removed during a pass is still called by that pass, but a dead target is not. The
    // recorder registered after it must be reached all the same.
    EXPECT_EQ(journal, (std::vector<std::string>{"killer", "A"}));
    EXPECT_EQ(target, nullptr);
}

TEST_F(EventHookTest, InvokingAllocatesNothingEvenWhenListenersChange)
{
    EventHook<float> hook;
    struct Toggler
    {
        EventHook<float>* hook;
        Recorder* other;
        void Run(float)
        {
            // Removing and adding back in every pass changes the list while it is in use, yet
            // leaves it at two listeners, so it needs no more room from one pass to the next.
            hook->RemoveListener<&Recorder::CallWith>(other);
            hook->AddListener<&Recorder::CallWith>(other);
        }
    } toggler{&hook, &b};
    hook.AddListener<&Toggler::Run>(&toggler);
    hook.AddListener<&Recorder::CallWith>(&b);
    // Each invocation writes one entry, as b is served once per pass and its new registration has
    // to wait for the next one. That makes 11 entries with the warm-up, so 64 places keep the
    // journal from growing while allocations are counted.
    journal.reserve(64);
    hook.Invoke(0.0f); // warms the list's capacity

    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 10; ++i)
    {
        hook.Invoke(static_cast<float>(i));
    }
    EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(EventHookTest, AuthoredListenerArgumentsAreCheckedAgainstTheHook)
{
    struct Case
    {
        const char* listener;
        const char* error; // empty: loads
    };
    // Each listener is placed in the float hook. Without a fixed argument the hook's float is
    // passed on, which suits Take and not Name, while Ping ignores it. A fixed argument replaces
    // the float and must fit the operation's own parameter. A target may also be the id of an
    // object; the operation then names the component first, as in "HookProbe.Ping".
    const Case cases[] = {
        {R"({"target": "sink", "operation": "Take"})", ""}, // float hook passes its float
        {R"({"target": "sink", "operation": "Take", "argument": 2})", ""},
        {R"({"target": "sink", "operation": "Ping"})", ""},
        {R"({"target": "sink", "operation": "Name"})",
         "test.scene.json: /objects/0/components/0/fields/m_FloatHook/0/operation: HookProbe.Name takes a "
         "string but "
         "the hook passes a float; give it a fixed \"argument\""},
        {R"({"target": "sink", "operation": "Ping", "argument": 1})",
         "test.scene.json: /objects/0/components/0/fields/m_FloatHook/0/argument: HookProbe.Ping takes no "
         "argument"},
        {R"({"target": "sink", "operation": "Take", "argument": "x"})",
         "test.scene.json: /objects/0/components/0/fields/m_FloatHook/0/argument: expected a number for "
         "HookProbe.Take, got the string \"x\""},
        {R"({"target": "sink", "operation": "Fly"})",
         "test.scene.json: /objects/0/components/0/fields/m_FloatHook/0/operation: unknown operation \"Fly\" "
         "of "
         "HookProbe (operations: Ping, Take, Name, Probe, SetEnabled)"},
        {R"({"target": "nowhere", "operation": "Ping"})",
         "test.scene.json: /objects/0/components/0/fields/m_FloatHook/0/target: no object, component or "
         "asset has "
         "the id \"nowhere\""},
        {R"({"target": "sinkObject", "operation": "HookProbe.Ping"})", ""},
        {R"({"target": "sink", "operation": "Probe", "argument": "sinkObject"})", ""},
    };
    for (const Case& testCase : cases)
    {
        // The probe is its own target, so one object is enough. The paths in the expected errors
        // follow from this layout: object 0, component 0, and the single listener at index 0 of
        // m_FloatHook.
        const std::string json = std::string(R"({"objects": [{"id": "sinkObject", "components": [
            {"id": "sink", "type": "HookProbe", "fields": {"m_FloatHook": [)") +
                                 testCase.listener + "]}}]}]}";
        EXPECT_EQ(TestSupport::SceneLoadError(world, json), testCase.error) << testCase.listener;
    }
}

TEST_F(EventHookTest, AHookWithAnArgumentListenersCannotTakeStillCallsTheListenersItLoaded)
{
    Scene* loaded = LoadSceneText("Colours", R"({"objects": [
        {"id": "source", "components": [{"id": "probe", "type": "HookProbe",
            "fields": {"m_ColourHook": [{"target": "sink", "operation": "Ping"},
                                        {"target": "sink", "operation": "Take", "argument": 3}]}}]},
        {"id": "sink", "components": [{"type": "HookProbe"}]}]})");
    ASSERT_NE(loaded, nullptr);
    auto* source = loaded->FindObject("source")->GetComponent<HookProbe>();
    auto* sink = loaded->FindObject("sink")->GetComponent<HookProbe>();
    // The colour reaches neither listener: Ping takes no argument and Take receives its authored
    // 3, which std::to_string writes with six decimals.
    source->m_ColourHook.Invoke(Colour{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(sink->m_Calls, (std::vector<std::string>{"Ping", "Take 3.000000"}));

    // One that would need the hook's colour is refused at load.
    EXPECT_EQ(TestSupport::SceneLoadError(world, R"({"objects": [{"id": "o", "components": [
        {"id": "sink", "type": "HookProbe", "fields": {"m_ColourHook": [{"target": "sink", "operation": "Take"}]}}]}]})"),
              "test.scene.json: /objects/0/components/0/fields/m_ColourHook/0/operation: HookProbe.Take "
              "takes a float but "
              "the hook passes a value that authored listeners cannot take; give it a fixed \"argument\"");
}

} // namespace
