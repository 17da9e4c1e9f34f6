#pragma once
// User-interface basics: canvas groups, images, text labels and buttons.

#include <string>

#include "platform/core/Math.h"
#include "platform/event/EventHook.h"
#include "platform/image/Texture.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/ColourBlock.h"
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

    void SetColour(const Colour& colour) { m_Colour = colour; }
    const Colour& GetColour() const { return m_Colour; }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }
    Sprite* GetSprite() const { return m_Sprite.Get(); }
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

    void SetText(const std::string& text) { m_Text = text; }
    const std::string& GetText() const { return m_Text; }
    void SetColour(const Colour& colour) { m_Colour = colour; }
};

// What the user-interface input passes with a pointer notification.
struct BaseEventData
{
    bool used = false; // set by a handler that consumed the event
};

struct PointerEventData : BaseEventData
{
    Vec2 position{0.0f}; // screen position of the pointer
    int pointerId = 0;
};

class Button : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    bool m_Interactable = true;
    EventHook<> m_OnClick;
    ButtonTransition m_Transition = ButtonTransition::ColourTint;
    ColourBlock m_Colours;
    SpriteState m_SpriteState;  // used by ButtonTransition::SpriteSwap
    Ref<Image> m_TargetGraphic; // the image that shows the state

    // A pointer click: raises m_OnClick when IsInteractable().
    void Click();
    // Interactable itself, enabled and active, and every canvas group over it lets it interact.
    bool IsInteractable() const;
    void SetInteractable(bool interactable) { m_Interactable = interactable; }

    // The pointer went down on / up from the button (the user-interface input calls these).
    // The button shows as pressed between the two while it is interactable.
    virtual void OnPointerDown(const PointerEventData& eventData);
    virtual void OnPointerUp(const PointerEventData& eventData);
    bool IsPressed() const { return m_Pressed; }

private:
    bool m_Pressed = false;
};

} // namespace Platform
