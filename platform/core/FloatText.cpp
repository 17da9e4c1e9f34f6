#include "platform/core/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Platform
{

std::string FloatText(float value)
{
    if (std::isnan(value))
    {
        return "NaN";
    }
    if (std::isinf(value))
    {
        return value > 0.0f ? "Infinity" : "-Infinity";
    }
    char text[32];
#if defined(__cpp_lib_to_chars)
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
#else
    // Without floating-point to_chars (the browser build's libc++): the fewest significant
    // digits that read back as the same float.
    for (int digits = 1;; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value || digits >= 9)
        {
            return text;
        }
    }
#endif
}

} // namespace Platform
