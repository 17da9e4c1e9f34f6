// The hit's text without a network: escaping byte by byte, the query's order and rounding.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "framework/analytics/GoogleAnalytics.h"
#include "framework/library/CorvaneLibrary.h"

using namespace Corvane::GoogleAnalytics;

namespace
{

// Appends to a fresh string and checks the outcome against EscapedLength, so each test that goes
// through here also holds the length count and the writer to the same answer.
std::string Escaped(std::string_view text)
{
    std::string out;
    detail::AppendEscaped(out, text);
    EXPECT_EQ(out.size(), detail::EscapedLength(text));
    return out;
}

TEST(HitFormat, EveryByteIsEscapedByTheTable)
{
    // The 25 punctuation characters that are escaped, and the 7 that are not.
    const std::string punctuation = "!\"#$%&'+,/:;<=>?@[\\]^`{|}";
    // Guards the literal above: with 62 letters and digits, 7 kept characters and the space, these
    // 25 make up the 95 printable characters from 0x20 to 0x7E.
    ASSERT_EQ(punctuation.size(), 25u);
    const std::string kept = "()*-._~";
    for (int b = 0; b < 256; ++b)
    {
        const char c = static_cast<char>(b);
        // The count constructor makes a one-byte text even for byte 0, which a C string would turn
        // into an empty one.
        const std::string text(1, c);
        const bool alphanumeric = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        std::string expected;
        // The space has to come first: it is in neither list, so it would fail the assertion in
        // the last branch.
        if (b == ' ')
        {
            expected = "+";
        }
        else if (alphanumeric || kept.find(c) != std::string::npos)
        {
            expected = text;
        }
        else
        {
            ASSERT_TRUE(b < 0x20 || b > 0x7E || punctuation.find(c) != std::string::npos) << b;
            static constexpr char kHex[] = "0123456789abcdef";
            // The digits come from the int, since a char above 0x7F may be negative. Byte 43, the
            // plus sign, gives 43 / 16 = 2 and 43 % 16 = 11, so "%2b" in lower case.
            expected = {'%', kHex[b / 16], kHex[b % 16]};
        }
        EXPECT_EQ(Escaped(text), expected) << "byte " << b;
    }
    EXPECT_EQ(Escaped("Roof & Walls"), "Roof+%26+Walls");
    // The literal is split after \xBC because a hex escape takes every hex digit that follows, and
    // would swallow the "be" of "ber".
    EXPECT_EQ(Escaped("Dachstuhl \xC3\xBC"
                      "ber 2 \xE2\x82\xAC"),
              "Dachstuhl+%c3%bcber+2+%e2%82%ac");
    EXPECT_EQ(Escaped(punctuation),
              "%21%22%23%24%25%26%27%2b%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d");
    EXPECT_EQ(Escaped(""), "");
}

TEST(HitFormat, TheQueryKeepsItsOrderAndOnlyTheEventValuesAreEscaped)
{
    // The address and the tid pass through raw, space and ampersand included, while the slash in
    // the label becomes %2f.
    EXPECT_EQ(detail::BuildHitUrl("https://localhost:8443/collect", "UA-9 x&y", "Page", "Time Spent On Page",
                                  "a/b", "-12"),
              "https://localhost:8443/collect?v=1&tid=UA-9 x&y&cid=Android&t=event&ec=Page"
              "&ea=Time+Spent+On+Page&el=a%2fb&ev=-12");
    // Empty values keep their keys, so the query has the same eight fields whatever is passed.
    EXPECT_EQ(detail::BuildHitUrl("/collect", "", "App", "Seen", "", "0"),
              "/collect?v=1&tid=&cid=Android&t=event&ec=App&ea=Seen&el=&ev=0");
}

TEST(HitFormat, PageTimesRoundHalfToEven)
{
    // The halves are exact in a float, so they are true ties: 12.5 goes down to 12 and 13.5 up to
    // 14. NaN gives 0, and the infinities land on the ends of the int64 range.
    const std::pair<float, std::int64_t> cases[] = {
        {12.5f, 12},
        {13.5f, 14},
        {0.5f, 0},
        {1.5f, 2},
        {12.49f, 12},
        {12.51f, 13},
        {-2.5f, -2},
        {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int64_t>::max()},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& [seconds, rounded] : cases)
    {
        EXPECT_EQ(detail::RoundSeconds(seconds), rounded) << seconds;
    }
}

TEST(HitFormat, FormsAreEncodedLikeHitValues)
{
    EXPECT_EQ(CorvaneLibrary::EncodeForm({{"v", "1"}}), "v=1");
    // Keys are escaped as well as values; a raw "k=1" would be read as key "k" with a value
    // starting at "1".
    EXPECT_EQ(CorvaneLibrary::EncodeForm({{"name", "Roof & Walls"}, {"k=1", "\xC3\xA9"}}),
              "name=Roof+%26+Walls&k%3d1=%c3%a9");
    EXPECT_EQ(CorvaneLibrary::EncodeForm({}), "");
}

} // namespace
