#pragma once

namespace Platform
{
// Registers the reflected types of the toolkit pieces beyond the basics (textures, button
// colours, layout, animation, audio, renderers). Called by RegisterPlatformTypes.
void RegisterToolkitTypes();
} // namespace Platform
