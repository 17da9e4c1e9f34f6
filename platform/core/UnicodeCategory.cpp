#include "platform/core/UnicodeCategory.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Platform
{

namespace
{
// One run in four bytes (the first code point above the category): the table is half the size
// of a plain pair of fields, whose padding took as much again.
struct Run
{
    constexpr Run(char32_t first, UnicodeCategory category)
        : packed((static_cast<std::uint32_t>(first) << 8) | static_cast<std::uint32_t>(category))
    {
    }
    constexpr char32_t First() const { return static_cast<char32_t>(packed >> 8); }
    constexpr UnicodeCategory Category() const { return static_cast<UnicodeCategory>(packed & 0xFF); }

    std::uint32_t packed;
};
static_assert(sizeof(Run) == 4);

using C = UnicodeCategory;
// clang-format off
constexpr Run kRuns[] = {
#include "platform/core/UnicodeCategoryTable.inc"
};
// clang-format on

static_assert(kRuns[0].First() == 0, "the table starts at U+0000");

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
                                        [](char32_t c, const Run& run) { return c < run.First(); });
    return std::prev(after)->Category();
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
