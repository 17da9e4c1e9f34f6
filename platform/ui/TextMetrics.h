#pragma once
// The size a text label would like to be. Without a renderer the toolkit uses fixed metrics:
// every 16-bit code unit advances 0.5 em, a line is 1.2 em high, and "\n" starts a new line.
// A renderer that draws text installs its font's line measure, so that widgets that place
// things by the text (the input field's caret) match what is drawn.

#include <string_view>

#include "platform/core/Math.h"

namespace Platform
{

// (width of the longest line, height of all lines) for text drawn at `fontSize`.
Vec2 MeasureText(std::string_view utf8, float fontSize);

// The width of one line of text (no "\n") drawn at `fontSize`, by the installed measure.
float MeasureLineWidth(std::string_view utf8, float fontSize);

// Measures a line at a font size of 1; null restores the fixed metrics.
using LineMeasure = float (*)(std::string_view utf8);
void SetLineMeasure(LineMeasure measure);

} // namespace Platform
