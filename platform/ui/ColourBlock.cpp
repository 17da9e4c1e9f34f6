/*
 * Registers the colour block as a reflected record, so that its five state colours, the multiplier
 * and the fade time can be reached through the type registry.
 */
#include "platform/ui/ColourBlock.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void ColourBlock::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<ColourBlock>("ColourBlock");
    REFLECT_FIELD(type, m_NormalColour);
    REFLECT_FIELD(type, m_HighlightedColour);
    REFLECT_FIELD(type, m_PressedColour);
    REFLECT_FIELD(type, m_SelectedColour);
    REFLECT_FIELD(type, m_DisabledColour);
    REFLECT_FIELD(type, m_ColourMultiplier);
    REFLECT_FIELD(type, m_FadeDuration);
}

} // namespace Platform
