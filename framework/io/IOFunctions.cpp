/*
 * Moves object graphs, text and images between files and memory. Saving turns the data into bytes
 * first and then hands them to an atomic write; loading reads the whole file before parsing or
 * decoding it. A bad graph is reported by exception, while a bad image only logs a warning and
 * still yields a sprite.
 */
#include "framework/io/IOFunctions.h"

#include <stdexcept>

#include "framework/io/TypedSettings.h"
#include "framework/library/CorvaneLibrary.h"
#include "platform/core/Log.h"
#include "platform/graph/GraphFormat.h"
#include "platform/io/Files.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/ImageCodec.h"

namespace Corvane::IO
{

void IOFunctions::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<IOFunctions>("Corvane::IO::IOFunctions").Base<Platform::SceneComponent>();
}

std::string IOFunctions::GetSafeFileName(std::string_view unprocessedName)
{
    std::string name(unprocessedName);
    for (char& c : name)
    {
        // Works byte by byte: "my save/1" becomes "my_save_1". UTF-8 sequences survive, since none
        // of their bytes equals one of these three characters.
        if (c == '\0' || c == '/' || c == ' ')
        {
            c = '_';
        }
    }
    return name;
}

Platform::ObjectGraph IOFunctions::LoadObjectFromFile(const std::string& path)
{
    // Kept outside the try block, so a failed read keeps its own exception and is not reported as
    // a malformed graph.
    std::string bytes = Platform::Files::ReadAllText(path);
    try
    {
        return Platform::ReadObjectGraph(std::move(bytes), CorvaneSettings::Settings::GetAllowedClasses());
    }
    catch (const std::invalid_argument& e)
    {
        throw std::invalid_argument("\"" + path +
                                    "\" is not an object graph this program reads: " + e.what());
    }
}

void IOFunctions::SaveObjectToFile(const std::string& path, const Platform::ObjectGraph& data)
{
    // Serialised first: a graph that cannot be stored touches no file.
    const std::string bytes = Platform::WriteObjectGraph(data);
    Platform::Files::WriteAllTextAtomic(path, bytes);
}

void IOFunctions::SaveObjectToFile(const std::string& path, const CorvaneSettings::SettingValues& data)
{
    SaveObjectToFile(path, CorvaneSettings::Settings::ToGraph(data));
}

void IOFunctions::SaveTextToFile(const std::string& path, const std::string& text)
{
    Platform::Files::WriteAllTextAtomic(path, text);
}

std::optional<LoadedSprite> IOFunctions::LoadSprite(const std::string& filePath,
                                                    Platform::TextureFormat format, bool useMipmaps)
{
    if (!Platform::Files::Exists(filePath))
    {
        return std::nullopt;
    }
    const std::string bytes = Platform::Files::ReadAllText(filePath);
    auto texture = std::make_unique<Platform::Texture>();
    texture->SetName(Platform::Files::Stem(filePath));
    texture->Resize(2, 2);
    texture->m_Format = format;
    texture->m_MipChain = useMipmaps;
    texture->m_FilterMode = Platform::FilterMode::Point;
    try
    {
        Platform::LoadImageInto(
            *texture,
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            filePath);
    }
    catch (const std::runtime_error& e)
    {
        Platform::Log::Warning(e.what());
    }
    Platform::Log::Info(Platform::TextureFormatName(texture->m_Format));
    LoadedSprite loaded;
    // Made after decoding, because the sprite covers the whole texture and decoding can change the
    // texture's size.
    loaded.m_Sprite = CorvaneLibrary::GenerateSpriteFromTexture(texture.get());
    // Moving the unique_ptr leaves the texture at the same address, so the sprite's reference to
    // it still holds.
    loaded.m_Texture = std::move(texture);
    return loaded;
}

} // namespace Corvane::IO
