#pragma once
// The check of the shipped content that runs before anything of the application does.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reflect/Json.h"

namespace Platform
{
class SceneManager;
}

namespace TrussTrainer
{

// The scene files a check read, kept parsed so that the start-up does not read them again.
class CheckedContent
{
public:
    // Serves every checked scene that `scenes` has registered from its parsed document: the
    // first load of the scene takes the document, a later load reads the file again.
    void ServeScenes(Platform::SceneManager& scenes) const;

private:
    friend CheckedContent CheckContent(const std::string& contentDir, const std::string& streamingAssets);
    struct SceneDocument
    {
        std::string name;
        std::string file;
        std::shared_ptr<std::optional<Platform::Json>> document; // empty once a load took it
    };
    std::vector<SceneDocument> m_Scenes;
};

// Reads and checks every content file the application would open: the asset files
// (`contentDir`/assets, in the order the start-up loads them), the scene files
// (`contentDir`/scenes) and, for every scene record that names content bundles, those bundles in
// `streamingAssets` with every scene they hold. A scene record must name a scene that exists
// where it says: among the scene files, or in its bundle.
// Throws std::runtime_error with one line saying which file is wrong and how; nothing is kept.
// Returns the parsed scene files, for the start-up.
CheckedContent CheckContent(const std::string& contentDir, const std::string& streamingAssets);

// The asset files of the content folder ("assets/*.json"), sorted by path.
std::vector<std::string> ContentAssetFiles(const std::string& contentDir);

} // namespace TrussTrainer
