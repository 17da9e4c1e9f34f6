/*
 * Registers the reflected fields of textures and render textures, and sizes, samples, reads back
 * and clears them. Reading and clearing go through static function pointers that a renderer
 * installs. While these are null, a read returns false and a clear only updates the active
 * target's own record.
 */
#include "platform/image/Texture.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void Texture::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<Texture>("Texture").Base<DataAsset>();
    REFLECT_FIELD(type, m_File);
    REFLECT_FIELD(type, m_Width);
    REFLECT_FIELD(type, m_Height);
    REFLECT_NOT_AUTHORED(type, m_Pixels);
    REFLECT_NOT_AUTHORED(type, m_Format);
    REFLECT_NOT_AUTHORED(type, m_MipChain);
    REFLECT_NOT_AUTHORED(type, m_FilterMode);
}

const char* TextureFormatName(TextureFormat format)
{
    switch (format)
    {
    case TextureFormat::Alpha8:
        return "Alpha8";
    case TextureFormat::ARGB32:
        return "ARGB32";
    case TextureFormat::RGB24:
        return "RGB24";
    case TextureFormat::RGBA32:
        return "RGBA32";
    case TextureFormat::BGRA32:
        return "BGRA32";
    case TextureFormat::RGB565:
        return "RGB565";
    case TextureFormat::R8:
        return "R8";
    case TextureFormat::RGBAHalf:
        return "RGBAHalf";
    case TextureFormat::RGBAFloat:
        return "RGBAFloat";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

void Texture::Resize(std::int32_t width, std::int32_t height)
{
    // Negative sizes become 0 first, since the casts below would turn them into huge unsigned
    // counts.
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    // Each factor is widened before multiplying: 32768 x 32768 x 4 would not fit in 32 bits.
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * 4, 0);
    MarkChanged();
}

Colour Texture::GetPixel(std::int32_t x, std::int32_t y) const
{
    // The size check matters because width and height are public fields that can be set while
    // m_Pixels is still empty.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height ||
        m_Pixels.size() < static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * 4)
    {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Four bytes per pixel, row by row: at width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 =
    // 36.
    const std::uint8_t* p =
        m_Pixels.data() +
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Texture::ReadPixels(const Rect& source, std::int32_t destX, std::int32_t destY)
{
    return s_PixelReader && s_PixelReader(source, *this, destX, destY);
}

void RenderTexture::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<RenderTexture>("RenderTexture").Base<DataAsset>();
    REFLECT_FIELD(type, m_Width);
    REFLECT_FIELD(type, m_Height);
}

void RenderTexture::ClearActive(bool clearDepth, bool clearColour, const Colour& colour)
{
    RenderTexture* target = GetActive();
    if (target && clearColour)
    {
        // Recorded before the renderer is called, and only for colour clears: a depth-only clear
        // changes neither the colour nor the count.
        target->m_LastClearColour = colour;
        ++target->m_ClearCount;
    }
    if (s_Clearer)
    {
        s_Clearer(target, clearDepth, clearColour, colour);
    }
}

} // namespace Platform
