#pragma once

namespace Corvane
{
// Registers the reflected types of start-up and scene streaming. Safe to call more than once.
void RegisterStreamingTypes();
} // namespace Corvane
