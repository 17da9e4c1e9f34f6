#pragma once
// Meshes: triangle lists with normals and texture coordinates, as a data asset. A mesh is a
// built-in primitive, a glTF file of the content folder, or made in code.
//
// Space and winding follow the system's conventions: left-handed, +Z forward; a triangle is
// front-facing when its corners run clockwise as seen from outside. glTF files (right-handed)
// are mirrored on X as they load, which turns their counter-clockwise fronts into clockwise ones.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/DataAsset.h"

namespace Platform
{

enum class PrimitiveType : std::int32_t
{
    None,     // geometry from m_File or from code
    Cube,     // unit cube around the origin
    Quad,     // unit square in the XY plane, facing -Z (towards a viewer looking along +Z)
    Plane,    // 10 x 10 square in the XZ plane, facing +Y
    Cylinder, // diameter 1, height 2 along Y, around the origin
    Sphere,   // diameter 1 around the origin
};

struct Bounds
{
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 Centre() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    // The sphere around these bounds as `model` places them (the largest axis scale counts).
    void WorldSphere(const glm::mat4& model, Vec3& centre, float& radius) const;
};

class Mesh final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_File; // glTF (.gltf or .glb), relative to the content folder
    PrimitiveType m_Primitive = PrimitiveType::None;

    std::vector<Vec3> m_Positions;
    std::vector<Vec3> m_Normals;          // one per position
    std::vector<Vec2> m_Uvs;              // one per position
    std::vector<std::uint32_t> m_Indices; // three per triangle

    // Builds a primitive's geometry when m_Primitive is one.
    void OnLoaded() override;

    // Replaces the geometry with a built-in primitive.
    void SetPrimitive(PrimitiveType primitive);
    // Replaces the geometry with every triangle mesh of a glTF file (node transforms applied).
    // Throws std::runtime_error naming the file and the problem; the mesh is unchanged then.
    void LoadGltf(const std::string& path);
    // After the geometry changed in code: bounds recomputed, the drawn copy refreshed. Throws
    // std::invalid_argument when the arrays do not fit together.
    void MarkChanged();

    const Bounds& GetBounds() const { return m_Bounds; }
    std::size_t GetTriangleCount() const { return m_Indices.size() / 3; }
    std::uint64_t GetVersion() const { return m_Version; }

private:
    Bounds m_Bounds;
    std::uint64_t m_Version = 0;
};

} // namespace Platform
