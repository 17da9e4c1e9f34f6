#pragma once
// The document type by name only, for headers that pass documents along without reading them.
#include <nlohmann/json_fwd.hpp>

namespace Platform
{
// Member order is kept as written, so files and records read back the way they were authored.
using Json = nlohmann::ordered_json;
} // namespace Platform
