#pragma once

namespace Corvane::UI
{
// Registers the reflected types of the UI toolkit. Safe to call more than once.
void RegisterUITypes();
} // namespace Corvane::UI
