/*
 * Recognises style tags inside a label's text and tracks the style they add up to. ParseRichTag
 * reads one tag at a given byte, handing the part after '=' to ParseHtmlColour or ParseSize;
 * StripRichText uses it to drop tags, and RichTextStyle::Apply takes the tags it yields, in text
 * order. The parse functions write their output only on success, so a caller's value survives a
 * failed parse.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Hex.h"

namespace Platform
{

namespace
{

struct NamedColour
{
    std::string_view name;
    Colour colour;
};

constexpr NamedColour kNamedColours[] = {
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
    {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
    {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"orange", {1.0f, 165.0f / 255.0f, 0.0f, 1.0f}},
    {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},
};

// Reads a plain positive decimal without a sign or exponent. "12.5" builds 12 digit by digit, then
// the point sets the scale to 0.1 and the 5 adds 0.5. A second point finds the scale already set,
// fails the digit test and rejects the text; a result of 0 is rejected too.
bool ParseSize(std::string_view text, float& size)
{
    if (text.empty() || text.size() > 8)
    {
        return false;
    }
    float value = 0.0f;
    float scale = 0.0f; // 0 before the point, then 0.1, 0.01, ...
    for (char c : text)
    {
        if (c == '.' && scale == 0.0f)
        {
            scale = 0.1f;
            continue;
        }
        if (c < '0' || c > '9')
        {
            return false;
        }
        if (scale == 0.0f)
        {
            value = value * 10.0f + static_cast<float>(c - '0');
        }
        else
        {
            value += scale * static_cast<float>(c - '0');
            scale *= 0.1f;
        }
    }
    if (value <= 0.0f)
    {
        return false;
    }
    size = value;
    return true;
}

} // namespace

bool ParseHtmlColour(std::string_view text, Colour& colour)
{
    if (!text.empty() && text[0] == '#')
    {
        // Only these two lengths hold whole pairs of digits for three or four channels, which
        // keeps text[i + 1] and channels[c] in range below. With six digits alpha stays at 1.
        if (text.size() != 7 && text.size() != 9)
        {
            return false;
        }
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c)
        {
            const int hi = HexDigit(text[i]);
            const int lo = HexDigit(text[i + 1]);
            if (hi < 0 || lo < 0)
            {
                return false;
            }
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        colour = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    // Names must match exactly, in lower case.
    for (const NamedColour& named : kNamedColours)
    {
        if (named.name == text)
        {
            colour = named.colour;
            return true;
        }
    }
    return false;
}

std::string ToHtmlColour(const Colour& colour)
{
    // The clamp keeps each channel within two hex digits, so '#', six digits and the terminator
    // fill the 8-byte buffer exactly. 0.5 becomes 127.5, rounds to 128 and prints as 80. Alpha is
    // not written.
    auto channel = [](float v)
    { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", channel(colour.r), channel(colour.g),
                  channel(colour.b));
    return buffer;
}

bool ParseRichTag(std::string_view text, std::size_t at, RichTag& tag)
{
    if (at >= text.size() || text[at] != '<')
    {
        return false;
    }
    const std::size_t end = text.find('>', at + 1);
    if (end == std::string_view::npos)
    {
        return false;
    }
    std::string_view body = text.substr(at + 1, end - at - 1);
    RichTag found;
    // Counts both brackets, so that adding it to `at` lands on the first byte after the tag: 3 for
    // "<b>".
    found.length = end - at + 1;
    if (!body.empty() && body[0] == '/')
    {
        found.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body;
    std::string_view value;
    if (const std::size_t equals = body.find('='); equals != std::string_view::npos)
    {
        name = body.substr(0, equals);
        value = body.substr(equals + 1);
        // A closing tag takes no value, so "</size=3>" is ordinary text.
        if (found.closing)
        {
            return false;
        }
    }
    if (name == "color" || name == "colour")
    {
        found.kind = RichTagKind::Colour;
        if (!found.closing && !ParseHtmlColour(value, found.colour))
        {
            return false;
        }
    }
    else if (name == "size")
    {
        found.kind = RichTagKind::Size;
        if (!found.closing && !ParseSize(value, found.size))
        {
            return false;
        }
    }
    else if ((name == "b" || name == "i") && value.empty() && body.find('=') == std::string_view::npos)
    {
        found.kind = name == "b" ? RichTagKind::Bold : RichTagKind::Italic;
    }
    else
    {
        return false;
    }
    tag = found;
    return true;
}

std::string StripRichText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    RichTag tag;
    for (std::size_t i = 0; i < text.size();)
    {
        if (text[i] == '<' && ParseRichTag(text, i, tag))
        {
            i += tag.length;
            continue;
        }
        // After a '<' that starts no valid tag only that byte is copied, so a real tag further on
        // is still found: "a < b <b>x</b>" gives "a < b x".
        shown.push_back(text[i++]);
    }
    return shown;
}

// Colours and sizes are stacks in rings of kDepth entries, while the depth counts on past kDepth
// so that closing tags still pair up: the 17th open colour goes into slot 0, over the first. Bold
// and italic need only a count, so text after an inner "</b>" stays bold until the outer one
// closes. A closing tag with nothing open is ignored, which keeps the depths from wrapping below
// zero.
void RichTextStyle::Apply(const RichTag& tag)
{
    switch (tag.kind)
    {
    case RichTagKind::Colour:
        if (tag.closing)
        {
            m_ColourDepth -= m_ColourDepth ? 1 : 0;
        }
        else
        {
            m_Colours[m_ColourDepth++ % kDepth] = tag.colour;
        }
        break;
    case RichTagKind::Size:
        if (tag.closing)
        {
            m_SizeDepth -= m_SizeDepth ? 1 : 0;
        }
        else
        {
            m_Sizes[m_SizeDepth++ % kDepth] = tag.size;
        }
        break;
    case RichTagKind::Bold:
        m_Bold += tag.closing ? (m_Bold > 0 ? -1 : 0) : 1;
        break;
    case RichTagKind::Italic:
        m_Italic += tag.closing ? (m_Italic > 0 ? -1 : 0) : 1;
        break;
    }
}

} // namespace Platform
