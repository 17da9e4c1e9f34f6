#pragma once
// Loads an asset document given as JSON text into a world's asset database.

#include <string>

#include "platform/scene/World.h"

namespace TestSupport
{

void LoadAssetsText(Platform::World& world, const std::string& json);

} // namespace TestSupport
