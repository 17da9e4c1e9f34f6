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
