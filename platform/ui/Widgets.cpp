#include "platform/ui/Widgets.h"

#include <algorithm>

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
    for (const SceneObject* o = GetObject().GetParent(); o; o = o->GetParent())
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

void Button::Click()
{
    if (m_Interactable && IsActiveAndEnabled())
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

} // namespace Platform
