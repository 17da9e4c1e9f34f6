#pragma once
// Reading JSON text from outside (scene and asset files, content bundles, the save file).
//
// Every reader of such text goes through ParseJsonText, so that each kind of bad text is one
// clear error instead of a crash: nesting is bounded before the library builds anything (the
// library copies and compares nested values recursively, so a value nested tens of thousands
// deep would overflow the stack), and every exception of the library (syntax errors, numbers
// beyond the range of a double such as 1e400, bad UTF-8) becomes a JsonTextError.

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "platform/reflect/Json.h"

namespace Platform
{

// How deeply arrays and objects may nest in a document (a scene object with its components and
// children takes two levels per level of the object tree).
inline constexpr std::size_t kMaxJsonDepth = 512;

// The text is not one JSON document this system reads. The message says what and where, without
// the file name (the caller adds it): "malformed JSON: parse error at line 3, column 1: ...",
// "malformed JSON: number overflow parsing '1e400'", "JSON nested deeper than 512 levels at
// line 1, column 513".
class JsonTextError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Parses one JSON document (a UTF-8 byte-order mark is skipped). Throws JsonTextError.
Json ParseJsonText(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

} // namespace Platform
