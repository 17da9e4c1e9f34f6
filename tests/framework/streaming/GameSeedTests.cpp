/*
 * Tests the start-up sequence run by SproutGame: the core-loaded hook fires, the scenes of the
 * seed's groups are queued on the manager, and the entry scene is unloaded. The fixture opens
 * "Entry" before a test body runs, and MakeSeed places the seed in that scene and connects the
 * hook to the fixture. The hook records the state it finds, so a test can check the order of the
 * steps after the call has returned. One test leaves the seed aside and checks the scene name
 * recorded by the initialiser.
 */
#include <gtest/gtest.h>

#include "StreamingFixture.h"
#include "framework/streaming/GameSeed.h"
#include "framework/streaming/StreamingBoot.h"

using Corvane::GameSeed;
using Corvane::StreamingGroup;

namespace
{

class GameSeedTest : public StreamingTest::StreamingFixture
{
public:
    // Samples the state while the hook runs. The queue is filled within the same SproutGame call,
    // so looking at it afterwards could not show which came first.
    void OnCoreLoaded()
    {
        ++coreLoaded;
        pendingAtCoreLoaded = manager->GetPendingJobs().size();
        coreOpenAtCoreLoaded = IsOpen("Core");
    }

protected:
    GameSeedTest()
    {
        ServeScene("Entry");
        // The scene has to be open before MakeSeed, which finds it by name and puts the seed
        // object into it.
        Platform::AsyncHandle op = world.Scenes().LoadSceneAsync("Entry");
        StepUntil([&] { return op->IsDone(); });
        events = world.Assets().Create<Corvane::StreamingEventsData>("Events");
    }

    GameSeed* MakeSeed(std::vector<StreamingGroup> groups)
    {
        Platform::SceneObject* o =
            world.CreateObject("Seed", nullptr, world.Scenes().GetSceneByName("Entry"));
        auto* seed = o->AddComponent<GameSeed>();
        seed->m_CoreScene = Record("Core");
        seed->m_EntryPointSceneObject = Record("EntryRecord");
        // Record sets the scene name to the asset name, "EntryRecord" here, so it is replaced to
        // point at the open scene.
        seed->m_EntryPointSceneObject->m_SceneName = "Entry";
        seed->m_StreamingEvents = events;
        seed->m_StreamingGroups = std::move(groups);
        seed->m_OnCoreLoaded.AddListener<&GameSeedTest::OnCoreLoaded>(this);
        return seed;
    }
    Corvane::StreamingAreaObject* Area(const std::string& id,
                                       std::vector<Corvane::StreamingSceneObject*> scenes)
    {
        auto* area = world.Assets().Create<Corvane::StreamingAreaObject>(id);
        for (auto* s : scenes)
        {
            area->m_ScenesInArea.emplace_back(s);
        }
        return area;
    }
    std::vector<std::string> PendingNames() const
    {
        std::vector<std::string> names;
        for (const auto& job : manager->GetPendingJobs())
        {
            names.push_back(job.m_Scene->m_SceneName);
        }
        return names;
    }

    Corvane::StreamingEventsData* events = nullptr;
    int coreLoaded = 0;
    // Starts at a value the expected 0 cannot match, so a hook that never ran is not mistaken for
    // an empty queue.
    std::size_t pendingAtCoreLoaded = 99;
    bool coreOpenAtCoreLoaded = false;
};

TEST_F(GameSeedTest, ACoreSceneAlreadyOpenCompletesTheWholeSequenceInsideTheCall)
{
    ServeScene("Core");
    Platform::AsyncHandle op = world.Scenes().LoadSceneAsync("Core");
    StepUntil([&] { return op->IsDone(); });
    auto* a = Record("A");
    auto* b = Record("B");
    auto* c = Record("C");
    auto* d = Record("D");
    // A group holds scenes, then areas. Group one gives A, B and, through its area, C, D; group
    // two gives A; group three gives D. A and D are queued twice, since the queue keeps
    // duplicates.
    GameSeed* seed = MakeSeed({{{a, b}, {Area("AreaCD", {c, d})}}, {{}, {Area("AreaA", {a})}}, {{d}, {}}});
    // Counted before the call, so the equality at the end shows that the seed leaves no listener
    // behind.
    const std::size_t listeners = world.Scenes().OnSceneLoaded().GetListenerCount();

    seed->SproutGame();
    EXPECT_EQ(coreLoaded, 1);
    EXPECT_EQ(pendingAtCoreLoaded, 0u) << "the core-loaded hook fires before any request";
    EXPECT_EQ(PendingNames(), (std::vector<std::string>{"A", "B", "C", "D", "A", "D"}));
    EXPECT_FALSE(IsOpen("Entry")) << "the entry scene's unload has started";
    EXPECT_EQ(world.Scenes().OnSceneLoaded().GetListenerCount(), listeners);
}

TEST_F(GameSeedTest, TheFirstSceneLoadedAfterTheCoreLoadStartedCompletesTheStartUp)
{
    ServeScene("Core");
    ServeScene("Other");
    GameSeed* seed = MakeSeed({});
    Platform::AsyncHandle other = world.Scenes().LoadSceneAsync("Other"); // requested first: opens first
    seed->SproutGame();
    EXPECT_EQ(coreLoaded, 0);
    ASSERT_TRUE(StepUntil([&] { return coreLoaded > 0; }));
    EXPECT_TRUE(IsOpen("Other"));
    EXPECT_FALSE(coreOpenAtCoreLoaded) << "the seed does not look at which scene was reported";
    EXPECT_TRUE(manager->GetPendingJobs().empty()) << "no groups: only the hook and the entry unload";
    // Core opens after the seed has already finished, which provides the later notification that
    // must not raise coreLoaded to 2.
    StepUntil([&] { return IsOpen("Core"); });
    Step(3);
    EXPECT_EQ(coreLoaded, 1) << "later notifications no longer reach the seed";
    EXPECT_EQ(world.Scenes().GetSceneByName("Entry"), nullptr);
}

TEST(StartSceneTest, TheInitialiserRecordsTheActiveScene)
{
    Platform::World world;
    // The name is static and outlives a World, so a value left from earlier is cleared first.
    Corvane::CorvaneInitialiser::m_SceneOnInitialised.clear();
    world.Scenes().CreateScene("Start");
    Corvane::CorvaneInitialiser::OnBeforeSceneLoadRuntimeMethod();
    EXPECT_EQ(Corvane::CorvaneInitialiser::m_SceneOnInitialised, "Start");
}

} // namespace
