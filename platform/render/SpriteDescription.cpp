// A sprite's description names the texture it may hold in memory, so it is written with the
// textures: the widgets (platform/ui) know textures by name only, and the renderer, which draws
// the widgets, comes after them.

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Texture.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

void Sprite::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<Sprite>("Sprite").Base<DataAsset>();
    REFLECT_FIELD(type, m_Texture);
    REFLECT_FIELD(type, m_Rect);
    REFLECT_FIELD(type, m_TextureAsset);
    REFLECT_FIELD(type, m_Pivot);
    REFLECT_FIELD(type, m_PixelsPerUnit);
}

} // namespace Platform
