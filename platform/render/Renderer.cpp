/*
 * Tracks which renderers are enabled and gives each renderer a private material when one is asked
 * for. OnEnable appends to one process-wide list and OnDisable takes the entry out. The list holds
 * bare, non-owning pointers, so an enabled renderer must be disabled before it is destroyed.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

float MaterialPropertyBlock::GetFloat(const std::string& name, float fallback) const
{
    const auto found = m_Floats.find(name);
    return found == m_Floats.end() ? fallback : found->second;
}

Colour MaterialPropertyBlock::GetColour(const std::string& name, const Colour& fallback) const
{
    const auto found = m_Colours.find(name);
    return found == m_Colours.end() ? fallback : found->second;
}

namespace
{
std::vector<Renderer*>& EnabledRenderers()
{
    static std::vector<Renderer*> renderers;
    return renderers;
}
} // namespace

const std::vector<Renderer*>& Renderer::GetEnabled()
{
    return EnabledRenderers();
}

Material* Renderer::GetMaterial()
{
    // The copy is made once and kept, so assigning m_Material afterwards no longer changes what
    // this renderer draws: GetDrawnMaterial prefers the copy.
    if (!m_Instance)
    {
        if (m_Material)
        {
            m_Instance = m_Material->Clone();
        }
        else
        {
            m_Instance = std::make_unique<Material>();
            m_Instance->SetName("Default (Instance)");
        }
    }
    return m_Instance.get();
}

void Renderer::OnEnable()
{
    EnabledRenderers().push_back(this);
}

void Renderer::OnDisable()
{
    // Removal keeps the order of the remaining entries but shifts them, so code that may disable
    // renderers while walking GetEnabled must walk a copy.
    std::erase(EnabledRenderers(), this);
}

void Renderer::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Renderer>("Renderer").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Material);
}

void MeshRenderer::Describe(TypeRegistry& registry)
{
    registry.Component<MeshRenderer>("MeshRenderer").Base<Renderer>();
}

void MeshFilter::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<MeshFilter>("MeshFilter").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Mesh);
}

void Light::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Light>("Light").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Colour);
    REFLECT_FIELD(type, m_Intensity);
    REFLECT_FIELD(type, m_AmbientColour);
}

} // namespace Platform
