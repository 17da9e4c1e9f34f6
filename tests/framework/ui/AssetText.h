#pragma once
// Loads an asset document given as JSON text into a world's asset database.

#include <string>

#include "platform/reflect/Json.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace TestSupport
{

inline void LoadAssetsText(Platform::World& world, const std::string& json)
{
    Platform::PreparedAssets prepared =
        Platform::SceneLoader::PrepareAssets(world.Assets(), Platform::Json::parse(json), "test.assets.json");
    for (auto& [id, asset] : prepared.assets)
    {
        world.Assets().Add(id, std::move(asset));
    }
}

} // namespace TestSupport
