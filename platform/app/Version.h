#pragma once
// The application's version text, shown by version labels and reported by Application.

namespace Platform
{

inline constexpr char kApplicationVersion[] = "1.0.0";

} // namespace Platform
