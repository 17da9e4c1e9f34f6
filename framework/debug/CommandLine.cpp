/*
 * Splits a typed console line into a name and value text, and reads that text as an integer, a
 * float or a bool. A caller first drops the spaces from a line with "=", then splits it, then
 * tries the parsers in turn: each gives nullopt for text that is not wholly of its form, so the
 * next can be tried. Nothing is kept between calls, and a split line only points into the caller's
 * text, which must outlive it.
 */
#include "framework/debug/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/core/Utf16.h"

namespace Corvane::DebugConsole
{

namespace
{

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsWhite(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsWhite(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

// Setting bit 0x20 turns an ASCII capital into its small letter: 'N' 0x4E becomes 'n' 0x6E. The
// range test is needed because the same bit also makes '@' equal '`'. Text with a non-letter in it
// therefore never matches, not even itself, so this suits only words such as "true".
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y)
                      { return (x | 0x20) == (y | 0x20) && ((x | 0x20) >= 'a' && (x | 0x20) <= 'z'); });
}

// Lower case for ASCII and the Latin-1 letters; other code units are left as they are.
char16_t FoldCase(char16_t c)
{
    // 0xD7 is the multiplication sign; adding 0x20 would turn it into 0xF7, the division sign. A
    // letter such as 0xC9 becomes 0xE9.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

} // namespace

void RemoveSpacesAroundEquals(std::string& line)
{
    // "set a = 1" becomes "seta=1", so SplitCommandLine then finds no space and cuts at the "=".
    if (line.find('=') != std::string::npos)
    {
        std::erase(line, ' ');
    }
}

SplitLine SplitCommandLine(std::string_view line)
{
    std::size_t separator = line.find(' ');
    if (separator == std::string_view::npos)
    {
        separator = line.find('=');
    }
    if (separator == std::string_view::npos)
    {
        return {false, line, {}};
    }
    // A separator at the very end gives an empty value with hasValue still true, and only the
    // first one counts: "a=b=c" gives "a" and "b=c".
    return {true, line.substr(0, separator), line.substr(separator + 1)};
}

std::optional<std::int32_t> ParseConsoleInt(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        return std::nullopt;
    }
    // Parsed as a 64-bit magnitude first, so that -2147483648 is in range.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
    {
        return std::nullopt;
    }
    // "-2147483648" just meets its limit, while "2147483648" exceeds the positive one and gives
    // nullopt. The sign is applied in 64 bits below, since 2147483648 does not fit in an int32_t.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (magnitude > limit)
    {
        return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<float> ParseConsoleFloat(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (EqualsIgnoringCase(text, "infinity"))
    {
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (EqualsIgnoringCase(text, "nan"))
    {
        return std::numeric_limits<float>::quiet_NaN();
    }
    // The form first: digits (group separators between those before the point), an optional
    // point with digits, an optional exponent; at least one digit before the exponent.
    std::string digits;
    digits.reserve(text.size());
    std::size_t i = 0;
    std::size_t mantissaDigits = 0;
    // Separators are dropped without regard to grouping: "1,000" and "1,0,00" both give 1000. One
    // before the first digit stops the loop, and the text is then refused.
    for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == ',' && mantissaDigits > 0));
         ++i)
    {
        if (text[i] != ',')
        {
            digits.push_back(text[i]);
            ++mantissaDigits;
        }
    }
    if (i < text.size() && text[i] == '.')
    {
        digits.push_back(text[i++]);
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            digits.push_back(text[i]);
            ++mantissaDigits;
        }
    }
    bool negativeExponent = false;
    // "e5" leaves the "e" unread and fails the last test of the form, while "1e" and "1e+" fail
    // for want of exponent digits.
    if (mantissaDigits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        digits.push_back(text[i++]);
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        {
            negativeExponent = text[i] == '-';
            digits.push_back(text[i++]);
        }
        const std::size_t exponentStart = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            digits.push_back(text[i]);
        }
        if (i == exponentStart)
        {
            return std::nullopt;
        }
    }
    if (mantissaDigits == 0 || i != text.size())
    {
        return std::nullopt;
    }
    // The digits are read with a point for the decimal point, whatever the process's locale.
    double wide = 0.0;
    bool outOfRange = false;
#if defined(__cpp_lib_to_chars)
    outOfRange = std::from_chars(digits.data(), digits.data() + digits.size(), wide).ec != std::errc();
#else
    // The browser build's library has no floating-point from_chars; its C library's strtod has
    // no locale that would change the decimal point, and the form was checked above.
    errno = 0;
    wide = std::strtod(digits.c_str(), nullptr);
    outOfRange = errno == ERANGE;
#endif
    float value = 0.0f;
    if (outOfRange)
    {
        // Beyond the double range: too large gives an infinity, too small zero.
        value = negativeExponent ? 0.0f : std::numeric_limits<float>::infinity();
    }
    else if (std::abs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
    {
        // "1e39" fits a double but not a float, and converting it directly would be undefined.
        value = std::numeric_limits<float>::infinity();
    }
    else
    {
        value = static_cast<float>(wide);
    }
    // The sign was taken off before the digits were read, so it goes on last and also reaches zero
    // and infinity: "-1e400" gives minus infinity.
    return negative ? -value : value;
}

std::optional<bool> ParseConsoleBool(std::string_view text)
{
    text = Trim(text);
    if (EqualsIgnoringCase(text, "true"))
    {
        return true;
    }
    if (EqualsIgnoringCase(text, "false"))
    {
        return false;
    }
    return std::nullopt;
}

bool CommandNamesMatch(std::string_view a, std::string_view b)
{
    // Text that is not valid UTF-8 is compared byte for byte, with case significant.
    if (!Platform::IsValidUtf8(a) || !Platform::IsValidUtf8(b))
    {
        return a == b;
    }
    const std::u16string wideA = Platform::ToUtf16(a);
    const std::u16string wideB = Platform::ToUtf16(b);
    return std::equal(wideA.begin(), wideA.end(), wideB.begin(), wideB.end(),
                      [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

} // namespace Corvane::DebugConsole
