#pragma once
// The Unicode general category of a code point (Unicode 15.0), from a table generated out of the
// Unicode character database by scripts/make-unicode-categories.py.

#include <cstdint>

namespace Platform
{

// The general categories, in the order of the Unicode standard's table of them.
// clang-format off
enum class UnicodeCategory : std::uint8_t
{
    Lu, Ll, Lt, Lm, Lo,         // letters
    Mn, Mc, Me,                 // marks
    Nd, Nl, No,                 // numbers (Nd: decimal digits)
    Pc, Pd, Ps, Pe, Pi, Pf, Po, // punctuation
    Sm, Sc, Sk, So,             // symbols
    Zs, Zl, Zp,                 // separators
    Cc, Cf, Cs, Co, Cn,         // controls, format, surrogates, private use, unassigned
};
// clang-format on

// The category of `codePoint`; Cn (unassigned) beyond U+10FFFF. A value in D800..DFFF, such as
// one half of a UTF-16 surrogate pair, is Cs.
UnicodeCategory GetUnicodeCategory(char32_t codePoint);

bool IsLetter(UnicodeCategory category);      // Lu, Ll, Lt, Lm, Lo
bool IsPunctuation(UnicodeCategory category); // Pc .. Po
bool IsSymbol(UnicodeCategory category);      // Sm, Sc, Sk, So

} // namespace Platform
