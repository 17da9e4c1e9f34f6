#include "platform/reflect/JsonText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <utf8cpp/utf8.h>

namespace Platform
{

namespace
{
// A byte as two upper-case hexadecimal digits, for messages.
std::string HexDigits(unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {kHex[byte >> 4], kHex[byte & 15]};
}

// Reads one document straight into a Json, with an explicit stack of the arrays and objects
// being filled instead of recursion, so that the nesting bound is the only limit on depth.
class JsonReader
{
public:
    JsonReader(std::string_view text, std::size_t maxDepth) : m_Text(text), m_MaxDepth(maxDepth) {}

    Json Read()
    {
        Json document;
        Json* slot = &document; // where the next value goes
        for (;;)
        {
            ReadValue(*slot);
            if (m_Open != nullptr)
            {
                // An array or object was opened: its first member, or it is closed already.
                slot = FirstMember();
                if (slot != nullptr)
                {
                    continue;
                }
            }
            slot = NextMember();
            if (slot == nullptr)
            {
                break;
            }
        }
        SkipWhitespace();
        if (m_Pos != m_Text.size())
        {
            Fail("expected the end of the text, found " + Found());
        }
        return document;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { Fail(what, m_Pos); }

    [[noreturn]] void Fail(const std::string& what, std::size_t at) const
    {
        throw JsonTextError("malformed JSON: parse error at " + Where(at) + ": " + what);
    }

    std::string Where(std::size_t at) const
    {
        return "line " + std::to_string(m_Line) + ", column " + std::to_string(at - m_LineStart + 1);
    }

    // What stands at the current position, for messages.
    std::string Found() const
    {
        if (m_Pos >= m_Text.size())
        {
            return "the end of the text";
        }
        const auto c = static_cast<unsigned char>(m_Text[m_Pos]);
        if (c > 0x20 && c < 0x7F)
        {
            return std::string("'") + static_cast<char>(c) + "'";
        }
        return "byte 0x" + HexDigits(c);
    }

    void SkipWhitespace()
    {
        while (m_Pos < m_Text.size())
        {
            const char c = m_Text[m_Pos];
            if (c == '\n')
            {
                ++m_Line;
                m_LineStart = m_Pos + 1;
            }
            else if (c != ' ' && c != '\t' && c != '\r')
            {
                return;
            }
            ++m_Pos;
        }
    }

    // Skips whitespace and takes `c` when it comes next.
    bool Take(char c)
    {
        SkipWhitespace();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == c)
        {
            ++m_Pos;
            return true;
        }
        return false;
    }

