#pragma once

namespace Platform
{
// Registers the reflected types of the engine layer. Safe to call more than once.
void RegisterPlatformTypes();
} // namespace Platform
