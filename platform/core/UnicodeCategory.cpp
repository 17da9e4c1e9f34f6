#include "platform/core/UnicodeCategory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace Platform
{

namespace
{
// clang-format off
#include "platform/core/UnicodeCategoryTable.inc"
// clang-format on

constexpr std::size_t kCategoryCount = static_cast<std::size_t>(UnicodeCategory::Cn) + 1;

// Reads the LEB128 number at `at` in the list of run starts and moves past it.
constexpr std::uint32_t NextStartDelta(std::size_t& at)
{
    std::uint32_t value = 0;
    for (unsigned shift = 0;; shift += 7)
    {
        const unsigned char byte = kRunStarts[at++];
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
        {
            return value;
        }
    }
}

// The packed table holds exactly kRunCount runs from U+0000, in order, with known categories.
constexpr bool PackedTableIsWhole()
{
    std::size_t at = 0;
    std::uint32_t start = 0;
    for (std::size_t run = 0; run < kRunCount; ++run)
    {
        if (at >= std::size(kRunStarts))
        {
            return false;
        }
        const std::uint32_t delta = NextStartDelta(at);
        if ((run == 0) != (delta == 0) || kRunCategories[run] >= kCategoryCount)
        {
            return false;
        }
        start += delta;
    }
    return at == std::size(kRunStarts) && std::size(kRunCategories) == kRunCount && start <= 0x10FFFF;
}
static_assert(PackedTableIsWhole(), "the packed table of categories is cut short or malformed");

// One unpacked run in four bytes: its first code point above its category.
struct Run
{
    char32_t First() const { return static_cast<char32_t>(packed >> 8); }
    UnicodeCategory Category() const { return static_cast<UnicodeCategory>(packed & 0xFF); }

    std::uint32_t packed = 0;
};
static_assert(sizeof(Run) == 4);

// The runs, unpacked once at the first lookup (16 KB, none of it in the program's file).
const Run* Runs()
{
    static Run runs[kRunCount];
    static const bool unpacked = []
    {
        std::size_t at = 0;
        std::uint32_t start = 0;
        for (std::size_t run = 0; run < kRunCount; ++run)
        {
            start += NextStartDelta(at);
            runs[run].packed = (start << 8) | kRunCategories[run];
        }
        return true;
    }();
    static_cast<void>(unpacked);
    return runs;
}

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
    const Run* runs = Runs();
    const Run* after = std::upper_bound(runs, runs + kRunCount, codePoint,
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
