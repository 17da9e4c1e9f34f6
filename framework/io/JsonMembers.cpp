#include "framework/io/JsonHelpers.h"

// Finding members in JSON text with regular expressions (RE2). Apart from the rest of the helpers
// so that the browser build, which calls none of these, is compiled without RE2.

#include <memory>
#include <stdexcept>

#include <re2/re2.h>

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

} // namespace Corvane::IO
