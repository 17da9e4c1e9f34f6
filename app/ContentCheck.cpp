/*
 * Checks the shipped content in a temporary World before the application opens it, and keeps the
 * parsed scene files for the start-up. CheckContent loads the assets, prepares the scenes against
 * them, then follows each streaming scene record to its bundles and its scene. The first problem
 * ends the check with an exception. The returned CheckedContent then hands its documents to the
 * scene manager through ServeScenes, so the first load of a scene needs no second read.
 */
#include "app/ContentCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "app/App.h"
#include "framework/streaming/StreamingSceneObject.h"
#include "platform/io/Files.h"
#include "platform/reflect/JsonText.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace TrussTrainer
{

namespace
{
constexpr const char* kSceneSuffix = ".scene.json";

struct Record
{
    std::string id;
    std::string file; // the asset file it is authored in
};

// A missing scene folder is an error here, whereas ContentAssetFiles treats a missing asset folder
// as an empty one.
std::vector<std::string> SceneFiles(const std::string& folder)
{
    std::vector<std::string> files;
    if (!Platform::Files::IsFolder(folder))
    {
        throw std::runtime_error(folder + ": no scene folder");
    }
    for (const std::string& name : Platform::Files::ListFiles(folder))
    {
        if (name.ends_with(kSceneSuffix))
        {
            files.push_back(Platform::Files::JoinPath(folder, name));
        }
    }
    return files;
}

// "scenes/Roof.scene.json" gives "Roof": 15 characters of file name less the 11 of the suffix. The
// path must end in the suffix, as those from SceneFiles do, because the length is cut without a
// test.
std::string SceneNameOf(const std::string& path)
{
    const std::string name = Platform::Files::FileName(path);
    return name.substr(0, name.size() - std::string(kSceneSuffix).size());
}

// Loads the bundle at `path` into `world` and checks each of its scenes in full.
Platform::ContentBundle& CheckBundle(Platform::World& world, const std::string& path)
{
    // Makes the asynchronous load synchronous: the reads are waited for and Poll is called once,
    // after which the request must be done.
    const std::shared_ptr<Platform::BundleRequest> request = world.Bundles().LoadFromFileAsync(path);
    world.Bundles().WaitForReads();
    world.Bundles().Poll();
    if (!request->IsDone() || request->HasFailed() || !request->GetBundle())
    {
        const std::string& error = request->GetError();
        // The path is put in front only if the error does not already contain it, so the message
        // names the file once.
        throw std::runtime_error(error.find(path) != std::string::npos
                                     ? error
                                     : path + ": " +
                                           (error.empty() ? "the content bundle did not load" : error));
    }
    Platform::ContentBundle& bundle = *request->GetBundle();
    for (const std::string& entry : bundle.GetEntryNames())
    {
        if (entry.ends_with(kSceneSuffix))
        {
            // Names both the bundle and the entry inside it, so that a message points to the exact
            // scene.
            const std::string where = path + ":" + entry;
            Platform::Json document;
            try
            {
                document = Platform::ParseJsonText(bundle.ReadEntry(entry));
            }
            catch (const Platform::JsonTextError& e)
            {
                throw std::runtime_error(where + ": " + e.what());
            }
            Platform::SceneLoader::Prepare(world, document, where);
        }
    }
    return bundle;
}
} // namespace

std::vector<std::string> ContentAssetFiles(const std::string& contentDir)
{
    std::vector<std::string> files;
    const std::string folder = Platform::Files::JoinPath(contentDir, "assets");
    if (!Platform::Files::IsFolder(folder))
    {
        return files;
    }
    for (const std::string& name : Platform::Files::ListFiles(folder))
    {
        // The length test leaves out a file called just ".json".
        if (name.size() > 5 && name.ends_with(".json"))
        {
            files.push_back(Platform::Files::JoinPath(folder, name));
        }
    }
    return files;
}

// Scenes that `scenes` has not registered are skipped. The source shares ownership of its
// document, so it keeps working after this CheckedContent is gone.
void CheckedContent::ServeScenes(Platform::SceneManager& scenes) const
{
    for (const SceneDocument& scene : m_Scenes)
    {
        if (!scenes.IsRegistered(scene.name))
        {
            continue;
        }
        scenes.RegisterSceneSource(
            scene.name,
            [held = scene.document, file = scene.file]() -> Platform::Json
            {
                if (!held->has_value())
                {
                    return Platform::SceneLoader::ReadJsonFile(file);
                }
                Platform::Json document = std::move(**held);
                // Moving the document out leaves the optional engaged, so it has to be reset: only
                // then does the next load see it empty and read the file.
                held->reset();
                return document;
            },
            scene.file);
    }
}

// The order is fixed by what needs what: types before documents, all assets before the scenes that
// may reference them, and scenes before the records that name them. Bundles are opened only when a
// record asks for them.
CheckedContent CheckContent(const std::string& contentDir, const std::string& streamingAssets)
{
    RegisterAllTypes();
    CheckedContent checked;
    try
    {
        // Lives only for the check; nothing but the parsed scene documents leaves this block.
        Platform::World world;
        std::vector<Record> records;
        for (const std::string& file : ContentAssetFiles(contentDir))
        {
            // The file is parsed here just to note the ids of its scene records and the file to
            // blame in messages; the assets themselves come from LoadFile.
            const Platform::Json document = Platform::SceneLoader::ReadJsonFile(file);
            world.Assets().LoadFile(file);
            for (const Platform::Json& asset : document.value("assets", Platform::Json::array()))
            {
                if (asset.value("type", "") == "Corvane::StreamingSceneObject")
                {
                    records.push_back({asset.value("id", ""), file});
                }
            }
        }
        std::set<std::string> shippedScenes;
        for (const std::string& file : SceneFiles(Platform::Files::JoinPath(contentDir, "scenes")))
        {
            auto document =
                std::make_shared<std::optional<Platform::Json>>(Platform::SceneLoader::ReadJsonFile(file));
            Platform::SceneLoader::Prepare(world, **document, file);
            shippedScenes.insert(SceneNameOf(file));
            checked.m_Scenes.push_back({SceneNameOf(file), file, std::move(document)});
        }
        std::map<std::string, Platform::ContentBundle*> bundles;
        for (const Record& record : records)
        {
            const auto* scene = world.Assets().Find<Corvane::StreamingSceneObject>(record.id);
            if (!scene)
            {
                continue;
            }
            const std::string named = record.file + ": scene record \"" + record.id + "\"";
            // The containing bundle is added last, so the bundles it depends on are loaded before
            // its scenes are checked.
            std::vector<std::string> needed = scene->m_Dependencies;
            if (!scene->m_ContainingAssetBundle.empty())
            {
                needed.push_back(scene->m_ContainingAssetBundle);
            }
            for (const std::string& name : needed)
            {
                // A bundle shared by several records is loaded and checked once.
                if (bundles.count(name))
                {
                    continue;
                }
                const std::string path = Platform::Files::JoinPath(streamingAssets, name);
                if (!Platform::Files::Exists(path))
                {
                    throw std::runtime_error(path + ": no such content bundle (" + named + " needs it)");
                }
                bundles[name] = &CheckBundle(world, path);
            }
            // With no bundle named, the scene must be one of the scene files; otherwise it must be
            // in the named bundle.
            if (scene->m_ContainingAssetBundle.empty())
            {
                if (!shippedScenes.count(scene->m_SceneName))
                {
                    throw std::runtime_error(named + " names the scene \"" + scene->m_SceneName +
                                             "\", which is not among the scene files");
                }
            }
            else
            {
                // The loop above has put this bundle into the map, so the pointer is not null.
                const auto& names = bundles[scene->m_ContainingAssetBundle]->GetSceneNames();
                if (std::find(names.begin(), names.end(), scene->m_SceneName) == names.end())
                {
                    throw std::runtime_error(named + " names the scene \"" + scene->m_SceneName +
                                             "\", which the bundle \"" + scene->m_ContainingAssetBundle +
                                             "\" does not hold");
                }
            }
        }
        // Comes after the last record because `bundles` points to bundles that the world holds.
        world.Bundles().UnloadAll();
    }
    catch (const Platform::LoadError& e)
    {
        // Passes the text on as a std::runtime_error, the type the callers are told to expect.
        throw std::runtime_error(e.what());
    }
    return checked;
}

} // namespace TrussTrainer
