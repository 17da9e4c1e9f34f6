/*
 * Runs the visible state and input reactions of the basic widgets. Pointer and selection messages
 * set a Selectable's hovered, pressed and selected flags; ShowState turns these, with the enabled
 * state and the canvas groups above, into a tint or an override sprite on the target image. Button
 * adds a click that passes only while it is interactable, whereas EventTrigger hands its messages
 * to its hooks without such a test. Selection is requested from the current event system, and the
 * selected flag follows in OnSelect and OnDeselect.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RichText.h"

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
    // The search resumes at the parent because starting at this object could find this same group
    // again and recurse without end.
    const SceneObject* parent = GetObject().GetParent();
    return !parent || GroupsAllowInteraction(*parent);
}

bool CanvasGroup::GroupsAllowInteraction(const SceneObject& object)
{
    for (const SceneObject* o = &object; o; o = o->GetParent())
    {
        // Only the nearest enabled group is asked. It carries on upwards itself through
        // IsInteractableInHierarchy, so the two functions together climb until a group refuses, a
        // group ignores its parents or the root is passed.
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->IsEnabled())
        {
            return g->IsInteractableInHierarchy();
        }
    }
    return true;
}

// Multiplies the alphas up the chain by recursion: 0.5 here, under a group of 0.5, under one of
// 0.8, gives 0.5 * 0.5 * 0.8 = 0.2. A group that ignores its parents ends the product with its own
// alpha.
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

// The tint multiplies the image's own colour channel by channel, so a state change need not
// overwrite m_Colour: a red of 0.8 under a tint of 0.5 is drawn as 0.4.
Colour Image::GetDrawnColour() const
{
    return {m_Colour.r * m_TintColour.r, m_Colour.g * m_TintColour.g, m_Colour.b * m_TintColour.b,
            m_Colour.a * m_TintColour.a};
}

std::string Text::GetShownText() const
{
    return m_RichText ? StripRichText(m_Text) : m_Text;
}

// --- Selectable ----------------------------------------------------------------------------

bool Selectable::IsInteractable() const
{
    // The widget's own flag, its active and enabled state and the groups from its own object
    // upwards must all agree.
    return m_Interactable && IsActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(GetObject());
}

void Selectable::SetInteractable(bool interactable)
{
    // Stored before the selection is cleared, so that a state shown during that call is already
    // Disabled.
    m_Interactable = interactable;
    if (!interactable && m_Selected)
    {
        if (EventSystem* events = EventSystem::GetCurrent();
            events && events->GetCurrentSelectedGameObject() == &GetObject())
        {
            events->SetSelectedGameObject(nullptr);
        }
    }
    ShowState();
}

// The order of the tests is the priority: a widget both selected and hovered reports Selected, and
// one that is not interactable reports Disabled whatever its other flags hold.
SelectionState Selectable::GetCurrentState() const
{
    if (!IsInteractable())
    {
        return SelectionState::Disabled;
    }
    if (m_Pressed)
    {
        return SelectionState::Pressed;
    }
    if (m_Selected)
    {
        return SelectionState::Selected;
    }
    return m_Hovered ? SelectionState::Highlighted : SelectionState::Normal;
}

void Selectable::Select()
{
    if (EventSystem* events = EventSystem::GetCurrent())
    {
        events->SetSelectedGameObject(&GetObject());
    }
}

std::uint32_t Selectable::HandledMessages() const
{
    return kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kSelect | kDeselect;
}

void Selectable::OnPointerEnter(const PointerEventData& eventData)
{
    (void)eventData;
    // Recorded even while the widget is not interactable, so that the highlight can appear under a
    // resting pointer once it becomes so.
    m_Hovered = true;
    ShowState();
}

void Selectable::OnPointerExit(const PointerEventData& eventData)
{
    (void)eventData;
    m_Hovered = false;
    ShowState();
}

void Selectable::OnPointerDown(const PointerEventData& eventData)
{
    (void)eventData;
    if (!IsInteractable())
    {
        return;
    }
    // Set before Select, so that a state shown while the selection changes is already Pressed.
    m_Pressed = true;
    Select();
    ShowState();
}

void Selectable::OnPointerUp(const PointerEventData& eventData)
{
    (void)eventData;
    // Cleared without asking IsInteractable, since the widget may have been made non-interactable
    // between press and release and would otherwise stay pressed.
    m_Pressed = false;
    ShowState();
}

void Selectable::OnSelect(const BaseEventData& eventData)
{
    (void)eventData;
    m_Selected = true;
    ShowState();
}

void Selectable::OnDeselect(const BaseEventData& eventData)
{
    (void)eventData;
    m_Selected = false;
    ShowState();
}

void Selectable::OnDisable()
{
    // The release and exit messages may not arrive while the widget is disabled, so both flags are
    // dropped here; otherwise it could come back looking pressed or hovered.
    m_Pressed = false;
    m_Hovered = false;
    ShowState();
}

// Works the look out afresh from the current flags, so it can be called after any change and
// repeated freely. Without a target image nothing happens, and the transitions None and Animation
// leave the image untouched.
void Selectable::ShowState()
{
    Image* target = m_TargetGraphic.Get();
    if (!target)
    {
        return;
    }
    const SelectionState state = GetCurrentState();
    if (m_Transition == ButtonTransition::ColourTint)
    {
        Colour c = m_Colours.m_NormalColour;
        switch (state)
        {
        case SelectionState::Highlighted:
            c = m_Colours.m_HighlightedColour;
            break;
        case SelectionState::Pressed:
            c = m_Colours.m_PressedColour;
            break;
        case SelectionState::Selected:
            c = m_Colours.m_SelectedColour;
            break;
        case SelectionState::Disabled:
            c = m_Colours.m_DisabledColour;
            break;
        case SelectionState::Normal:
            break;
        }
        // The multiplier scales alpha as well, and each result is held in 0..1: a channel of 0.6
        // with a multiplier of 2 gives 1.2 and is stored as 1.
        const float k = m_Colours.m_ColourMultiplier;
        target->m_TintColour = {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f),
                                std::clamp(c.b * k, 0.0f, 1.0f), std::clamp(c.a * k, 0.0f, 1.0f)};
    }
    else if (m_Transition == ButtonTransition::SpriteSwap)
    {
        Sprite* sprite = nullptr;
        switch (state)
        {
        case SelectionState::Highlighted:
            sprite = m_SpriteState.m_HighlightedSprite.Get();
            break;
        case SelectionState::Pressed:
            sprite = m_SpriteState.m_PressedSprite.Get();
            break;
        case SelectionState::Selected:
            sprite = m_SpriteState.m_SelectedSprite.Get();
            break;
        case SelectionState::Disabled:
            sprite = m_SpriteState.m_DisabledSprite.Get();
            break;
        case SelectionState::Normal:
            break;
        }
        // Called in the Normal state too, with null, so that the sprite of an earlier state does
        // not remain.
        target->SetOverrideSprite(sprite);
    }
}

// --- Button --------------------------------------------------------------------------------

void Button::Click()
{
    // Pointer clicks, submits and direct calls all come through here, so this one test covers
    // them.
    if (IsInteractable())
    {
        m_OnClick.Invoke();
    }
}

void Button::OnPointerClick(const PointerEventData& eventData)
{
    (void)eventData;
    Click();
}

void Button::OnSubmit(const BaseEventData& eventData)
{
    (void)eventData;
    Click();
}

// --- EventTrigger --------------------------------------------------------------------------

std::uint32_t EventTrigger::HandledMessages() const
{
    return kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kPointerClick | kSelect | kDeselect;
}

void EventTrigger::OnPointerEnter(const PointerEventData& eventData)
{
    (void)eventData;
    m_OnPointerEnter.Invoke();
}

void EventTrigger::OnPointerExit(const PointerEventData& eventData)
{
    (void)eventData;
    m_OnPointerExit.Invoke();
}

void EventTrigger::OnPointerDown(const PointerEventData& eventData)
{
    // The plain hook runs before the one that carries the event data; OnPointerUp keeps the same
    // order.
    m_OnPointerDown.Invoke();
    m_OnPointerDownData.Invoke(eventData);
}

void EventTrigger::OnPointerUp(const PointerEventData& eventData)
{
    m_OnPointerUp.Invoke();
    m_OnPointerUpData.Invoke(eventData);
}

void EventTrigger::OnPointerClick(const PointerEventData& eventData)
{
    (void)eventData;
    m_OnPointerClick.Invoke();
}

void EventTrigger::OnSelect(const BaseEventData& eventData)
{
    (void)eventData;
    m_OnSelect.Invoke();
}

void EventTrigger::OnDeselect(const BaseEventData& eventData)
{
    (void)eventData;
    m_OnDeselect.Invoke();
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
    REFLECT_FIELD(type, m_RaycastTarget);
    // ShowState sets these two at run time, so they are marked apart from the authored fields.
    REFLECT_NOT_AUTHORED(type, m_OverrideSprite);
    REFLECT_NOT_AUTHORED(type, m_TintColour);
    REFLECT_OPERATION(type, SetFillAmount);
    REFLECT_OPERATION(type, SetSprite);
    REFLECT_OPERATION(type, SetRaycastTarget);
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
    REFLECT_FIELD(type, m_RichText);
    REFLECT_FIELD(type, m_RaycastTarget);
    REFLECT_OPERATION(type, SetText);
}

void Selectable::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "ButtonTransition", ButtonTransition, None, ColourTint, SpriteSwap, Animation);
    auto type = registry.Component<Selectable>("Selectable").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Interactable);
    REFLECT_FIELD(type, m_Transition);
    REFLECT_FIELD(type, m_Colours);
    REFLECT_FIELD(type, m_SpriteState);
    REFLECT_FIELD(type, m_TargetGraphic);
    REFLECT_OPERATION(type, SetInteractable);
    REFLECT_OPERATION(type, Select);
}

void Button::Describe(TypeRegistry& registry)
{
    // The interactable flag, transition and colours are registered by Selectable, named here as
    // the base.
    auto type = registry.Component<Button>("Button").Base<Selectable>();
    REFLECT_FIELD(type, m_OnClick);
    REFLECT_OPERATION(type, Click);
}

void EventTrigger::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<EventTrigger>("EventTrigger").Base<SceneComponent>();
    REFLECT_FIELD(type, m_OnPointerEnter);
    REFLECT_FIELD(type, m_OnPointerExit);
    REFLECT_FIELD(type, m_OnPointerDown);
    REFLECT_FIELD(type, m_OnPointerUp);
    REFLECT_FIELD(type, m_OnPointerClick);
    REFLECT_FIELD(type, m_OnSelect);
    REFLECT_FIELD(type, m_OnDeselect);
    REFLECT_NOT_AUTHORED(type, m_OnPointerDownData);
    REFLECT_NOT_AUTHORED(type, m_OnPointerUpData);
}

} // namespace Platform
