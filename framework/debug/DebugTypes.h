#pragma once

namespace Corvane
{
// Registers the reflected types of the debug tools. Safe to call more than once.
void RegisterDebugTypes();
} // namespace Corvane
