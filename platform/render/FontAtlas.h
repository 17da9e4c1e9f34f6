#pragma once
// A TrueType font baked into one coverage bitmap (stb_truetype), and the metrics to lay text
// out with it. Covers Latin-1 (U+0020..U+00FF); other characters show as '?'.
// Lengths are in ems: one em is the text's font size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Platform
{

class FontAtlas
{
public:
    static constexpr int kFirstChar = 32;
    static constexpr int kCharCount = 224;
    static constexpr int kBakeHeight = 64; // pixels per em in the bitmap
    static constexpr int kAtlasSize = 1024;
    static constexpr int kGlyphPadding = 8; // pixels between glyphs

    struct Glyph
    {
        Vec2 min{0.0f}; // ems from the pen position on the baseline, y up
        Vec2 max{0.0f};
        Vec2 uvMin{0.0f}; // in the bitmap; v grows downwards
        Vec2 uvMax{0.0f};
        float advance = 0.0f;
    };

    // Loads and bakes a .ttf file. Throws std::runtime_error naming the file when it cannot be
    // read or is not a TrueType font.
    explicit FontAtlas(const std::string& path);

    const Glyph& GetGlyph(char32_t codePoint) const;
    float GetLineHeight() const { return m_LineHeight; }
    float GetAscent() const { return m_Ascent; }
    // Coverage, one byte per pixel, kAtlasSize x kAtlasSize, top row first.
    const std::vector<std::uint8_t>& GetBitmap() const { return m_Bitmap; }

    // Width in ems of one line (up to its first '\n').
    float MeasureLine(std::string_view utf8) const;

private:
    std::vector<std::uint8_t> m_Bitmap;
    std::vector<Glyph> m_Glyphs;
    float m_LineHeight = 1.2f;
    float m_Ascent = 0.8f;
};

namespace detail
{
// The next code point of UTF-8 text at `at` (advanced past it); U+FFFD for a bad sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& at);
} // namespace detail

} // namespace Platform
