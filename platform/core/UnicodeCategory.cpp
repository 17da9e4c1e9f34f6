#include "platform/core/UnicodeCategory.h"

#include <algorithm>
#include <iterator>

namespace Platform
{

namespace
{
struct Run
{
    char32_t first;
    UnicodeCategory category;
};

using C = UnicodeCategory;
// clang-format off
constexpr Run kRuns[] = {
#include "platform/core/UnicodeCategoryTable.inc"
};
// clang-format on

static_assert(kRuns[0].first == 0, "the table starts at U+0000");

bool Between(UnicodeCategory c, UnicodeCategory first, UnicodeCategory last)
{
    return c >= first && c <= last;
}
} // namespace

UnicodeCategory GetUnicodeCategory(char32_t codePoint)
{
    if (codePoint > 0x10FFFF)
    {
        return UnicodeCategory::Cn;
    }
    // The last run that starts at or before the code point.
    const Run* after = std::upper_bound(std::begin(kRuns), std::end(kRuns), codePoint,
                                        [](char32_t c, const Run& run) { return c < run.first; });
    return std::prev(after)->category;
}

bool IsLetter(UnicodeCategory category)
{
    return Between(category, UnicodeCategory::Lu, UnicodeCategory::Lo);
}
bool IsPunctuation(UnicodeCategory category)
{
    return Between(category, UnicodeCategory::Pc, UnicodeCategory::Po);
}
bool IsSymbol(UnicodeCategory category)
{
    return Between(category, UnicodeCategory::Sm, UnicodeCategory::So);
}

} // namespace Platform