    // Reads the value at the current position into `out`. An array or object is left open (in
    // m_Open, pushed on the stack) for its members.
    void ReadValue(Json& out)
    {
        m_Open = nullptr;
        SkipWhitespace();
        if (m_Pos >= m_Text.size())
        {
            Fail("expected a value, found the end of the text");
        }
        switch (m_Text[m_Pos])
        {
        case '[':
        case '{':
            if (m_Stack.size() >= m_MaxDepth)
            {
                throw JsonTextError("JSON nested deeper than " + std::to_string(m_MaxDepth) + " levels at " +
                                    Where(m_Pos));
            }
            out = m_Text[m_Pos] == '[' ? Json::array() : Json::object();
            ++m_Pos;
            m_Stack.push_back(&out);
            m_Open = &out;
            return;
        case '"':
            out = ReadString();
            return;
        case 't':
            ReadLiteral("true");
            out = true;
            return;
        case 'f':
            ReadLiteral("false");
            out = false;
            return;
        case 'n':
            ReadLiteral("null");
            out = nullptr;
            return;
        default:
            if (m_Text[m_Pos] == '-' || (m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9'))
            {
                ReadNumber(out);
                return;
            }
            Fail("expected a value, found " + Found());
        }
    }

    // The slot of the first member of the array or object just opened, or null when it is
    // empty (and closed).
    Json* FirstMember()
    {
        Json& open = *m_Open;
        if (open.is_array())
        {
            if (Take(']'))
            {
                m_Stack.pop_back();
                return nullptr;
            }
            return &open.get_ref<Json::array_t&>().emplace_back();
        }
        if (Take('}'))
        {
            m_Stack.pop_back();
            return nullptr;
        }
        return MemberSlot(open);
    }

    // After a value: the slot of the next member of the innermost open array or object, closing
    // those that end here; null when the document is complete.
    Json* NextMember()
    {
        while (!m_Stack.empty())
        {
            Json& open = *m_Stack.back();
            const bool isArray = open.is_array();
            if (Take(','))
            {
                return isArray ? &open.get_ref<Json::array_t&>().emplace_back() : MemberSlot(open);
            }
            if (!Take(isArray ? ']' : '}'))
            {
                Fail(std::string(isArray ? "expected ',' or ']' after an array element, found "
                                         : "expected ',' or '}' after an object member, found ") +
                     Found());
            }
            m_Stack.pop_back();
        }
        return nullptr;
    }

    // Reads `"key":` and returns the member's slot in `object`.
    Json* MemberSlot(Json& object)
    {
        SkipWhitespace();
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '"')
        {
            Fail("expected a string as the object key, found " + Found());
        }
        const std::string& key = ReadString();
        if (!Take(':'))
        {
            Fail("expected ':' after the object key, found " + Found());
        }
        return &object.get_ref<Json::object_t&>()[key];
    }

    void ReadLiteral(std::string_view word)
    {
        if (m_Text.substr(m_Pos, word.size()) != word)
        {
            Fail("invalid literal; expected '" + std::string(word) + "'");
        }
        m_Pos += word.size();
    }

    bool IsDigit(std::size_t at) const
    {
        return at < m_Text.size() && m_Text[at] >= '0' && m_Text[at] <= '9';
    }

    std::size_t SkipDigits(std::size_t at) const
    {
        while (IsDigit(at))
        {
            ++at;
        }
        return at;
    }

    void ReadNumber(Json& out)
    {
        const std::size_t start = m_Pos;
        std::size_t at = start;
        const bool negative = m_Text[at] == '-';
        if (negative)
        {
            ++at;
        }
        if (!IsDigit(at))
        {
            Fail("invalid number; expected a digit after '-', found " + FoundAt(at), at);
        }
        const std::size_t intStart = at;
        if (m_Text[at] == '0')
        {
            ++at;
            if (IsDigit(at))
            {
                Fail("invalid number; a leading zero must not be followed by a digit", at);
            }
        }
        else
        {
            at = SkipDigits(at);
        }
        const std::size_t intEnd = at;
        bool isInteger = true;
        if (at < m_Text.size() && m_Text[at] == '.')
        {
            isInteger = false;
            if (!IsDigit(++at))
            {
                Fail("invalid number; expected a digit after '.', found " + FoundAt(at), at);
            }
            at = SkipDigits(at);
        }
        if (at < m_Text.size() && (m_Text[at] == 'e' || m_Text[at] == 'E'))
        {
            isInteger = false;
            ++at;
            if (at < m_Text.size() && (m_Text[at] == '+' || m_Text[at] == '-'))
            {
                ++at;
            }
            if (!IsDigit(at))
            {
                Fail("invalid number; expected a digit in the exponent, found " + FoundAt(at), at);
            }
            at = SkipDigits(at);
        }
        m_Pos = at;
        if (isInteger)
        {
            // 20 digits may exceed 64 bits; more always do, and go on as a double.
            if (intEnd - intStart <= 20)
            {
                std::uint64_t magnitude = 0;
                bool fits = true;
                for (std::size_t i = intStart; i < intEnd && fits; ++i)
                {
                    const auto digit = static_cast<std::uint64_t>(m_Text[i] - '0');
                    fits = magnitude <= (UINT64_MAX - digit) / 10;
                    magnitude = magnitude * 10 + digit;
                }
                if (fits && !negative)
                {
                    out = magnitude;
                    return;
                }
                if (fits && magnitude <= std::uint64_t{1} << 63)
                {
                    out = static_cast<std::int64_t>(0 - magnitude);
                    return;
                }
            }
        }
        // strtod rounds correctly and takes what underflows for zero or a denormal; it needs the
        // number on its own, which a short one gets without an allocation. (No locale is set, so
        // the decimal point is '.'.)
        const std::string_view token = m_Text.substr(start, at - start);
        char buffer[64];
        std::string longToken;
        const char* number = buffer;
        if (token.size() < sizeof buffer)
        {
            std::memcpy(buffer, token.data(), token.size());
            buffer[token.size()] = '\0';
        }
        else
        {
            longToken = token;
            number = longToken.c_str();
        }
        const double value = std::strtod(number, nullptr);
        if (!std::isfinite(value))
        {
            throw JsonTextError("malformed JSON: number overflow parsing '" + std::string(token) + "' at " +
                                Where(start));
        }
        out = value;
    }

    std::string FoundAt(std::size_t at)
    {
        const std::size_t here = m_Pos;
        m_Pos = at;
        std::string found = Found();
        m_Pos = here;
        return found;
    }

    unsigned ReadHex4(std::size_t at) const
    {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
        {
            const char c = i < m_Text.size() ? m_Text[i] : '\0';
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
            {
                digit = static_cast<unsigned>(c - '0');
            }
            else if (c >= 'a' && c <= 'f')
            {
                digit = static_cast<unsigned>(c - 'a' + 10);
            }
            else if (c >= 'A' && c <= 'F')
            {
                digit = static_cast<unsigned>(c - 'A' + 10);
            }
            else
            {
                Fail("invalid string; '\\u' must be followed by 4 hex digits", at - 2);
            }
            value = value * 16 + digit;
        }
        return value;
    }

    // Reads the string that starts at the current position (at its opening quote) into a buffer
    // that is reused from string to string (valid until the next string is read), so that a
    // string costs one allocation, of its own size, when the document takes its copy.
    const std::string& ReadString()
    {
        const std::size_t open = m_Pos++;
        std::string& out = m_String;
        out.clear();
        for (;;)
        {
            // Runs without quotes, backslashes and control characters are copied whole, once
            // their UTF-8 is checked.
            std::size_t run = m_Pos;
            while (run < m_Text.size())
            {
                const auto c = static_cast<unsigned char>(m_Text[run]);
                if (c == '"' || c == '\\' || c < 0x20)
                {
                    break;
                }
                ++run;
            }
            const std::string_view plain = m_Text.substr(m_Pos, run - m_Pos);
            if (const auto bad = utf8::find_invalid(plain.begin(), plain.end()); bad != plain.end())
            {
                m_Pos += static_cast<std::size_t>(bad - plain.begin());
                Fail("invalid string; ill-formed UTF-8 at " + Found());
            }
            out.append(plain);
            m_Pos = run;
            if (m_Pos >= m_Text.size())
            {
                Fail("invalid string; missing the closing quote of the string opened at " + Where(open));
            }
            const auto c = static_cast<unsigned char>(m_Text[m_Pos]);
            if (c == '"')
            {
                ++m_Pos;
                return out;
            }
            if (c < 0x20)
            {
                Fail("invalid string; control character U+00" + HexDigits(c) + " must be escaped");
            }
            ReadEscape(out);
        }
    }

    // Reads the escape at the current position (at its backslash) onto `out`.
    void ReadEscape(std::string& out)
    {
        const std::size_t start = m_Pos;
        const char e = m_Pos + 1 < m_Text.size() ? m_Text[m_Pos + 1] : '\0';
        m_Pos += 2;
        switch (e)
        {
        case '"':
        case '\\':
        case '/':
            out += e;
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            m_Pos = start + 1;
            Fail("invalid string; expected one of \" \\ / b f n r t u after a backslash, found " + Found());
        }
        unsigned cp = ReadHex4(m_Pos);
        m_Pos += 4;
        if (cp >= 0xDC00 && cp <= 0xDFFF)
        {
            Fail("invalid string; the low surrogate \\u" + std::string(m_Text.substr(start + 2, 4)) +
                     " must follow a high surrogate",
                 start);
        }
        if (cp >= 0xD800 && cp <= 0xDBFF)
        {
            const bool escaped =
                m_Pos + 1 < m_Text.size() && m_Text[m_Pos] == '\\' && m_Text[m_Pos + 1] == 'u';
            const unsigned low = escaped ? ReadHex4(m_Pos + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
            {
                Fail("invalid string; the high surrogate \\u" + std::string(m_Text.substr(start + 2, 4)) +
                         " must be followed by a low surrogate \\uDC00..\\uDFFF",
                     start);
            }
            m_Pos += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::unchecked::append(static_cast<char32_t>(cp), std::back_inserter(out));
    }

    std::string_view m_Text;
    std::size_t m_MaxDepth;
    std::size_t m_Pos = 0;
    std::size_t m_Line = 1;
    std::size_t m_LineStart = 0;
    std::vector<Json*> m_Stack; // the open arrays and objects, innermost last
    Json* m_Open = nullptr;     // the array or object the last ReadValue opened
    std::string m_String;       // the string ReadString read last
};
} // namespace

Json ParseJsonText(std::string_view text, std::size_t maxDepth)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
    {
        text.remove_prefix(3);
    }
    return JsonReader(text, maxDepth).Read();
}

} // namespace Platform
