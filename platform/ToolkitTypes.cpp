#include "platform/ToolkitTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Texture.h"
#include "platform/ui/ColourBlock.h"

namespace Platform
{

void RegisterToolkitTypes()
{
    TypeRegistry& r = TypeRegistry::Get();
    r.Asset<Texture>("Texture")
        .Base<DataAsset>()
        .Field("m_File", &Texture::m_File)
        .Field("m_Width", &Texture::m_Width)
        .Field("m_Height", &Texture::m_Height);
    r.Record<ColourBlock>("ColourBlock")
        .Field("m_NormalColour", &ColourBlock::m_NormalColour)
        .Field("m_HighlightedColour", &ColourBlock::m_HighlightedColour)
        .Field("m_PressedColour", &ColourBlock::m_PressedColour)
        .Field("m_SelectedColour", &ColourBlock::m_SelectedColour)
        .Field("m_DisabledColour", &ColourBlock::m_DisabledColour)
        .Field("m_ColourMultiplier", &ColourBlock::m_ColourMultiplier)
        .Field("m_FadeDuration", &ColourBlock::m_FadeDuration);
}

} // namespace Platform
