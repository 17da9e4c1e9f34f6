// The JSON reader and writer against the document library's own parse and dump: the same text
// for every document, the same documents (and number kinds) for every text, the same texts
// refused.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/reflect/JsonText.h"

namespace JsonTextTests
{

using Platform::Json;
using Platform::JsonTextError;
using Platform::JsonWriteError;
using Platform::ParseJsonText;
using Platform::WriteJsonText;

// Equal with the same kinds throughout: 1 unsigned is not 1 signed, doubles bit for bit (-0.0
// is not 0.0), keys in the same order.
::testing::AssertionResult Same(const Json& a, const Json& b, const std::string& path = "")
{
    // The library's == treats numbers of different kinds as equal, such as 1 and 1.0, so the kinds
    // are compared first. From here on, what is_object and its like say of a also holds for b.
    if (a.type() != b.type())
    {
        return ::testing::AssertionFailure()
               << "at '" << path << "': " << a.type_name() << " (" << static_cast<int>(a.type()) << ") vs "
               << b.type_name() << " (" << static_cast<int>(b.type()) << ")";
    }
    // Containers are walked by hand because the library's == would apply its looser number
    // comparison to their elements.
    if (a.is_object() || a.is_array())
    {
        if (a.size() != b.size())
        {
            return ::testing::AssertionFailure() << "at '" << path << "': sizes differ";
        }
        auto ia = a.begin();
        auto ib = b.begin();
        // The sizes are equal, so ib reaches its end together with ia.
        for (std::size_t i = 0; ia != a.end(); ++ia, ++ib, ++i)
        {
            // Only an object's iterator has a key; the library throws if key() is called on an
            // array's, so is_object is tested first.
            if (a.is_object() && ia.key() != ib.key())
            {
                return ::testing::AssertionFailure() << "at '" << path << "': key " << i << " differs";
            }
            // The path grows by a key or an index at each level, so a difference in the third
            // element of the array under "a" is reported at '/a/2'.
            auto member = Same(*ia, *ib, path + "/" + (a.is_object() ? ia.key() : std::to_string(i)));
            if (!member)
            {
                return member;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float())
    {
        // Compared as bits, because == would take -0.0 for 0.0 and find a NaN unequal to itself.
        if (std::bit_cast<std::uint64_t>(a.get<double>()) != std::bit_cast<std::uint64_t>(b.get<double>()))
        {
            return ::testing::AssertionFailure() << "at '" << path << "': doubles differ";
        }
        return ::testing::AssertionSuccess();
    }
    if (a != b)
    {
        return ::testing::AssertionFailure() << "at '" << path << "': values differ";
    }
    return ::testing::AssertionSuccess();
}

// Both writers, every layout.
void ExpectWrittenAsTheLibraryDoes(const Json& document)
{
    // An indent of -1 puts the whole document on one line, while 0 still breaks lines but indents
    // nothing, so the two are separate layouts.
    for (const int indent : {-1, 0, 1, 2, 4})
    {
        EXPECT_EQ(WriteJsonText(document, indent), document.dump(indent)) << "indent " << indent;
    }
}

// Both readers: the same document, or both refuse the text.
void ExpectReadAsTheLibraryDoes(const std::string& text)
{
    Json expected;
    bool libraryRefuses = false;
    try
    {
        // The library goes first so that its verdict is known whichever way the other reader
        // decides. The base exception class is caught because refusals have more than one type: a
        // syntax error is a parse_error, but 1e400 is an out_of_range.
        expected = Json::parse(text);
    }
    catch (const Json::exception&)
    {
        libraryRefuses = true;
    }
    try
    {
        const Json read = ParseJsonText(text);
        EXPECT_FALSE(libraryRefuses) << "read what the library refuses: " << text;
        EXPECT_TRUE(Same(read, expected)) << text;
    }
    catch (const JsonTextError& e)
    {
        // Only JsonTextError counts as a refusal. An exception of another type leaves this
        // function and fails the test.
        EXPECT_TRUE(libraryRefuses) << "refused what the library reads: " << text << "\n" << e.what();
    }
}

double FromBits(std::uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

// Doubles of every kind: any bit pattern (NaN and the infinities too), denormals, integral
// values near 2^53, short decimals, neighbours of powers of two and ten.
double RandomDouble(std::mt19937_64& random)
{
    switch (random() % 6)
    {
    case 0:
        return FromBits(random());
    case 1:
        // The mask keeps the 52 fraction bits and clears the sign and exponent, which leaves a
        // positive denormal or, if the bits are all clear, zero.
        return FromBits(random() & ((std::uint64_t{1} << 52) - 1)); // denormal
    case 2:
        // Magnitudes from 2^53 - 999 to 2^53, all of which a double holds exactly.
        return static_cast<double>((std::uint64_t{1} << 53) - random() % 1000) * (random() % 2 ? -1 : 1);
    case 3:
        // Up to five digits divided by a power of ten from 10^0 to 10^24: 12345 and 3 give 12.345.
        return static_cast<double>(random() % 100000) / std::pow(10.0, static_cast<double>(random() % 25));
    case 4:
    {
        // Exponents run from -1074, the smallest denormal, to 1023, the largest power of two a
        // double can hold. The cast to int comes before the subtraction, which would wrap around
        // in unsigned arithmetic.
        const double power = std::ldexp(1.0, static_cast<int>(random() % 2098) - 1074);
        // 2^1023 is about 8.99e307, still below 1e308, so the second call steps upwards for every
        // power drawn here.
        return random() % 2 ? std::nextafter(power, 0.0) : std::nextafter(power, 1e308);
    }
    default:
        // Exponents run from -323 to 316. Those from 309 on overflow to infinity, which the writer
        // has to handle as well.
        return std::pow(10.0, static_cast<double>(static_cast<int>(random() % 640) - 323));
    }
}

// Strings of quotes, backslashes, control characters, DEL, multi-byte UTF-8 and NUL.
std::string RandomString(std::mt19937_64& random)
{
    // Each piece is a complete UTF-8 sequence, so any concatenation is valid text. A backslash
    // followed by "u" imitates an escape that must not be taken for one. The NUL piece is built by
    // length, because a literal "\0" would convert to an empty string.
    static const std::string pieces[] = {"a",
                                         "Z",
                                         "\"",
                                         "\\",
                                         "/",
                                         " ",
                                         "\x01",
                                         "\x1f",
                                         "\x7f",
                                         "\n",
                                         "\t",
                                         "\b",
                                         "u",
                                         "\xC3\xA9",
                                         "\xE2\x82\xAC",
                                         "\xF0\x9F\x98\x80",
                                         std::string(1, '\0'),
                                         "\xEF\xBB\xBF",
                                         "\r",
                                         "\f"};
    std::string text;
    // Zero to seven pieces, so empty strings, and with them empty object keys, occur too.
    const std::size_t length = random() % 8;
    for (std::size_t i = 0; i < length; ++i)
    {
        text += pieces[random() % std::size(pieces)];
    }
    return text;
}

// Each level of nesting passes on depth - 1. At depth 0 only kinds 0 to 6 can be drawn, which are
// the scalars, so the recursion ends.
Json RandomDocument(std::mt19937_64& random, int depth)
{
    const unsigned kind = static_cast<unsigned>(random() % (depth > 0 ? 9 : 7));
    switch (kind)
    {
    case 0:
        return nullptr;
    case 1:
        return random() % 2 == 0;
    case 2:
    {
        // The ends of the signed range and the values around zero, which a uniform 64-bit draw
        // would hardly ever hit.
        static const std::int64_t edges[] = {std::numeric_limits<std::int64_t>::min(), -1, 0,
                                             std::numeric_limits<std::int64_t>::max()};
        return random() % 2 ? edges[random() % 4] : static_cast<std::int64_t>(random());
    }
    case 3:
        // Both operands are unsigned, so the value is stored as the library's unsigned kind,
        // unlike the signed case above.
        return random() % 2 ? std::numeric_limits<std::uint64_t>::max() : random();
    case 4:
    // Two of the kinds lead here, so doubles are drawn twice as often as any other scalar.
    case 5:
        return RandomDouble(random);
    case 6:
        return RandomString(random);
    case 7:
    {
        Json array = Json::array();
        for (std::size_t n = random() % 5; n > 0; --n)
        {
            array.push_back(RandomDocument(random, depth - 1));
        }
        return array;
    }
    default:
    {
        Json object = Json::object();
        for (std::size_t n = random() % 5; n > 0; --n)
        {
            // A repeated key overwrites the earlier member, so the object can end up with fewer
            // members than n counted.
            object[RandomString(random)] = RandomDocument(random, depth - 1);
        }
        return object;
    }
    }
}

TEST(JsonWrite, TrickyDocumentsAreWrittenAsTheLibraryWritesThem)
{
    std::string controls;
    // Appended one at a time because the first of the 32 characters is NUL, which would end a
    // string literal passed without a length.
    for (char c = 0; c < 0x20; ++c)
    {
        controls += c;
    }
    // The doubles sit at places where digits or layout change. 1e-4 and 1e-5 lie on either side of
    // the library's switch from plain decimals to an exponent, 5e-324 is the smallest denormal,
    // and 9007199254740993.0 is 2^53 + 1, which rounds to 9007199254740992. NaN and the infinities
    // have no JSON form and become null.
    const Json documents[] = {
        nullptr,
        true,
        Json::array(),
        Json::object(),
        Json::array({Json::array(), Json::object(), Json::array({Json::object()})}),
        Json::parse(R"({"a":{"b":[1,{"c":[]}],"d":{}},"e":"f"})"),
        controls + "\x7f \"quoted\" back\\slash /slash",
        "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 kept as UTF-8",
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::uint64_t>::max(),
        -1,
        0u,
        Json::array({1.0,
                     0.1,
                     1e21,
                     1e-5,
                     1e-4,
                     123456789012345.0,
                     1e15,
                     1e16,
                     -0.0,
                     0.0,
                     1e23,
                     5e-324,
                     1.7976931348623157e308,
                     2.2250738585072014e-308,
                     0.30000000000000004,
                     100.0,
                     1e100,
                     -1.25e-7,
                     9007199254740993.0,
                     std::nan(""),
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}),
        Json::binary({1, 2, 255}),
        Json::binary({}, 7),
        Json::object({{"bytes", Json::binary({0, 9}, 200)}, {"then", Json::array({Json::binary({})})}}),
    };
    for (const Json& document : documents)
    {
        // Names the document in a failure, as the helper's own message gives only the indent.
        SCOPED_TRACE(document.dump());
        ExpectWrittenAsTheLibraryDoes(document);
    }
}

TEST(JsonWrite, DoublesOfEveryExponentAreWrittenAsTheLibraryWritesThemAndReadBack)
{
    // The seed is fixed and the standard defines this generator's output, so the sequence of draws
    // is the same in every run.
    std::mt19937_64 random(20261224);
    int mismatches = 0;
    // Gives up after ten mismatches, so that a systematic error does not flood the log with 100000
    // reports.
    for (int i = 0; i < 100000 && mismatches < 10; ++i)
    {
        const double value = RandomDouble(random);
        const Json document = value;
        const std::string text = WriteJsonText(document);
        if (text != document.dump())
        {
            ++mismatches;
            ADD_FAILURE() << std::bit_cast<std::uint64_t>(value) << ": " << text << " vs " << document.dump();
        }
        // NaN and the infinities are written as null, from which no double can be read back.
        if (std::isfinite(value))
        {
            // Compared as bits, so that a lost sign of zero or an error in the last digit shows.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ParseJsonText(text).get<double>()),
                      std::bit_cast<std::uint64_t>(value))
                << text;
        }
    }
}

TEST(JsonWrite, RandomDocumentsAreWrittenAndReadAsTheLibraryDoes)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i)
    {
        const Json document = RandomDocument(random, 4);
        ExpectWrittenAsTheLibraryDoes(document);
        // The two readers are compared with each other on the written text, not with the document,
        // because writing loses kinds: a signed 5 is read back as unsigned and a NaN as null.
        ExpectReadAsTheLibraryDoes(WriteJsonText(document));
        // The indented layout also takes the reader through line breaks and spaces between tokens.
        ExpectReadAsTheLibraryDoes(WriteJsonText(document, 2));
        // The helpers record failures without stopping the test, so this ends it at the first
        // failing document and prints that one.
        if (HasFailure())
        {
            FAIL() << "document " << i << ": " << document.dump();
        }
    }
}

TEST(JsonWrite, TextThatIsNotUtf8IsRefusedWithWhereItIs)
{
    // In the second case 0xC3 opens a two-byte sequence that 0x28 can't continue, so the lead byte
    // is reported. In the third, ED A0 80 would encode a surrogate, which UTF-8 forbids. A bad key
    // is located by the object that holds it, and the path is written as a JSON Pointer, with '/'
    // as ~1 and '~' as ~0: "a/b~" becomes a~1b~0.
    const struct
    {
        Json document;
        std::string message;
    } cases[] = {
        {std::string("ab\xFF"), "invalid UTF-8 byte 0xFF at index 2 of the string at the top"},
        {Json::object({{"a", Json::array({1, "ok", "\xC3\x28"})}}),
         "invalid UTF-8 byte 0xC3 at index 0 of the string at /a/2"},
        {Json::object({{"a/b~", Json::object({{"\xED\xA0\x80", 1}})}}),
         "invalid UTF-8 byte 0xED at index 0 of a key in the object at /a~1b~0"},
    };
    for (const auto& c : cases)
    {
        try
        {
            (void)WriteJsonText(c.document, 2);
            ADD_FAILURE() << "no error for " << c.message;
        }
        catch (const JsonWriteError& e)
        {
            // c.message is a std::string, so this compares the characters and not two pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(JsonRead, TextsAreReadOrRefusedAsTheLibraryDoes)
{
    // The two group labels only guide the reader: the helper takes the library's verdict for each
    // text and does not check the group. Neighbouring numbers straddle the limits of the integer
    // kinds: 18446744073709551615 still fits the unsigned kind, while one more becomes a double.
    // 1e-400 underflows to zero and is read, but 1e400 overflows and is refused.
    const char* texts[] = {
        // accepted
        "0", "-0", "-0.0", "1E+2", "1e-2", "-1.0E-0", "1.5e3", "18446744073709551615", "18446744073709551616",
        "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890", "1e-400",
        " \t\r\n[1,\n2] \n", "\xEF\xBB\xBF[1]", R"({"a":1,"b":3,"a":[2]})", R"({"":{"":[]}})",
        R"(["\u0000","\uD83D\uDE00","\u00e9\u00E9"])", R"("\"\\\/\b\f\n\r\t")", "\"\xF4\x8F\xBF\xBF\"",
        "\"\xEF\xBF\xBF\"", "true", "false", "null",
        // refused
        "", " ", "[1,]", "{\"a\":1,}", "01", "-01", "1.", ".5", "1e", "1e+", "+1", "-", "tru", "nul", "NaN",
        "Infinity", "-Infinity", "[1] x", "[1][2]", "{1:2}", "{\"a\" 1}", "[1 2]", "'a'", "\"\\x\"",
        "\"\\u12\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"a\x01\"", "\"a\n\"",
        "\"\xED\xA0\x80\"", "\"\xC0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"", "\"\xFF\"", "\"abc", "[",
        "{\"a\":", "\xEF\xBB", "// c\n1", "/* c */ 1", "[1,2", "1e400", "-1e400", "{\"a\":1 \"b\":2}"};
    for (const char* text : texts)
    {
        ExpectReadAsTheLibraryDoes(text);
    }
    // The lengths are passed explicitly, since a text built from the bare literal would stop at
    // the NUL. For the same reason these texts can't be in the array above.
    ExpectReadAsTheLibraryDoes(std::string("\"a\0\"", 4));
    ExpectReadAsTheLibraryDoes(std::string("[1,\0]", 5));
    // The library takes a NUL byte for the end of the text and ignores what follows; here it is
    // text after the document like any other.
    EXPECT_THROW((void)ParseJsonText(std::string("[1]\0[2]", 7)), JsonTextError);
}

TEST(JsonRead, DamagedTextsAreRefusedOrReadAsTheLibraryDoes)
{
    std::mt19937_64 random(99);
    static const char bytes[] = "[]{},:\"\\-+.eE0123456789 \ntfnu/\x01\x7f\xC3\xA9\xED\xFF";
    for (int i = 0; i < 20000; ++i)
    {
        std::string text = WriteJsonText(RandomDocument(random, 3), random() % 2 ? -1 : 1);
        // One to three edits. The loop also stops once the text is empty, as a single "0" is after
        // an erase, because the modulo below would then divide by zero.
        for (std::size_t edits = 1 + random() % 3; edits > 0 && !text.empty(); --edits)
        {
            const std::size_t at = random() % text.size();
            // The - 1 leaves out the literal's terminating NUL. The two readers differ on a NUL
            // after the document, so inserting one could fail the comparison.
            const char byte = bytes[random() % (sizeof bytes - 1)];
            // Erasing, inserting or overwriting a single byte can split an escape or a multi-byte
            // character, but it can also leave valid JSON. The helper accepts either outcome as
            // long as both readers agree.
            switch (random() % 3)
            {
            case 0:
                text.erase(at, 1);
                break;
            case 1:
                text.insert(at, 1, byte);
                break;
            default:
                text[at] = byte;
                break;
            }
        }
        ExpectReadAsTheLibraryDoes(text);
        // Stops at the first disagreement; the helper has already printed the text itself.
        if (HasFailure())
        {
            FAIL() << "text " << i;
        }
    }
}

TEST(JsonRead, ErrorsSayWhatWasExpectedWhatWasFoundAndWhere)
{
    const struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "malformed JSON: parse error at line 1, column 1: expected a value, found the end of the text"},
        {"{\n  \"objects\": [\n", "malformed JSON: parse error at line 3, column 1: expected a value, "
                                  "found the end of the text"},
        {"[1,]", "malformed JSON: parse error at line 1, column 4: expected a value, found ']'"},
        {"[1\n 2]", "malformed JSON: parse error at line 2, column 2: expected ',' or ']' after an array "
                    "element, found '2'"},
        {"{\"a\" 1}", "malformed JSON: parse error at line 1, column 6: expected ':' after the object key, "
                      "found '1'"},
        {"{\"a\":1,}", "malformed JSON: parse error at line 1, column 8: expected a string as the object "
                       "key, found '}'"},
        {"{\"a\":1]", "malformed JSON: parse error at line 1, column 7: expected ',' or '}' after an object "
                      "member, found ']'"},
        {"[1] x", "malformed JSON: parse error at line 1, column 5: expected the end of the text, found 'x'"},
        {"[01]", "malformed JSON: parse error at line 1, column 3: invalid number; a leading zero must not "
                 "be followed by a digit"},
        {"-x", "malformed JSON: parse error at line 1, column 2: invalid number; expected a digit after "
               "'-', found 'x'"},
        {"[1.]", "malformed JSON: parse error at line 1, column 4: invalid number; expected a digit after "
                 "'.', found ']'"},
        {"1e+", "malformed JSON: parse error at line 1, column 4: invalid number; expected a digit in the "
                "exponent, found the end of the text"},
        {"[tru]", "malformed JSON: parse error at line 1, column 2: invalid literal; expected 'true'"},
        {"[NaN]", "malformed JSON: parse error at line 1, column 2: expected a value, found 'N'"},
        {"  [1e400]", "malformed JSON: number overflow parsing '1e400' at line 1, column 4"},
        {"\"a\tb\"", "malformed JSON: parse error at line 1, column 3: invalid string; control character "
                     "U+0009 must be escaped"},
        {"\"\\x\"",
         "malformed JSON: parse error at line 1, column 3: invalid string; expected one of \" \\ / "
         "b f n r t u after a backslash, found 'x'"},
        {"\"\\u00G0\"", "malformed JSON: parse error at line 1, column 2: invalid string; '\\u' must be "
                        "followed by 4 hex digits"},
        {"[\"\\uDC00\"]", "malformed JSON: parse error at line 1, column 3: invalid string; the low "
                          "surrogate \\uDC00 must follow a high surrogate"},
        {"\"\\ud800x\"", "malformed JSON: parse error at line 1, column 2: invalid string; the high "
                         "surrogate \\ud800 must be followed by a low surrogate \\uDC00..\\uDFFF"},
        {"\"ok \xC3\x28\"", "malformed JSON: parse error at line 1, column 5: invalid string; ill-formed "
                            "UTF-8 at byte 0xC3"},
        {"[\"abc", "malformed JSON: parse error at line 1, column 6: invalid string; missing the closing "
                   "quote of the string opened at line 1, column 2"},
        {"\xEF\xBB\xBF[,", "malformed JSON: parse error at line 1, column 2: expected a value, found ','"},
    };
    for (const auto& c : cases)
    {
        try
        {
            (void)ParseJsonText(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        }
        catch (const JsonTextError& e)
        {
            // The whole message is compared, so any change of wording in the reader has to be
            // repeated in the table.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(JsonRead, NestingIsBoundedWhereTheTextGoesTooDeep)
{
    // nested(3) is "[[[]]]": the innermost empty array counts as a level of its own.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Exactly 512 levels are still accepted by default. Written compactly they are 512 opening and
    // 512 closing brackets, hence 1024 characters.
    EXPECT_EQ(ParseJsonText(nested(512)).dump().size(), 1024u);
    // Objects and arrays count alike: object, array and object make three levels, just within the
    // limit passed.
    EXPECT_EQ(ParseJsonText("{\"a\":[{}]}", 3).dump(), "{\"a\":[{}]}");
    // The position is that of the first bracket beyond the limit. In the third case the brackets
    // inside the string do not count, so with a limit of 2 the arrays at columns 1 and 10 are
    // allowed and the one at column 11 is refused.
    const struct
    {
        std::string text;
        std::size_t maxDepth;
        std::string message;
    } cases[] = {
        {nested(513), Platform::kMaxJsonDepth, "JSON nested deeper than 512 levels at line 1, column 513"},
        {"{\"a\":\n [{\"b\": []}]}", 3, "JSON nested deeper than 3 levels at line 2, column 9"},
        {"[\"[[[[\", [[]]]", 2, "JSON nested deeper than 2 levels at line 1, column 11"},
        // What is wrong before the depth is reached is reported first.
        {"[1 " + nested(100000), Platform::kMaxJsonDepth,
         "malformed JSON: parse error at line 1, column 4: expected ',' or ']' after an array element, "
         "found '['"},
    };
    for (const auto& c : cases)
    {
        try
        {
            (void)ParseJsonText(c.text, c.maxDepth);
            ADD_FAILURE() << "no error for " << c.message;
        }
        catch (const JsonTextError& e)
        {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

} // namespace JsonTextTests
