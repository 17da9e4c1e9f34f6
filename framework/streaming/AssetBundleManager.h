#pragma once
// The registry of loaded content bundles, keyed by bundle name, with a deferred unload pass;
// and AssetBundleJob, one background load of a bundle file from the streaming assets folder.
// The scene streaming manager creates the jobs, works them off one at a time and registers
// each finished bundle here.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/ContentBundle.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

enum class AssetBundleStatus
{
    WaitingToStart = 0,
    Loading = 1,
    Finished = 2,
};

class AssetBundleJob
{
public:
    // `path` is the bundle's name: its file below the streaming assets folder.
    explicit AssetBundleJob(const std::string& path);

    // Starts reading the bundle file in the background (in the current world).
    void LoadAssetBundle();
    AssetBundleStatus GetStatus() const;
    // The bundle the finished load produced; null when the file could not be loaded.
    Platform::ContentBundle* FetchAssetBundle() const;

    std::string m_BundleName;
    std::string m_BundlePath;

private:
    std::shared_ptr<Platform::BundleRequest> m_BundleRequest;
    bool m_Started = false;
};

class AssetBundleManager : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    static inline Platform::Ref<AssetBundleManager> s_Instance;

    // Registers a loaded bundle. Throws std::invalid_argument when the name is registered already.
    static void AddAssetBundle(const std::string& assetBundleName, Platform::ContentBundle* theBundle);
    static bool AssetBundleIsLoaded(const std::string& assetBundle);
    // The registered bundle (null for one that failed to load). Throws std::out_of_range when
    // the name is not registered.
    static Platform::ContentBundle* GetAssetBundle(const std::string& assetBundle);
    // Keeps a fresh registration of the name from being dropped by the next deferred pass.
    static void PreventUnload(const std::string& assetBundle);
    static void PreventUnload(const std::vector<std::string>& assetBundles);
    // Unloads a registered bundle at once and takes its name out of the registry; nothing for
    // a name that is not registered.
    static void UnloadAssetBundle(const std::string& assetBundle);
    static void UnloadAssetBundles(const std::vector<std::string>& assetBundles);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    static AssetBundleManager& Instance();

    std::map<std::string, Platform::Ref<Platform::ContentBundle>> m_PendingUnloads;
    std::map<std::string, Platform::Ref<Platform::ContentBundle>> m_LoadedBundles;
};

} // namespace Corvane
