/*
 * Parses JSON text, prepares its assets against the world's asset database, then moves each
 * prepared asset into that database under its id.
 */
#include "framework/ui/AssetText.h"

#include "platform/reflect/Json.h"
#include "platform/scene/SceneLoader.h"

namespace TestSupport
{

void LoadAssetsText(Platform::World& world, const std::string& json)
{
    Platform::PreparedAssets prepared =
        Platform::SceneLoader::PrepareAssets(world.Assets(), Platform::Json::parse(json), "test.assets.json");
    for (auto& [id, asset] : prepared.assets)
    {
        world.Assets().Add(id, std::move(asset));
    }
}

} // namespace TestSupport
