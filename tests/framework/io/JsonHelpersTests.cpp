#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/io/JsonHelpers.h"
#include "framework/io/SettingsList.h"
#include "platform/reflect/JsonText.h"
#include "support/Fixture.h"

using Corvane::IO::JsonHelper;
using Corvane::IO::JsonReader;
using Texts = std::optional<std::vector<std::string>>;

namespace
{

// The message of the exception of type E that `f` throws; "no exception" otherwise.
template <class E, class F>
std::string ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.what();
    }
    return "no exception";
}

TEST(JsonHelperTest, ObjectsAreFoundByMemberNameAndTakenByCountingBrackets)
{
    struct Case
    {
        const char* text;
        const char* handle;
        std::optional<std::string> first;
        Texts all;
    };
    const Case cases[] = {
        // Two members of the name: the first object, or both in order.
        {R"({"a":{"x":1},"b":{},"a":{"y":{"z":2}}})", "a", R"({"x":1})",
         std::vector<std::string>{R"({"x":1})", R"({"y":{"z":2}})"}},
        // A member nested inside an earlier result comes after it.
        {R"({"a":{"a":{"n":1}}})", "a", R"({"a":{"n":1}})",
         std::vector<std::string>{R"({"a":{"n":1}})", R"({"n":1})"}},
        // White space and line breaks around the colon.
        {"{\"a\" \n\t:\r\n  {\"k\":true} }", "a", R"({"k":true})", std::vector<std::string>{R"({"k":true})"}},
        // Brackets in strings count like any others: the object is cut at the wrong place.
        {R"({"a":{"s":"}","t":1}})", "a", R"({"s":"})", std::vector<std::string>{R"({"s":"})"}},
        // Only an object counts as the member's value; names compare case-sensitively.
        {R"({"a":[{"x":1}],"A":{},"ab":{}})", "a", std::nullopt, std::nullopt},
        // The handle is a pattern: its regular-expression characters keep their meaning.
        {R"({"a-b":{"n":1},"a.b":{"n":2}})", "a.b", R"({"n":1})",
         std::vector<std::string>{R"({"n":1})", R"({"n":2})"}},
        {R"({"x":{},"y":{"z":{}}})", "(x|z)", "{}", std::vector<std::string>{"{}", "{}"}},
        // ... also outside a group: "x|z" makes the pattern the alternation of "\"x" and
        // "z\"\s*:\s*\{", so the first match is the bare "\"x" and its object starts after it.
        {R"({"x":{},"y":{"z":{}}})", "x|z", R"({":{},"y":{"z":{}}})",
         std::vector<std::string>{R"({":{},"y":{"z":{}}})", "{}"}},
        {R"({"":{"e":1}})", "", R"({"e":1})", std::vector<std::string>{R"({"e":1})"}},
        {"", "a", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JsonHelper::GetJsonObject(c.text, c.handle), c.first) << c.text;
        EXPECT_EQ(JsonHelper::GetJsonObjects(c.text, c.handle), c.all) << c.text;
    }
}

TEST(JsonHelperTest, AnObjectArrayIsTheRunOfObjectsUpToTheClosingBracket)
{
    struct Case
    {
        const char* text;
        Texts objects;
    };
    const Case cases[] = {
        {R"({"items":[{"n":1},{"n":{"m":2}}]})", std::vector<std::string>{R"({"n":1})", R"({"n":{"m":2}})"}},
        // Numbers and strings without brackets between the objects are passed over.
        {R"({"items": [ {"n":1}, 2, "two", true, {"n":3} ], "x":{}})",
         std::vector<std::string>{R"({"n":1})", R"({"n":3})"}},
        {"{\"items\"\n:\n[\n{}\n]}", std::vector<std::string>{"{}"}},
        // An array whose first element is not an object is not found; the next one that starts
        // with an object is.
        {R"({"items":[1,{"n":1}]})", std::nullopt},
        {R"({"items":[1,{"n":1}],"items":[{"n":2}]})", std::vector<std::string>{R"({"n":2})"}},
        {R"({"items":{"n":1}})", std::nullopt},
        // A nested array's "]" ends the run.
        {R"({"items":[{"n":1},[2],{"n":3}]})", std::vector<std::string>{R"({"n":1})"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JsonHelper::GetJsonObjectArray(c.text, "items"), c.objects) << c.text;
    }
}

TEST(JsonHelperTest, TextThatEndsTooEarlyOrABadHandleFails)
{
    EXPECT_EQ(ErrorOf<std::out_of_range>([] { JsonHelper::GetJsonObject(R"({"a":{"b":{})", "a"); }),
              "JsonHelper::GetJsonObject: the text ends before the object opened before byte 6 is closed");
    // One unclosed object among closed ones: no partial result.
    EXPECT_THROW(JsonHelper::GetJsonObjects(R"({"a":{},"a":{)", "a"), std::out_of_range);
    EXPECT_EQ(ErrorOf<std::out_of_range>([] { JsonHelper::GetJsonObjectArray(R"({"a":[{},{}, 3)", "a"); }),
              "JsonHelper::GetJsonObjectArray: the text ends before the array of \"a\" is closed");
    EXPECT_THROW(JsonHelper::GetJsonObjectArray(R"({"a":[{"b":1)", "a"), std::out_of_range);

    const std::string bad = ErrorOf<std::invalid_argument>([] { JsonHelper::GetJsonObjects("{}", "a("); });
    EXPECT_EQ(
        bad.rfind("JsonHelper::GetJsonObjects: the handle \"a(\" does not make a valid regular expression: ",
                  0),
        0u)
        << bad;
    EXPECT_THROW(JsonHelper::GetJsonObject("{}", "\xff"), std::invalid_argument) << "not UTF-8";
    EXPECT_THROW(JsonHelper::GetJsonObjectArray("{}", "((a{1000}){1000}){1000}"), std::invalid_argument)
        << "a pattern beyond the engine's memory bound is refused, not built";
    // A handle that lets the pattern match nothing at all still moves on and ends: here it
    // matches the empty text at every position, so the last object starts at the end.
    EXPECT_THROW(JsonHelper::GetJsonObjects("}}", "?|"), std::out_of_range);
}

// Patterns and texts that take a backtracking engine exponential time or a deep recursion
// (std::regex recurses once per repetition and overflows the stack on a long text).
TEST(JsonHelperTest, HostileHandlesAndTextsFinishWithTheRightAnswer)
{
    const std::string as(100000, 'a');
    EXPECT_EQ(JsonHelper::GetJsonObject("{\"" + as + "\":{}}", "(a|aa)*c"), std::nullopt);
    EXPECT_EQ(JsonHelper::GetJsonObjects("{\"" + as + "!\":{}}", "(a+a+)+b"), std::nullopt);

    std::string ab;
    for (int i = 0; i < 500000; ++i)
    {
        ab += "ab";
    }
    EXPECT_EQ(JsonHelper::GetJsonObject("{\"" + ab + "\" : {\"n\":1}}", "(a|b)*"), R"({"n":1})");

    // Many members of the name: every one is found, each taken once.
    std::string many = "{";
    for (int i = 0; i < 20000; ++i)
    {
        many += R"("m":{"i":1},)";
    }
    many += "}";
    const Texts found = JsonHelper::GetJsonObjects(many, "m");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 20000u);
}

