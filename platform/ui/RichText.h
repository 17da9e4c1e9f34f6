#pragma once
// Rich text: a label's text with tags that change how the text they enclose looks.
//
//   <color=#RRGGBB>…</color>  <color=#RRGGBBAA>…</color>  <color=red>…</color>   text colour
//   <b>…</b>  <i>…</i>                                                           bold, italic
//   <size=N>…</size>                                                              font size N
//
// Tags nest; a closing tag ends the innermost open tag of its kind. A tag that is not one of
// these, or is malformed (<color=#12>, <size=big>, a '<' without '>'), is ordinary text and
// is shown as written. Colour names: black, blue, cyan, green, grey, magenta, orange, red,
// white, yellow (the same as the colours the debug output uses). The parser never allocates,
// so the renderer walks tags with it every frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace Platform
{

enum class RichTagKind : std::uint8_t
{
    Colour,
    Bold,
    Italic,
    Size,
};

struct RichTag
{
    RichTagKind kind = RichTagKind::Colour;
    bool closing = false;
    std::size_t length = 0; // bytes of the tag, '<' to '>'
    Colour colour;          // an opening colour tag
    float size = 0.0f;      // an opening size tag
};

// Whether a valid tag starts at byte `at` of `text`; fills `tag` when it does.
bool ParseRichTag(std::string_view text, std::size_t at, RichTag& tag);

// The text without its valid tags.
std::string StripRichText(std::string_view text);

// "#RRGGBB" or "#RRGGBBAA" (upper or lower case hex) or a colour name; false otherwise.
bool ParseHtmlColour(std::string_view text, Colour& colour);

// "#RRGGBB" for a colour's 8-bit channels (rounded), as colour tags write it.
std::string ToHtmlColour(const Colour& colour);

// A style state that follows the tags of a text: feed it each tag, read the current colour,
// size and flags. Deeper nesting than kDepth keeps the innermost kDepth levels of each kind.
class RichTextStyle
{
public:
    static constexpr std::size_t kDepth = 16;

    RichTextStyle(const Colour& baseColour, float baseSize) : m_BaseColour(baseColour), m_BaseSize(baseSize)
    {
    }

    void Apply(const RichTag& tag);
    Colour GetColour() const
    {
        return m_ColourDepth ? m_Colours[(m_ColourDepth - 1) % kDepth] : m_BaseColour;
    }
    float GetSize() const { return m_SizeDepth ? m_Sizes[(m_SizeDepth - 1) % kDepth] : m_BaseSize; }
    bool IsBold() const { return m_Bold > 0; }
    bool IsItalic() const { return m_Italic > 0; }

private:
    Colour m_BaseColour;
    float m_BaseSize;
    Colour m_Colours[kDepth];
    float m_Sizes[kDepth] = {};
    std::size_t m_ColourDepth = 0;
    std::size_t m_SizeDepth = 0;
    int m_Bold = 0;
    int m_Italic = 0;
};

} // namespace Platform
