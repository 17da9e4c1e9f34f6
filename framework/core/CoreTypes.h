#pragma once

namespace Corvane
{
// Registers the reflected types of the framework core: loops, loop-driven bases, timers and
// event components. Needs the platform's types; safe to call more than once.
void RegisterCoreTypes();
} // namespace Corvane
