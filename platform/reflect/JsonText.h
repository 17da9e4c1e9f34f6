#pragma once
// Reading JSON text from outside (scene and asset files, content bundles, the save file) and
// writing documents as JSON text (the save file, the board, the schema).
//
// Every reader of such text goes through ParseJsonText, so that each kind of bad text is one
// clear error instead of a crash: nesting is bounded while the text is read (documents are
// copied and compared recursively, so a value nested tens of thousands deep would overflow the
// stack), and syntax errors, numbers beyond the range of a double such as 1e400 and bad UTF-8
// are each a JsonTextError that says what was expected, what was found, and where.
//
// The reader accepts strict JSON only: no comments, no trailing commas, no NaN or Infinity, no
// leading zeros, no control characters in strings, \u escapes with surrogate pairs (a lone
// surrogate is refused), well-formed UTF-8 only, nothing after the document but whitespace.
// Of an object's duplicate keys the last value is kept, in the place of the first. Numbers
// without a fraction or exponent are unsigned integers, or signed ones when negative; every
// other number, and an integer beyond 64 bits, is a double.
//
// WriteJsonText writes a document in the layout `Json::dump` writes, byte for byte, so text
// written by either compares equal: compact ("," and ":") or indented by `indent` spaces per
// level (", " inside the byte lists of binary values, ": " after keys), strings with ", \ and
// the control characters escaped and everything else kept as UTF-8, doubles with the fewest
// digits that read back to the same double in the library's layout (1.0, 0.1, 1e-05, 1e+21),
// NaN and the infinities as null.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/reflect/Json.h"

namespace Platform
{

// How deeply arrays and objects may nest in a document (a scene object with its components and
// children takes two levels per level of the object tree).
inline constexpr std::size_t kMaxJsonDepth = 512;

// The text is not one JSON document this system reads. The message says what and where, without
// the file name (the caller adds it): "malformed JSON: parse error at line 3, column 1: expected
// a value, found the end of the text", "malformed JSON: number overflow parsing '1e400' at line
// 1, column 2", "JSON nested deeper than 512 levels at line 1, column 513".
class JsonTextError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The document cannot be written as JSON text: one of its strings or keys is not UTF-8.
// "invalid UTF-8 byte 0xFF at index 2 of the string at /m_StringSettings/0/m_Value".
class JsonWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Parses one JSON document (a UTF-8 byte-order mark is skipped). Throws JsonTextError.
Json ParseJsonText(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// The document as JSON text: compact when `indent` is negative, else one value per line indented
// by `indent` spaces per level. Throws JsonWriteError.
std::string WriteJsonText(const Json& document, int indent = -1);

} // namespace Platform
