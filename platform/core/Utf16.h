#pragma once
// Text is UTF-8 everywhere; where lengths and positions count 16-bit code units (as text
// widgets and launch arguments do), these helpers convert and measure. Invalid UTF-8 throws
// std::invalid_argument naming the byte offset.

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform
{

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view utf8);

std::u16string ToUtf16(std::string_view utf8);
// A lone half of a surrogate pair (left by a cut) is dropped rather than written as bad UTF-8.
std::string ToUtf8(std::u16string_view utf16);

// The number of 16-bit code units of the text.
std::size_t Utf16Length(std::string_view utf8);

// The first `units` code units (all of it when shorter). A cut that would split a surrogate
// pair ends before the pair, so the result is always valid text.
std::u16string_view Utf16Prefix(std::u16string_view text, std::size_t units);

} // namespace Platform
