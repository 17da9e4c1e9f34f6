#pragma once
// User-interface basics: canvas groups, images, text labels, the selectable base of the
// controls, and buttons. Toggles, sliders, scrollbars and drop-downs are in Controls.h, the
// text input field in InputField.h, the scroll view in ScrollRect.h.

#include <string>

#include "platform/core/Math.h"
#include "platform/event/EventHook.h"
#include "platform/image/Texture.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/ColourBlock.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/WidgetStyles.h"

namespace Platform
{

class SceneObject;

// A picture: a region of a texture file.
class Sprite final : public DataAsset
{
public:
    // Written with the textures, in platform/render/SpriteDescription.cpp.
    static void Describe(TypeRegistry& registry);

    std::string m_Texture; // path of the image file, relative to the content folder
    Rect m_Rect{0.0f, 0.0f, 0.0f, 0.0f};
    Ref<Texture> m_TextureAsset;    // the texture in memory, when the sprite was made from one
    Vec2 m_Pivot{0.5f, 0.5f};       // 0..1 within m_Rect
    float m_PixelsPerUnit = 100.0f; // texture pixels per scene unit
};

// Opacity and interaction of a group of widgets: the object and everything below it.
class CanvasGroup final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;

    void SetAlpha(float alpha);
    // This group and, unless it ignores them, every group above it are interactable.
    bool IsInteractableInHierarchy() const;
    // Whether the groups over `object` (its own first and then its ancestors', the first
    // enabled group of each object) let it interact; true with no group.
    static bool GroupsAllowInteraction(const SceneObject& object);
    // The product of the alphas down to this group.
    float GetAlphaInHierarchy() const;
};

class Image final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Colour m_Colour;
    Ref<Sprite> m_Sprite;
    float m_FillAmount = 1.0f; // 0..1; values outside are clamped when set and when read
    ImageType m_Type = ImageType::Simple;
    bool m_RaycastTarget = true; // pointers can hit it
    // Run-time: a sprite shown instead of m_Sprite (a sprite-swap control's state sprite), and
    // a tint multiplied with m_Colour (a colour-tint control's state colour).
    Ref<Sprite> m_OverrideSprite;
    Colour m_TintColour;

    void SetColour(const Colour& colour) { m_Colour = colour; }
    const Colour& GetColour() const { return m_Colour; }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }
    Sprite* GetSprite() const { return m_Sprite.Get(); }
    void SetOverrideSprite(Sprite* sprite) { m_OverrideSprite = sprite; }
    // The sprite drawn: the override sprite when there is one, else m_Sprite.
    Sprite* GetActiveSprite() const { return m_OverrideSprite ? m_OverrideSprite.Get() : m_Sprite.Get(); }
    // m_Colour times the tint: the colour drawn (before canvas groups).
    Colour GetDrawnColour() const;
    void SetRaycastTarget(bool target) { m_RaycastTarget = target; }
    void SetFillAmount(float amount);
    float GetFillAmount() const
    {
        return m_FillAmount < 0.0f ? 0.0f : (m_FillAmount > 1.0f ? 1.0f : m_FillAmount);
    }
};

class Text final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_Text;
    Colour m_Colour{0.2f, 0.2f, 0.2f, 1.0f};
    float m_FontSize = 14.0f;
    Ref<Font> m_Font; // none: the built-in font
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    // The text's colour tags (<color=#RRGGBB>..</color> and the others of RichText.h) change
    // the colour of the text they enclose and are not shown; off, they show as written.
    bool m_RichText = true;
    bool m_RaycastTarget = true; // pointers can hit it

    void SetText(const std::string& text) { m_Text = text; }
    const std::string& GetText() const { return m_Text; }
    void SetColour(const Colour& colour) { m_Colour = colour; }
    // The text as shown: without its tags when m_RichText is set.
    std::string GetShownText() const;
};

// The state a control shows.
enum class SelectionState : std::int32_t
{
    Normal,
    Highlighted, // the pointer is over it
    Pressed,     // the pointer went down on it and is held
    Selected,    // it is the dispatcher's selection
    Disabled,    // not interactable
};

// The base of the controls: interaction flag, state, and the state transition shown on its
// target image (a colour tint, or a sprite swap through the image's override sprite).
class Selectable : public SceneComponent, public PointerHandler
{
public:
    static void Describe(TypeRegistry& registry);

    bool m_Interactable = true;
    ButtonTransition m_Transition = ButtonTransition::ColourTint;
    ColourBlock m_Colours;
    SpriteState m_SpriteState;  // used by ButtonTransition::SpriteSwap
    Ref<Image> m_TargetGraphic; // the image that shows the state

    // Interactable itself, enabled and active, and every canvas group over it lets it interact.
    bool IsInteractable() const;
    void SetInteractable(bool interactable);
    bool IsPressed() const { return m_Pressed && IsInteractable(); }
    bool IsHighlighted() const { return m_Hovered; }
    // The state shown now: disabled, pressed, selected, highlighted or normal, in that order.
    SelectionState GetCurrentState() const;
    // Makes this control the dispatcher's selection.
    void Select();

    std::uint32_t HandledMessages() const override;
    void OnPointerEnter(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnSelect(const BaseEventData& eventData) override;
    void OnDeselect(const BaseEventData& eventData) override;

protected:
    void OnEnable() override { ShowState(); }
    void OnDisable() override;
    // Puts the current state on the target image.
    void ShowState();
    bool IsSelected() const { return m_Selected; }

private:
    bool m_Pressed = false;
    bool m_Hovered = false;
    bool m_Selected = false;
};

class Button : public Selectable
{
public:
    static void Describe(TypeRegistry& registry);

    EventHook<> m_OnClick;

    // A click: raises m_OnClick when IsInteractable().
    void Click();

    std::uint32_t HandledMessages() const override
    {
        return Selectable::HandledMessages() | kPointerClick | kSubmit;
    }
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnSubmit(const BaseEventData& eventData) override;
};

// Authored hooks for the pointer messages that reach its object: a way to bind a scene's
// wiring to a control's pointer-down or pointer-up report.
class EventTrigger final : public SceneComponent, public PointerHandler
{
public:
    static void Describe(TypeRegistry& registry);

    EventHook<> m_OnPointerEnter;
    EventHook<> m_OnPointerExit;
    EventHook<> m_OnPointerDown;
    EventHook<> m_OnPointerUp;
    EventHook<> m_OnPointerClick;
    EventHook<> m_OnSelect;
    EventHook<> m_OnDeselect;
    // Run-time: called with the event data, after the authored hooks.
    EventHook<const PointerEventData&> m_OnPointerDownData;
    EventHook<const PointerEventData&> m_OnPointerUpData;

    std::uint32_t HandledMessages() const override;
    void OnPointerEnter(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnSelect(const BaseEventData& eventData) override;
    void OnDeselect(const BaseEventData& eventData) override;
};

} // namespace Platform
