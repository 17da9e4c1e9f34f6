/*
 * Pins down the exact results of the CorvaneLibrary helpers for arrays, shuffling, numbers, bits,
 * rectangles and text. The helpers are called through the class, without an instance, so most
 * tests simply pass literals and compare what comes back. Shuffling is the exception: it draws
 * from the generator held by the fixture's world, so that test seeds the generator before each
 * call whose order it checks. The text tests lean on tables of cases and count in UTF-16 code
 * units, although the strings themselves are UTF-8.
 */
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/library/CorvaneLibrary.h"
#include "platform/core/Utf16.h"
#include "platform/ui/TextMetrics.h"
#include "support/Fixture.h"

using namespace Platform;
using L = CorvaneLibrary;

namespace
{

TEST(CorvaneLibraryArrays, AddAndRemoveMakeNewArraysAndLeaveTheInputAlone)
{
    const std::vector<std::int32_t> input{5, 6, 7};
    EXPECT_EQ(L::RemoveFromIntArray(1, input), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(L::RemoveFromIntArray(2, input), (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(L::RemoveFromIntArray(0, input), (std::vector<std::int32_t>{6, 7}));
    EXPECT_EQ(L::AddToIntArray(8, input), (std::vector<std::int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(input, (std::vector<std::int32_t>{5, 6, 7}));

    EXPECT_EQ(L::AddToBoolArray(true, {}), (std::vector<bool>{true}));
    EXPECT_EQ(L::RemoveFromBoolArray(0, {true, false}), (std::vector<bool>{false}));
    EXPECT_EQ(L::AddToFloatArray(2.5f, {1.0f}), (std::vector<float>{1.0f, 2.5f}));
    EXPECT_EQ(L::RemoveFromFloatArray(1, {1.0f, 2.5f}), (std::vector<float>{1.0f}));
    EXPECT_EQ(L::AddToStringArray("b", {"a"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(L::RemoveFromStringArray(0, {"a", "b"}), (std::vector<std::string>{"b"}));

    // The index 3 is one past the end of a three-element array, so it marks the boundary; -1 and
    // INT_MAX cover a negative and a huge index.
    for (std::int32_t bad : {-1, 3, INT_MAX})
    {
        EXPECT_THROW(L::RemoveFromIntArray(bad, input), std::out_of_range) << bad;
    }
    EXPECT_THROW(L::RemoveFromStringArray(0, {}), std::out_of_range);

    // The element type is spelled out because a braced list gives template deduction nothing to
    // work with.
    EXPECT_TRUE(L::ArrayContains<std::string>({"a", "b"}, "b"));
    EXPECT_FALSE(L::ArrayContains<std::string>({"a", "b"}, "c"));
    EXPECT_FALSE(L::ArrayContains<std::int32_t>({}, 0));
}

class CorvaneLibraryRandom : public TestSupport::WorldFixture
{
};

TEST_F(CorvaneLibraryRandom, ShuffleSwapsFromTheBackWithTheSharedGenerator)
{
    EXPECT_TRUE(L::GetRandomisedIndices(0).empty());
    EXPECT_EQ(L::GetRandomisedIndices(1), (std::vector<std::int32_t>{0}));
    EXPECT_THROW(L::GetRandomisedIndices(-1), std::invalid_argument);

    // The same seed on the shared generator gives the same order; the reference draws r in
    // [0, n) for n = length .. 2 and swaps n-1 with r.
    world.GetRandom().InitState(1234);
    std::vector<std::string> shuffled{"a", "b", "c", "d", "e", "f", "g", "h"};
    L::Shuffle(shuffled);
    // A separate generator with the same seed replays the draws without advancing the world's
    // generator, which is still needed for the check on the next draw.
    Random reference(1234);
    std::vector<std::string> expected{"a", "b", "c", "d", "e", "f", "g", "h"};
    // n runs from 8 down to 2. Range leaves out its upper bound, so r can equal n-1, and the
    // element then stays where it is.
    for (int n = 8; n > 1; --n)
    {
        std::swap(expected[static_cast<std::size_t>(n - 1)],
                  expected[static_cast<std::size_t>(reference.Range(0, n))]);
    }
    EXPECT_EQ(shuffled, expected);
    // Rules out a seed whose swaps happen to restore the starting order, which would let a shuffle
    // that does nothing pass.
    EXPECT_NE(shuffled, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(world.GetRandom().NextUInt(), reference.NextUInt()); // exactly seven draws were taken

    world.GetRandom().InitState(99);
    std::vector<std::int32_t> indices = L::GetRandomisedIndices(50);
    // Seeding again rewinds the generator, so shuffling 0 to 49 by hand must take the same draws
    // as GetRandomisedIndices did.
    world.GetRandom().InitState(99);
    std::vector<std::int32_t> again(50);
    for (std::int32_t i = 0; i < 50; ++i)
    {
        again[static_cast<std::size_t>(i)] = i;
    }
    L::Shuffle(again);
    EXPECT_EQ(indices, again);
    // Sorting a copy and finding i at position i shows that the result is a permutation, with no
    // index lost or repeated.
    std::vector<std::int32_t> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t i = 0; i < 50; ++i)
    {
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
    }

    std::vector<int> single{7};
    L::Shuffle(single);
    EXPECT_EQ(single, std::vector<int>{7});
}

TEST(CorvaneLibraryNumbers, RoundingTruncationAndIntervals)
{
    // Digits past the requested place are cut off toward zero. Rounding to nearest would turn
    // 2.999 into 3.0, and flooring would turn -2.34 into -2.4.
    EXPECT_DOUBLE_EQ(L::RoundDouble(2.34, 1), 2.3);
    EXPECT_DOUBLE_EQ(L::RoundDouble(-2.34, 1), -2.3);
    EXPECT_DOUBLE_EQ(L::RoundDouble(2.999, 2), 2.99);
    EXPECT_DOUBLE_EQ(L::RoundDouble(7.9, 0), 7.0);
    EXPECT_FLOAT_EQ(L::RoundFloat(1.29f, 1), 1.2f);
    EXPECT_FLOAT_EQ(L::RoundFloat(-1.29f, 1), -1.2f);

    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Values beyond the 32-bit
    // range stop at INT_MAX or INT_MIN.
    const std::pair<double, std::int32_t> halves[] = {
        {2.5, 2}, {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0},        {2.4, 2},
        {2.6, 3}, {-2.4, -2}, {-2.6, -3}, {0.0, 0},   {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& [value, expected] : halves)
    {
        EXPECT_EQ(L::RoundDoubleToInt(value), expected) << value;
    }
    EXPECT_EQ(L::DoubleCeilingToInt(2.1), 3);
    EXPECT_EQ(L::DoubleCeilingToInt(-2.9), -2);
    EXPECT_EQ(L::DoubleFloorToInt(-2.1), -3);
    EXPECT_EQ(L::DoubleFloorToInt(2.9), 2);

    // The result is the multiple on the zero side: 7.5 / 2 is 3.75, cut to 3, which gives 6 and
    // not the closer 8.
    EXPECT_FLOAT_EQ(L::ClampToNearestInterval(7.5f, 2.0f), 6.0f);
    EXPECT_FLOAT_EQ(L::ClampToNearestInterval(-7.5f, 2.0f), -6.0f);
    // A factor outside 0 to 1 extrapolates: 1.5 goes half the distance past the end, and -0.5 goes
    // half the distance back before the start.
    EXPECT_FLOAT_EQ(L::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
    EXPECT_EQ(L::LerpUnclamped(Vec3(0.0f), Vec3(2.0f, 4.0f, -2.0f), -0.5f), Vec3(-1.0f, -2.0f, 1.0f));
}

// The values are one-based bit positions, not masks: Third = 3 selects the bit worth 4.
enum class Flags
{
    First = 1,
    Third = 3,
};

TEST(CorvaneLibraryNumbers, BitsAreNumberedFromOneAndIndicesWrap)
{
    EXPECT_TRUE(L::GetBitIsSet(4, 3));
    EXPECT_FALSE(L::GetBitIsSet(4, 2));
    // Bit 32 is the sign bit, the only one set in INT_MIN.
    EXPECT_TRUE(L::GetBitIsSet(INT_MIN, 32));
    EXPECT_TRUE(L::GetBitIsSet(1, 33)); // the shift count wraps
    EXPECT_TRUE(L::GetBitIsSet(4, Flags::Third));
    EXPECT_FALSE(L::GetBitIsSet(4, Flags::First));
    EXPECT_EQ(L::GetBitMask(1), 1);
    EXPECT_EQ(L::GetBitMask(4), 8);
    EXPECT_EQ(L::GetBitMask(32), INT_MIN);
    // Position 0 means a shift by -1, which wraps to 31 and lands on the sign bit.
    EXPECT_EQ(L::GetBitMask(0), INT_MIN);

    // Both bounds in the middle argument are exclusive, and the last argument is where the index
    // lands after wrapping. Going up from 4 reaches 5 and wraps to 0; going down from 0 reaches -1
    // and wraps to 9.
    EXPECT_EQ(L::GetNextValidIndex(4, 5, 0), 0);
    EXPECT_EQ(L::GetNextValidIndex(3, 5, 0), 4);
    EXPECT_EQ(L::GetPreviousValidIndex(0, -1, 9), 9);
    EXPECT_EQ(L::GetPreviousValidIndex(1, -1, 9), 0);
}

TEST(CorvaneLibraryRects, OffsetsAndScaling)
{
    // The offsets are multiplied by 2 first: x is 10 + 2, y is 20 - 4, the width is 100 - (1 + 3)
    // * 2 = 92 and the height is 50 - (2 + 4) * 2 = 38.
    const Rect r =
        L::GetRectWithOffsets(Offsets(1.0f, 2.0f, 3.0f, 4.0f), 2.0f, {10.0f, 20.0f, 100.0f, 50.0f});
    EXPECT_EQ(r, (Rect{12.0f, 16.0f, 92.0f, 38.0f}));
    EXPECT_EQ(L::GetScaledRect(0.5f, {2.0f, 4.0f, 6.0f, 8.0f}), (Rect{1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST(CorvaneLibraryText, ParsingLaunchArguments)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* name;
        // Chooses the part that is searched: the rows with true find values after the question
        // mark, the rows with false between the scheme and the question mark.
        bool json;
        // An empty optional also means that m_IsValidResult must be false.
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {{"app://id=42&x=1"}, "id=", false, "42"},
        {{"app://id=42&x=1"}, "x=", false, "1"}, // the joined text's line break is not counted
        {{"app://id=42&x=1"}, "y=", false, std::nullopt},
        {{"app://id=1&id=2"}, "id=", false, "2"},                  // the last match wins
        {{"app://id=&x=1"}, "id=", false, std::nullopt},           // an empty value is no value
        {{"app://id=7?x=1&y=2"}, "x=", false, std::nullopt},       // the query is not scanned
        {{"app://name=Zo\xc3\xab"}, "name=", false, "Zo\xc3\xab"}, // code units, not bytes
        {{"app://id=9"}, "id=", true, std::nullopt},
        {{"open?id=5&y=2"}, "id=", true, "5"},
        {{"open?id=5&y=2"}, "y=", true, "2"},
        {{"noscheme", "id=3"}, "id=", false, std::nullopt},
        {{}, "id=", false, std::nullopt},
    };
    for (const Case& c : cases)
    {
        const ArgResult result = L::ParseParameterFromArguments(c.arguments, c.name, c.json);
        // The last row has no arguments, so the message must not index the list without checking.
        EXPECT_EQ(result.m_Value, c.value) << c.name << " in " << (c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(result.m_IsValidResult, c.value.has_value()) << c.name;
    }

    // Letters, digits, symbols and punctuation count; spaces, line breaks, controls, format
    // characters and combining marks are skipped but do not end the count.
    const struct
    {
        const char* text;
        // The number of units counted, not the span they cover: "4 2" followed by a line break
        // counts 2.
        std::int32_t length;
    } lengths[] = {
        {"id=4 2\n", 2},
        {"id=\xf0\x9f\x98\x80", 0}, // the halves of a pair are not letters
        {"id=\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",
         4},                         // U+094D, U+0947 are marks
        {"id=e\xcc\x81\xc3\xa9", 2}, // e + U+0301, precomposed e-acute
        {"id=a\xc2\xa0"
         "b\xe2\x80\x8b"
         "c\xc2\xad",
         3}, // no-break space, zero width space, soft hyphen
        {"id=\xe2\x82\xac\xc2\xab\xe4\xb8\x80\xea\xb0\x80",
         4},                                // euro sign, guillemet, CJK and Hangul letters
        {"id=\xee\x80\x80\xef\xbf\xbe", 0}, // private use, a noncharacter
    };
    for (const auto& c : lengths)
    {
        // Each text starts with "id=", so offset 3 is the first unit of the value.
        EXPECT_EQ(L::GetValueLength(c.text, 3), c.length) << c.text;
    }
    EXPECT_EQ(L::GetArgResult("id=42", 3, 2).m_Value, "42");
}

TEST(CorvaneLibraryText, ClippingCountsCodeUnits)
{
    struct Case
    {
        const char* text;
        // These are compared with the maximum size: a width over 100 is too wide, a height over 10
        // too tall.
        float preferredWidth, preferredHeight;
        const char* indicator;
        // The limit includes the indicator. With 6 and a one-unit indicator 5 units remain: a, b,
        // the two halves of the emoji, and c. With 4, the third unit would be half of the pair, so
        // only "ab" stays.
        std::int32_t characters;
        const char* expected;
    };
    // The maximum size is 100 x 10 throughout.
    const Case cases[] = {
        {"Hello\nWorld", 50.0f, 20.0f, "...", 9, "Hello..."},
        {"H\nWorld", 50.0f, 20.0f, "...", 9, "..."},
        {"Hello", 50.0f, 20.0f, "...", 9, "Hello..."},         // too tall but short: the indicator is added
        {"Hello World", 200.0f, 5.0f, "...", 8, "Hello..."},   // too wide: cut to 8 - 3
        {"Hi", 200.0f, 5.0f, "...", 8, "Hi..."},               // too wide, nothing cut, indicator added
        {"Hello World", 50.0f, 5.0f, "...", 8, "Hello World"}, // fits
        {"ab\xf0\x9f\x98\x80"
         "cd",
         200.0f, 5.0f, ".", 6,
         "ab\xf0\x9f\x98\x80"
         "c."},
        {"ab\xf0\x9f\x98\x80"
         "cd",
         200.0f, 5.0f, ".", 4, "ab."},              // a pair is never split
        {"Hello", 200.0f, 5.0f, "....", 2, "...."}, // more indicator than room: nothing kept
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(L::ClipStringToLength(c.text, c.preferredWidth, c.preferredHeight, 100.0f, 10.0f,
                                        c.indicator, c.characters),
                  c.expected)
            << c.text;
    }

    // With the toolkit's metrics: two lines at size 10 are 24 high, over a 14-high label.
    const Vec2 size = MeasureText("Hello\nWorld", 10.0f);
    EXPECT_EQ(size, Vec2(25.0f, 24.0f));
    EXPECT_EQ(L::ClipStringToLength("Hello\nWorld", size.x, size.y, 100.0f, 14.0f, "...", 9), "Hello...");
    // Eight bytes make five units: Z, o and the accented e take one each, the emoji two.
    EXPECT_EQ(Utf16Length("Zo\xc3\xab\xf0\x9f\x98\x80"), 5u);
    EXPECT_THROW(Utf16Length("\xff"), std::invalid_argument);
}

TEST(CorvaneLibraryText, CheckSubstringAtACodeUnitOffset)
{
    EXPECT_TRUE(L::CheckSubstring("hello", "ll", 2));
    EXPECT_FALSE(L::CheckSubstring("hello", "lo", 4)); // one unit left
    EXPECT_FALSE(L::CheckSubstring("hello", "el", 2));
    // An empty substring matches at the very end, offset 5, but not beyond it at 6.
    EXPECT_TRUE(L::CheckSubstring("hello", "", 5));
    EXPECT_FALSE(L::CheckSubstring("hello", "h", -1));
    EXPECT_FALSE(L::CheckSubstring("hello", "", 6));
    // The accented e takes two bytes but one unit, so the exclamation mark is at unit 3 and byte
    // 4.
    EXPECT_TRUE(L::CheckSubstring("Zo\xc3\xab!", "!", 3));
}

} // namespace
