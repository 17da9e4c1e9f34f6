#pragma once
// The default text form of a float in log lines: the fewest digits that read back as the same
// float ("12.5", "600", "0.1", "1e+07"); "NaN", "Infinity" and "-Infinity" for the others.

#include <string>

namespace Platform
{

std::string FloatText(float value);

} // namespace Platform
