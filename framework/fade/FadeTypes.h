#pragma once

namespace Corvane
{
// Registers the global fade's types. Safe to call more than once.
void RegisterFadeTypes();
} // namespace Corvane
