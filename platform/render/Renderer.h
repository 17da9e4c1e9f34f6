#pragma once
// Renderers, the mesh they draw, per-renderer material overrides, and the scene's light.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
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
    // The colour set under `name`, or null.
    const Colour* FindColour(const std::string& name) const
    {
        const auto found = m_Colours.find(name);
        return found == m_Colours.end() ? nullptr : &found->second;
    }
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

    Ref<Material> m_Material; // the shared material; none: plain white

    // The shared material, as authored.
    Material* GetSharedMaterial() const { return m_Material.Get(); }
    // This renderer's own copy of its material, made from the shared one on the first call
    // (a white one without a shared material); changing it changes only this renderer.
    Material* GetMaterial();
    // What is drawn: the own copy when there is one, else the shared material (may be null).
    const Material* GetDrawnMaterial() const { return m_Instance ? m_Instance.get() : m_Material.Get(); }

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
    std::unique_ptr<Material> m_Instance;
};

class MeshRenderer final : public Renderer
{
public:
    static void Describe(TypeRegistry& registry);
};

// The mesh that its object's MeshRenderer draws.
class MeshFilter final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<Mesh> m_Mesh;
};

// The scene's light: a directional light shining along its object's forward axis, and the
// ambient light that every lit surface gets. The first enabled one is used; without one, a
// default light falls from above and ahead (RenderDevice's defaults).
class Light final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Colour m_Colour;
    float m_Intensity = 1.0f;
    Colour m_AmbientColour{0.35f, 0.35f, 0.38f, 1.0f};
};

} // namespace Platform
