#include "framework/io/JsonHelpers.h"

#include <memory>
#include <stdexcept>

#include <re2/re2.h>

#include "platform/reflect/Codec.h"
#include "platform/reflect/JsonText.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::IO
{

namespace
{

constexpr std::string_view kObjectTail = R"("\s*:\s*\{)";
constexpr std::string_view kArrayTail = R"("\s*:\s*\[\s*\{)";

// The member pattern for `handle`, inserted unchanged between the quotation marks.
std::unique_ptr<RE2> MemberPattern(std::string_view handle, std::string_view tail, const char* operation)
{
    RE2::Options options;
    options.set_log_errors(false);
    std::string pattern;
    pattern.reserve(handle.size() + tail.size() + 1);
    pattern += '"';
    pattern += handle;
    pattern += tail;
    auto re = std::make_unique<RE2>(pattern, options);
    if (!re->ok())
    {
        throw std::invalid_argument(std::string(operation) + ": the handle \"" + std::string(handle) +
                                    "\" does not make a valid regular expression: " + re->error());
    }
    return re;
}

// The next match at or after `from`: the offset just past it, and whether it was empty.
struct Found
{
    std::size_t end;
    bool empty;
};

std::optional<Found> FindMember(const RE2& re, std::string_view text, std::size_t from)
{
    if (from > text.size())
    {
        return std::nullopt;
    }
    const re2::StringPiece input(text.data(), text.size());
    re2::StringPiece match;
    if (!re.Match(input, from, text.size(), RE2::UNANCHORED, &match, 1))
    {
        return std::nullopt;
    }
    const auto start = static_cast<std::size_t>(match.data() - text.data());
    return Found{start + match.size(), match.empty()};
}

// The object whose opening bracket lies just before `p`: "{" and the characters from `p` through
// the "}" that brings the count of open brackets from one to zero. Returns the offset past it.
std::size_t TakeObject(std::string_view text, std::size_t p, const char* operation,
                       std::vector<std::string>& out)
{
    std::size_t depth = 1;
    std::size_t i = p;
    while (true)
    {
        i = text.find_first_of("{}", i);
        if (i == std::string_view::npos)
        {
            throw std::out_of_range(std::string(operation) +
                                    ": the text ends before the object opened before byte " +
                                    std::to_string(p) + " is closed");
        }
        depth = text[i] == '{' ? depth + 1 : depth - 1;
        ++i;
        if (depth == 0)
        {
            break;
        }
    }
    std::string object;
    object.reserve(i - p + 1);
    object += '{';
    object.append(text.substr(p, i - p));
    out.push_back(std::move(object));
    return i;
}

} // namespace

std::optional<std::string> JsonHelper::GetJsonObject(std::string_view jsonString, std::string_view handle)
{
    constexpr const char* kOperation = "JsonHelper::GetJsonObject";
    const std::unique_ptr<RE2> re = MemberPattern(handle, kObjectTail, kOperation);
    const std::optional<Found> found = FindMember(*re, jsonString, 0);
    if (!found)
    {
        return std::nullopt;
    }
    std::vector<std::string> object;
    TakeObject(jsonString, found->end, kOperation, object);
    return std::move(object.front());
}

std::optional<std::vector<std::string>> JsonHelper::GetJsonObjects(std::string_view jsonString,
                                                                   std::string_view handle)
{
    constexpr const char* kOperation = "JsonHelper::GetJsonObjects";
    const std::unique_ptr<RE2> re = MemberPattern(handle, kObjectTail, kOperation);
    std::vector<std::string> objects;
    std::size_t from = 0;
    while (const std::optional<Found> found = FindMember(*re, jsonString, from))
    {
        TakeObject(jsonString, found->end, kOperation, objects);
        // Matches do not overlap: the next search starts where this one ended (one further after
        // an empty match, which a handle with an alternation can make).
        from = found->end + (found->empty ? 1 : 0);
    }
    if (objects.empty())
    {
        return std::nullopt;
    }
    return objects;
}

std::optional<std::vector<std::string>> JsonHelper::GetJsonObjectArray(std::string_view jsonString,
                                                                       std::string_view handle)
{
    constexpr const char* kOperation = "JsonHelper::GetJsonObjectArray";
    const std::unique_ptr<RE2> re = MemberPattern(handle, kArrayTail, kOperation);
    const std::optional<Found> found = FindMember(*re, jsonString, 0);
    if (!found)
    {
        return std::nullopt;
    }
    std::vector<std::string> objects;
    std::size_t i = TakeObject(jsonString, found->end, kOperation, objects);
    while (true)
    {
        i = jsonString.find_first_of("{]", i);
        if (i == std::string_view::npos)
        {
            throw std::out_of_range(std::string(kOperation) + ": the text ends before the array of \"" +
                                    std::string(handle) + "\" is closed");
        }
        if (jsonString[i] == ']')
        {
            return objects;
        }
        i = TakeObject(jsonString, i + 1, kOperation, objects);
    }
}

void JsonReader::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<JsonReader>("Corvane::IO::JsonReader").Base<Platform::SceneComponent>();
}

namespace
{

// One JSON document, parsed by the platform's reader; a JsonTextError names `source`.
Platform::Json ParseJsonDocument(std::string_view text, const std::string& source)
{
    try
    {
        return Platform::ParseJsonText(text);
    }
    catch (const Platform::JsonTextError& e)
    {
        throw Platform::JsonTextError(source + ": " + e.what());
    }
}

// Refuses what a plain record read from text cannot hold: references to objects and authored
// listeners have nothing to resolve against.
void RequireNothingToResolve(Platform::ReadContext& ctx)
{
    if (!ctx.Refs().empty())
    {
        ctx.FailAt(ctx.Refs().front().path, "a reference to an object cannot be read from JSON text");
    }
    for (const Platform::ReadContext::HookRequest& hook : ctx.Hooks())
    {
        if (!hook.listeners.empty())
        {
            ctx.FailAt(hook.path, "listeners cannot be read from JSON text");
        }
    }
}

} // namespace

namespace detail
{

void ReadJsonArray(std::string_view json, const Platform::FieldCodec& codec, void* list)
{
    // Read as the member "array" of the object {"array": json}, so that text after the array
    // is a member beside it and refused.
    const std::string source = "JsonHelper::getJsonArray";
    const Platform::Json document = ParseJsonDocument("{ \"array\": " + std::string(json) + "}", source);
    Platform::ReadContext ctx(source);
    for (auto it = document.begin(); it != document.end(); ++it)
    {
        if (it.key() != "array")
        {
            Platform::ReadContext::Scope scope(ctx, it.key());
            ctx.Fail("unknown member \"" + it.key() + "\" beside the array");
        }
    }
    Platform::ReadContext::Scope scope(ctx, "array");
    codec.Read(list, document["array"], ctx);
    RequireNothingToResolve(ctx);
}

void ReadJsonRecord(const std::string& text, const std::string& source, const Platform::FieldCodec& codec,
                    void* record)
{
    Platform::ReadContext ctx(source);
    codec.Read(record, ParseJsonDocument(text, source), ctx);
    RequireNothingToResolve(ctx);
}

} // namespace detail

} // namespace Corvane::IO
