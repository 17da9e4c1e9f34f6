#pragma once

namespace Corvane
{
// Registers the reflected records of the utility library. Safe to call more than once.
void RegisterLibraryTypes();
} // namespace Corvane
