/*
 * Turns the shown flag into a panel position by way of a stored progress from 0 to 1. OnFrame
 * steps the progress, switches the panel's object on or off when it crosses zero, then lays the
 * panel out from the current screen size. Describe publishes the fields and the two flag
 * operations to the type registry.
 */
#include "framework/ui/PopupManager.h"

#include <algorithm>

#include "platform/app/Screen.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Corvane::UI
{

void PopupManager::OnFrame()
{
    const float delta = GetWorld().Time().deltaTime;
    const float old = m_CurrentShownCount;
    float next = 0.0f;
    if (m_AnimationLength > 0.0f)
    {
        next = m_IsShown ? old + delta / m_AnimationLength : old - delta / m_AnimationLength;
    }
    else
    {
        next = m_IsShown ? 1.0f : 0.0f; // no length: the slide is done at once
    }
    Platform::SceneObject* panel = m_MainObject.Get();
    // Tested before the clamp and against the old value, so a crossing of zero makes one SetActive
    // call and a panel at rest makes none.
    if (old > 0.0f && next <= 0.0f)
    {
        if (panel)
        {
            panel->SetActive(false);
        }
    }
    else if (old <= 0.0f && next > 0.0f)
    {
        if (panel)
        {
            panel->SetActive(true);
        }
    }
    next = std::clamp(next, 0.0f, 1.0f);
    m_CurrentShownCount = next;
    if (next == 0.0f)
    {
        return;
    }
    const float t = std::clamp(m_AnimationCurve.Evaluate(next), 0.0f, 1.0f);
    Platform::RectTransform* rect = m_ParentRectTransform.Get();
    if (!m_MainObject || !rect)
    {
        return;
    }
    const auto width = static_cast<float>(Platform::Screen::GetWidth());
    const auto height = static_cast<float>(Platform::Screen::GetHeight());
    float s = 1.0f;
    if (const Platform::CanvasScaler* scaler = m_CanvasScaler.Get())
    {
        // Canvas units per pixel, by width: a reference of 1080 on a screen 2160 pixels wide gives
        // 0.5.
        s = scaler->GetReferenceResolution().x / width;
    }
    rect->SetSize({s * width, m_Height});
    // For a height of 1700 on a screen 1920 pixels high with s = 1, shownY is 850 - 960 = -110 and
    // hiddenY is -1810; t = 0.5 gives -960.
    const float shownY = m_Height / 2.0f - s * height / 2.0f;
    const float hiddenY = shownY - m_Height;
    rect->GetObject().SetLocalPosition({0.0f, hiddenY + t * (shownY - hiddenY), 0.0f});
}

void PopupManager::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<PopupManager>("Corvane::UI::PopupManager").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_MainObject);
    REFLECT_FIELD(type, m_ParentRectTransform);
    REFLECT_FIELD(type, m_CanvasScaler);
    REFLECT_FIELD(type, m_AnimationCurve);
    REFLECT_FIELD(type, m_Height);
    REFLECT_FIELD(type, m_AnimationLength);
    REFLECT_NOT_AUTHORED(type, m_CurrentShownCount);
    REFLECT_FIELD(type, m_IsShown);
    REFLECT_OPERATION(type, SetShown);
    REFLECT_OPERATION(type, DebugToggle);
}

} // namespace Corvane::UI
