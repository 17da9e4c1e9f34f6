/*
 * Gives access to a material's colour by property name, copies materials and registers their
 * fields. The colour accessors take only kColour: kMainTexture throws, although HasProperty
 * accepts it, because it names no colour.
 */
#include "platform/render/Material.h"

#include <stdexcept>

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

Colour Material::GetColour(const std::string& name) const
{
    if (name != kColour)
    {
        throw std::out_of_range("material \"" + GetName() + "\" has no colour property \"" + name + "\"");
    }
    return m_Colour;
}

void Material::SetColour(const std::string& name, const Colour& colour)
{
    if (name != kColour)
    {
        throw std::out_of_range("material \"" + GetName() + "\" has no colour property \"" + name + "\"");
    }
    m_Colour = colour;
}

// The fields are copied one by one, so a new field must be added here as well. Cloning a clone
// appends the suffix again: "Stone (Instance) (Instance)".
std::unique_ptr<Material> Material::Clone() const
{
    auto copy = std::make_unique<Material>();
    copy->SetName(GetName() + " (Instance)");
    copy->m_Colour = m_Colour;
    copy->m_Texture = m_Texture;
    copy->m_Blend = m_Blend;
    copy->m_Lit = m_Lit;
    return copy;
}

void Material::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "MaterialBlend", MaterialBlend, Opaque, Transparent);
    auto type = registry.Asset<Material>("Material").Base<DataAsset>();
    REFLECT_FIELD(type, m_Colour);
    REFLECT_FIELD(type, m_Texture);
    REFLECT_FIELD(type, m_Blend);
    REFLECT_FIELD(type, m_Lit);
}

} // namespace Platform
