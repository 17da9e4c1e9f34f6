#pragma once
// Materials: how a mesh is drawn. A material is a shared data asset; a renderer that changes
// its own material (Renderer::GetMaterial) gets a copy that only it uses.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/image/Texture.h"
#include "platform/scene/DataAsset.h"

namespace Platform
{

enum class MaterialBlend : std::int32_t
{
    Opaque,      // alpha ignored, depth written, drawn first and batched
    Transparent, // alpha-blended, drawn after the opaque meshes, back to front
};

class Material final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    // The names of the properties a material has.
    static inline const std::string kColour = "_Color"; // the colour, multiplied with the texture
    static inline const std::string kMainTexture = "_MainTex";

    Colour m_Colour;        // "_Color"
    Ref<Texture> m_Texture; // "_MainTex"; none: plain colour
    MaterialBlend m_Blend = MaterialBlend::Opaque;
    bool m_Lit = true; // false: the colour as it is, without light (sky, outlines, signs)

    // The colour property `name` ("_Color"). Throws std::out_of_range for a name the material
    // does not have.
    Colour GetColour(const std::string& name) const;
    void SetColour(const std::string& name, const Colour& colour);
    bool HasProperty(const std::string& name) const { return name == kColour || name == kMainTexture; }

    // A copy of every field, with the name "<name> (Instance)".
    std::unique_ptr<Material> Clone() const;
};

} // namespace Platform
