#include <gtest/gtest.h>

#include "platform/core/UnicodeCategory.h"

using Platform::GetUnicodeCategory;
using C = Platform::UnicodeCategory;

namespace
{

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
        EXPECT_EQ(GetUnicodeCategory(c.codePoint), c.category)
            << std::hex << static_cast<std::uint32_t>(c.codePoint);
    }
}

} // namespace
