#pragma once

namespace Platform
{
// Registers the reflected types of the renderer (meshes, materials, lights, render textures)
// and the camera's drawing fields. Called by RegisterPlatformTypes.
void RegisterRenderTypes();
} // namespace Platform
