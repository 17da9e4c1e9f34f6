/*
 * Steps a small test world frame by frame to check scene loading and unloading, the active scene
 * and the copying of object trees. The fixture describes CopyProbe to the type registry, so that
 * scene text can name it and its fields, and it records which scenes the loaded and unloaded
 * events announce. A test first registers a source under a name, then requests a load and advances
 * frames, because requests finish on later frames. A derived fixture adds listeners that throw, to
 * show that operations and the frame itself still finish.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/reflect/Json.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using PlatformTests::Near;

namespace
{

// A component with plain fields, references and a hook, for loading and copying.
class CopyProbe final : public SceneComponent
{
public:
    float m_Speed = 1.0f;
    // Filled from a component id in the scene text, whereas m_Node takes an object id. Both point
    // inside the template, so copying has to redirect them.
    Ref<CopyProbe> m_Partner;
    Ref<SceneObject> m_Node;
    // Points outside the template tree, so a copy must keep the same target.
    Ref<CopyProbe> m_External;
    EventHook<> m_Hook;
    // The three counters are not registered as fields. A copy therefore starts them from zero,
    // which is why a fresh active copy is expected to show m_Created as 1 and not one more than
    // its original.
    int m_Pings = 0;
    int m_Created = 0;
    int m_Destroyed = 0;
    void Ping() { ++m_Pings; }

protected:
    void OnCreate() override { ++m_Created; }
    void OnDestroy() override { ++m_Destroyed; }
};

// References may name ids that appear later in the text: "tp" refers to "childProbe" and "outside"
// before either is defined. The component under "outside" has no id of its own, so m_External and
// the second hook entry name the object, and its CopyProbe is what they resolve to.
const char* const kTemplateScene = R"({"objects": [
    {"id": "template", "name": "Template", "position": [5, 0, 0],
     "components": [{"id": "tp", "type": "CopyProbe", "fields": {
        "m_Speed": 3.5, "m_Partner": "childProbe", "m_Node": "child", "m_External": "outside",
        "m_Hook": [{"target": "childProbe", "operation": "Ping"}, {"target": "outside", "operation": "Ping"}]}}],
     "children": [{"id": "child", "name": "Child", "position": [1, 2, 3],
                   "components": [{"id": "childProbe", "type": "CopyProbe", "fields": {"m_Partner": "tp"}}]}]},
    {"id": "outside", "name": "Outside", "components": [{"type": "CopyProbe"}]}]})";

class SceneManagerTest : public TestSupport::WorldFixture
{
protected:
    // GoogleTest builds a new fixture for every test, so this registration runs again each time
    // against the registry that Get returns. Component type and field names must match those used
    // in the scene texts.
    SceneManagerTest()
    {
        auto type = TypeRegistry::Get().Component<CopyProbe>("CopyProbe").Base<SceneComponent>();
        REFLECT_FIELD(type, m_Speed);
        REFLECT_FIELD(type, m_Partner);
        REFLECT_FIELD(type, m_Node);
        REFLECT_FIELD(type, m_External);
        REFLECT_FIELD(type, m_Hook);
        REFLECT_OPERATION(type, Ping);
        world.Scenes().OnSceneLoaded().AddListener<&SceneManagerTest::Loaded>(this);
        world.Scenes().OnSceneUnloaded().AddListener<&SceneManagerTest::Unloaded>(this);
    }

    // Parses once and lets the source capture the document by value, so every load starts from the
    // same unmodified data. The last argument labels the source as if it were a file.
    void Serve(const std::string& name, const std::string& json)
    {
        const Json document = Json::parse(json);
        world.Scenes().RegisterSceneSource(
            name, [document] { return document; }, name + ".scene.json");
    }
    void ServeProbeScene(const std::string& name)
    {
        Serve(name, R"({"objects": [{"name": "Thing", "components": [{"type": "CopyProbe"}]}]})");
    }

    // Keeps the name and not the pointer, so the lists can still be read after a scene has been
    // taken down.
    void Loaded(Scene* s) { loaded.push_back(s->GetName()); }
    void Unloaded(Scene* s) { unloaded.push_back(s->GetName()); }
    std::vector<std::string> loaded;
    std::vector<std::string> unloaded;
};

// Covers the simple additive load: nothing is visible at the call, and the scene appears with its
// components created some frames later.
TEST_F(SceneManagerTest, LoadSceneCompletesOnALaterFrameAndRaisesOnSceneLoaded)
{
    ServeProbeScene("Level");
    world.Scenes().LoadScene("Level");
    EXPECT_EQ(world.Scenes().GetSceneByName("Level"), nullptr) << "not at once";
    int frames = 0;
    // The limit of 10 keeps a load that never finishes from hanging the test. The ASSERT after the
    // loop then stops before the null scene would be used.
    while (!world.Scenes().GetSceneByName("Level") && frames < 10)
    {
        Step();
        ++frames;
    }
    ASSERT_LT(frames, 10);
    EXPECT_GE(frames, 1);
    Scene* level = world.Scenes().GetSceneByName("Level");
    EXPECT_TRUE(level->IsLoaded());
    EXPECT_EQ(loaded, (std::vector<std::string>{"Level"}));
    EXPECT_EQ(level->FindObject("Thing")->GetComponent<CopyProbe>()->m_Created, 1);
    // The two scenes are the fixture's own "Test" and the newly loaded "Level".
    EXPECT_EQ(world.Scenes().GetSceneCount(), 2u);
    EXPECT_EQ(world.Scenes().GetActiveScene(), scene) << "loading additively keeps the active scene";
    // An unregistered name is refused at the request itself, not through a failed operation later.
    EXPECT_THROW(world.Scenes().LoadScene("Nowhere"), std::out_of_range);
    EXPECT_EQ(world.Scenes().GetSceneByName("Nowhere"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadProgressIsHeldAtNineTenthsUntilActivationIsAllowed)
{
    ServeProbeScene("Level");
    AsyncHandle op = world.Scenes().LoadSceneAsync("Level");
    op->SetAllowSceneActivation(false);
    // One reading is taken before any frame and six after, giving seven values: 0.0 at the
    // request, 0.5 after the first frame, 0.9 after the second, and then no change while
    // activation is held.
    std::vector<float> progress{op->GetProgress()};
    for (int i = 0; i < 6; ++i)
    {
        Step();
        progress.push_back(op->GetProgress());
    }
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.5f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(world.Scenes().GetSceneByName("Level"), nullptr);
    EXPECT_TRUE(loaded.empty());

    // The work is already done at 0.9, so a single frame after permission is enough to activate
    // the scene and raise the event.
    op->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->HasFailed());
    EXPECT_EQ(op->GetProgress(), 1.0f);
    EXPECT_NE(world.Scenes().GetSceneByName("Level"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Level"}));
}

// A held load must not block the one queued behind it. Both wait at 0.9, and once released in the
// same frame they activate in the order of the requests.
TEST_F(SceneManagerTest, TwoHeldLoadsBothReachNineTenthsAndActivateInRequestOrder)
{
    ServeProbeScene("One");
    ServeProbeScene("Two");
    AsyncHandle one = world.Scenes().LoadSceneAsync("One");
    AsyncHandle two = world.Scenes().LoadSceneAsync("Two");
    one->SetAllowSceneActivation(false);
    two->SetAllowSceneActivation(false);
    Step(4);
    EXPECT_EQ(one->GetProgress(), 0.9f);
    EXPECT_EQ(two->GetProgress(), 0.9f);
    one->SetAllowSceneActivation(true);
    two->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(one->IsDone() && two->IsDone());
    EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
    // Index 0 is the fixture's own scene, so loaded scenes begin at index 1.
    EXPECT_EQ(world.Scenes().GetSceneAt(1)->GetName(), "One");
    EXPECT_EQ(world.Scenes().GetSceneAt(2)->GetName(), "Two");
}

TEST_F(SceneManagerTest, AsyncUnloadTakesTheSceneDownOnTheNextFrame)
{
    ServeProbeScene("Level");
    AsyncHandle load = world.Scenes().LoadSceneAsync("Level");
    StepUntil([&] { return load->IsDone(); });
    Scene* level = world.Scenes().GetSceneByName("Level");
    // A Ref is used because it reads as empty once its component is destroyed, whereas a raw
    // pointer would dangle after the unload.
    Ref<CopyProbe> probe(level->FindObject("Thing")->GetComponent<CopyProbe>());
    ASSERT_TRUE(probe);

    AsyncHandle unload = world.Scenes().UnloadSceneAsync("Level");
    EXPECT_FALSE(unload->IsDone());
    // The scene stops counting as loaded at the request, but it exists until the next frame, so
    // the pointer may still be used here.
    EXPECT_FALSE(level->IsLoaded());
    EXPECT_THROW(world.Scenes().UnloadSceneAsync(level), std::invalid_argument) << "already unloading";
    Step();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(probe) << "its objects are gone";
    EXPECT_EQ(world.Scenes().GetSceneByName("Level"), nullptr);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Level"}));
    // Once the scene is gone its name is unknown, which gives out_of_range. Asking twice while the
    // unload is still pending gives invalid_argument instead.
    EXPECT_THROW(world.Scenes().UnloadSceneAsync("Level"), std::out_of_range);
}

TEST_F(SceneManagerTest, TheActiveSceneReceivesNewObjectsAndMovesOnWhenUnloaded)
{
    ServeProbeScene("Level");
    AsyncHandle load = world.Scenes().LoadSceneAsync("Level");
    StepUntil([&] { return load->IsDone(); });
    Scene* level = world.Scenes().GetSceneByName("Level");
    world.Scenes().SetActiveScene(level);
    EXPECT_EQ(world.Scenes().GetActiveScene(), level);
    // CreateObject takes no scene, so the new object lands in whichever one is active.
    EXPECT_EQ(world.CreateObject("New")->GetScene(), level);

    world.Scenes().UnloadSceneAsync(level);
    EXPECT_THROW(world.Scenes().SetActiveScene(level), std::invalid_argument) << "an unloading scene";
    Step();
    // The active role passes to the remaining scene when the active one goes down.
    EXPECT_EQ(world.Scenes().GetActiveScene(), scene);
    // With the last scene gone there is no active scene, and creating an object has nowhere to put
    // it, so it throws.
    world.Scenes().UnloadSceneAsync(scene);
    Step();
    EXPECT_EQ(world.Scenes().GetActiveScene(), nullptr);
    EXPECT_THROW(world.CreateObject("Homeless"), std::logic_error);
}

// Runs four kinds of broken input through the same checks: the operation ends as failed, one error
// is logged, and neither a scene nor a live object remains.
TEST_F(SceneManagerTest, ABadSceneFileFailsTheLoadWithoutAHalfMadeScene)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "platform-scene-tests";
    std::filesystem::create_directories(folder);
    // Returns the full path, so a file can be written in the middle of the case list. The
    // temporary stream closes at the end of its statement, which puts the text on disk before the
    // path is handed back.
    auto write = [&](const std::string& name, const std::string& text)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path) << text;
        return path;
    };
    struct Case
    {
        std::string file;
        std::string expectedError;
    };
    // The first file is never written and the second is cut off. The third has a valid object
    // ahead of the unknown type, and the fourth has a valid component with a dangling reference,
    // so a loader that builds as it reads would have something to clean up.
    const std::vector<Case> cases = {
        {(folder / "missing.scene.json").string(), "cannot open the file"},
        {write("malformed.scene.json", R"({"objects": [)"), "malformed JSON"},
        {write("unknown.scene.json",
               R"({"objects": [{"name": "A", "components": [{"type": "CopyProbe"}]},
                               {"name": "B", "components": [{"type": "NoSuchType"}]}]})"),
         "unknown component type \"NoSuchType\""},
        {write("dangling.scene.json",
               R"({"objects": [{"components": [{"type": "CopyProbe", "fields": {"m_Partner": "ghost"}}]}]})"),
         "no object, component or asset has the id \"ghost\""},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        // Taken before the request, so that objects made and dropped by the failed load show up as
        // a difference of zero.
        const std::size_t liveBefore = ObjectTable::LiveCount();
        // Registering "Bad" again replaces the file from the previous round, which the check for
        // c.file in the error text confirms.
        world.Scenes().RegisterScene("Bad", c.file);
        AsyncHandle op = world.Scenes().LoadSceneAsync("Bad");
        // Failure also counts as done, so waiting on IsDone ends for these loads too.
        ASSERT_TRUE(StepUntil([&] { return op->IsDone(); }, 10)) << c.file;
        EXPECT_TRUE(op->HasFailed());
        EXPECT_NE(op->GetError().find(c.expectedError), std::string::npos) << op->GetError();
        EXPECT_NE(op->GetError().find(c.file), std::string::npos) << "names the file: " << op->GetError();
        const auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.file;
        // rfind with start position 0 can only match at the beginning, which makes this a prefix
        // test.
        EXPECT_EQ(errors[0].rfind("Scene \"Bad\" could not be loaded: ", 0), 0u) << errors[0];
        EXPECT_EQ(world.Scenes().GetSceneByName("Bad"), nullptr);
        EXPECT_EQ(world.Scenes().GetSceneCount(), 1u);
        EXPECT_EQ(ObjectTable::LiveCount(), liveBefore) << "nothing of the file is left over";
        EXPECT_TRUE(loaded.empty());
    }
    std::filesystem::remove_all(folder);
}

// Names are matched with regard to case, and creating a second scene under a name in use is
// refused.
TEST_F(SceneManagerTest, GetSceneByName)
{
    EXPECT_EQ(world.Scenes().GetSceneByName("Test"), scene);
    EXPECT_EQ(world.Scenes().GetSceneByName("test"), nullptr);
    EXPECT_EQ(world.Scenes().GetSceneByName(""), nullptr);
    EXPECT_THROW(world.Scenes().CreateScene("Test"), std::invalid_argument);
}

// --- Copies of object templates --------------------------------------------------------------

TEST_F(SceneManagerTest, InstantiateCopiesFieldsAndChildrenAndRedirectsInternalReferences)
{
    Scene* s = LoadSceneText("Templates", kTemplateScene);
    ASSERT_NE(s, nullptr);
    SceneObject* original = s->FindObject("Template");
    auto* originalProbe = original->GetComponent<CopyProbe>();
    auto* outside = s->FindObject("Outside")->GetComponent<CopyProbe>();
    originalProbe->m_Speed = 7.25f; // a run-time change is copied too
    original->SetActive(true);

    SceneObject* copy = world.Instantiate(*original);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->GetScene(), s);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_TRUE(Near(copy->GetPosition(), {5, 0, 0}));
    auto* probe = copy->GetComponent<CopyProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(copy->GetChildCount(), 1u);
    SceneObject* child = copy->GetChild(0);
    auto* childProbe = child->GetComponent<CopyProbe>();
    EXPECT_EQ(child->GetName(), "Child");
    EXPECT_TRUE(Near(child->GetLocalPosition(), {1, 2, 3}));

    EXPECT_EQ(probe->m_Speed, 7.25f);
    EXPECT_EQ(probe->m_Partner.Get(), childProbe) << "internal reference goes to the copy";
    EXPECT_EQ(probe->m_Node.Get(), child);
    EXPECT_EQ(childProbe->m_Partner.Get(), probe);
    EXPECT_EQ(probe->m_External.Get(), outside) << "external reference stays";
    EXPECT_EQ(probe->m_Created, 1) << "the copy's lifecycle starts";

    // The template's hook has two listeners. The one aimed at "childProbe" must reach the copied
    // child, leaving the original child at 0 pings, while the one aimed at "outside" still reaches
    // the shared object.
    probe->m_Hook.Invoke();
    EXPECT_EQ(childProbe->m_Pings, 1);
    EXPECT_EQ(original->GetChild(0)->GetComponent<CopyProbe>()->m_Pings, 0);
    EXPECT_EQ(outside->m_Pings, 1);

    SceneObject* holder = Make("Holder");
    holder->SetPosition({0, 10, 0});
    // The child keeps its local position (1, 2, 3) and not its world position. Under a holder at
    // (0, 10, 0) that gives (1, 12, 3).
    SceneObject* placed = world.Instantiate(*child, holder);
    EXPECT_EQ(placed->GetParent(), holder);
    EXPECT_TRUE(Near(placed->GetPosition(), {1, 12, 3}));
    // The child's partner sits on its parent, which was inside the tree in the first copy but lies
    // outside it when only the child is copied.
    EXPECT_EQ(placed->GetComponent<CopyProbe>()->m_Partner.Get(), probe)
        << "a reference out of the copied tree stays with the original";
}

TEST_F(SceneManagerTest, AnInactiveTemplateGivesAnInactiveCopyWhoseLifecycleWaits)
{
    Scene* s = LoadSceneText("Templates", kTemplateScene);
    ASSERT_NE(s, nullptr);
    SceneObject* original = s->FindObject("Template");
    original->SetActive(false);
    SceneObject* copy = world.Instantiate(*original);
    EXPECT_FALSE(copy->IsActiveSelf());
    auto* probe = copy->GetComponent<CopyProbe>();
    // Creation is deferred while the copy is inactive. Activating it runs the hook once on the
    // root and once on the child, which was waiting only because of its parent.
    EXPECT_EQ(probe->m_Created, 0);
    copy->SetActive(true);
    EXPECT_EQ(probe->m_Created, 1);
    EXPECT_EQ(copy->GetChild(0)->GetComponent<CopyProbe>()->m_Created, 1);
    // Destroy takes effect at the end of a frame, hence the Step before counting. The two roots
    // left are "Template" and "Outside".
    world.Destroy(copy);
    Step();
    EXPECT_EQ(s->FindObject("Template"), original);
    EXPECT_EQ(s->GetRootCount(), 2u);
}

} // namespace

namespace
{

// A copy is made, with a listener whose target is gone as dead as it is on the original.
TEST_F(SceneManagerTest, InstantiateCopesWithAListenerWhoseTargetWasDestroyed)
{
    Scene* s = LoadSceneText("Templates", kTemplateScene);
    ASSERT_NE(s, nullptr);
    SceneObject* original = s->FindObject("Template");
    // Leaves the original with a dead m_External and a dead second hook target before the copy is
    // made.
    world.Destroy(s->FindObject("Outside"));
    Step();
    SceneObject* copy = nullptr;
    ASSERT_NO_THROW(copy = world.Instantiate(*original));
    auto* probe = copy->GetComponent<CopyProbe>();
    EXPECT_FALSE(probe->m_External) << "a reference to the destroyed object is copied as none";
    // The dead listener must be passed over without stopping the call to the live one on the
    // copied child.
    probe->m_Hook.Invoke();
    EXPECT_EQ(copy->GetChild(0)->GetComponent<CopyProbe>()->m_Pings, 1) << "the live listener still works";
}

} // namespace

namespace
{

// A listener that throws, for the notifications the platform raises itself.
struct Thrower
{
    // Raised before the throw, so a test can tell a listener that failed from one that was not
    // called.
    int calls = 0;
    // The method hides the type of the same name inside this struct, so the parameter type needs
    // its namespace. The Camera method has the same need.
    void Scene(Platform::Scene*)
    {
        ++calls;
        throw std::runtime_error("listener failed");
    }
    void Operation(AsyncOperation*)
    {
        ++calls;
        throw std::runtime_error("listener failed");
    }
    void Camera(Platform::Camera*)
    {
        ++calls;
        throw std::runtime_error("listener failed");
    }
};

class ThrowingListenerTest : public SceneManagerTest
{
protected:
    // An object destroyed in the same frame, to show that the end of the frame still happens.
    Ref<SceneObject> DestroyedThisFrame()
    {
        // The object is only marked here and goes at the end of the frame, so it is still valid
        // when the Ref is made. The Ref turns empty once deferred destruction has run.
        SceneObject* o = Make("Doomed");
        world.Destroy(o);
        return Ref<SceneObject>(o);
    }
    Thrower thrower;
};

TEST_F(ThrowingListenerTest, AThrowingSceneLoadedListenerIsLoggedAndLoadsStillComplete)
{
    ServeProbeScene("One");
    ServeProbeScene("Two");
    world.Scenes().OnSceneLoaded().AddListener<&Thrower::Scene>(&thrower);
    AsyncHandle one = world.Scenes().LoadSceneAsync("One");
    AsyncHandle two = world.Scenes().LoadSceneAsync("Two");
    // Two frames complete an unheld load: the first brings it to 0.5 and the second activates it.
    // Both scenes activate in that second frame, so the first throw must not stop the second load.
    Step(2);
    EXPECT_TRUE(one->IsDone() && two->IsDone());
    EXPECT_FALSE(one->HasFailed());
    EXPECT_NE(world.Scenes().GetSceneByName("Two"), nullptr);
    EXPECT_EQ(thrower.calls, 2);
    EXPECT_EQ(log.Texts(LogLevel::Exception),
              (std::vector<std::string>{"SceneManager.OnSceneLoaded: listener failed",
                                        "SceneManager.OnSceneLoaded: listener failed"}));
    // The event holds the address of thrower, so the listener is removed while that member still
    // exists.
    world.Scenes().OnSceneLoaded().RemoveListener<&Thrower::Scene>(&thrower);
}

TEST_F(ThrowingListenerTest, AThrowingSceneUnloadedListenerDoesNotStrandTheScene)
{
    ServeProbeScene("Level");
    AsyncHandle load = world.Scenes().LoadSceneAsync("Level");
    StepUntil([&] { return load->IsDone(); });
    world.Scenes().OnSceneUnloaded().AddListener<&Thrower::Scene>(&thrower);
    AsyncHandle unload = world.Scenes().UnloadSceneAsync("Level");
    // Destroyed in the frame that also performs the unload, so an exception escaping from the
    // listener would leave this Ref set.
    Ref<SceneObject> doomed = DestroyedThisFrame();
    Step();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(world.Scenes().GetSceneByName("Level"), nullptr);
    EXPECT_EQ(world.Scenes().GetSceneCount(), 1u);
    EXPECT_FALSE(doomed);
    EXPECT_EQ(log.Texts(LogLevel::Exception),
              (std::vector<std::string>{"SceneManager.OnSceneUnloaded: listener failed"}));
    world.Scenes().OnSceneUnloaded().RemoveListener<&Thrower::Scene>(&thrower);
}

TEST_F(ThrowingListenerTest, AThrowingCompletionListenerIsLoggedAndTheFrameGoesOn)
{
    ServeProbeScene("One");
    ServeProbeScene("Two");
    AsyncHandle one = world.Scenes().LoadSceneAsync("One");
    AsyncHandle two = world.Scenes().LoadSceneAsync("Two");
    // Only the first operation gets the throwing listener. One log entry is expected, and the
    // second load must still complete in the same frame.
    one->OnCompleted().AddListener<&Thrower::Operation>(&thrower);
    Step(2);
    EXPECT_TRUE(one->IsDone() && two->IsDone());
    EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(log.Texts(LogLevel::Exception),
              (std::vector<std::string>{"AsyncOperation.OnCompleted: listener failed"}));
}

TEST_F(ThrowingListenerTest, AThrowingRenderedListenerIsLoggedAndTheFrameStillEnds)
{
    MakeMainCamera();
    MakeMainCamera();
    Camera::OnRendered().AddListener<&Thrower::Camera>(&thrower);
    Ref<SceneObject> doomed = DestroyedThisFrame();
    EXPECT_NO_THROW(Step());
    // OnRendered is reached through the class and not through a world, so it outlasts this test. A
    // listener left on it would be called in later tests with a destroyed thrower.
    Camera::OnRendered().RemoveListener<&Thrower::Camera>(&thrower);
    EXPECT_FALSE(doomed) << "deferred destruction still ran";
    EXPECT_EQ(thrower.calls, 2) << "every camera is still announced";
    EXPECT_EQ(log.Texts(LogLevel::Exception).size(), 2u);
    EXPECT_TRUE(log.Contains("Camera.OnRendered: listener failed"));
}

} // namespace
