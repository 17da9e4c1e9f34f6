#pragma once
// Textures: an image of a known pixel size, from a file of the content folder or made in code
// (a decoded download, a render target read back), and render textures that cameras draw into.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/scene/DataAsset.h"

namespace Platform
{

class RenderTexture;

// The pixel format a texture was asked for. Pixels are always kept as 8-bit RGBA; the format is
// the texture's declared layout (what a loader was asked to make), reported by name.
enum class TextureFormat : std::uint8_t
{
    Alpha8,
    ARGB32,
    RGB24,
    RGBA32,
    BGRA32,
    RGB565,
    R8,
    RGBAHalf,
    RGBAFloat,
};
// "RGBA32" and so on.
const char* TextureFormatName(TextureFormat format);

// How the renderer samples the texture: nearest pixel, or interpolated.
enum class FilterMode : std::uint8_t
{
    Point,
    Bilinear,
    Trilinear,
};

class Texture final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_File;        // path relative to the content folder; empty for textures made in code
    std::int32_t m_Width = 0;  // pixels
    std::int32_t m_Height = 0; // pixels
    std::vector<std::uint8_t> m_Pixels; // RGBA, 8 bits per channel, rows bottom up; may be empty
    TextureFormat m_Format = TextureFormat::RGBA32;
    bool m_MipChain = true;                         // drawn with mip-maps
    FilterMode m_FilterMode = FilterMode::Bilinear; // Point: drawn without interpolation

    // A texture of this size with every pixel transparent black.
    void Resize(std::int32_t width, std::int32_t height);
    // The pixel at (x, y), counted from the lower left corner; transparent black outside.
    Colour GetPixel(std::int32_t x, std::int32_t y) const;
    // Copies the rectangle `source` (pixels from the lower left corner) of the active render
    // target (RenderTexture::GetActive(), or the view when none is) into this texture at
    // (destX, destY); the part outside either image is skipped. False, with the pixels left as
    // they were, when nothing is drawn (no GL context: the headless run).
    bool ReadPixels(const Rect& source, std::int32_t destX, std::int32_t destY);

    // How ReadPixels reads: set by the renderer that draws (RenderDevice::MakeActive), null
    // when nothing draws.
    using PixelReader = bool (*)(const Rect& source, Texture& into, std::int32_t destX, std::int32_t destY);
    static void SetPixelReader(PixelReader reader) { s_PixelReader = reader; }
    // To be called after m_Pixels changed in code, so that the drawn copy is refreshed.
    void MarkChanged() { ++m_Version; }
    std::uint64_t GetVersion() const { return m_Version; }

private:
    static inline PixelReader s_PixelReader = nullptr;
    std::uint64_t m_Version = 0;
};

// A texture that a camera renders into (Camera::m_TargetTexture). Its pixels live on the GPU;
// read them with Texture::ReadPixels while it is the active render target.
class RenderTexture final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::int32_t m_Width = 256;
    std::int32_t m_Height = 256;

    // The render target that ReadPixels copies from; null: the view.
    static RenderTexture* GetActive() { return s_Active.Get(); }
    static void SetActive(RenderTexture* target) { s_Active = target; }

    // Clears the active render target (the view when none is): its depth and / or its colour
    // to `colour`. A render texture keeps the colour of its last clear, also when nothing draws.
    static void ClearActive(bool clearDepth, bool clearColour, const Colour& colour);
    // How the clear reaches the GPU: set by the renderer that draws, null when nothing draws.
    using TargetClearer = void (*)(RenderTexture* target, bool clearDepth, bool clearColour,
                                   const Colour& colour);
    static void SetTargetClearer(TargetClearer clearer) { s_Clearer = clearer; }
    const Colour& GetLastClearColour() const { return m_LastClearColour; }
    std::uint64_t GetClearCount() const { return m_ClearCount; }

private:
    static inline Ref<RenderTexture> s_Active;
    static inline TargetClearer s_Clearer = nullptr;
    Colour m_LastClearColour{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t m_ClearCount = 0;
};

} // namespace Platform
