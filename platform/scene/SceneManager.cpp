/*
 * Opens and closes scenes over several frames, so that the calls which request a load or unload
 * return before the work is done. A request only queues an operation. Poll carries loads through
 * reading and building and takes down the scenes of due unloads, and FinishFrame turns built loads
 * into open scenes and attaches their objects to the world. The manager owns the open scenes, and
 * its active scene is a plain pointer into that list, which RemoveScene moves on when the scene
 * goes.
 */
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/reflect/Json.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace Platform
{

class SceneManager::LoadOperation final : public AsyncOperation
{
public:
    enum class Stage
    {
        Requested,
        Parsed,
        Built,
    };
    std::string name;
    Source source;
    // Poll moves this forward by at most one step per call, and FinishFrame takes only loads that
    // have reached Built.
    Stage stage = Stage::Requested;
    Json document;
    PreparedScene prepared;

    using AsyncOperation::Complete;
    using AsyncOperation::Fail;
    using AsyncOperation::SetProgress;
};

class SceneManager::UnloadOperation final : public AsyncOperation
{
public:
    Scene* scene = nullptr;
    // Frame count at the request; Poll waits until the world's count has passed it.
    std::uint64_t requestedFrame = 0;
    using AsyncOperation::Complete;
};

SceneManager::SceneManager(World& world) : m_World(world) {}

SceneManager::~SceneManager() = default;

// Replaces an earlier entry of the same name. The file is not opened here, so a missing one shows
// up only as a failed load.
void SceneManager::RegisterScene(const std::string& name, const std::string& file)
{
    m_Catalogue[name] = Source{file, [file] { return SceneLoader::ReadJsonFile(file); }};
}

void SceneManager::RegisterFolder(const std::string& folder)
{
    const std::string suffix = ".scene.json";
    for (const std::string& file : Files::ListFiles(folder))
    {
        // The strict comparison skips a file named just ".scene.json", which would leave an empty
        // scene name. "menu.scene.json" has 15 characters, 11 of them suffix, and is registered as
        // "menu".
        if (file.size() > suffix.size() && file.ends_with(suffix))
        {
            RegisterScene(file.substr(0, file.size() - suffix.size()), Files::JoinPath(folder, file));
        }
    }
}

void SceneManager::RegisterSceneSource(const std::string& name, std::function<Json()> source,
                                       std::string path)
{
    m_Catalogue[name] = Source{std::move(path), std::move(source)};
}

void SceneManager::UnregisterScene(const std::string& name)
{
    m_Catalogue.erase(name);
}

bool SceneManager::IsRegistered(const std::string& name) const
{
    return m_Catalogue.count(name) != 0;
}

// Returns the earliest opened match, which may be a scene already waiting to be unloaded.
Scene* SceneManager::GetSceneByName(const std::string& name) const
{
    for (const auto& s : m_Scenes)
    {
        if (s->GetName() == name)
        {
            return s.get();
        }
    }
    return nullptr;
}

void SceneManager::SetActiveScene(Scene* scene)
{
    // Null passes and leaves no scene active. A scene whose unload has been requested is refused,
    // because the request already cleared its loaded flag.
    if (scene && !scene->IsLoaded())
    {
        throw std::invalid_argument("scene \"" + scene->GetName() + "\" is not loaded");
    }
    m_Active = scene;
}

Scene* SceneManager::CreateScene(const std::string& name)
{
    if (GetSceneByName(name))
    {
        throw std::invalid_argument("a scene named \"" + name + "\" is already open");
    }
    m_Scenes.push_back(std::make_unique<Scene>(m_World, name, std::string()));
    Scene* scene = m_Scenes.back().get();
    // The scene counts as loaded at once, without a load operation or an OnSceneLoaded event.
    scene->m_Loaded = true;
    if (!m_Active)
    {
        m_Active = scene;
    }
    return scene;
}

void SceneManager::LoadScene(const std::string& name)
{
    LoadSceneAsync(name);
}

AsyncHandle SceneManager::LoadSceneAsync(const std::string& name)
{
    auto it = m_Catalogue.find(name);
    if (it == m_Catalogue.end())
    {
        throw std::out_of_range("scene \"" + name + "\" is not in the scene catalogue");
    }
    auto op = std::make_shared<LoadOperation>();
    op->name = name;
    // The operation holds its own copy of the source, so replacing or unregistering the name later
    // does not affect this load.
    op->source = it->second;
    m_Loads.push_back(op);
    return op;
}

AsyncHandle SceneManager::UnloadSceneAsync(const std::string& name)
{
    Scene* scene = GetSceneByName(name);
    if (!scene)
    {
        throw std::out_of_range("no open scene is named \"" + name + "\"");
    }
    return UnloadSceneAsync(scene);
}

AsyncHandle SceneManager::UnloadSceneAsync(Scene* scene)
{
    if (!scene || !scene->IsLoaded())
    {
        throw std::invalid_argument("the scene to unload is not loaded");
    }
    // Cleared at the request rather than at the teardown, so a second request for the same scene
    // throws and no two queued operations point to it.
    scene->m_Loaded = false;
    auto op = std::make_shared<UnloadOperation>();
    op->scene = scene;
    op->requestedFrame = m_World.Time().frameCount;
    m_Unloads.push_back(op);
    return op;
}

void SceneManager::Poll()
{
    // Unloads requested on an earlier frame take their scene down now.
    for (std::size_t i = 0; i < m_Unloads.size();)
    {
        // The shared pointer is copied because the queue's entry is erased before the operation is
        // completed.
        auto op = m_Unloads[i];
        // An unload requested on frame 10 is passed over while the count is 10 and carried out at
        // 11.
        if (op->requestedFrame >= m_World.Time().frameCount)
        {
            ++i;
            continue;
        }
        m_Unloads.erase(m_Unloads.begin() + static_cast<std::ptrdiff_t>(i));
        Scene* scene = op->scene;
        // The count is read afresh each time round; the loop relies on DestroyNow taking the root
        // out of the scene.
        while (scene->GetRootCount() > 0)
        {
            m_World.DestroyNow(*scene->GetRoot(scene->GetRootCount() - 1));
        }
        // Listeners receive the scene without its roots but still open. RemoveScene then destroys
        // it, so they must not keep the pointer.
        detail::InvokeLogged(m_Unloaded, "SceneManager.OnSceneUnloaded", scene);
        RemoveScene(scene);
        op->Complete();
    }

    // Each load advances one stage per frame.
    for (std::size_t i = 0; i < m_Loads.size(); ++i)
    {
        auto op = m_Loads[i];
        if (op->IsDone())
        {
            continue;
        }
        // Catching per load lets the others advance when one fails. A failed load is done and is
        // swept out after the loop, which keeps the indices steady meanwhile.
        try
        {
            switch (op->stage)
            {
            case LoadOperation::Stage::Requested:
                op->document = op->source.read();
                op->stage = LoadOperation::Stage::Parsed;
                op->SetProgress(0.5f);
                break;
            case LoadOperation::Stage::Parsed:
                op->prepared = SceneLoader::Prepare(m_World, op->document, op->source.path);
                // The objects are built, so the parsed document is released instead of being held
                // while the load waits for activation.
                op->document = Json();
                op->stage = LoadOperation::Stage::Built;
                op->SetProgress(0.9f);
                break;
            case LoadOperation::Stage::Built:
                break;
            }
        }
        catch (const std::exception& e)
        {
            Log::Error(std::string("Scene \"") + op->name + "\" could not be loaded: " + e.what());
            op->Fail(e.what());
        }
    }
    std::erase_if(m_Loads, [](const auto& op) { return op->IsDone(); });
}

void SceneManager::FinishFrame()
{
    // Activation in request order; a held load does not hold back later ones.
    for (std::size_t i = 0; i < m_Loads.size();)
    {
        auto op = m_Loads[i];
        if (op->stage != LoadOperation::Stage::Built || !op->GetAllowSceneActivation())
        {
            ++i;
            continue;
        }
        m_Loads.erase(m_Loads.begin() + static_cast<std::ptrdiff_t>(i));
        m_Scenes.push_back(std::make_unique<Scene>(m_World, op->name, op->source.path));
        Scene* scene = m_Scenes.back().get();
        std::vector<SceneObject*> roots;
        for (auto& root : op->prepared.roots)
        {
            root->SetSceneRecursive(scene);
            roots.push_back(root.get());
            scene->m_Roots.push_back(std::move(root));
        }
        op->prepared.roots.clear();
        // Set, like the active scene below, before the trees are attached, so that code run by
        // attaching finds the scene loaded.
        scene->m_Loaded = true;
        if (!m_Active)
        {
            m_Active = scene;
        }
        m_World.AttachObjectTrees(roots);
        detail::InvokeLogged(m_Loaded, "SceneManager.OnSceneLoaded", scene);
        op->Complete();
    }
}

void SceneManager::RemoveScene(Scene* scene)
{
    auto it =
        std::find_if(m_Scenes.begin(), m_Scenes.end(), [scene](const auto& s) { return s.get() == scene; });
    if (it == m_Scenes.end())
    {
        return;
    }
    // Keeps the scene alive until the function returns, by which time the active pointer has moved
    // to the first scene still loaded, or to null.
    std::unique_ptr<Scene> owned = std::move(*it);
    m_Scenes.erase(it);
    if (m_Active == scene)
    {
        m_Active = nullptr;
        for (const auto& s : m_Scenes)
        {
            if (s->IsLoaded())
            {
                m_Active = s.get();
                break;
            }
        }
    }
}

void SceneManager::CloseAll()
{
    // Pending operations go first, so that none is left to open another scene or to point to one
    // destroyed below.
    m_Loads.clear();
    m_Unloads.clear();
    while (!m_Scenes.empty())
    {
        Scene* scene = m_Scenes.back().get();
        scene->m_Loaded = false;
        while (scene->GetRootCount() > 0)
        {
            m_World.DestroyNow(*scene->GetRoot(scene->GetRootCount() - 1));
        }
        RemoveScene(scene);
    }
}

} // namespace Platform
