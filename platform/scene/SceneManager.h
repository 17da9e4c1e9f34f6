#pragma once
// Open scenes, the active scene, and additive loading and unloading.
//
// Scenes are loaded by name from the catalogue (RegisterScene). A load is a state machine
// worked by the world's poll step, one stage per frame:
//   requested (progress 0) -> file read and parsed (0.5) -> objects built (0.9)
//   -> activated at the end of a frame once activation is allowed (done, 1).
// Loads progress independently; activations happen in request order. An unload takes the
// scene's objects down in the poll step of the next frame. Failures (a missing or bad file)
// are logged, and the operation completes as failed.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/SceneCatalogue.h"
#include "platform/event/AsyncOperation.h"
#include "platform/event/EventHook.h"
#include "platform/reflect/JsonFwd.h"
#include "platform/scene/Scene.h"

namespace Platform
{

class World;
struct PreparedScene;

class SceneManager final : public SceneCatalogue
{
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // --- Catalogue ---------------------------------------------------------------------------
    // Makes a scene file loadable under `name`.
    void RegisterScene(const std::string& name, const std::string& file);
    // Registers every "*.scene.json" file of a folder under its name without the suffix.
    void RegisterFolder(const std::string& folder);
    // Serves a scene from memory (content bundles, tests) instead of a file.
    void RegisterSceneSource(const std::string& name, std::function<Json()> source,
                             std::string path) override;
    void UnregisterScene(const std::string& name) override;
    bool IsRegistered(const std::string& name) const;

    // --- Open scenes -------------------------------------------------------------------------
    std::size_t GetSceneCount() const { return m_Scenes.size(); }
    Scene* GetSceneAt(std::size_t index) const { return m_Scenes.at(index).get(); }
    Scene* GetSceneByName(const std::string& name) const;
    // The scene new objects go to; null when no scene is open.
    Scene* GetActiveScene() const { return m_Active; }
    void SetActiveScene(Scene* scene);
    // Opens an empty scene at once (tests, objects made in code).
    Scene* CreateScene(const std::string& name);

    // --- Loading -----------------------------------------------------------------------------
    // Additive load that completes on a later frame and then raises OnSceneLoaded.
    // Throws std::out_of_range when the name is not in the catalogue.
    void LoadScene(const std::string& name);
    AsyncHandle LoadSceneAsync(const std::string& name);
    // Throws std::out_of_range when no open scene has that name.
    AsyncHandle UnloadSceneAsync(const std::string& name);
    AsyncHandle UnloadSceneAsync(Scene* scene);

    EventHook<Scene*>& OnSceneLoaded() { return m_Loaded; }
    EventHook<Scene*>& OnSceneUnloaded() { return m_Unloaded; }

    // --- Frame -------------------------------------------------------------------------------
    void Poll();        // advances loads and unloads
    void FinishFrame(); // activates what is ready
    bool IsBusy() const { return !m_Loads.empty() || !m_Unloads.empty(); }
    // Closes every scene (shutdown).
    void CloseAll();

private:
    class LoadOperation;
    class UnloadOperation;
    struct Source
    {
        std::string path;
        std::function<Json()> read;
    };

    void RemoveScene(Scene* scene);

    World& m_World;
    std::map<std::string, Source> m_Catalogue;
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    Scene* m_Active = nullptr;
    std::vector<std::shared_ptr<LoadOperation>> m_Loads;
    std::vector<std::shared_ptr<UnloadOperation>> m_Unloads;
    EventHook<Scene*> m_Loaded;
    EventHook<Scene*> m_Unloaded;
};

} // namespace Platform
