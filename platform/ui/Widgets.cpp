#include "platform/ui/Widgets.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Platform
{

void CanvasGroup::SetAlpha(float alpha)
{
    m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
}

bool CanvasGroup::IsInteractableInHierarchy() const
{
    if (!m_Interactable)
    {
        return false;
    }
    if (m_IgnoreParentGroups)
    {
        return true;
    }
    const SceneObject* parent = GetObject().GetParent();
    return !parent || GroupsAllowInteraction(*parent);
}

bool CanvasGroup::GroupsAllowInteraction(const SceneObject& object)
{
    for (const SceneObject* o = &object; o; o = o->GetParent())
    {
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->IsEnabled())
        {
            return g->IsInteractableInHierarchy();
        }
    }
    return true;
}

float CanvasGroup::GetAlphaInHierarchy() const
{
    float alpha = m_Alpha;
    if (m_IgnoreParentGroups)
    {
        return alpha;
    }
    for (const SceneObject* o = GetObject().GetParent(); o; o = o->GetParent())
    {
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->IsEnabled())
        {
            return alpha * g->GetAlphaInHierarchy();
        }
    }
    return alpha;
}

void Image::SetFillAmount(float amount)
{
    m_FillAmount = std::clamp(amount, 0.0f, 1.0f);
}

bool Button::IsInteractable() const
{
    return m_Interactable && IsActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(GetObject());
}

void Button::Click()
{
    if (IsInteractable())
    {
        m_OnClick.Invoke();
    }
}

void Button::OnPointerDown(const PointerEventData& eventData)
{
    (void)eventData;
    m_Pressed = IsInteractable();
}

void Button::OnPointerUp(const PointerEventData& eventData)
{
    (void)eventData;
    m_Pressed = false;
}

void Sprite::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<Sprite>("Sprite").Base<DataAsset>();
    REFLECT_FIELD(type, m_Texture);
    REFLECT_FIELD(type, m_Rect);
    REFLECT_FIELD(type, m_TextureAsset);
    REFLECT_FIELD(type, m_Pivot);
    REFLECT_FIELD(type, m_PixelsPerUnit);
}

void CanvasGroup::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<CanvasGroup>("CanvasGroup").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Alpha);
    REFLECT_FIELD(type, m_Interactable);
    REFLECT_FIELD(type, m_BlocksRaycasts);
    REFLECT_FIELD(type, m_IgnoreParentGroups);
    REFLECT_OPERATION(type, SetAlpha);
}

void Image::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "ImageType", ImageType, Simple, Sliced, Tiled, Filled);
    auto type = registry.Component<Image>("Image").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Colour);
    REFLECT_FIELD(type, m_Sprite);
    REFLECT_FIELD(type, m_FillAmount);
    REFLECT_FIELD(type, m_Type);
    REFLECT_OPERATION(type, SetFillAmount);
    REFLECT_OPERATION(type, SetSprite);
}

void Text::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "TextAnchor", TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft,
                 MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight);
    auto type = registry.Component<Text>("Text").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Text);
    REFLECT_FIELD(type, m_Colour);
    REFLECT_FIELD(type, m_FontSize);
    REFLECT_FIELD(type, m_Font);
    REFLECT_FIELD(type, m_Alignment);
    REFLECT_OPERATION(type, SetText);
}

void Button::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "ButtonTransition", ButtonTransition, None, ColourTint, SpriteSwap, Animation);
    auto type = registry.Component<Button>("Button").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Interactable);
    REFLECT_FIELD(type, m_OnClick);
    REFLECT_FIELD(type, m_Transition);
    REFLECT_FIELD(type, m_Colours);
    REFLECT_FIELD(type, m_SpriteState);
    REFLECT_FIELD(type, m_TargetGraphic);
    REFLECT_OPERATION(type, Click);
    REFLECT_OPERATION(type, SetInteractable);
}

} // namespace Platform
