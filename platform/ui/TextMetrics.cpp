/*
 * Sizes text by counting UTF-16 units. Only the single-line width can go through the installed
 * measure; MeasureText keeps to the fixed metrics either way.
 */
#include "platform/ui/TextMetrics.h"

#include <algorithm>

#include "platform/core/Utf16.h"

namespace Platform
{

Vec2 MeasureText(std::string_view utf8, float fontSize)
{
    const std::u16string text = ToUtf16(utf8);
    std::size_t longest = 0;
    std::size_t current = 0;
    std::size_t lines = text.empty() ? 0 : 1;
    for (char16_t unit : text)
    {
        if (unit == u'\n')
        {
            ++lines;
            current = 0;
            continue;
        }
        longest = std::max(longest, ++current);
    }
    return {static_cast<float>(longest) * 0.5f * fontSize, static_cast<float>(lines) * 1.2f * fontSize};
}

} // namespace Platform

namespace Platform
{

namespace
{
LineMeasure s_LineMeasure = nullptr;
} // namespace

float MeasureLineWidth(std::string_view utf8, float fontSize)
{
    if (s_LineMeasure)
    {
        return s_LineMeasure(utf8) * fontSize;
    }
    return static_cast<float>(Utf16Length(utf8)) * 0.5f * fontSize;
}

void SetLineMeasure(LineMeasure measure)
{
    s_LineMeasure = measure;
}

} // namespace Platform
