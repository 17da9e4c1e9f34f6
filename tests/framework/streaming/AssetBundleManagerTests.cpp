/*
 * Drives bundle files from a background read through to registered scenes, then tests the registry
 * that holds loaded bundles by name and the records that describe scenes. A job moves from waiting
 * to loading to finished, and the last step needs a poll, which a frame performs or a test calls
 * by hand. The finished bundle is then added to the registry under its name; unloading drops it at
 * once and leaves a deferred pass that can still remove a newer bundle of that name. Several tests
 * therefore depend on exactly when frames are stepped.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "StreamingFixture.h"

using Corvane::AssetBundleJob;
using Corvane::AssetBundleManager;
using Corvane::AssetBundleStatus;
using StreamingTest::StreamingFixture;

namespace
{

class AssetBundleManagerTest : public StreamingFixture
{
protected:
    // Loads a bundle file by hand, the way the streaming manager drives a job.
    Platform::ContentBundle* LoadNow(const std::string& name)
    {
        AssetBundleJob job(name);
        job.LoadAssetBundle();
        EXPECT_TRUE(StepUntil(
            [&]
            {
                // Waiting for the read does not finish the job by itself; the frame stepped by
                // StepUntil polls the result and changes the status.
                world.Bundles().WaitForReads();
                return job.GetStatus() == AssetBundleStatus::Finished;
            }));
        // The job ends with this method, while the callers go on using the bundle, so the bundle
        // must not depend on the job's lifetime.
        return job.FetchAssetBundle();
    }
};

TEST_F(AssetBundleManagerTest, AJobWaitsThenLoadsInTheBackgroundThenFinishes)
{
    StreamingTest::WriteZip(streamingAssets.File("a.bundle"),
                            {{"A.scene.json", StreamingTest::SceneText("R")}});
    AssetBundleJob job("a.bundle");
    EXPECT_EQ(job.m_BundleName, "a.bundle");
    // The job joins the streaming assets folder and the bundle's name into the full path.
    EXPECT_EQ(job.m_BundlePath, streamingAssets.Path() + "/a.bundle");
    EXPECT_EQ(job.GetStatus(), AssetBundleStatus::WaitingToStart);
    job.LoadAssetBundle();
    EXPECT_EQ(job.GetStatus(), AssetBundleStatus::Loading) << "finished only by a frame's poll";
    world.Bundles().WaitForReads();
    EXPECT_EQ(job.GetStatus(), AssetBundleStatus::Loading) << "read, but not yet finished by a poll";
    Step();
    ASSERT_EQ(job.GetStatus(), AssetBundleStatus::Finished);
    Platform::ContentBundle* bundle = job.FetchAssetBundle();
    ASSERT_NE(bundle, nullptr);
    // The scene's name is the entry's name without ".scene.json". Finishing the load also
    // registers the scene with the world, before the bundle is added to any registry.
    EXPECT_EQ(bundle->GetSceneNames(), std::vector<std::string>{"A"});
    EXPECT_TRUE(world.Scenes().IsRegistered("A"));
}

TEST_F(AssetBundleManagerTest, RegistryRefusesDuplicatesAndUnknownNames)
{
    // One entry that is not a scene is enough here, since the registry deals in names and bundles
    // and not in their contents.
    StreamingTest::WriteZip(streamingAssets.File("a.bundle"), {{"x.txt", "x"}});
    Platform::ContentBundle* bundle = LoadNow("a.bundle");
    AssetBundleManager::AddAssetBundle("a.bundle", bundle);
    EXPECT_TRUE(AssetBundleManager::AssetBundleIsLoaded("a.bundle"));
    EXPECT_EQ(AssetBundleManager::GetAssetBundle("a.bundle"), bundle);
    // A name already taken is refused even for the very same bundle. Looking up an unknown name
    // throws as well, while unloading one does nothing.
    EXPECT_THROW(AssetBundleManager::AddAssetBundle("a.bundle", bundle), std::invalid_argument);
    EXPECT_THROW(AssetBundleManager::GetAssetBundle("other"), std::out_of_range);
    AssetBundleManager::UnloadAssetBundle("other"); // not registered: nothing
    // An empty list unloads nothing; it does not stand for every bundle.
    AssetBundleManager::UnloadAssetBundles({});
    EXPECT_TRUE(AssetBundleManager::AssetBundleIsLoaded("a.bundle"));
}

TEST_F(AssetBundleManagerTest, UnloadIsImmediateAndPreventUnloadKeepsAFreshRegistration)
{
    StreamingTest::WriteZip(streamingAssets.File("a.bundle"),
                            {{"A.scene.json", StreamingTest::SceneText("R")}});
    Platform::ContentBundle* first = LoadNow("a.bundle");
    // Turns false when the bundle is destroyed, which the raw pointer could not show.
    const Platform::Ref<Platform::ContentBundle> firstRef(first);
    AssetBundleManager::AddAssetBundle("a.bundle", first);
    AssetBundleManager::UnloadAssetBundle("a.bundle");
    EXPECT_FALSE(firstRef) << "unloaded at once";
    EXPECT_FALSE(AssetBundleManager::AssetBundleIsLoaded("a.bundle"));
    // The scenes a bundle brought in go with it, so its scene can no longer be found by name.
    EXPECT_FALSE(world.Scenes().IsRegistered("A"));

    // Registered again before the deferred pass: without PreventUnload the pass drops the name.
    Platform::ContentBundle* second = LoadNow("a.bundle"); // steps frames: the pass has run
    AssetBundleManager::AddAssetBundle("a.bundle", second);
    // This leaves a deferred pass waiting for the next frame. The third bundle must be loaded and
    // registered before that frame, or the case under test does not arise.
    AssetBundleManager::UnloadAssetBundle("a.bundle");
    Platform::ContentBundle* third = nullptr;
    {
        AssetBundleJob job("a.bundle");
        job.LoadAssetBundle();
        while (job.GetStatus() != AssetBundleStatus::Finished)
        {
            // LoadNow would step frames and let the pass run too early, so the read is polled
            // directly here.
            world.Bundles().Poll(); // finish the read without a frame
        }
        third = job.FetchAssetBundle();
    }
    AssetBundleManager::AddAssetBundle("a.bundle", third);
    // Takes the name out of the pending pass, and the three frames that follow show that the new
    // registration survives it.
    AssetBundleManager::PreventUnload(std::vector<std::string>{"a.bundle"});
    Step(3);
    EXPECT_TRUE(AssetBundleManager::AssetBundleIsLoaded("a.bundle"));
    EXPECT_EQ(AssetBundleManager::GetAssetBundle("a.bundle"), third);
    EXPECT_TRUE(world.Scenes().IsRegistered("A"));
}

TEST(ContentBundleTest, AMalformedSceneEntryFailsTheWholeBundle)
{
    StreamingTest::TempFolder folder;
    // The sound entry comes first, so the check that "Good" is not registered shows that nothing
    // is kept from a bundle that fails later on.
    StreamingTest::WriteZip(folder.File("bad.bundle"), {{"Good.scene.json", StreamingTest::SceneText("R")},
                                                        {"Bad.scene.json", "{\"objects\": ["}});
    // Created before the world so that it captures what the world logs from the start.
    TestSupport::LogCapture log;
    Platform::World world;
    auto request = world.Bundles().LoadFromFileAsync(folder.File("bad.bundle"));
    while (!request->IsDone())
    {
        world.Step(0.01f);
    }
    EXPECT_TRUE(request->HasFailed());
    EXPECT_EQ(request->GetBundle(), nullptr);
    EXPECT_FALSE(world.Scenes().IsRegistered("Good")) << "all or nothing";
    // One error for the whole bundle, and it names the entry that could not be parsed.
    ASSERT_EQ(log.Texts(Platform::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(Platform::LogLevel::Error)[0].find("Bad.scene.json"), std::string::npos);
}

// --- Scene records ---------------------------------------------------------------------------

TEST_F(AssetBundleManagerTest, LocalisedSetsPickTheLastDefaultLanguageEntry)
{
    auto* en = Record("En");
    auto* en2 = Record("En2");
    auto* ch = Record("Ch");
    auto* set = world.Assets().Create<Corvane::LocalisedStreamingSceneObject>("Set");
    EXPECT_EQ(set->GetStreamingSceneObject(), nullptr);
    // The default language is "EN", and its place in the list does not matter.
    set->m_LocalisedScenes = {{ch, "CH"}, {en, "EN"}};
    EXPECT_EQ(set->GetStreamingSceneObject(), en);
    set->m_LocalisedScenes = {{en, "EN"}, {ch, "CH"}, {en2, "EN"}, {ch, "en"}};
    // Two entries match and the later one wins. The last entry, "en", is passed over because the
    // codes are compared with regard to case.
    EXPECT_EQ(set->GetStreamingSceneObject(), en2);
    set->m_LocalisedScenes = {{ch, "CH"}};
    // Without an entry in the default language the result is null; the set does not fall back on
    // another language.
    EXPECT_EQ(set->GetStreamingSceneObject(), nullptr);

    Corvane::StreamingSceneObject blank;
    EXPECT_TRUE(blank.m_SceneName.empty());
    EXPECT_TRUE(blank.m_ContainingAssetBundle.empty());
    EXPECT_TRUE(blank.m_Dependencies.empty());
}

TEST_F(AssetBundleManagerTest, RecordsLoadFromAnAssetFile)
{
    // The area and the set name the scene record by its id, so loading has to resolve references
    // between records in the same file.
    const std::string error = TestSupport::AssetLoadError(world, R"({"assets": [
        {"id": "Env", "type": "Corvane::StreamingSceneObject",
         "fields": {"m_SceneName": "Env", "m_ContainingAssetBundle": "env.bundle", "m_Dependencies": ["a"]}},
        {"id": "Area", "type": "Corvane::StreamingAreaObject", "fields": {"m_ScenesInArea": ["Env"]}},
        {"id": "Set", "type": "Corvane::LocalisedStreamingSceneObject",
         "fields": {"m_LocalisedScenes": [{"m_Scene": "Env", "m_LanguageCode": "EN"}]}}]})");
    EXPECT_EQ(error, "");
    EXPECT_NE(
        TestSupport::AssetLoadError(world, R"({"assets": [{"id": "X", "type": "Corvane::StreamingSceneObject",
        "fields": {"m_Dependencies": "a"}}]})"),
        "");
}

} // namespace
