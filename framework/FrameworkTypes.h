#pragma once

namespace Corvane
{
// Registers every reflected type of the framework (core, debug, io, ui, library, streaming,
// fade), once; later calls do nothing. Needs the platform's types.
void RegisterFrameworkTypes();
} // namespace Corvane
