#include <gtest/gtest.h>

#include "StreamingFixture.h"
#include "app/App.h"
#include "framework/fade/FadeManager.h"
#include "framework/io/SaveController.h"
#include "framework/streaming/GameSeed.h"
#include "framework/streaming/StreamingBoot.h"
#include "platform/io/Files.h"

using Corvane::GameSeed;
using Corvane::StreamingGroup;

namespace
{

class GameSeedTest : public StreamingTest::StreamingFixture
{
public:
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
    GameSeed* seed = MakeSeed({{{a, b}, {Area("AreaCD", {c, d})}}, {{}, {Area("AreaA", {a})}}, {{d}, {}}});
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
    StepUntil([&] { return IsOpen("Core"); });
    Step(3);
    EXPECT_EQ(coreLoaded, 1) << "later notifications no longer reach the seed";
    EXPECT_EQ(world.Scenes().GetSceneByName("Entry"), nullptr);
}

TEST(StartSceneTest, TheInitialiserRecordsTheActiveScene)
{
    Platform::World world;
    Corvane::CorvaneInitialiser::m_SceneOnInitialised.clear();
    world.Scenes().CreateScene("Start");
    Corvane::CorvaneInitialiser::OnBeforeSceneLoadRuntimeMethod();
    EXPECT_EQ(Corvane::CorvaneInitialiser::m_SceneOnInitialised, "Start");
}

// --- The shipped start-up ---------------------------------------------------------------------

class BootTest : public ::testing::Test
{
public:
    void OnClear() { ++clearCount; }

protected:
    BootTest() : m_PreviousData(Platform::Files::GetPersistentDataPath())
    {
        Platform::Files::SetPersistentDataPath(data.Path());
    }
    ~BootTest() override { Platform::Files::SetPersistentDataPath(m_PreviousData); }

    StreamingTest::TempFolder data;
    int clearCount = 0;

private:
    std::string m_PreviousData;
};

TEST_F(BootTest, TheContentBootsFromTheEntrySceneThroughTheCoreIntoTheStreamedScenes)
{
    TestSupport::LogCapture log;
    TrussTrainer::RegisterAllTypes();
    Platform::World world;
    Corvane::StreamingBoot boot;
    boot.Start(world, {TRUSS_CONTENT_DIR});
    if (!world.Scenes().IsRegistered("Lesson"))
    {
        // The lesson scene ships with the lesson; a stand-in serves until it is in this tree.
        const Platform::Json lesson = Platform::Json::parse(StreamingTest::SceneText("Lesson Root"));
        world.Scenes().RegisterSceneSource(
            "Lesson", [lesson] { return lesson; }, "Lesson.scene.json");
    }

    int frames = 0;
    bool fadeHooked = false;
    while (!boot.IsLoadingFinished() && frames < 600)
    {
        world.Bundles().WaitForReads(); // the bundle read takes real time on its thread
        world.Step(1.0f / 60.0f);
        ++frames;
        if (!fadeHooked && Corvane::FadeManager::s_Instance)
        {
            Corvane::FadeManager::s_Instance->m_OnFadeToClearFinished.AddListener<&BootTest::OnClear>(this);
            fadeHooked = true;
        }
    }
    ASSERT_TRUE(boot.IsLoadingFinished()) << "no loading-finished event in 600 frames";
    EXPECT_LT(frames, 60) << "streaming is quicker than the opening fade";
    EXPECT_EQ(Corvane::CorvaneInitialiser::m_SceneOnInitialised, "Entry");

    auto open = [&](const char* name)
    {
        const Platform::Scene* s = world.Scenes().GetSceneByName(name);
        return s && s->IsLoaded();
    };
    EXPECT_FALSE(open("Entry"));
    EXPECT_TRUE(open("Core"));
    EXPECT_TRUE(open("Environment"));
    EXPECT_TRUE(open("Lesson"));
    EXPECT_TRUE(Corvane::AssetBundleManager::AssetBundleIsLoaded("environment.bundle"));
    EXPECT_NE(world.Scenes().GetSceneByName("Environment")->FindObject("Floor"), nullptr);
    EXPECT_EQ(Corvane::SceneStreamingManager::s_Instance->GetLoadedScenes().size(), 2u);

    // The opening fade clears one second after the core scene opened.
    for (int i = 0; i < 90 && clearCount == 0; ++i)
    {
        world.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(clearCount, 1);
    EXPECT_EQ(Corvane::FadeManager::s_Instance->GetAlpha(), 0.0f);
    EXPECT_FALSE(Corvane::FadeManager::s_Instance->IsActive());

    // The save controller started from the shipped defaults, without a file.
    EXPECT_TRUE(Corvane::IO::SaveController::GetBoolSetting(false, "FirstLaunch"));
    EXPECT_FALSE(Platform::Files::Exists(Corvane::IO::SaveController::s_SaveController->GetFilePath()));
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());
}

} // namespace
