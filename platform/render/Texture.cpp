/*
 * Registers a texture's file and size as reflected fields, while its pixels are marked as not
 * authored.
 */
#include "platform/render/Texture.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void Texture::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<Texture>("Texture").Base<DataAsset>();
    REFLECT_FIELD(type, m_File);
    REFLECT_FIELD(type, m_Width);
    REFLECT_FIELD(type, m_Height);
    REFLECT_NOT_AUTHORED(type, m_Pixels);
}

} // namespace Platform
