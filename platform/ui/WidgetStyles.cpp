/*
 * Registers the font type and the sprite-state record with the type registry, so that reflection
 * knows their fields; a field not listed here stays unknown to it.
 */
#include "platform/ui/WidgetStyles.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

void Font::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<Font>("Font").Base<DataAsset>();
    REFLECT_FIELD(type, m_File);
}

void SpriteState::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<SpriteState>("SpriteState");
    REFLECT_FIELD(type, m_HighlightedSprite);
    REFLECT_FIELD(type, m_PressedSprite);
    REFLECT_FIELD(type, m_SelectedSprite);
    REFLECT_FIELD(type, m_DisabledSprite);
}

} // namespace Platform
