#pragma once
// Class-wide file helpers of the framework: whole object graphs in files, text files, images as
// sprites, and safe file names.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graph/ObjectGraph.h"
#include "platform/image/Texture.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Widgets.h"

namespace Corvane::CorvaneSettings
{
class SettingValues;
}

namespace Corvane::IO
{

// A sprite made from an image file, with the texture it shows (the sprite refers to it).
struct LoadedSprite
{
    std::unique_ptr<Platform::Texture> m_Texture;
    std::unique_ptr<Platform::Sprite> m_Sprite;
};

class IOFunctions : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // `unprocessedName` with NUL and "/" (the characters file names cannot hold), then every
    // space, replaced by "_". Everything else stays as it is.
    static std::string GetSafeFileName(std::string_view unprocessedName);

    // Reads one object graph of the framework's classes (no surrogates: vector and colour records
    // read as plain classes). Throws std::runtime_error when the file cannot be read and
    // std::invalid_argument naming the file when it is not such a graph.
    static Platform::ObjectGraph LoadObjectFromFile(const std::string& path);
    // Writes the graph rooted at `data` without surrogates, creating the folders of `path`. The
    // graph goes to a temporary file in the same folder that then replaces `path`, so a failure
    // (a graph holding a vector, which needs a surrogate; a full disk) keeps the old file.
    static void SaveObjectToFile(const std::string& path, const Platform::ObjectGraph& data);
    static void SaveObjectToFile(const std::string& path, const CorvaneSettings::SettingValues& data);
    // Writes `text` as UTF-8 without a byte-order mark, replacing the file's content (atomically,
    // as above) and creating its folders. Throws on a file system error.
    static void SaveTextToFile(const std::string& path, const std::string& text);

    // The image file (PNG or JPEG) as a sprite over the whole texture, pivot in the centre, 100
    // pixels per unit, sampled with point filtering; nothing when there is no file. Bytes that do
    // not decode leave a 2 x 2 texture of transparent black (and a warning). Logs the texture's
    // pixel format.
    static std::optional<LoadedSprite> LoadSprite(const std::string& filePath, Platform::TextureFormat format,
                                                  bool useMipmaps);
};

} // namespace Corvane::IO
