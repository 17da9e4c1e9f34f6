/*
 * Turns the raw query and body of a request into a Hit, or throws HitFormatError at the first
 * thing that is wrong. ParseHit splits the query into fields, decodes each value as it is met, and
 * checks the set of fields before their contents. The body goes through the same splitter and
 * decoder last. Text from the sender reaches error messages through Printable, which cuts it short
 * and masks odd bytes.
 */
#include "app/server/Hit.h"

#include <array>
#include <charconv>
#include <optional>

#include <utf8.h>

namespace TrussTrainer::Server
{

namespace
{

// The position here is the field's slot in ParseHit's `values`. Each name listed is required, and
// a name not listed is refused.
constexpr std::array<std::string_view, 8> kFields = {"v", "tid", "cid", "t", "ec", "ea", "el", "ev"};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

std::string Quoted(std::string_view text)
{
    return "\"" + Printable(text, 40) + "\"";
}

// Calls `field(name, value)` for each "name=value" of a form, values still encoded.
template <class F>
void ForEachField(std::string_view form, std::string_view where, F&& field)
{
    std::size_t start = 0;
    // The "<=" gives an empty form, or the end of "v=1&", one last empty field, which is refused
    // below. After the final field `start` is size + 1 and the loop ends.
    while (start <= form.size())
    {
        const std::size_t end = std::min(form.find('&', start), form.size());
        const std::string_view pair = form.substr(start, end - start);
        // Only the first "=" splits, so "el=a=b" has the value "a=b".
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
        {
            throw HitFormatError(std::string(pair.empty() ? "an empty field" : "the field " + Quoted(pair)) +
                                 " in the " + std::string(where) + " has no \"=\"");
        }
        field(pair.substr(0, equals), pair.substr(equals + 1));
        start = end + 1;
    }
}

} // namespace

std::string Printable(std::string_view text, std::size_t limit)
{
    std::string shown;
    for (const char c : text.substr(0, limit))
    {
        shown += c >= 0x20 && c < 0x7f ? c : '?';
    }
    if (text.size() > limit)
    {
        // The dots come on top of the limit: 61 bytes with a limit of 60 give 63 characters.
        shown += "...";
    }
    return shown;
}

std::string DecodeFormValue(std::string_view encoded, std::string_view field)
{
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i)
    {
        const char c = encoded[i];
        if (c == '+')
        {
            decoded += ' ';
        }
        else if (c == '%')
        {
            // Both digits must lie inside the value: in "%4" at index 0, 0 + 2 < 2 is false and
            // the value is refused. "%41" passes and gives 4 * 16 + 1 = 65, "A".
            const bool room = i + 2 < encoded.size();
            const int high = room ? HexDigit(encoded[i + 1]) : -1;
            const int low = room ? HexDigit(encoded[i + 2]) : -1;
            if (high < 0 || low < 0)
            {
                throw HitFormatError("the field \"" + std::string(field) + "\" has a \"%\" at byte " +
                                     std::to_string(i) + " without two hexadecimal digits after it");
            }
            decoded += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        }
        else if (c <= 0x20 || c >= 0x7f)
        {
            // The unsigned copy keeps the shift and the table indexes below from going negative
            // for bytes from 0x80; 0xc3 is reported as "0xc3".
            const auto byte = static_cast<unsigned char>(c);
            const char hex[] = {'0', 'x', "0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 0xf],
                                '\0'};
            throw HitFormatError("the field \"" + std::string(field) + "\" has an unescaped byte " + hex +
                                 " at byte " + std::to_string(i));
        }
        else
        {
            decoded += c;
        }
    }
    // Checked on the decoded text, since a zero byte can only come from "%00".
    if (decoded.find('\0') != std::string::npos)
    {
        throw HitFormatError("the field \"" + std::string(field) + "\" holds a zero byte");
    }
    // Validity can only be judged once all bytes are there, because one character may span several
    // escapes, as in "%C3%A9".
    if (!utf8::is_valid(decoded.begin(), decoded.end()))
    {
        throw HitFormatError("the field \"" + std::string(field) + "\" is not UTF-8 text");
    }
    return decoded;
}

Hit ParseHit(std::string_view query, std::string_view body)
{
    // An optional tells a missing field from an empty one: "el=" fills its slot with "", while
    // leaving out el keeps it unset.
    std::array<std::optional<std::string>, kFields.size()> values;
    ForEachField(query, "address",
                 [&](std::string_view name, std::string_view value)
                 {
                     std::size_t index = 0;
                     while (index < kFields.size() && kFields[index] != name)
                     {
                         ++index;
                     }
                     if (index == kFields.size())
                     {
                         throw HitFormatError("unknown field " + Quoted(name) +
                                              " (a hit has v, tid, cid, t, ec, ea, el and ev)");
                     }
                     // A slot that is filled already means a repeated name, refused even if both
                     // values are equal.
                     if (values[index])
                     {
                         throw HitFormatError("the field " + Quoted(name) + " is given twice");
                     }
                     values[index] = DecodeFormValue(value, name);
                 });
    for (std::size_t i = 0; i < kFields.size(); ++i)
    {
        if (!values[i])
        {
            throw HitFormatError("the field \"" + std::string(kFields[i]) + "\" is missing");
        }
    }
    // Has no bounds check: it may only be given names from kFields, and only after the loop above
    // has shown that every slot is filled.
    const auto field = [&](std::string_view name) -> std::string&
    {
        std::size_t index = 0;
        while (kFields[index] != name)
        {
            ++index;
        }
        return *values[index];
    };
    if (field("v") != "1")
    {
        throw HitFormatError("the protocol version v is " + Quoted(field("v")) +
                             "; only version 1 is collected");
    }
    if (field("t") != "event")
    {
        throw HitFormatError("the hit type t is " + Quoted(field("t")) + "; only event hits are collected");
    }
    for (const char* name : {"cid", "ec", "ea"})
    {
        if (field(name).empty())
        {
            throw HitFormatError(std::string("the field \"") + name + "\" is empty");
        }
    }
    Hit hit;
    const std::string& value = field("ev");
    const char* end = value.data() + value.size();
    // A decimal number, "-" before a negative one; no "+", no spaces.
    const auto [stop, error] = std::from_chars(value.data(), end, hit.value);
    // The number must take up the whole value, so "12x" and "1.5" are refused because parsing
    // stops before the end, and a number out of range because of the error code.
    if (value.empty() || error != std::errc() || stop != end)
    {
        throw HitFormatError("the event value ev is " + Quoted(value) +
                             ", not a whole number from -9223372036854775808 to 9223372036854775807");
    }
    // The strings are moved out of `values`, so `field` must not be used for these names from here
    // on.
    hit.trackingId = std::move(field("tid"));
    hit.clientId = std::move(field("cid"));
    hit.category = std::move(field("ec"));
    hit.action = std::move(field("ea"));
    hit.label = std::move(field("el"));

    bool version = false;
    // ForEachField would report an empty body as an empty field; skipping it lets the check after
    // the loop give the plainer message.
    if (!body.empty())
    {
        ForEachField(body, "body",
                     [&](std::string_view name, std::string_view text)
                     {
                         // The flag refuses a second "v=1" as well. The value is decoded before
                         // the comparison, so "v=%31" also counts as v=1.
                         if (name != "v" || version || DecodeFormValue(text, "v") != "1")
                         {
                             throw HitFormatError("the body is not the form v=1");
                         }
                         version = true;
                     });
    }
    if (!version)
    {
        throw HitFormatError("the body is not the form v=1");
    }
    return hit;
}

} // namespace TrussTrainer::Server
