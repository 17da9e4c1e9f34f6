#pragma once
// The check of the shipped content that runs before anything of the application does.

#include <string>
#include <vector>

namespace TrussTrainer
{

// Reads and checks every content file the application would open: the asset files
// (`contentDir`/assets, in the order the start-up loads them), the scene files
// (`contentDir`/scenes) and, for every scene record that names content bundles, those bundles in
// `streamingAssets` with every scene they hold. A scene record must name a scene that exists
// where it says: among the scene files, or in its bundle.
// Throws std::runtime_error with one line saying which file is wrong and how; nothing is kept.
void CheckContent(const std::string& contentDir, const std::string& streamingAssets);

// The asset files of the content folder ("assets/*.json"), sorted by path.
std::vector<std::string> ContentAssetFiles(const std::string& contentDir);

} // namespace TrussTrainer
