/*
 * Generates the vertex and index arrays of the primitive shapes, checks mesh data and derives
 * bounds and a version number from it. SetPrimitive empties the arrays, has them filled through a
 * Builder and ends in MarkChanged, which validates them before it updates the bounds and version.
 * OnLoaded takes the same route for a mesh with a primitive set. Code that edits the arrays
 * directly has to call MarkChanged itself, or the bounds and version still describe the old data.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

namespace
{
// Appends geometry to a mesh it refers to but does not own. Adding vertices only through Vertex
// keeps the positions, normals and uvs equally long, as MarkChanged demands.
struct Builder
{
    Mesh& mesh;

    std::uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv)
    {
        mesh.m_Positions.push_back(p);
        mesh.m_Normals.push_back(n);
        mesh.m_Uvs.push_back(uv);
        // The index of the vertex just added; it stays right because building only appends.
        return static_cast<std::uint32_t>(mesh.m_Positions.size() - 1);
    }
    // A quad with corners a b c d running clockwise as seen from its front.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n)
    {
        const std::uint32_t i = Vertex(a, n, {0.0f, 0.0f});
        Vertex(b, n, {0.0f, 1.0f});
        Vertex(c, n, {1.0f, 1.0f});
        Vertex(d, n, {1.0f, 0.0f});
        // Two triangles that share the diagonal from a to c, both clockwise like the corners. A
        // quad starting at vertex 4 adds 4, 5, 6 and 4, 6, 7.
        mesh.m_Indices.insert(mesh.m_Indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
};

// Corners are not shared between faces, since each face needs its own normal and uvs there: 6
// faces give 24 vertices and 36 indices.
void BuildCube(Builder& b)
{
    const float h = 0.5f;
    // Each face: seen from outside, lower left, upper left, upper right, lower right.
    b.Quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1}); // front (-Z)
    b.Quad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});      // back (+Z)
    b.Quad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0}); // left
    b.Quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});      // right
    b.Quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});      // top
    b.Quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0}); // bottom
}

// Two units high and one wide, centred on the origin. Each segment adds its own 4 side and 6 cap
// vertices, so 24 segments make 240 vertices and 288 indices.
void BuildCylinder(Builder& b, int segments)
{
    const float r = 0.5f;
    const float h = 1.0f;
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i)
    {
        // Angles run clockwise seen from above (+X towards +Z is a turn to the left in a
        // left-handed frame seen from +Y, so walk from +Z towards +X).
        const float a0 = static_cast<float>(i) * step;
        const float a1 = static_cast<float>(i + 1) * step;
        // Sine goes to x and cosine to z, so angle 0 points along +Z and a quarter turn along +X.
        const Vec3 n0(std::sin(a0), 0.0f, std::cos(a0));
        const Vec3 n1(std::sin(a1), 0.0f, std::cos(a1));
        // Side: seen from outside, a0 is on the right and a1 on the left.
        const std::uint32_t base = b.Vertex(n1 * r + Vec3(0, -h, 0), n1,
                                            {static_cast<float>(i + 1) / static_cast<float>(segments), 0});
        // As segments share no vertices, the last one can end at u = 24/24 = 1 instead of wrapping
        // to 0, which would squeeze the whole texture backwards into it.
        b.Vertex(n1 * r + Vec3(0, h, 0), n1, {static_cast<float>(i + 1) / static_cast<float>(segments), 1});
        b.Vertex(n0 * r + Vec3(0, h, 0), n0, {static_cast<float>(i) / static_cast<float>(segments), 1});
        b.Vertex(n0 * r + Vec3(0, -h, 0), n0, {static_cast<float>(i) / static_cast<float>(segments), 0});
        b.mesh.m_Indices.insert(b.mesh.m_Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        // Caps.
        const std::uint32_t top = b.Vertex({0, h, 0}, {0, 1, 0}, {0.5f, 0.5f});
        // Maps the unit circle into the 0..1 square around the centre (0.5, 0.5): the rim point at
        // +X gets (1, 0.5).
        b.Vertex(n0 * r + Vec3(0, h, 0), {0, 1, 0}, {0.5f + n0.x * 0.5f, 0.5f + n0.z * 0.5f});
        b.Vertex(n1 * r + Vec3(0, h, 0), {0, 1, 0}, {0.5f + n1.x * 0.5f, 0.5f + n1.z * 0.5f});
        b.mesh.m_Indices.insert(b.mesh.m_Indices.end(), {top, top + 1, top + 2});
        const std::uint32_t bottom = b.Vertex({0, -h, 0}, {0, -1, 0}, {0.5f, 0.5f});
        // n1 comes before n0 here, the reverse of the top cap, because this cap is seen from below
        // and must still run clockwise.
        b.Vertex(n1 * r + Vec3(0, -h, 0), {0, -1, 0}, {0.5f + n1.x * 0.5f, 0.5f + n1.z * 0.5f});
        b.Vertex(n0 * r + Vec3(0, -h, 0), {0, -1, 0}, {0.5f + n0.x * 0.5f, 0.5f + n0.z * 0.5f});
        b.mesh.m_Indices.insert(b.mesh.m_Indices.end(), {bottom, bottom + 1, bottom + 2});
    }
}

// Lays out rings + 1 rows of segments + 1 vertices. The last column repeats the positions of the
// first but with u = 1, so the texture closes at the seam. 12 rings and 24 segments give 13 x 25 =
// 325 vertices.
void BuildSphere(Builder& b, int rings, int segments)
{
    const float r = 0.5f;
    const float pi = std::numbers::pi_v<float>;
    for (int y = 0; y <= rings; ++y)
    {
        const float v = static_cast<float>(y) / static_cast<float>(rings);
        const float polar = v * pi; // 0 at the bottom
        for (int x = 0; x <= segments; ++x)
        {
            const float u = static_cast<float>(x) / static_cast<float>(segments);
            const float azimuth = u * 2.0f * pi;
            const Vec3 n(std::sin(polar) * std::sin(azimuth), -std::cos(polar),
                         std::sin(polar) * std::cos(azimuth));
            // The sphere is centred on the origin, so the unit normal scaled by the radius is also
            // the position.
            b.Vertex(n * r, n, {u, v});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int y = 0; y < rings; ++y)
    {
        for (int x = 0; x < segments; ++x)
        {
            // Rows are 25 vertices apart with 24 segments: y = 1, x = 2 gives a = 27, its left
            // neighbour 28, and 52 and 53 in the row above.
            const std::uint32_t a = static_cast<std::uint32_t>(y) * row + static_cast<std::uint32_t>(x);
            // a: lower, azimuth x; seen from outside, growing azimuth goes to the left.
            const std::uint32_t lowerRight = a;
            const std::uint32_t lowerLeft = a + 1;
            const std::uint32_t upperRight = a + row;
            const std::uint32_t upperLeft = a + row + 1;
            b.mesh.m_Indices.insert(b.mesh.m_Indices.end(),
                                    {lowerLeft, upperLeft, upperRight, lowerLeft, upperRight, lowerRight});
        }
    }
}
} // namespace

void Bounds::WorldSphere(const glm::mat4& model, Vec3& centre, float& radius) const
{
    centre = Vec3(model * Vec4(Centre(), 1.0f));
    // The lengths of the first three columns are the scales along the model's axes. With scales of
    // 1, 2 and 3 the radius grows by 3, the largest, since a sphere cannot stretch unevenly.
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    radius = glm::length(Extents()) * scale;
}

void Mesh::OnLoaded()
{
    // None is skipped because SetPrimitive(None) would empty arrays that may have been filled
    // another way.
    if (m_Primitive != PrimitiveType::None)
    {
        SetPrimitive(m_Primitive);
    }
}

void Mesh::SetPrimitive(PrimitiveType primitive)
{
    m_Primitive = primitive;
    // Builder numbers vertices by the current array size, so leftovers would shift the new shape's
    // indices and remain part of the mesh.
    m_Positions.clear();
    m_Normals.clear();
    m_Uvs.clear();
    m_Indices.clear();
    Builder b{*this};
    switch (primitive)
    {
    case PrimitiveType::None:
        break;
    case PrimitiveType::Cube:
        BuildCube(b);
        break;
    case PrimitiveType::Quad:
        b.Quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
        break;
    case PrimitiveType::Plane:
        // Ten units on a side and facing +Y, with the uvs running once across the whole of it.
        b.Quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
        break;
    case PrimitiveType::Cylinder:
        BuildCylinder(b, 24);
        break;
    case PrimitiveType::Sphere:
        BuildSphere(b, 12, 24);
        break;
    }
    MarkChanged();
}

void Mesh::MarkChanged()
{
    const std::size_t count = m_Positions.size();
    // One index addresses all three vertex arrays, so their lengths must match, and each triangle
    // takes three indices. Both checks throw before the bounds or version change.
    if (m_Normals.size() != count || m_Uvs.size() != count || m_Indices.size() % 3 != 0)
    {
        throw std::invalid_argument("mesh \"" + GetName() + "\": " + std::to_string(count) + " positions, " +
                                    std::to_string(m_Normals.size()) + " normals, " +
                                    std::to_string(m_Uvs.size()) + " uvs and " +
                                    std::to_string(m_Indices.size()) + " indices do not fit together");
    }
    for (std::uint32_t index : m_Indices)
    {
        // With 24 vertices the valid indices are 0 to 23. A mesh without vertices passes only if
        // it has no indices either.
        if (index >= count)
        {
            throw std::invalid_argument("mesh \"" + GetName() + "\": index " + std::to_string(index) +
                                        " is past its " + std::to_string(count) + " vertices");
        }
    }
    m_Bounds = {};
    if (count > 0)
    {
        // Starts from a real vertex, not from zero: positions with x from 3 to 5 would otherwise
        // get bounds from 0 to 5. An empty mesh keeps the default bounds set above.
        m_Bounds.min = m_Bounds.max = m_Positions[0];
        for (const Vec3& p : m_Positions)
        {
            m_Bounds.min = glm::min(m_Bounds.min, p);
            m_Bounds.max = glm::max(m_Bounds.max, p);
        }
    }
    // Raised last, so a new number appears only with data that passed the checks and has its
    // bounds.
    ++m_Version;
}

void Mesh::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "PrimitiveType", PrimitiveType, None, Cube, Quad, Plane, Cylinder, Sphere);
    auto type = registry.Asset<Mesh>("Mesh").Base<DataAsset>();
    REFLECT_FIELD(type, m_File);
    REFLECT_FIELD(type, m_Primitive);
    REFLECT_NOT_AUTHORED(type, m_Positions);
    REFLECT_NOT_AUTHORED(type, m_Normals);
    REFLECT_NOT_AUTHORED(type, m_Uvs);
    REFLECT_NOT_AUTHORED(type, m_Indices);
}

} // namespace Platform
