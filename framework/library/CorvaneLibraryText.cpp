// Text and launch-argument helpers. Lengths and positions count 16-bit code units; the text is
// converted once, worked on as UTF-16 and converted back.

#include <string_view>

#include "framework/library/CorvaneLibrary.h"
#include "platform/core/UnicodeCategory.h"
#include "platform/core/Utf16.h"

using namespace Platform;

namespace
{

// Letters, digits, symbols and punctuation count towards a parameter's value, by their Unicode
// general category; spaces, line breaks, controls, format characters, combining marks, other
// numbers, private-use units and the halves of surrogate pairs do not.
bool CountsInValue(char16_t unit)
{
    const UnicodeCategory category = GetUnicodeCategory(unit);
    return IsLetter(category) || category == UnicodeCategory::Nd || IsSymbol(category) ||
           IsPunctuation(category);
}

// Every piece between occurrences of `separator`, empty pieces included.
std::vector<std::u16string_view> Split(std::u16string_view text, std::u16string_view separator)
{
    // Holds at least one piece, as text without the separator comes back whole, so index 0 can be
    // read unchecked. "a&&b" split at "&" gives "a", "" and "b". The pieces are views into `text`,
    // which must outlive them.
    std::vector<std::u16string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::u16string_view::npos;
         at = text.find(separator, start))
    {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Units that do not count are passed over, not treated as the end; a start at or past the end
// gives 0.
std::int32_t ValueLength(std::u16string_view part, std::size_t parameterLength)
{
    std::int32_t count = 0;
    for (std::size_t i = parameterLength; i < part.size(); ++i)
    {
        count += CountsInValue(part[i]) ? 1 : 0;
    }
    return count;
}

// A part matches when it begins with the name and goes on after it, so the name must include its
// "=": "level=" on "level=12\n" counts 2 units and yields "12" without the newline.
ArgResult ScanParts(const std::vector<std::u16string_view>& parts, std::u16string_view name)
{
    ArgResult result;
    for (std::u16string_view part : parts)
    {
        if (part.size() <= name.size() || part.substr(0, name.size()) != name)
        {
            continue;
        }
        const std::int32_t valueLength = ValueLength(part, name.size());
        // The loop runs on, so a later match replaces an earlier one, but a match with no
        // countable unit leaves the earlier result standing.
        if (valueLength > 0)
        {
            result = {ToUtf8(part.substr(name.size(), static_cast<std::size_t>(valueLength))), true};
        }
    }
    return result;
}

// Casting a negative length straight to size_t would give a huge number, so it becomes 0 first.
std::size_t ClampedCut(std::int32_t units)
{
    return units < 0 ? 0 : static_cast<std::size_t>(units);
}

} // namespace

bool CorvaneLibrary::CheckSubstring(const std::string& stringToCheck, const std::string& stringToCheckFor,
                                    std::int32_t startingIndex)
{
    const std::u16string text = ToUtf16(stringToCheck);
    const std::u16string wanted = ToUtf16(stringToCheckFor);
    // The order matters: the sign is checked before the cast, and the index against the size
    // before the unsigned subtraction, which would otherwise wrap. An empty wanted text matches at
    // every index from 0 to the size.
    if (startingIndex < 0 || static_cast<std::size_t>(startingIndex) > text.size() ||
        text.size() - static_cast<std::size_t>(startingIndex) < wanted.size())
    {
        return false;
    }
    return std::u16string_view(text).substr(static_cast<std::size_t>(startingIndex), wanted.size()) == wanted;
}

std::string CorvaneLibrary::ClipStringToLength(const std::string& stringToClip, float preferredWidth,
                                               float preferredHeight, float maximumWidth, float maximumHeight,
                                               const std::string& clipIndicator,
                                               std::int32_t numberOfCharactersWhenClipped)
{
    const std::u16string whole = ToUtf16(stringToClip);
    const auto indicatorLength = static_cast<std::int32_t>(Utf16Length(clipIndicator));
    // Leaves room for the indicator: a limit of 10 with "..." keeps 7 units. This is negative when
    // the indicator is longer than the limit, hence the ClampedCut below.
    const std::int32_t keep = numberOfCharactersWhenClipped - indicatorLength;
    std::u16string_view text = whole;
    // Height is tested first, so text that is both too tall and too wide takes only this branch.
    if (preferredHeight > maximumHeight)
    {
        if (keep < static_cast<std::int32_t>(text.size()))
        {
            text = Utf16Prefix(text, ClampedCut(keep));
        }
        if (!text.empty())
        {
            const std::size_t lineBreak = text.find(u'\n');
            if (lineBreak != std::u16string_view::npos)
            {
                // A break at index 0 or 1 would leave at most one unit of text, so the indicator
                // stands alone.
                if (lineBreak < 2)
                {
                    return clipIndicator;
                }
                text = text.substr(0, lineBreak);
            }
        }
        return ToUtf8(text) + clipIndicator;
    }
    if (preferredWidth > maximumWidth)
    {
        if (static_cast<std::int64_t>(text.size()) >= numberOfCharactersWhenClipped)
        {
            text = Utf16Prefix(text, ClampedCut(keep));
        }
        return ToUtf8(text) + clipIndicator;
    }
    return stringToClip;
}

ArgResult CorvaneLibrary::ParseParameterFromArguments(const std::vector<std::string>& arguments,
                                                      const std::string& parameterName, bool isJsonParameter)
{
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        joined += std::to_string(i) + ":" + arguments[i] + "\n";
    }
    const std::u16string text = ToUtf16(joined);
    const std::u16string name = ToUtf16(parameterName);
    if (isJsonParameter)
    {
        const std::vector<std::u16string_view> pieces = Split(text, u"?");
        return pieces.size() >= 2 ? ScanParts(Split(pieces[1], u"&"), name) : ArgResult{};
    }
    const std::vector<std::u16string_view> pieces = Split(text, u"//");
    if (pieces.size() < 2)
    {
        return {};
    }
    const std::u16string_view beforeQuery = Split(pieces[1], u"?")[0];
    return ScanParts(Split(beforeQuery, u"&"), name);
}

std::int32_t CorvaneLibrary::GetValueLength(const std::string& fullString, std::int32_t parameterLength)
{
    // The converted temporary lives until the end of this full expression, so the view passed on
    // stays valid during the count.
    return ValueLength(ToUtf16(fullString), ClampedCut(parameterLength));
}

ArgResult CorvaneLibrary::GetArgResult(const std::string& fullString, std::int32_t parameterLength,
                                       std::int32_t valueLength)
{
    const std::u16string text = ToUtf16(fullString);
    // substr throws when its start lies past the end, so the start is limited to the size. The
    // result is marked valid even when its text is empty.
    const std::size_t start = std::min(ClampedCut(parameterLength), text.size());
    return {ToUtf8(std::u16string_view(text).substr(start, ClampedCut(valueLength))), true};
}
