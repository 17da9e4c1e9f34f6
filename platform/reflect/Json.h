#pragma once
#include <nlohmann/json.hpp>

namespace Platform
{
// Member order is kept as written, so files and records read back the way they were authored.
using Json = nlohmann::ordered_json;
} // namespace Platform
