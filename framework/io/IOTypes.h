#pragma once

namespace Corvane::IO
{
// Registers the reflected types of persistence and settings. Safe to call more than once.
void RegisterIOTypes();
} // namespace Corvane::IO
