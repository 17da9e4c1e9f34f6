#pragma once
// Which renderers the cameras see. After the cameras of a frame have rendered, every enabled
// renderer of the world is visible when at least one of them draws its layer (culling mask)
// and its bounding sphere meets that camera's view volume (between the near and far planes,
// within the field of view or the orthographic size, at the aspect ratio of its render texture
// or of the screen times its viewport). The sphere is the one around its mesh's bounds as its
// object places them; a renderer without a mesh, or whose mesh has no geometry yet, counts as
// the point of its object's position. The test uses the cameras' own settings, never those of
// a stereo view, so a headless run sees what a pictured one does. When that changes, every component of the
// renderer's object gets OnBecameVisible or OnBecameInvisible; a visible renderer that is disabled,
// deactivated or destroyed becomes invisible (its object's components are told when the object still exists).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Projection.h"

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
    // Whether `camera`'s view volume holds the world point.
    static bool Sees(const Camera& camera, const Vec3& worldPoint);
    // The view volume of `camera` as the visibility pass tests it.
    static Frustum ViewVolume(const Camera& camera);
    // The world-space sphere that the visibility pass tests for `renderer`.
    static void BoundingSphere(const Renderer& renderer, Vec3& centre, float& radius);

private:
    struct State
    {
        Ref<Renderer> renderer;
        Ref<SceneObject> object;
        World* world = nullptr;
        std::uint64_t seenFrame = 0;
        bool visible = false;
    };
    static void Notify(SceneObject& object, bool visible);
    static std::unordered_map<InstanceId, State>& Visible();
};

} // namespace Platform
