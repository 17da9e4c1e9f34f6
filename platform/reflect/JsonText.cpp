#include "platform/reflect/JsonText.h"

#include <string>

namespace Platform
{

namespace
{
// Walks the text once and refuses it when arrays and objects nest deeper than `maxDepth`.
// Brackets inside strings do not count. Anything else that is wrong is left to the parser.
void CheckDepth(std::string_view text, std::size_t maxDepth)
{
    std::size_t depth = 0;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
            {
                ++i; // the escaped character cannot end the string
            }
            else if (c == '"')
            {
                inString = false;
            }
            continue;
        }
        switch (c)
        {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
            {
                throw JsonTextError("JSON nested deeper than " + std::to_string(maxDepth) +
                                    " levels at line " + std::to_string(line) + ", column " +
                                    std::to_string(i - lineStart + 1));
            }
            break;
        case ']':
        case '}':
            depth = depth > 0 ? depth - 1 : 0;
            break;
        case '\n':
            ++line;
            lineStart = i + 1;
            break;
        default:
            break;
        }
    }
}

// The library's message without its "[json.exception.<kind>.<id>] " prefix.
std::string Reason(const Json::exception& e)
{
    std::string what = e.what();
    if (const std::size_t close = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
    {
        what.erase(0, close + 2);
    }
    return what;
}
} // namespace

Json ParseJsonText(std::string_view text, std::size_t maxDepth)
{
    CheckDepth(text, maxDepth);
    try
    {
        return Json::parse(text.begin(), text.end());
    }
    catch (const Json::exception& e)
    {
        throw JsonTextError("malformed JSON: " + Reason(e));
    }
}

} // namespace Platform
