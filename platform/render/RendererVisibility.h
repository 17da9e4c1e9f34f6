#pragma once
// Which renderers the cameras see. After the cameras of a frame have rendered, every enabled
// renderer of the world is visible when its object's position lies inside the view volume of
// at least one of them (between the near and far planes, within the field of view or the
// orthographic size, at the screen's aspect ratio times the camera's viewport). When that
// changes, every component of the renderer's object gets OnBecameVisible or
// OnBecameInvisible; a visible renderer that is disabled, deactivated or destroyed becomes
// invisible (its object's components are told when the object still exists).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace Platform
{

class Camera;
class Renderer;
class SceneObject;
class World;

class RendererVisibility
{
public:
    // The render step's visibility pass over `world`, seen by `cameras`.
    static void Update(World& world, const std::vector<Camera*>& cameras);
    // Whether the renderer was visible at the last pass.
    static bool IsVisible(const Renderer& renderer);
    // Whether `camera` sees the world point.
    static bool Sees(const Camera& camera, const Vec3& worldPoint);

private:
    struct State
    {
        Ref<SceneObject> object;
        World* world = nullptr;
        std::uint64_t seenFrame = 0;
    };
    static void Notify(SceneObject& object, bool visible);
    static std::unordered_map<InstanceId, State>& Visible();
};

} // namespace Platform
