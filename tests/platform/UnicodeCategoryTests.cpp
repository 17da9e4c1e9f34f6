/*
 * Checks GetUnicodeCategory in two ways. The first test compares a short table written by hand,
 * with samples of many categories and the edges of the big ranges. The second builds the expected
 * category of all 0x110000 code points from UnicodeData.txt and compares them one by one. Where
 * that file is not installed the second test skips itself, and the first is then the only check.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/UnicodeCategory.h"

using Platform::GetUnicodeCategory;
using C = Platform::UnicodeCategory;

namespace
{

// The last two cases lie above 0x10FFFF, the highest code point. The sweep in the other test stops
// there, so only this table checks that such input gives Cn.
TEST(UnicodeCategory, CodePointsHaveTheirGeneralCategory)
{
    const struct
    {
        char32_t codePoint;
        C category;
    } cases[] = {
        {0x0000, C::Cc},
        {0x0041, C::Lu},
        {0x0061, C::Ll},
        {0x0035, C::Nd},
        {0x005F, C::Pc},
        {0x00A0, C::Zs},
        {0x00AD, C::Cf},
        {0x00B2, C::No},
        {0x01C5, C::Lt},
        {0x02B0, C::Lm},
        {0x0301, C::Mn},
        {0x0378, C::Cn},
        {0x0903, C::Mc},
        {0x094D, C::Mn},
        {0x0947, C::Mn},
        {0x20AC, C::Sc},
        {0x2028, C::Zl},
        {0x2029, C::Zp},
        {0x20DD, C::Me},
        {0x2160, C::Nl},
        {0x00AB, C::Pi},
        {0x00BB, C::Pf},
        {0x2013, C::Pd},
        {0x0028, C::Ps},
        {0x0029, C::Pe},
        {0x002B, C::Sm},
        {0x005E, C::Sk},
        {0x00A9, C::So},
        {0x1F600, C::So},
        {0x10FFFF, C::Cn},
        // The ranges that the database gives by their ends only, and just outside them.
        {0x3400, C::Lo},
        {0x4DBF, C::Lo},
        {0x4DC0, C::So},
        {0x4E00, C::Lo},
        {0x9FFF, C::Lo},
        {0xAC00, C::Lo},
        {0xD7A3, C::Lo},
        {0xD7A4, C::Cn},
        {0xD800, C::Cs},
        {0xDFFF, C::Cs},
        {0xE000, C::Co},
        {0xF8FF, C::Co},
        {0xF900, C::Lo},
        {0x20000, C::Lo},
        {0x10FFFD, C::Co},
        {0x110000, C::Cn},
        {0xFFFFFFFF, C::Cn},
    };
    for (const auto& c : cases)
    {
        // The cast makes the value print as a hexadecimal number; C++20 deletes the stream output
        // of a char32_t.
        EXPECT_EQ(GetUnicodeCategory(c.codePoint), c.category)
            << std::hex << static_cast<std::uint32_t>(c.codePoint);
    }
}

// Every code point against the character database the table was made from (Debian's
// unicode-data, which the browser build's set-up installs): the table is stored packed, and a
// fault in packing or unpacking it would show in some range only.
TEST(UnicodeCategory, EveryCodePointMatchesTheCharacterDatabase)
{
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    if (!data)
    {
        GTEST_SKIP() << "no /usr/share/unicode/UnicodeData.txt (the unicode-data package)";
    }
    // The order must be that of the enumerators of UnicodeCategory, because a name's index here is
    // cast straight to the enum below.
    constexpr std::array<std::string_view, 30> kNames = {
        "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
        "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};
    // The database has no lines for unassigned code points, so whatever the loop leaves untouched
    // must already be Cn.
    std::vector<C> expected(0x110000, C::Cn);
    std::string line;
    char32_t rangeFirst = 0;
    while (std::getline(data, line))
    {
        const std::size_t first = line.find(';');
        const std::size_t second = line.find(';', first + 1);
        const std::size_t third = line.find(';', second + 1);
        ASSERT_NE(third, std::string::npos) << line;
        const auto code = static_cast<char32_t>(std::stoul(line.substr(0, first), nullptr, 16));
        const std::string_view name(line.data() + first + 1, second - first - 1);
        const std::string_view category(line.data() + second + 1, third - second - 1);
        std::size_t index = 0;
        while (index < kNames.size() && kNames[index] != category)
        {
            ++index;
        }
        ASSERT_LT(index, kNames.size()) << line;
        if (name.ends_with(", First>"))
        {
            rangeFirst = code;
            continue;
        }
        // A big range has two lines, its first and its last code point. The First line only stores
        // its code; the Last line then fills everything between. With First at 3400 and Last at
        // 4DBF, the loop runs from 0x3400 to 0x4DBF inclusive.
        const char32_t from = name.ends_with(", Last>") ? rangeFirst : code;
        for (char32_t c = from; c <= code; ++c)
        {
            expected[c] = static_cast<C>(index);
        }
    }
    std::size_t wrong = 0;
    for (char32_t c = 0; c < 0x110000; ++c)
    {
        // The count goes up only on a mismatch, since && stops before it otherwise. Five code
        // points at most are named; the check after the loop gives the full number.
        if (GetUnicodeCategory(c) != expected[c] && ++wrong <= 5)
        {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
        }
    }
    EXPECT_EQ(wrong, 0u);
}

} // namespace
