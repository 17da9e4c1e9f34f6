#pragma once

namespace Corvane::IO
{
// Registers the save controller and its helper asset. Safe to call more than once.
void RegisterSaveTypes();
} // namespace Corvane::IO
