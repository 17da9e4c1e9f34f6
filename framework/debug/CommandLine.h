#pragma once
// How the console reads a typed line: where the command name ends and its value begins, and
// which kind of value the value text is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane::DebugConsole
{

struct SplitLine
{
    bool hasValue = false;
    std::string_view name;  // the whole line when there is no value
    std::string_view value; // everything after the separator
};

// Removes every space from a line that contains "=", so "cmd = 5" reads as "cmd=5".
void RemoveSpacesAroundEquals(std::string& line);
// A line has a value when it contains a space or an "=" anywhere. The separator is the first
// space, or, in a line without spaces, the first "=".
SplitLine SplitCommandLine(std::string_view line);

// A 32-bit integer: optional sign, decimal digits, white space around.
std::optional<std::int32_t> ParseConsoleInt(std::string_view text);
// A single-precision number: sign, digits with group separators (","), a decimal point and
// an exponent, white space around; "Infinity" and "NaN" in any case. Beyond the float range
// the value is an infinity of the same sign.
std::optional<float> ParseConsoleFloat(std::string_view text);
// "true" or "false" in any letter case, white space around.
std::optional<bool> ParseConsoleBool(std::string_view text);

// Case-insensitive comparison of command names (letters of the Latin-1 range fold).
bool CommandNamesMatch(std::string_view a, std::string_view b);

} // namespace Corvane::DebugConsole
