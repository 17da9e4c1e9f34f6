#pragma once
// A JSON Schema of scene and asset files, generated from the registered types, for editors.

#include "platform/reflect/JsonFwd.h"

namespace Platform
{

// Describes both document kinds; every registered component and asset type is a definition
// whose properties are its fields.
Json MakeFileSchema();

} // namespace Platform
