#pragma once
// Renderers and per-renderer material overrides.

#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

// Named material values that override a renderer's shared material for that renderer only.
class MaterialPropertyBlock
{
public:
    void SetFloat(const std::string& name, float value) { m_Floats[name] = value; }
    void SetColour(const std::string& name, const Colour& value) { m_Colours[name] = value; }
    // The value set under `name`, or `fallback`.
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    Colour GetColour(const std::string& name, const Colour& fallback = {}) const;
    bool IsEmpty() const { return m_Floats.empty() && m_Colours.empty(); }
    void Clear()
    {
        m_Floats.clear();
        m_Colours.clear();
    }
    friend bool operator==(const MaterialPropertyBlock&, const MaterialPropertyBlock&) = default;

private:
    std::map<std::string, float> m_Floats;
    std::map<std::string, Colour> m_Colours;
};

class Renderer : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_Material; // name of the shared material

    // Replaces the overrides of this renderer with a copy of `block`.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_Block = block; }
    const MaterialPropertyBlock& GetPropertyBlock() const { return m_Block; }

    // Every enabled renderer of every world, in the order they were enabled.
    static const std::vector<Renderer*>& GetEnabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    MaterialPropertyBlock m_Block;
};

class MeshRenderer final : public Renderer
{
public:
    static void Describe(TypeRegistry& registry);
};

} // namespace Platform
