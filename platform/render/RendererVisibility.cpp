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

std::unordered_map<InstanceId, RendererVisibility::State>& RendererVisibility::Visible()
{
    static std::unordered_map<InstanceId, State> visible;
    return visible;
}

bool RendererVisibility::IsVisible(const Renderer& renderer)
{
    return Visible().count(renderer.GetInstanceId()) != 0;
}

bool RendererVisibility::Sees(const Camera& camera, const Vec3& worldPoint)
{
    return ViewVolume(camera).Intersects(worldPoint, 0.0f);
}

Frustum RendererVisibility::ViewVolume(const Camera& camera)
{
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
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        SceneComponent& c = *components[i];
        if (!c.m_Created || c.IsDestroyRequested())
        {
            continue;
        }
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
        if (!seen)
        {
            continue; // visible entries not seen this frame are dropped below
        }
        const auto it = visible.find(renderer->GetInstanceId());
        if (it == visible.end())
        {
            visible.emplace(renderer->GetInstanceId(), State{Ref<SceneObject>(&object), &world, frame});
            Notify(object, true);
        }
        else
        {
            it->second.seenFrame = frame;
        }
    }
    for (auto it = visible.begin(); it != visible.end();)
    {
        if (it->second.world != &world || it->second.seenFrame == frame)
        {
            ++it;
            continue;
        }
        SceneObject* object = it->second.object.Get();
        it = visible.erase(it);
        if (object)
        {
            Notify(*object, false);
        }
    }
}

} // namespace Platform
