/*
 * Owns the data assets in a map from id to object and hands out raw pointers to them. Those
 * pointers stay valid as the map grows, because each asset has its own allocation. Loading from a
 * file calls OnLoaded, whereas Add does not.
 */
#include "platform/scene/AssetDatabase.h"
#include "platform/reflect/Json.h"

#include <stdexcept>

#include "platform/scene/SceneLoader.h"

namespace Platform
{

AssetDatabase::~AssetDatabase() = default;

void AssetDatabase::LoadFile(const std::string& path)
{
    const Json document = SceneLoader::ReadJsonFile(path);
    PreparedAssets prepared = SceneLoader::PrepareAssets(*this, document, path);
    for (auto& [id, asset] : prepared.assets)
    {
        DataAsset* raw = asset.get();
        m_Assets.emplace(id, std::move(asset));
        // Runs as each asset is inserted, so Find may not yet return the later assets of the same
        // file.
        raw->OnLoaded();
    }
}

DataAsset* AssetDatabase::Add(const std::string& id, std::unique_ptr<DataAsset> asset)
{
    if (id.empty() || m_Assets.count(id))
    {
        throw std::invalid_argument("asset id \"" + id + "\" is empty or already taken");
    }
    DataAsset* raw = asset.get();
    if (raw->GetName().empty())
    {
        raw->SetName(id);
    }
    m_Assets.emplace(id, std::move(asset));
    return raw;
}

DataAsset* AssetDatabase::Find(const std::string& id) const
{
    auto it = m_Assets.find(id);
    return it == m_Assets.end() ? nullptr : it->second.get();
}

std::string AssetDatabase::IdOf(const Object* asset) const
{
    // A linear search by address, since the map is ordered by id only.
    for (const auto& [id, a] : m_Assets)
    {
        if (a.get() == asset)
        {
            return id;
        }
    }
    return {};
}

} // namespace Platform
