#pragma once
// The size a text label would like to be. The headless toolkit uses fixed metrics: every
// 16-bit code unit advances 0.5 em, a line is 1.2 em high, and "\n" starts a new line.

#include <string_view>

#include "platform/core/Math.h"

namespace Platform
{

// (width of the longest line, height of all lines) for text drawn at `fontSize`.
Vec2 MeasureText(std::string_view utf8, float fontSize);

} // namespace Platform
