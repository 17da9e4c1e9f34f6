/*
 * Works out once per pass which renderers are in view and tells their objects about changes.
 * Update first turns each camera into a frustum, then tests the sphere of each active renderer
 * against them and stamps the seen ones with the frame number. A second sweep over the stored
 * states turns those without a fresh stamp invisible and drops entries whose renderer is gone.
 * IsVisible only reads these states, so its answer is as old as the last pass.
 */
#include "platform/render/RendererVisibility.h"

#include <cmath>
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Platform
{

// One map serves all worlds; State::world tells Update which entries belong to the world it is
// handling.
std::unordered_map<InstanceId, RendererVisibility::State>& RendererVisibility::Visible()
{
    static std::unordered_map<InstanceId, State> visible;
    return visible;
}

bool RendererVisibility::IsVisible(const Renderer& renderer)
{
    const auto found = Visible().find(renderer.GetInstanceId());
    return found != Visible().end() && found->second.visible;
}

bool RendererVisibility::Sees(const Camera& camera, const Vec3& worldPoint)
{
    return ViewVolume(camera).Intersects(worldPoint, 0.0f);
}

Frustum RendererVisibility::ViewVolume(const Camera& camera)
{
    // Projection times view takes world points to clip space, so the planes come out in world
    // space and world-space spheres can be tested without transforming them.
    return Frustum::FromMatrix(ProjectionMatrix(camera, ViewAspect(camera)) * ViewMatrix(camera));
}

void RendererVisibility::BoundingSphere(const Renderer& renderer, Vec3& centre, float& radius)
{
    const SceneObject& object = renderer.GetObject();
    const MeshFilter* filter = object.GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->m_Mesh.Get() : nullptr;
    if (!mesh || mesh->m_Positions.empty())
    {
        centre = object.GetPosition();
        radius = 0.0f;
        return;
    }
    mesh->GetBounds().WorldSphere(object.GetLocalToWorld(), centre, radius);
}

void RendererVisibility::Notify(SceneObject& object, bool visible)
{
    const auto& components = object.GetAllComponents();
    // The size is read again on each turn because a handler may change the object's components
    // while the loop runs.
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        SceneComponent& c = *components[i];
        // A component whose OnCreate has not run yet, or that is about to be destroyed, must not
        // receive callbacks.
        if (!c.m_Created || c.IsDestroyRequested())
        {
            continue;
        }
        // Caught per component, so one failing handler does not keep the others from being told.
        try
        {
            visible ? c.OnBecameVisible() : c.OnBecameInvisible();
        }
        catch (const std::exception& e)
        {
            Log::Exception(std::string(visible ? "OnBecameVisible: " : "OnBecameInvisible: ") + e.what(), &c);
        }
    }
}

void RendererVisibility::Update(World& world, const std::vector<Camera*>& cameras)
{
    const std::uint64_t frame = world.Time().frameCount;
    // Over a copy: a visibility notification may enable or disable renderers.
    static std::vector<Renderer*> renderers;
    renderers.assign(Renderer::GetEnabled().begin(), Renderer::GetEnabled().end());
    // Static like the renderer copy, to reuse the storage from frame to frame; a handler must
    // therefore not call Update itself. Entry c belongs to cameras[c].
    static std::vector<Frustum> volumes;
    volumes.clear();
    for (const Camera* camera : cameras)
    {
        volumes.push_back(ViewVolume(*camera));
    }
    auto& visible = Visible();
    for (std::size_t i = 0; i < renderers.size(); ++i)
    {
        Renderer* renderer = renderers[i];
        // Objects go away only at the end of the frame, so every renderer of the copy still
        // exists; an earlier notification may have disabled it.
        if (!renderer->IsActiveAndEnabled() || &renderer->GetWorld() != &world)
        {
            continue;
        }
        SceneObject& object = renderer->GetObject();
        Vec3 centre;
        float radius = 0.0f;
        BoundingSphere(*renderer, centre, radius);
        bool seen = false;
        for (std::size_t c = 0; c < cameras.size() && !seen; ++c)
        {
            seen = cameras[c]->DrawsLayer(object.GetLayer()) && volumes[c].Intersects(centre, radius);
        }
        // Every enabled renderer has an entry from its first pass on, seen or not, so that
        // coming into view later allocates nothing; the entry goes when the renderer does.
        auto it = visible.find(renderer->GetInstanceId());
        if (it == visible.end())
        {
            it = visible
                     .emplace(renderer->GetInstanceId(),
                              State{Ref<Renderer>(renderer), Ref<SceneObject>(&object), &world, 0, false})
                     .first;
        }
        if (!seen)
        {
            continue; // visible entries not seen this frame turn invisible below
        }
        // Stamped even when already visible, since the sweep below compares it: an entry last
        // stamped in frame 41 turns invisible in the pass of frame 42.
        it->second.seenFrame = frame;
        if (!it->second.visible)
        {
            // Set before notifying, so that IsVisible already gives the new answer inside the
            // handlers.
            it->second.visible = true;
            Notify(object, true);
        }
    }
    for (auto it = visible.begin(); it != visible.end();)
    {
        State& state = it->second;
        // Other worlds count their own frames, so their stamps cannot be compared with this one.
        if (state.world != &world)
        {
            ++it;
            continue;
        }
        const bool gone = !state.renderer;
        // Disabled and deactivated renderers end up here too, because the first loop skips them
        // without stamping.
        if (state.visible && state.seenFrame != frame)
        {
            state.visible = false;
            if (SceneObject* object = state.object.Get())
            {
                Notify(*object, false);
            }
        }
        // Erasing comes after the notification, which still needs the state's object reference.
        it = gone ? visible.erase(it) : std::next(it);
    }
}

} // namespace Platform
