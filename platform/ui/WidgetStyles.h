#pragma once
// The small value types that widgets are styled with: fonts, text alignment, image drawing
// modes, button transitions and the sprites a button swaps between.

#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/scene/DataAsset.h"

namespace Platform
{

class Sprite;

class Font final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_File; // path relative to the content folder; empty for the built-in font
};

enum class TextAnchor : std::int32_t
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// How an image draws its sprite.
enum class ImageType : std::int32_t
{
    Simple,
    Sliced,
    Tiled,
    Filled,
};

// How a button shows its state.
enum class ButtonTransition : std::int32_t
{
    None,
    ColourTint,
    SpriteSwap,
    Animation,
};

// The sprites a sprite-swap button shows in its states; none keeps the image's own sprite.
struct SpriteState
{
    static void Describe(TypeRegistry& registry);

    Ref<Sprite> m_HighlightedSprite;
    Ref<Sprite> m_PressedSprite;
    Ref<Sprite> m_SelectedSprite;
    Ref<Sprite> m_DisabledSprite;
};

} // namespace Platform
