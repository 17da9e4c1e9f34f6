/*
 * Starts background reads of content bundle files and keeps the loaded bundles under their names
 * in one shared registry. A job is started, polled through GetStatus and then asked for its
 * bundle, which the caller hands to AddAssetBundle. The static functions reach the registry
 * through the instance that OnCreate stores, so they throw until that has run. UnloadAssetBundle
 * acts at once and also leaves the name for the next OnFrame pass, which PreventUnload can call
 * off.
 */
#include "framework/streaming/AssetBundleManager.h"

#include <stdexcept>

#include "platform/io/Files.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane
{

AssetBundleJob::AssetBundleJob(const std::string& path)
    : m_BundleName(path),
      m_BundlePath(Platform::Files::JoinPath(Platform::Files::GetStreamingAssetsPath(), path))
{
}

void AssetBundleJob::LoadAssetBundle()
{
    Platform::World* world = Platform::World::Current();
    if (!world)
    {
        throw std::logic_error("no world to load the content bundle \"" + m_BundleName + "\" in");
    }
    m_BundleRequest = world->Bundles().LoadFromFileAsync(m_BundlePath);
    m_Started = true;
}

AssetBundleStatus AssetBundleJob::GetStatus() const
{
    // m_Started guards the dereference below, because the request is still null before
    // LoadAssetBundle.
    if (!m_Started)
    {
        return AssetBundleStatus::WaitingToStart;
    }
    return m_BundleRequest->IsDone() ? AssetBundleStatus::Finished : AssetBundleStatus::Loading;
}

Platform::ContentBundle* AssetBundleJob::FetchAssetBundle() const
{
    // Null can mean a job that was not started as well as a file that failed to load; GetStatus
    // tells the two apart.
    return m_BundleRequest ? m_BundleRequest->GetBundle() : nullptr;
}

AssetBundleManager& AssetBundleManager::Instance()
{
    AssetBundleManager* instance = s_Instance.Get();
    if (!instance)
    {
        throw std::logic_error("no AssetBundleManager has been created");
    }
    return *instance;
}

void AssetBundleManager::OnCreate()
{
    s_Instance = this;
}

void AssetBundleManager::OnFrame()
{
    if (m_PendingUnloads.empty())
    {
        return;
    }
    for (auto& [name, bundle] : m_PendingUnloads)
    {
        if (Platform::ContentBundle* b = bundle.Get())
        {
            b->Unload();
        }
        // The name goes even when its bundle reference is already null, so a name registered again
        // since the unload is dropped too, unless PreventUnload took it out of the pending map.
        m_LoadedBundles.erase(name);
    }
    m_PendingUnloads.clear();
}

void AssetBundleManager::AddAssetBundle(const std::string& assetBundleName,
                                        Platform::ContentBundle* theBundle)
{
    AssetBundleManager& self = Instance();
    // emplace leaves an existing entry untouched, so a second registration throws without
    // replacing the first bundle. A null bundle is accepted and its name then counts as loaded.
    if (!self.m_LoadedBundles.emplace(assetBundleName, Platform::Ref<Platform::ContentBundle>(theBundle))
             .second)
    {
        throw std::invalid_argument("the content bundle \"" + assetBundleName + "\" is registered already");
    }
}

bool AssetBundleManager::AssetBundleIsLoaded(const std::string& assetBundle)
{
    return Instance().m_LoadedBundles.count(assetBundle) != 0;
}

Platform::ContentBundle* AssetBundleManager::GetAssetBundle(const std::string& assetBundle)
{
    AssetBundleManager& self = Instance();
    auto it = self.m_LoadedBundles.find(assetBundle);
    if (it == self.m_LoadedBundles.end())
    {
        throw std::out_of_range("the content bundle \"" + assetBundle + "\" is not loaded");
    }
    return it->second.Get();
}

void AssetBundleManager::PreventUnload(const std::string& assetBundle)
{
    Instance().m_PendingUnloads.erase(assetBundle);
}

void AssetBundleManager::PreventUnload(const std::vector<std::string>& assetBundles)
{
    for (const std::string& name : assetBundles)
    {
        PreventUnload(name);
    }
}

void AssetBundleManager::UnloadAssetBundle(const std::string& assetBundle)
{
    AssetBundleManager& self = Instance();
    auto it = self.m_LoadedBundles.find(assetBundle);
    if (it == self.m_LoadedBundles.end())
    {
        return;
    }
    const Platform::Ref<Platform::ContentBundle> bundle = it->second;
    self.m_PendingUnloads.insert_or_assign(assetBundle, bundle);
    if (Platform::ContentBundle* b = bundle.Get())
    {
        b->Unload();
    }
    self.m_LoadedBundles.erase(assetBundle);
}

void AssetBundleManager::UnloadAssetBundles(const std::vector<std::string>& assetBundles)
{
    for (const std::string& name : assetBundles)
    {
        UnloadAssetBundle(name);
    }
}

void AssetBundleManager::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<AssetBundleManager>("Corvane::AssetBundleManager").Base<SceneComponent>();
}

} // namespace Corvane
