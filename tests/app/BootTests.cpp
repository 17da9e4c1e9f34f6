// The main job's start-up in process: the content check, the boot from the entry scene into the
// lesson, and the lesson scene replaced by its Reset control.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include "app/App.h"
#include "app/ContentCheck.h"
#include "app/LessonRunner.h"
#include "app/Trainee.h"
#include "framework/analytics/GoogleAnalytics.h"
#include "framework/fade/FadeManager.h"
#include "framework/io/SaveController.h"
#include "framework/streaming/AssetBundleManager.h"
#include "framework/streaming/GameSeed.h"
#include "framework/streaming/StreamingBoot.h"
#include "lesson/TrussPlacementController.h"
#include "platform/io/Files.h"
#include "platform/scene/World.h"
#include "support/Fixture.h"

namespace fs = std::filesystem;

namespace
{

// Found beside the trainer's executable. Tests that damage bundles do so on a copy, never here.
const fs::path kStreamingAssets = fs::path(TRUSS_TRAINER_EXE).parent_path() / "StreamingAssets";

// A scratch folder of this test, removed afterwards; the save file goes there too.
class BootFixture : public ::testing::Test
{
protected:
    // The test's name is part of the folder, so tests in one process do not share files. The
    // former data path is read in the initialiser list, before the body replaces it.
    BootFixture()
        : scratch(fs::temp_directory_path() /
                  ("truss-boot-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_PreviousData(Platform::Files::GetPersistentDataPath())
    {
        // A run that was killed may have left a folder of the same name behind, and its files must
        // not leak into this test.
        fs::remove_all(scratch);
        fs::create_directories(scratch / "data");
        // This path is a setting of the whole process, which is why the destructor has to put the
        // old one back.
        Platform::Files::SetPersistentDataPath((scratch / "data").string());
    }
    ~BootFixture() override
    {
        // Restored before the folder goes, so the setting does not point at a deleted folder.
        Platform::Files::SetPersistentDataPath(m_PreviousData);
        fs::remove_all(scratch);
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is in the file when this returns. It creates no folders and reports no failure.
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

    fs::path scratch;

private:
    std::string m_PreviousData;
};

// --- The content check -----------------------------------------------------------------------

class ContentCheckTest : public BootFixture
{
protected:
    // The tests break files, so they work on copies. The base class has emptied scratch by now,
    // and each copy creates its own target folder.
    ContentCheckTest()
    {
        fs::copy(TRUSS_CONTENT_DIR, content, fs::copy_options::recursive);
        fs::copy(kStreamingAssets, streaming, fs::copy_options::recursive);
    }
    // The message of the check, empty when it passes.
    std::string Check() const
    {
        // Only runtime_error counts as the check's message; an exception of another kind leaves
        // this method and fails the test.
        try
        {
            TrussTrainer::CheckContent(content.string(), streaming.string());
            return "";
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
    }
    // Changes the first occurrence only. If the text is not there the test fails, so a change in
    // the shipped content cannot leave a case silently testing an undamaged file.
    void Replace(const fs::path& file, const std::string& from, const std::string& to) const
    {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        Write(file, text.replace(at, from.size(), to));
    }
    // A bundle of one scene entry.
    void WriteBundle(const fs::path& file, const std::string& entry, const std::string& text) const
    {
        int error = 0;
        // ZIP_TRUNCATE drops what an existing bundle held, so the new one contains just this
        // entry.
        zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        // With a last argument of 0 libzip neither copies nor frees the buffer, so text must stay
        // alive until zip_close, which does the writing.
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        // Returns the index of the new entry, 0 for the first, or -1 on failure. On success the
        // archive owns the source.
        ASSERT_GE(zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }

    // Both paths build on scratch, a base class member, which is ready before these initialisers
    // run.
    fs::path content = scratch / "content";
    fs::path streaming = scratch / "StreamingAssets";
};

TEST_F(ContentCheckTest, TheShippedContentPasses)
{
    // The baseline for the cases below: a message there comes from the damage done and not from
    // the content itself.
    EXPECT_EQ(Check(), "");
}

TEST_F(ContentCheckTest, TheStartUpLoadsASceneFromWhatTheCheckReadAndLaterLoadsFromTheFile)
{
    const fs::path probe = content / "scenes" / "Probe.scene.json";
    // The root object's name tells the two versions of the file apart.
    Write(probe, R"({"objects": [{"name": "Checked"}]})");
    const TrussTrainer::CheckedContent checked =
        TrussTrainer::CheckContent(content.string(), streaming.string());
    // Rewritten after the check and before any load, so the name loaded shows whether the checked
    // document or the file was used.
    Write(probe, R"({"objects": [{"name": "Changed"}]})");

    Platform::World world;
    world.Scenes().RegisterFolder((content / "scenes").string());
    checked.ServeScenes(world.Scenes());
    // Loads the probe scene, notes the name of its single root and unloads it again, so the next
    // call is a real second load. Returns an empty name if there is no scene or not exactly one
    // root.
    const auto load = [&]
    {
        Platform::AsyncHandle op = world.Scenes().LoadSceneAsync("Probe");
        // Bounded to ten frames, so a load that never finishes fails the test instead of hanging
        // it.
        for (int i = 0; i < 10 && !op->IsDone(); ++i)
        {
            world.Step(1.0f / 60.0f);
        }
        Platform::Scene* scene = world.Scenes().GetSceneByName("Probe");
        EXPECT_TRUE(op->IsDone() && !op->HasFailed() && scene);
        std::string name = scene && scene->GetRootCount() == 1 ? scene->GetRoot(0)->GetName() : "";
        if (scene)
        {
            // The name was copied above, before the scene goes. The unload is asynchronous, so two
            // frames are run to let it finish before the next load.
            world.Scenes().UnloadSceneAsync("Probe");
            world.Step(1.0f / 60.0f);
            world.Step(1.0f / 60.0f);
        }
        return name;
    };
    EXPECT_EQ(load(), "Checked") << "the first load takes the checked document";
    EXPECT_EQ(load(), "Changed") << "a later load reads the file";
}

TEST_F(ContentCheckTest, EachKindOfBadFileIsNamedInOneMessage)
{
    // breakIt does its damage to a fresh copy of the content, and message is a fragment that the
    // check's answer must contain.
    struct Case
    {
        const char* what;
        std::function<void()> breakIt;
        std::string message;
    };
    // Serves both as the file to damage and as expected text, since the messages name the bundle
    // by its full path. The lambdas hold it by reference, so it must outlive the loop.
    const std::string environment = (streaming / "environment.bundle").string();
    const std::vector<Case> cases = {
        {"malformed asset file", [&] { Write(content / "assets" / "loops.assets.json", "{\"assets\": ["); },
         "loops.assets.json"},
        {"scene with an unknown component",
         [&]
         { Replace(content / "scenes" / "Core.scene.json", "Corvane::Core::TimerManager", "NoSuchManager"); },
         "Core.scene.json"},
        {"scene missing", [&] { fs::remove(content / "scenes" / "Lesson.scene.json"); },
         "scene record \"scene.Lesson\" names the scene \"Lesson\", which is not among the scene files"},
        {"bundle missing", [&] { fs::remove(environment); },
         environment + ": no such content bundle (" + (content / "assets").string() +
             "/streaming.assets.json: scene record \"scene.Environment\" needs it)"},
        {"bundle not an archive", [&] { Write(environment, "not a zip archive"); }, environment},
        {"bundle scene with a bad field",
         [&] { WriteBundle(environment, "Environment.scene.json", R"({"objects": [{"name": 7}]})"); },
         environment + ":Environment.scene.json"},
        {"bundle without the named scene",
         [&] { WriteBundle(environment, "Workshop.scene.json", R"({"objects": []})"); },
         "which the bundle \"environment.bundle\" does not hold"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from undamaged copies; otherwise the damage of an earlier case could be
        // what the check reports.
        fs::remove_all(content);
        fs::remove_all(streaming);
        fs::copy(TRUSS_CONTENT_DIR, content, fs::copy_options::recursive);
        fs::copy(kStreamingAssets, streaming, fs::copy_options::recursive);
        c.breakIt();
        const std::string message = Check();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // No line break: the check gives one line even where one damaged file could upset several
        // records.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// --- The boot and the lesson's reload --------------------------------------------------------

class BootRunnerTest : public BootFixture
{
public:
    // Public because the tests take these methods' addresses through the base class name, which
    // C++ does not allow for protected members from a derived class.
    void OnOpaque() { ++opaque; }
    void OnClear() { ++clear; }

protected:
    int opaque = 0;
    int clear = 0;
};

TEST_F(BootRunnerTest, StartBootsFromTheEntrySceneIntoTheStreamedLessonWithTheViewClear)
{
    TrussTrainer::LessonRunner runner(TRUSS_CONTENT_DIR);
    runner.Start();
    Platform::SceneManager& scenes = runner.GetWorld().Scenes();
    // A scene that is unknown and one that is known but not loaded both count as not open.
    auto open = [&](const char* name)
    {
        const Platform::Scene* s = scenes.GetSceneByName(name);
        return s && s->IsLoaded();
    };
    // The static keeps the name of the scene the boot began in, although that scene itself is
    // closed by now.
    EXPECT_EQ(Corvane::CorvaneInitialiser::m_SceneOnInitialised, "Entry");
    EXPECT_FALSE(open("Entry"));
    EXPECT_TRUE(open("Core"));
    EXPECT_TRUE(open("Environment"));
    EXPECT_TRUE(open("Lesson"));
    EXPECT_TRUE(Corvane::AssetBundleManager::AssetBundleIsLoaded("environment.bundle"));
    // Compares addresses: the runner must hand out the very scene the manager has open, not an
    // equal or older one.
    EXPECT_EQ(&runner.GetScene(), scenes.GetSceneByName("Lesson"));
    EXPECT_EQ(runner.GetHead().GetScene(), scenes.GetSceneByName("Lesson"));
    EXPECT_EQ(Corvane::FadeManager::s_Instance->GetAlpha(), 0.0f);
    // The opening fade takes one second: the lesson is interactive after it, not before.
    EXPECT_GE(runner.GetBootStats().frames, TrussTrainer::LessonRunner::kFramesPerSecond);
    // Together with the line above this allows at least one and less than two seconds' worth of
    // frames, so loading may add to the fade but not double it.
    EXPECT_LT(runner.GetBootStats().frames, 2 * TrussTrainer::LessonRunner::kFramesPerSecond);
}

TEST_F(BootRunnerTest, ResetFadesOutReloadsTheLessonFreshAndFadesBackIn)
{
    TrussTrainer::LessonRunner runner(TRUSS_CONTENT_DIR);
    runner.Start();
    // The id is kept rather than the pointer, because the object goes away with its scene on
    // Reset.
    const Platform::InstanceId firstRoof = runner.GetAssessment()->GetInstanceId();
    Corvane::FadeManager* fade = Corvane::FadeManager::s_Instance.Get();
    // Hooked only after Start has returned with the view clear, so the opening fade is not counted
    // and the counts below belong to the Reset alone.
    fade->m_OnFadeToOpaqueFinished.AddListener<&BootRunnerTest::OnOpaque>(this);
    fade->m_OnFadeToClearFinished.AddListener<&BootRunnerTest::OnClear>(this);
    // Practice, one assessment placement, Reset; then the practice again in the new scene.
    TrussTrainer::Trainee trainee(runner.GetScene(), runner.GetHead(),
                                  {"Piece P1", "Slot PS1", "Piece P2", "Slot PS2", "Piece T1", "Slot T1",
                                   "Reset", "Piece P1", "Slot PS1"});
    // Plays the script: four choices for the two practice pieces, two for T1 in the assessment,
    // then Reset, then P1 again in the reloaded lesson.
    const TrussTrainer::LessonResults results = runner.Run(trainee);
    EXPECT_EQ(trainee.GetFailure(), nullptr);
    // The first load and the one reload.
    EXPECT_EQ(runner.GetLessonCount(), 2);

    TrussPlacementController* roof = runner.GetAssessment();
    ASSERT_NE(roof, nullptr);
    // A different id proves that this is a new object and not the old one cleared.
    EXPECT_NE(roof->GetInstanceId(), firstRoof);
    EXPECT_TRUE(roof->m_Placements.empty()); // T1's placement went with the old scene
    EXPECT_TRUE(results.placements.empty());
    EXPECT_FALSE(results.locationScore);
    for (const auto& piece : roof->m_TrussPieceController)
    {
        // After the reload only P1 has been placed and P2 is still missing, so the assessment's
        // pieces must stay locked.
        EXPECT_FALSE(piece->m_SelectionController->m_Interactable); // practice not yet complete
    }
    const Platform::SceneObject* practice = runner.GetScene().FindObject("Practice");
    ASSERT_NE(practice, nullptr);
    // Just the P1 placed after the reload; the two practice placements made before it are gone.
    EXPECT_EQ(practice->GetComponent<TrussPlacementController>()->m_Placements.size(), 1u);
    EXPECT_EQ(runner.GetHead().GetScene(), &runner.GetScene());

    // One fade out before the reload, one fade back in after it; the view ends clear.
    EXPECT_EQ(opaque, 1);
    EXPECT_EQ(clear, 1);
    EXPECT_EQ(fade->GetAlpha(), 0.0f);
    EXPECT_FALSE(fade->IsActive());
    // Unhooked while the runner, and with it the fade manager, still exists.
    fade->m_OnFadeToOpaqueFinished.RemoveListener<&BootRunnerTest::OnOpaque>(this);
    fade->m_OnFadeToClearFinished.RemoveListener<&BootRunnerTest::OnClear>(this);
}

// --- The shipped start-up through the streaming boot
// ------------------------------------------------------------------

class BootTest : public BootFixture
{
public:
    void OnClear() { ++clearCount; }

protected:
    // The start-up sends no analytics here: a collector that is not running is not the boot's error.
    BootTest() { Corvane::GoogleAnalytics::GoogleAnalytics::SetCollectorOverride("", ""); }
    // The override is static, so it would carry over into later tests of this process.
    ~BootTest() override { Corvane::GoogleAnalytics::GoogleAnalytics::ClearCollectorOverride(); }

    int clearCount = 0;
};

TEST_F(BootTest, TheContentBootsFromTheEntrySceneThroughTheCoreIntoTheStreamedScenes)
{
    // Begins before the types are registered and the boot starts, so the checks at the end cover
    // the messages of the whole start-up.
    TestSupport::LogCapture log;
    TrussTrainer::RegisterAllTypes();
    // Declared before the boot and therefore destroyed after it, as the boot is started on this
    // world.
    Platform::World world;
    Corvane::StreamingBoot boot;
    boot.Start(world, {TRUSS_CONTENT_DIR});
    ASSERT_TRUE(world.Scenes().IsRegistered("Lesson"));

    int frames = 0;
    bool fadeHooked = false;
    // 600 frames of 1/60 s are ten seconds of game time, after which the test gives up.
    while (!boot.IsLoadingFinished() && frames < 600)
    {
        // Without this wait the loop would run through frames while the disk is still busy, and
        // the frame count tested below would depend on the machine.
        world.Bundles().WaitForReads(); // the bundle read takes real time on its thread
        world.Step(1.0f / 60.0f);
        ++frames;
        // The manager does not exist until the boot has brought it up, so it is looked for after
        // each frame. The flag stops a second registration, which would count each fade twice.
        if (!fadeHooked && Corvane::FadeManager::s_Instance)
        {
            Corvane::FadeManager::s_Instance->m_OnFadeToClearFinished.AddListener<&BootTest::OnClear>(this);
            fadeHooked = true;
        }
    }
    ASSERT_TRUE(boot.IsLoadingFinished()) << "no loading-finished event in 600 frames";
    // 60 frames of 1/60 s make one second, the length of the opening fade.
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
        // Up to 90 more frames, one and a half seconds, but the loop ends at the first clear
        // event.
        world.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(clearCount, 1);
    EXPECT_EQ(Corvane::FadeManager::s_Instance->GetAlpha(), 0.0f);
    EXPECT_FALSE(Corvane::FadeManager::s_Instance->IsActive());

    // The save controller started from the shipped defaults, without a file.
    EXPECT_TRUE(Corvane::IO::SaveController::GetBoolSetting(false, "FirstLaunch"));
    // The data folder was empty when the test began, so a file here could only have been written
    // by the start-up.
    EXPECT_FALSE(Platform::Files::Exists(Corvane::IO::SaveController::s_SaveController->GetFilePath()));
    // This is why the collector is overridden in the constructor: a hit that failed to arrive
    // could put a line in this log.
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());
}

} // namespace
