/*
 * Reads enumerations from JSON and writes them back through ReadValue and WriteValue, for
 * underlying types from 8 to 64 bits, signed and unsigned. One helper makes the round trip with
 * guard bytes around the value; another collects the error text for members that do not exist. The
 * tests describe their enumerations to the TypeRegistry first, because the JSON holds member names
 * and not numbers.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/reflect/Codec.h"
#include "platform/reflect/TypeRegistry.h"

using namespace Platform;

namespace
{

enum class Tiny : std::int8_t
{
    // Negative, so the sign must survive: the same byte taken as unsigned would be 253.
    Below = -3,
    Above = 5,
};
enum class Byte : std::uint8_t
{
    Low = 1,
    // Above 127, so the same byte taken as signed would be -56.
    High = 200,
};
enum class Half : std::int16_t
{
    Deep = -30000,
    Shallow = 12,
};
enum class Wide : std::int64_t
{
    Near = -1,
    // Needs more than 32 bits; cut to 32 it would become 0.
    Far = 1LL << 40,
};
enum class Mask : std::uint16_t
{
    Left = 1,
    Top = 0x8000,
};

// An enumeration between two guard bytes: a codec that stores more bytes than the enumeration
// has overwrites a guard.
template <class E>
struct Guarded
{
    std::uint8_t before = 0xAB;
    // Starts as 0, which is no member of Tiny, Byte, Half or Wide, so a read that stored nothing
    // would be noticed for them.
    E value{};
    std::uint8_t after = 0xCD;
};

template <class E>
void ExpectRoundTrip(const char* authored, E expected, const char* context)
{
    SCOPED_TRACE(context);
    Guarded<E> guarded;
    ReadContext ctx("enum.json");
    const Json json = Json::parse(authored);
    ReadValue(guarded.value, json, ctx);
    EXPECT_EQ(guarded.value, expected);
    EXPECT_EQ(guarded.before, 0xAB);
    EXPECT_EQ(guarded.after, 0xCD);
    Json written;
    WriteContext wctx;
    WriteValue(guarded.value, written, wctx);
    EXPECT_EQ(written, json);
}

TEST(EnumCodec, MembersOfEveryWidthAndSignReadAndWriteBackWithoutTouchingTheirNeighbours)
{
    TypeRegistry& r = TypeRegistry::Get();
    REFLECT_ENUM(r, "Tiny", Tiny, Below, Above);
    REFLECT_ENUM(r, "Byte", Byte, Low, High);
    REFLECT_ENUM(r, "Half", Half, Deep, Shallow);
    REFLECT_ENUM(r, "Wide", Wide, Near, Far);
    REFLECT_FLAGS(r, "Mask", Mask, Left, Top);

    ExpectRoundTrip(R"("Below")", Tiny::Below, "signed 8 bits, negative");
    ExpectRoundTrip(R"("Above")", Tiny::Above, "signed 8 bits");
    ExpectRoundTrip(R"("High")", Byte::High, "unsigned 8 bits above 127");
    ExpectRoundTrip(R"("Deep")", Half::Deep, "signed 16 bits, negative");
    ExpectRoundTrip(R"("Far")", Wide::Far, "64 bits beyond 32");
    ExpectRoundTrip(R"("Near")", Wide::Near, "64 bits, negative");
    // Flags are combined bit by bit, 0x0001 | 0x8000 = 0x8001, and must be written back as the
    // same names in the same order.
    ExpectRoundTrip(R"(["Left", "Top"])", static_cast<Mask>(0x8001), "unsigned 16-bit flags, top bit");
    ExpectRoundTrip(R"([])", static_cast<Mask>(0), "no flags");

    // A value without a member name is written as its number.
    Json written;
    WriteContext wctx;
    WriteValue(static_cast<Byte>(250), written, wctx);
    EXPECT_EQ(written, Json(250));
}

TEST(EnumCodec, AnUnknownMemberNamesTheChoices)
{
    TypeRegistry& r = TypeRegistry::Get();
    REFLECT_ENUM(r, "Byte", Byte, Low, High);
    REFLECT_FLAGS(r, "Mask", Mask, Left, Top);
    // Turns the outcome of a read into text, so that each case is one comparison; a read that
    // wrongly succeeds shows up as "(no error)".
    const auto message = [](auto& value, const char* text)
    {
        ReadContext ctx("enum.json");
        try
        {
            ReadValue(value, Json::parse(text), ctx);
        }
        catch (const LoadError& e)
        {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    Byte byte = Byte::Low;
    EXPECT_EQ(message(byte, R"("Middle")"),
              "enum.json: /: expected one of \"Low\", \"High\", got the string \"Middle\"");
    // 1 is the value of Low, yet it is refused: this enumeration is read by name.
    EXPECT_EQ(message(byte, "1"), "enum.json: /: expected one of \"Low\", \"High\", got the number 1");
    // A failed read leaves its target as it was.
    EXPECT_EQ(byte, Byte::Low);
    Mask mask{};
    // Array positions in the path count from 0, so /1 is the second flag, "Bottom".
    EXPECT_EQ(message(mask, R"(["Left", "Bottom"])"),
              "enum.json: /1: expected one of \"Left\", \"Top\", got the string \"Bottom\"");
}

} // namespace
