/*
 * Tests how the streaming manager turns queued requests into batches. A request only joins the
 * pending list; a later frame takes the list into 20 load and 20 unload slots, loads the bundles
 * that are needed, finishes the unloads and then runs the loads up to their activation. The
 * finished event fires once the manager has nothing left to do, so the tests step frames and
 * compare the fixture's finishedCount. Many of the checks sit inside the predicate given to
 * StepUntil, because the state they look for exists only for a few frames. The last tests cover
 * scenes and dependencies that come from zip bundles.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "StreamingFixture.h"
#include "platform/io/Files.h"
#include "platform/reflect/Json.h"

using Corvane::StreamingJobStatus;
using Corvane::StreamingManagerState;
using StreamingTest::StreamingFixture;

namespace
{

int CountSlots(const std::vector<Corvane::StreamingJob>& slots, StreamingJobStatus status)
{
    int n = 0;
    for (const auto& slot : slots)
    {
        n += slot.m_Status == status ? 1 : 0;
    }
    return n;
}

class SceneStreamingManagerTest : public StreamingFixture
{
protected:
    // Serves the scenes and makes their records.
    Corvane::StreamingSceneObject* Scene(const std::string& name)
    {
        // Without a registered source the scene could not be loaded; tests that want a failing or
        // closed scene call Record alone.
        ServeScene(name);
        return Record(name);
    }
    // Loads a scene through the manager in a batch of its own.
    void LoadThroughManager(Corvane::StreamingSceneObject* record)
    {
        manager->LoadScene(record);
        // A fatal assertion ends only this helper, not the calling test. A successful call raises
        // finishedCount by one, which is why callers later wait for 2.
        ASSERT_TRUE(StepUntilFinished());
        ASSERT_TRUE(IsOpen(record->m_SceneName));
    }
};

TEST_F(SceneStreamingManagerTest, NothingQueuedNeverFiresTheFinishedEvent)
{
    Step(30);
    EXPECT_EQ(finishedCount, 0);
    EXPECT_TRUE(manager->GetJobNames().empty());
    // A count of 20 inactive slots means that the array is idle; other tests rely on this to see
    // whether a load is still running.
    EXPECT_EQ(CountSlots(manager->GetLoadSlots(), StreamingJobStatus::Inactive), 20);
    EXPECT_EQ(CountSlots(manager->GetUnloadSlots(), StreamingJobStatus::Inactive), 20);
}

TEST_F(SceneStreamingManagerTest, OneLoadFiresTheFinishedEventOnceOnTheFrameAfterItsSlotIsFree)
{
    auto* a = Scene("A");
    manager->LoadScene(a);
    EXPECT_FALSE(IsOpen("A")) << "requests only queue";

    // -1 means that the slot has not been seen to come free yet, 0 marks the frame on which it
    // does, and later frames count up from there.
    int framesAfterFree = -1;
    for (int frame = 0; frame < 100 && finishedCount == 0; ++frame)
    {
        // Sampled before the step, so that the change from busy to free is seen across one frame.
        // The slots are also free before intake, and a check after the step alone would take that
        // for the end of the load.
        const bool slotBusy = CountSlots(manager->GetLoadSlots(), StreamingJobStatus::Inactive) != 20;
        Step();
        if (framesAfterFree >= 0)
        {
            ++framesAfterFree;
        }
        else if (slotBusy && CountSlots(manager->GetLoadSlots(), StreamingJobStatus::Inactive) == 20)
        {
            framesAfterFree = 0;
            // On this frame the scene is open and listed as loaded, but the event is still to
            // come.
            EXPECT_EQ(finishedCount, 0);
            EXPECT_TRUE(IsOpen("A"));
            EXPECT_EQ(manager->GetLoadedScenes().count("A"), 1u);
        }
    }
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(framesAfterFree, 1);
    Step(20);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(manager->GetCurrentLoadingTime(), 0.0f);
}

TEST_F(SceneStreamingManagerTest, RequestsMadeDuringABatchWaitForTheNextOne)
{
    auto* a = Scene("A");
    auto* b = Scene("B");
    manager->LoadScene(a);
    // Closes the first batch, so B, requested afterwards, can only go into the next one.
    Step(); // intake of A
    manager->LoadScene(b);
    bool bStartedBeforeAWasLoaded = false;
    ASSERT_TRUE(StepUntil(
        [&]
        {
            for (const auto& slot : manager->GetLoadSlots())
            {
                // Tested on each poll, because by the time the event fires both scenes are loaded
                // and an early start of B would no longer show.
                if (slot.m_SceneToStream.Get() == b && slot.m_Status != StreamingJobStatus::Inactive &&
                    manager->GetLoadedScenes().count("A") == 0)
                {
                    bStartedBeforeAWasLoaded = true;
                }
            }
            return finishedCount > 0;
        }));
    EXPECT_FALSE(bStartedBeforeAWasLoaded);
    EXPECT_TRUE(IsOpen("A"));
    EXPECT_TRUE(IsOpen("B"));
    EXPECT_EQ(finishedCount, 1) << "a batch taken in straight after another fires no event in between";
}

TEST_F(SceneStreamingManagerTest, UnloadsOfABatchFinishBeforeItsLoadsStart)
{
    auto* x = Scene("X");
    auto* y = Scene("Y");
    LoadThroughManager(x);
    manager->LoadScene(y); // requested first, still waits for the unload
    manager->UnloadScene(x);
    bool yStartedWhileXOpen = false;
    ASSERT_TRUE(StepUntil(
        [&]
        {
            for (const auto& slot : manager->GetLoadSlots())
            {
                // Only InProgress counts as started: Y may sit in its slot as PendingStart while X
                // is still open.
                if (slot.m_SceneToStream.Get() == y && slot.m_Status == StreamingJobStatus::InProgress &&
                    IsOpen("X"))
                {
                    yStartedWhileXOpen = true;
                }
            }
            // One event from LoadThroughManager and one for this batch.
            return finishedCount == 2;
        }));
    EXPECT_FALSE(yStartedWhileXOpen);
    EXPECT_FALSE(IsOpen("X"));
    EXPECT_TRUE(IsOpen("Y"));
    EXPECT_EQ(manager->GetLoadedScenes().count("X"), 0u);
    EXPECT_EQ(manager->GetLoadedScenes().count("Y"), 1u);
}

TEST_F(SceneStreamingManagerTest, TheTwentyFirstDistinctLoadIsDroppedAndDuplicatesTakeOneSlot)
{
    std::vector<Corvane::StreamingSceneObject*> records;
    // Indices 0 to 20 make 21 requests, one more than there are slots, so records[20] is the one
    // left over.
    for (int i = 0; i < 21; ++i)
    {
        records.push_back(Scene("S" + std::to_string(i)));
        manager->LoadScene(records.back());
    }
    manager->LoadScene(records[0]); // the same record again in the same batch
    Step();                         // intake
    // Intake fills the slots without starting a load, so the twenty can be counted in a single
    // state.
    EXPECT_EQ(CountSlots(manager->GetLoadSlots(), StreamingJobStatus::PendingStart), 20);
    for (const auto& slot : manager->GetLoadSlots())
    {
        EXPECT_NE(slot.m_SceneToStream.Get(), records[20]);
    }
    // A wide frame limit, since twenty loads have to pass through one batch.
    ASSERT_TRUE(StepUntilFinished(2000));
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_TRUE(IsOpen("S" + std::to_string(i))) << i;
    }
    // The request beyond the limit is not kept for a later batch: the manager has finished and the
    // scene is still closed.
    EXPECT_FALSE(IsOpen("S20"));
    EXPECT_EQ(manager->GetLoadedScenes().size(), 20u);
}

TEST_F(SceneStreamingManagerTest, MinimumLoadingTimeHoldsActivationForThreeSeconds)
{
    for (const bool useMinimum : {false, true})
    {
        SCOPED_TRACE(useMinimum);
        // Each round needs a scene of its own, because the one from the first round is still open.
        auto* a = Scene(useMinimum ? "Slow" : "Fast");
        manager->m_UseMinimumLoadingTime = useMinimum;
        manager->LoadScene(a);
        Step(); // intake
        float elapsed = 0.0f;
        ASSERT_TRUE(StepUntil(
            [&]
            {
                if (IsOpen(a->m_SceneName))
                {
                    return true;
                }
                // Adds one frame's time for each poll that finds the scene closed, so this
                // measures simulated time since intake, not real time.
                elapsed += kDelta;
                return false;
            }));
        if (useMinimum)
        {
            // The small tolerance absorbs the rounding from adding up many frame times; the upper
            // bound allows a few frames for the activation itself.
            EXPECT_GE(elapsed, 3.0f - 1e-4f);
            EXPECT_LT(elapsed, 3.0f + 4 * kDelta);
        }
        else
        {
            EXPECT_LT(elapsed, 10 * kDelta);
        }
        ASSERT_TRUE(StepUntilFinished());
    }
}

TEST_F(SceneStreamingManagerTest, BlockStreamingHoldsEverythingUntilAllowedAgain)
{
    auto* a = Scene("A");
    auto* b = Scene("B");
    // Set before the requests, so that not even the intake can run.
    manager->m_CurrentManagerState = StreamingManagerState::BlockStreaming;
    manager->LoadScene(a);
    manager->UnloadScene(b);
    Step(30);
    // Both requests are still queued after 30 frames; blocking delays them but does not drop them.
    EXPECT_EQ(manager->GetPendingJobs().size(), 2u);
    EXPECT_EQ(manager->GetJobNames(), (std::vector<std::string>{"A Load", "B Unload"}));
    EXPECT_FALSE(IsOpen("A"));
    EXPECT_EQ(finishedCount, 0);

    manager->m_CurrentManagerState = StreamingManagerState::AllowStreaming;
    // Steps up to the point where the load is read but not yet activated, the second place where
    // the state is checked.
    ASSERT_TRUE(StepUntil(
        [&] { return CountSlots(manager->GetLoadSlots(), StreamingJobStatus::WaitingToActivate) == 1; }));
    // The names cover queued requests only; a job that has moved into a slot is no longer listed.
    EXPECT_TRUE(manager->GetJobNames().empty());

    // Blocked at the activation point: the finished load stays held back.
    manager->m_CurrentManagerState = StreamingManagerState::BlockStreaming;
    Step(30);
    EXPECT_FALSE(IsOpen("A"));
    EXPECT_EQ(finishedCount, 0);
    manager->m_CurrentManagerState = StreamingManagerState::AllowStreaming;
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_TRUE(IsOpen("A"));
}

TEST_F(SceneStreamingManagerTest, ReloadUnloadsTheSceneCompletelyThenLoadsItAgain)
{
    auto* a = Scene("A");
    LoadThroughManager(a);
    Platform::SceneObject* before = world.Scenes().GetSceneByName("A")->GetRoot(0);
    // The reference turns false once its object is destroyed, which the raw pointer could not
    // show. It proves that the scene was rebuilt and not merely left open.
    const Platform::Ref<Platform::SceneObject> oldRoot(before);
    manager->ReloadScene(a);
    bool wasClosed = false;
    ASSERT_TRUE(StepUntil(
        [&]
        {
            // Latched, because the scene is missing only between the two halves of the reload and
            // is open again at the end.
            wasClosed = wasClosed || world.Scenes().GetSceneByName("A") == nullptr;
            // The first load gave one event, and the reload adds just one although it consists of
            // an unload and a load.
            return finishedCount == 2;
        }));
    EXPECT_TRUE(wasClosed);
    EXPECT_FALSE(oldRoot) << "the old objects are gone";
    EXPECT_TRUE(IsOpen("A"));
    EXPECT_EQ(manager->GetLoadedScenes().count("A"), 1u);
}

TEST_F(SceneStreamingManagerTest, AlreadyOpenAndAlreadyClosedRequestsWarnAndTheBatchGoesOn)
{
    auto* test = Record("Test"); // the fixture's own scene, open
    auto* ghost = Record("Ghost");
    auto* a = Scene("A");
    manager->LoadScene(test);
    manager->UnloadScene(ghost);
    // Queued last, so its opening shows that the two requests with nothing to do did not hold up
    // the batch.
    manager->LoadScene(a);
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_TRUE(log.Contains("Attempting to load Test but it's already loaded"));
    // The load message carries the plain scene name, while the unload message adds the record's
    // type in brackets.
    EXPECT_TRUE(
        log.Contains("Attempting to unload Ghost (Corvane::StreamingSceneObject) but it's already unloaded"));
    EXPECT_TRUE(IsOpen("A"));
    // A scene opened by other means does not become one of the manager's own, even when a load of
    // it is requested.
    EXPECT_EQ(manager->GetLoadedScenes().count("Test"), 0u);
}

TEST_F(SceneStreamingManagerTest, ALoadThatCannotStartOrFailsDoesNotStallTheBatch)
{
    auto* missing = Record("Missing"); // in no catalogue
    // The text is valid JSON, but "objects" is a number instead of a list. This load can start and
    // fails afterwards, unlike "Missing", which cannot start at all.
    world.Scenes().RegisterSceneSource(
        "Broken", [] { return Platform::Json::parse(R"({"objects": 3})"); }, "Broken");
    auto* broken = Record("Broken");
    auto* a = Scene("A");
    manager->LoadScene(missing);
    manager->LoadScene(broken);
    manager->LoadScene(a);
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_TRUE(IsOpen("A"));
    EXPECT_FALSE(IsOpen("Missing"));
    EXPECT_FALSE(IsOpen("Broken"));
    EXPECT_EQ(manager->GetLoadedScenes().size(), 1u);
    // The failed loads must give their slots back, or the batch would never count as finished.
    EXPECT_EQ(CountSlots(manager->GetLoadSlots(), StreamingJobStatus::Inactive), 20);
    // One error for each of the two bad scenes.
    EXPECT_EQ(log.Texts(Platform::LogLevel::Error).size(), 2u);
}

TEST_F(SceneStreamingManagerTest, ProgressCountsHeldLoadsAsDoneAndPendingOnesAsZero)
{
    // With nothing to wait for, progress is complete, not 0.
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress(""), 1.0f) << "every slot inactive";
    auto* a = Scene("A");
    auto* b = Scene("B");
    manager->LoadScene(a);
    manager->LoadScene(b);
    Step(); // intake: both PendingStart
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress(""), 0.0f);
    Step(); // A started, progress 0
    Step(); // A read: 0.5
    // The average over both slots: (0.5 + 0) / 2.
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress(""), 0.25f);
    // The argument names a scene to leave out, and it also leaves the divisor: without B only A's
    // 0.5 remains, divided by 1.
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress("B"), 0.5f);
    Step(); // A at the activation point; B started in the same walk
    EXPECT_EQ(CountSlots(manager->GetLoadSlots(), StreamingJobStatus::WaitingToActivate), 1);
    // A is held at the activation point and counts as 1, B has just started and counts as 0: (1 +
    // 0) / 2.
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress(""), 0.5f);
    Step(); // B read: 0.5 -> (1 + 0.5) / 2
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress(""), 0.75f);
    // Without A this is B's own 0.5; without B, below, it is the held A's 1.
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress("A"), 0.5f);
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress("B"), 1.0f);
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_FLOAT_EQ(manager->GetStreamingProgress(""), 1.0f);
}

TEST_F(SceneStreamingManagerTest, UnloadAllExceptKeepsPersistentKeptAndForeignScenes)
{
    auto* a = Scene("A");
    auto* b = Scene("B");
    auto* c = Scene("C");
    manager->m_PersistentScenes = {a};
    manager->LoadScenes({a, b, c});
    ASSERT_TRUE(StepUntilFinished());
    manager->UnloadAllExcept({b});
    // The call only queues unloads, so its choice can be read from the pending list before a frame
    // runs.
    ASSERT_EQ(manager->GetPendingJobs().size(), 1u);
    EXPECT_EQ(manager->GetPendingJobs()[0].m_Scene.Get(), c);
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_TRUE(IsOpen("A"));
    EXPECT_TRUE(IsOpen("B"));
    EXPECT_FALSE(IsOpen("C"));
    EXPECT_TRUE(IsOpen("Test"));

    // The manager's loaded list now holds A and B, since C went with the last batch.
    manager->UnloadAllExcept({});
    EXPECT_EQ(manager->GetPendingJobs().size(), 1u) << "only B: A is persistent, Test was not loaded here";
}

TEST_F(SceneStreamingManagerTest, AreasExpandIntoTheirScenesInOrder)
{
    auto* a = Scene("A");
    auto* b = Scene("B");
    auto* area = world.Assets().Create<Corvane::StreamingAreaObject>("Area");
    // Not in alphabetical order, so the check at the end can tell the area's own order from a
    // sorted one.
    area->m_ScenesInArea = {b, a};
    // The static calls reach the manager without a pointer to it.
    Corvane::SceneStreamingManager::TriggerLoadAreas({area});
    Corvane::SceneStreamingManager::TriggerUnloadArea(area);
    Corvane::SceneStreamingManager::TriggerReloadScene(a);
    // Two loads and two unloads from the area, and two jobs for the reload, which is queued as an
    // unload and a load.
    EXPECT_EQ(manager->GetPendingJobs().size(), 6u);
    Step();
    EXPECT_EQ(manager->GetJobNames(), std::vector<std::string>{}) << "taken in";
    // Blocked so that the next requests stay in the queue, where their order can be read.
    manager->m_CurrentManagerState = StreamingManagerState::BlockStreaming;
    Corvane::SceneStreamingManager::TriggerLoadArea(area);
    Corvane::SceneStreamingManager::TriggerUnloadScenes({a});
    Step();
    EXPECT_EQ(manager->GetJobNames(), (std::vector<std::string>{"B Load", "A Load", "A Unload"}));
}

// --- Content bundles -------------------------------------------------------------------------

TEST_F(SceneStreamingManagerTest, ABundleLoadedUnloadedAndLoadedAcrossThreeBatchesStaysRegistered)
{
    // The entry ending in .scene.json becomes the scene "Env", whatever folder it lies in; the
    // text file is an ordinary entry.
    StreamingTest::WriteZip(
        streamingAssets.File("environment.bundle"),
        {{"scenes/Env.scene.json", StreamingTest::SceneText("Floor")}, {"readme.txt", "hello"}});
    auto* env = Record("Env", "environment.bundle");
    // The scene is unknown until its bundle is loaded, so the load below can only work if the
    // bundle comes first.
    EXPECT_FALSE(world.Scenes().IsRegistered("Env"));

    manager->LoadScene(env);
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_TRUE(Corvane::AssetBundleManager::AssetBundleIsLoaded("environment.bundle"));
    ASSERT_NE(Corvane::AssetBundleManager::GetAssetBundle("environment.bundle"), nullptr);
    EXPECT_EQ(Corvane::AssetBundleManager::GetAssetBundle("environment.bundle")->ReadEntry("readme.txt"),
              "hello");
    ASSERT_TRUE(IsOpen("Env"));
    EXPECT_NE(world.Scenes().GetSceneByName("Env")->FindObject("Floor"), nullptr);

    manager->UnloadScene(env);
    ASSERT_TRUE(StepUntilFinished());
    // Unloading the scene also releases the bundle that contains it.
    EXPECT_FALSE(Corvane::AssetBundleManager::AssetBundleIsLoaded("environment.bundle"));
    EXPECT_FALSE(world.Scenes().IsRegistered("Env")) << "the bundle's scenes left the catalogue";
    EXPECT_FALSE(IsOpen("Env"));

    manager->LoadScene(env);
    ASSERT_TRUE(StepUntilFinished());
    Step(10); // the deferred passes of later frames
    // Work left over from the unload batch must not take away the bundle that was loaded again
    // under the same name.
    EXPECT_TRUE(Corvane::AssetBundleManager::AssetBundleIsLoaded("environment.bundle"));
    EXPECT_NE(Corvane::AssetBundleManager::GetAssetBundle("environment.bundle"), nullptr);
    EXPECT_TRUE(IsOpen("Env"));
    // The second load replaced the first instead of adding another copy.
    EXPECT_EQ(world.Bundles().GetLoadedCount(), 1u);
}

TEST_F(SceneStreamingManagerTest, BundlesLoadBeforeScenesAndTheLastRequestNamingABundleDecides)
{
    StreamingTest::WriteZip(streamingAssets.File("shared.bundle"), {{"a.txt", "x"}});
    StreamingTest::WriteZip(streamingAssets.File("env.bundle"),
                            {{"Env.scene.json", StreamingTest::SceneText("F")}});
    auto* env = Record("Env", "env.bundle", {"shared.bundle"});
    // Has no container and is never opened; its request serves only to name the shared bundle for
    // unloading.
    auto* other = Record("Other", "", {"shared.bundle"});
    manager->UnloadScene(other); // names shared.bundle first, for unloading
    manager->LoadScene(env);     // ... then for loading: the load decides
    Step();                      // intake
    // The shared bundle is named by both requests but gets a single job, so with the container
    // there are two.
    ASSERT_EQ(manager->GetBundlesToLoad().size(), 2u);
    EXPECT_EQ(manager->GetBundlesToLoad()[0].m_BundleName, "shared.bundle")
        << "dependencies before the container";
    EXPECT_EQ(manager->GetBundlesToLoad()[1].m_BundleName, "env.bundle");
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_TRUE(Corvane::AssetBundleManager::AssetBundleIsLoaded("shared.bundle"));
    EXPECT_TRUE(IsOpen("Env"));

    // Requested again while registered: no new job.
    manager->LoadScene(env);
    Step();
    // Both bundles are still registered, so the request brings no bundle work, only the warning
    // about the open scene.
    EXPECT_TRUE(manager->GetBundlesToLoad().empty());
    ASSERT_TRUE(StepUntilFinished());
    EXPECT_TRUE(log.Contains("Attempting to load Env but it's already loaded"));
}

TEST_F(SceneStreamingManagerTest, ABundleFileThatFailsToLoadIsRegisteredAsEmpty)
{
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the load is requested.
    std::ofstream(streamingAssets.File("broken.bundle")) << "not a zip archive";
    auto* env = Record("Env", "broken.bundle");
    manager->LoadScene(env);
    ASSERT_TRUE(StepUntilFinished());
    // Being registered and having content are separate: after a failed read the bundle counts as
    // loaded while the pointer is null, so code using it has to check the pointer.
    EXPECT_TRUE(Corvane::AssetBundleManager::AssetBundleIsLoaded("broken.bundle"));
    EXPECT_EQ(Corvane::AssetBundleManager::GetAssetBundle("broken.bundle"), nullptr);
    EXPECT_FALSE(IsOpen("Env"));
    const auto errors = log.Texts(Platform::LogLevel::Error);
    // Guards the access to errors[0] below.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("broken.bundle"), std::string::npos) << errors[0];
}

} // namespace