class JsonReadTest : public TestSupport::WorldFixture
{
};

TEST_F(JsonReadTest, ABareArrayReadsAsTypedRecords)
{
    const auto settings = JsonHelper::getJsonArray<Corvane::IO::IntSetting>(
        R"([{"m_SettingName":"a","m_Value":1}, {"m_Value":-2,"m_SettingName":"b"}, {}])");
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].m_SettingName, "a");
    EXPECT_EQ(settings[1].m_Value, -2);
    EXPECT_EQ(settings[2].m_SettingName, "") << "omitted fields keep their defaults";
    EXPECT_EQ(JsonHelper::getJsonArray<std::int32_t>("[4, 5]"), (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(JsonHelper::getJsonArray<std::string>(" [ ] "), std::vector<std::string>{});

    EXPECT_EQ(
        ErrorOf<Platform::LoadError>(
            [] { JsonHelper::getJsonArray<Corvane::IO::IntSetting>(R"([{"m_Value":1},{"m_Value":"2"}])"); }),
        "JsonHelper::getJsonArray: /array/1/m_Value: expected a 32-bit integer, got the string \"2\"");
    EXPECT_EQ(ErrorOf<Platform::LoadError>([] { JsonHelper::getJsonArray<std::int32_t>("{}"); }),
              "JsonHelper::getJsonArray: /array: expected an array of a 32-bit integer, got an object");
    const std::string notJson =
        ErrorOf<Platform::JsonTextError>([] { JsonHelper::getJsonArray<std::int32_t>("[1,"); });
    EXPECT_EQ(notJson.rfind("JsonHelper::getJsonArray: malformed JSON: ", 0), 0u) << notJson;
    // Text that closes the array and adds members of its own does not reach the wrapper.
    EXPECT_EQ(
        ErrorOf<Platform::LoadError>([] { JsonHelper::getJsonArray<std::int32_t>(R"([1], "extra": 2)"); }),
        "JsonHelper::getJsonArray: /extra: unknown member \"extra\" beside the array");
}

TEST_F(JsonReadTest, ProcessjsonReadsEveryObjectOfTheKeyword)
{
    const std::string text = R"({"list":{"setting":{"m_SettingName":"a","m_Value":1}},
                                 "setting" : {"m_SettingName":"b","m_Value":2}})";
    const auto records = JsonReader::Processjson<Corvane::IO::IntSetting>(text, "setting");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_SettingName, "a");
    EXPECT_EQ(records[1].m_Value, 2);
    EXPECT_TRUE(JsonReader::Processjson<Corvane::IO::IntSetting>(text, "other").empty());

    const std::string error = ErrorOf<Platform::LoadError>(
        [] {
            JsonReader::Processjson<Corvane::IO::IntSetting>(R"({"s":{"m_Value":1},"s":{"m_Size":1}})", "s");
        });
    EXPECT_EQ(error, "JsonReader::Processjson, object 1 of \"s\": /m_Size: unknown field \"m_Size\" of "
                     "Corvane::IO::IntSetting (fields: m_SettingName, m_Value)");
    // An object cut at a bracket inside a string is not JSON.
    EXPECT_THROW(JsonReader::Processjson<Corvane::IO::StringSetting>(R"({"s":{"m_Value":"}"}})", "s"),
                 Platform::JsonTextError);
}

} // namespace
