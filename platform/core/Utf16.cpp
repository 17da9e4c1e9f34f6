/*
 * Converts text between UTF-8 and UTF-16, and measures or cuts it in 16-bit units. ToUtf16 and
 * Utf16Length check the whole input before decoding, because the unchecked routines they then use
 * rely on well-formed bytes. UTF-16 input is taken as it comes, and unpaired halves are handled
 * while it is read.
 */
#include "platform/core/Utf16.h"

#include <iterator>
#include <stdexcept>

#include <utf8cpp/utf8.h>

namespace Platform
{

namespace
{
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void RequireValid(std::string_view utf8)
{
    const auto invalid = utf8::find_invalid(utf8.begin(), utf8.end());
    if (invalid != utf8.end())
    {
        throw std::invalid_argument("text is not valid UTF-8 at byte " +
                                    std::to_string(std::distance(utf8.begin(), invalid)));
    }
}
} // namespace

bool IsValidUtf8(std::string_view utf8)
{
    return utf8::find_invalid(utf8.begin(), utf8.end()) == utf8.end();
}

std::u16string ToUtf16(std::string_view utf8)
{
    RequireValid(utf8);
    std::u16string out;
    // Enough for any input: no UTF-8 sequence gives more units than it has bytes.
    out.reserve(utf8.size());
    utf8::unchecked::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(out));
    return out;
}

std::string ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i)
    {
        const char16_t unit = utf16[i];
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1]))
        {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                  (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            utf8::unchecked::append(code, std::back_inserter(out));
            ++i;
        }
        else if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit))
        {
            utf8::unchecked::append(static_cast<char32_t>(unit), std::back_inserter(out));
        }
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8)
{
    RequireValid(utf8);
    std::size_t units = 0;
    for (auto it = utf8.begin(); it != utf8.end();)
    {
        units += utf8::unchecked::next(it) > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::u16string_view Utf16Prefix(std::u16string_view text, std::size_t units)
{
    if (units >= text.size())
    {
        return text;
    }
    // Reading text[units] stays in range because requests for the whole text returned above.
    // Cutting D83D DE00 at 1 gives an empty view.
    if (units > 0 && IsHighSurrogate(text[units - 1]) && IsLowSurrogate(text[units]))
    {
        --units;
    }
    return text.substr(0, units);
}

} // namespace Platform
