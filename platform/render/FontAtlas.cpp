/*
 * Bakes a TrueType file into a coverage bitmap and a table of glyph metrics in ems, then answers
 * layout queries from that table. The constructor does all the font work and throws when a step
 * fails; the file's bytes are dropped afterwards, as later lookups need only the stored results.
 * MeasureLine steps through UTF-8 with NextCodePoint, which moves the caller's index, and adds up
 * the advances GetGlyph finds.
 */
#include "platform/render/FontAtlas.h"

#include <stdexcept>

#include <stb/stb_truetype.h>

#include "platform/io/Files.h"

namespace Platform
{

namespace detail
{
// Needs at < text.size(), since the lead byte is read unchecked. Every call consumes at least that
// byte, so a loop over bad text still ends.
char32_t NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80)
    {
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xe0) == 0xc0)
    {
        extra = 1;
        cp = lead & 0x1fu;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        extra = 2;
        cp = lead & 0x0fu;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        extra = 3;
        cp = lead & 0x07u;
    }
    else
    {
        return 0xfffd;
    }
    for (int i = 0; i < extra; ++i)
    {
        // The offending byte is not consumed: C3 41 gives U+FFFD, and the next call returns 'A'.
        if (at >= text.size() || (byte(at) & 0xc0) != 0x80)
        {
            return 0xfffd;
        }
        // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29
        // is U+00E9.
        cp = (cp << 6) | (byte(at++) & 0x3fu);
    }
    return cp;
}
} // namespace detail

FontAtlas::FontAtlas(const std::string& path)
{
    std::string text;
    try
    {
        text = Files::ReadAllText(path);
    }
    catch (const std::runtime_error&)
    {
        throw std::runtime_error(path + ": cannot open the font file");
    }
    // stb_truetype keeps this pointer instead of copying the data, so text must live as long as
    // info is used.
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    stbtt_fontinfo info;
    if (text.empty() || !stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)))
    {
        throw std::runtime_error(path + ": not a TrueType font");
    }
    m_Bitmap.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    // Glyphs a few pixels apart, so that the smaller mipmap levels of one do not take in its
    // neighbours.
    std::vector<stbtt_packedchar> packed(kCharCount);
    stbtt_pack_context pack;
    bool fits =
        stbtt_PackBegin(&pack, m_Bitmap.data(), kAtlasSize, kAtlasSize, 0, kGlyphPadding, nullptr) != 0;
    if (fits)
    {
        // STBTT_POINT_SIZE makes kBakeHeight the size of the em, not the ascent-to-descent height,
        // which matches the division by kBakeHeight below.
        fits = stbtt_PackFontRange(&pack, data, 0, STBTT_POINT_SIZE(static_cast<float>(kBakeHeight)),
                                   kFirstChar, kCharCount, packed.data()) != 0;
        stbtt_PackEnd(&pack);
    }
    if (!fits)
    {
        throw std::runtime_error(path + ": the font's characters do not fit its bitmap");
    }
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // Lengths in ems: the font's units per em, not its ascent-to-descent height.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    m_Ascent = static_cast<float>(ascent) * scale;
    // Descent is normally negative, so subtracting it adds: 1600, -400 and no gap at 2000 units
    // per em give a line height of 1.0.
    m_LineHeight = static_cast<float>(ascent - descent + lineGap) * scale;

    const float em = 1.0f / kBakeHeight;
    const float texel = 1.0f / kAtlasSize;
    m_Glyphs.resize(kCharCount);
    for (int i = 0; i < kCharCount; ++i)
    {
        const stbtt_packedchar& b = packed[static_cast<std::size_t>(i)];
        Glyph& g = m_Glyphs[static_cast<std::size_t>(i)];
        // stb's y offsets grow downwards, so they are negated and the bottom one becomes the
        // minimum: yoff -48 and yoff2 0 give y from 0 to 0.75.
        g.min = {b.xoff * em, -b.yoff2 * em};
        g.max = {b.xoff2 * em, -b.yoff * em};
        g.uvMin = {static_cast<float>(b.x0) * texel, static_cast<float>(b.y0) * texel};
        g.uvMax = {static_cast<float>(b.x1) * texel, static_cast<float>(b.y1) * texel};
        g.advance = b.xadvance * em;
    }
}

const FontAtlas::Glyph& FontAtlas::GetGlyph(char32_t codePoint) const
{
    if (codePoint < static_cast<char32_t>(kFirstChar) ||
        codePoint >= static_cast<char32_t>(kFirstChar + kCharCount))
    {
        // '?' is itself in the baked range (index 31), so the lookup below stays inside the table.
        codePoint = U'?';
    }
    return m_Glyphs[codePoint - static_cast<char32_t>(kFirstChar)];
}

float FontAtlas::MeasureLine(std::string_view utf8) const
{
    float width = 0.0f;
    std::size_t at = 0;
    while (at < utf8.size())
    {
        const char32_t cp = detail::NextCodePoint(utf8, at);
        // Tested before the lookup, which would otherwise add the width of '?' for the line break.
        if (cp == U'\n')
        {
            break;
        }
        width += GetGlyph(cp).advance;
    }
    return width;
}

} // namespace Platform
