#include "lesson/FadeMaterial.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/scene/World.h"

void FadeMaterial::OnCreate()
{
    Platform::MeshRenderer* first = m_MeshRenderer.empty() ? nullptr : m_MeshRenderer.front().Get();
    if (!first)
    {
        Platform::Log::Error(
            "<FadeMaterial> No colour to fade from: the first entry of m_MeshRenderer is missing", this);
        return;
    }
    const Platform::Colour colour = first->GetMaterial()->GetColour(Platform::Material::kColour);
    m_InitialColor = {colour.r, colour.g, colour.b, m_StartAlpha};
    m_FadedColor = {colour.r, colour.g, colour.b, m_EndAlpha};
}

void FadeMaterial::OnFrame()
{
    if (!m_FadeStarted)
    {
        return;
    }
    m_FadeTime += GetWorld().Time().deltaTime;
    if (m_FadeTime >= m_FadeDuration)
    {
        m_FadeStarted = false;
        m_FadeCompleteEvent.Invoke();
        m_FadeTime = m_FadeDuration;
    }
    // A fade of no length is at its end at once.
    const float t = m_FadeDuration > 0.0f ? std::clamp(m_FadeTime / m_FadeDuration, 0.0f, 1.0f) : 1.0f;
    const Platform::Colour colour = Platform::Colour::Lerp(m_InitialColor, m_FadedColor, t);
    for (const auto& renderer : m_MeshRenderer)
    {
        if (Platform::MeshRenderer* r = renderer.Get())
        {
            r->GetMaterial()->SetColour(Platform::Material::kColour, colour);
        }
    }
}

void FadeMaterial::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<FadeMaterial>("FadeMaterial").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_MeshRenderer);
    REFLECT_FIELD(type, m_FadeStarted);
    REFLECT_FIELD(type, m_FadeDuration);
    REFLECT_FIELD(type, m_StartAlpha);
    REFLECT_FIELD(type, m_EndAlpha);
    REFLECT_FIELD(type, m_FadeTime);
    REFLECT_FIELD(type, m_FadeCompleteEvent);
    REFLECT_FIELD(type, m_InitialColor);
    REFLECT_FIELD(type, m_FadedColor);
    REFLECT_OPERATION(type, Trigger);
}
