/*
 * Gives the streaming tests their surroundings: a scratch folder, small zip bundles, scene
 * documents and a world with a running manager. The fixture points the streaming assets path at
 * its own folder for its lifetime and counts the manager's finished events. Tests register scenes
 * with ServeScene, describe them with Record and advance frames until StepUntilFinished sees a new
 * event.
 */
#include "StreamingFixture.h"

#include <atomic>
#include <stdexcept>

#include <unistd.h>
#include <zip.h>

#include "platform/io/Files.h"
#include "platform/reflect/Json.h"

namespace StreamingTest
{

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart.
    const auto base = std::filesystem::temp_directory_path() /
                      ("truss-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears what an earlier process with the same id may have left.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    m_Path = base.string();
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::filesystem::remove_all(m_Path, ec);
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
    {
        throw std::runtime_error("cannot create " + path);
    }
    for (const auto& [name, bytes] : entries)
    {
        // The final 0 leaves ownership with the caller: libzip does not copy the bytes and reads
        // them in zip_close, so entries has to stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
        {
            // The archive takes over the source only when adding succeeds, so after a failure it
            // is freed here.
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name + " to " + path);
        }
    }
    if (zip_close(archive) != 0)
    {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path);
    }
}

std::string SceneText(const std::string& rootName)
{
    // The name is inserted without escaping, so it must not contain quotes or backslashes.
    return R"({"objects": [{"name": ")" + rootName + R"("}]})";
}

// The old path is saved here, before the body replaces it.
StreamingFixture::StreamingFixture() : m_PreviousStreamingAssets(Platform::Files::GetStreamingAssetsPath())
{
    Platform::Files::SetStreamingAssetsPath(streamingAssets.Path());
    // Inactive at first, so both components are in place before the object becomes active.
    Platform::SceneObject* managers = MakeInactive("Managers");
    manager = managers->AddComponent<Corvane::SceneStreamingManager>();
    bundles = managers->AddComponent<Corvane::AssetBundleManager>();
    managers->SetActive(true);
    manager->m_OnLoadingFinishedEvent.AddListener<&StreamingFixture::OnFinished>(this);
}

StreamingFixture::~StreamingFixture()
{
    // The path is shared by the whole process and would otherwise keep pointing at this fixture's
    // folder.
    Platform::Files::SetStreamingAssetsPath(m_PreviousStreamingAssets);
}

Corvane::StreamingSceneObject* StreamingFixture::Record(const std::string& sceneName,
                                                        const std::string& bundle,
                                                        std::vector<std::string> dependencies)
{
    auto* record = world.Assets().Create<Corvane::StreamingSceneObject>(sceneName);
    record->m_SceneName = sceneName;
    record->m_ContainingAssetBundle = bundle;
    record->m_Dependencies = std::move(dependencies);
    return record;
}

void StreamingFixture::ServeScene(const std::string& name)
{
    const Platform::Json document = Platform::Json::parse(SceneText(name + " Root"));
    // The document is captured by value, because the source may be called long after this function
    // has returned.
    world.Scenes().RegisterSceneSource(
        name, [document] { return document; }, name + ".scene.json");
}

bool StreamingFixture::IsOpen(const std::string& name) const
{
    const Platform::Scene* s = const_cast<Platform::World&>(world).Scenes().GetSceneByName(name);
    // A scene can be found by name while it is not loaded, for example once its unload has
    // started, so both conditions are needed.
    return s && s->IsLoaded();
}

bool StreamingFixture::StepUntilFinished(int maxFrames)
{
    // Relative to the current count, so events from earlier batches do not end the wait.
    const int target = finishedCount + 1;
    return StepUntil(
        [&]
        {
            world.Bundles().WaitForReads(); // bundle reads take real time on their thread
            return finishedCount >= target;
        },
        maxFrames);
}

} // namespace StreamingTest
