// glTF loading for meshes, through tinygltf (Debian's libtinygltf-dev header, compiled here
// so that the browser build has it too). Images inside the file are not decoded: materials
// and textures come from the system's own assets.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wall"
// tinygltf reads its documents with the system's JSON type (Platform::Json, whose objects keep
// their members in file order) rather than a second instance of the JSON library: the browser
// build then carries one copy of the parser and the value code instead of two. Every use of the
// library's `json` name inside the header means the document type, so it is renamed for the
// header alone; the library's own header is included first, unrenamed.
#include <nlohmann/json.hpp>
#define json ordered_json
#include <tiny_gltf.h>
#undef json
#pragma GCC diagnostic pop

#include <cstring>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Mesh.h"

namespace Platform
{

namespace
{
[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw std::runtime_error(path + ": " + what);
}

// The float elements of an accessor, `components` per element.
std::vector<float> ReadFloats(const tinygltf::Model& model, int accessorIndex, int components,
                              const std::string& path, const char* what)
{
    if (accessorIndex < 0 || static_cast<std::size_t>(accessorIndex) >= model.accessors.size())
    {
        Fail(path, std::string("missing accessor for ") + what);
    }
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(accessorIndex)];
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
        tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != components ||
        accessor.bufferView < 0)
    {
        Fail(path, std::string(what) + " must be " + std::to_string(components) + " floats per vertex");
    }
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const tinygltf::Buffer& buffer = model.buffers.at(static_cast<std::size_t>(view.buffer));
    const std::size_t elementSize = sizeof(float) * static_cast<std::size_t>(components);
    const std::size_t stride = view.byteStride ? view.byteStride : elementSize;
    const std::size_t start = view.byteOffset + accessor.byteOffset;
    if (accessor.count > 0 && start + stride * (accessor.count - 1) + elementSize > buffer.data.size())
    {
        Fail(path, std::string(what) + " reaches past the end of its buffer");
    }
    std::vector<float> out(accessor.count * static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < accessor.count; ++i)
    {
        std::memcpy(out.data() + i * static_cast<std::size_t>(components),
                    buffer.data.data() + start + i * stride, elementSize);
    }
    return out;
}

std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& model, int accessorIndex,
                                       const std::string& path)
{
    const tinygltf::Accessor& accessor = model.accessors.at(static_cast<std::size_t>(accessorIndex));
    if (accessor.type != TINYGLTF_TYPE_SCALAR || accessor.bufferView < 0)
    {
        Fail(path, "indices must be scalars");
    }
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const tinygltf::Buffer& buffer = model.buffers.at(static_cast<std::size_t>(view.buffer));
    std::size_t size = 0;
    switch (accessor.componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        size = 1;
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        size = 2;
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        size = 4;
        break;
    default:
        Fail(path, "indices must be unsigned integers");
    }
    const std::size_t stride = view.byteStride ? view.byteStride : size;
    const std::size_t start = view.byteOffset + accessor.byteOffset;
    if (accessor.count > 0 && start + stride * (accessor.count - 1) + size > buffer.data.size())
    {
        Fail(path, "indices reach past the end of their buffer");
    }
    std::vector<std::uint32_t> out(accessor.count);
    for (std::size_t i = 0; i < accessor.count; ++i)
    {
        const unsigned char* p = buffer.data.data() + start + i * stride;
        std::uint32_t value = 0;
        if (size == 1)
        {
            value = p[0];
        }
        else if (size == 2)
        {
            std::uint16_t v16 = 0;
            std::memcpy(&v16, p, 2);
            value = v16;
        }
        else
        {
            std::memcpy(&value, p, 4);
        }
        out[i] = value;
    }
    return out;
}

glm::mat4 NodeMatrix(const tinygltf::Node& node)
{
    if (node.matrix.size() == 16)
    {
        glm::mat4 m(1.0f);
        for (int i = 0; i < 16; ++i)
        {
            glm::value_ptr(m)[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        }
        return m;
    }
    glm::mat4 t(1.0f);
    if (node.translation.size() == 3)
    {
        t = glm::translate(t, Vec3(node.translation[0], node.translation[1], node.translation[2]));
    }
    glm::mat4 r(1.0f);
    if (node.rotation.size() == 4)
    {
        r = glm::mat4_cast(Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    }
    glm::mat4 s(1.0f);
    if (node.scale.size() == 3)
    {
        s = glm::scale(s, Vec3(node.scale[0], node.scale[1], node.scale[2]));
    }
    return t * r * s;
}

struct Collector
{
    const tinygltf::Model& model;
    const std::string& path;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;

    void AddMesh(const tinygltf::Mesh& mesh, const glm::mat4& transform)
    {
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
        for (const tinygltf::Primitive& primitive : mesh.primitives)
        {
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1)
            {
                Fail(path, "mesh \"" + mesh.name + "\": only triangle lists are drawn");
            }
            const auto pos = primitive.attributes.find("POSITION");
            if (pos == primitive.attributes.end())
            {
                Fail(path, "mesh \"" + mesh.name + "\" has a primitive without POSITION");
            }
            const std::vector<float> p = ReadFloats(model, pos->second, 3, path, "POSITION");
            const std::size_t count = p.size() / 3;
            std::vector<float> n;
            if (const auto it = primitive.attributes.find("NORMAL"); it != primitive.attributes.end())
            {
                n = ReadFloats(model, it->second, 3, path, "NORMAL");
            }
            std::vector<float> t;
            if (const auto it = primitive.attributes.find("TEXCOORD_0"); it != primitive.attributes.end())
            {
                t = ReadFloats(model, it->second, 2, path, "TEXCOORD_0");
            }
            const auto base = static_cast<std::uint32_t>(positions.size());
            for (std::size_t i = 0; i < count; ++i)
            {
                Vec3 world = Vec3(transform * Vec4(p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 1.0f));
                world.x = -world.x; // right-handed file, left-handed system
                positions.push_back(world);
                Vec3 normal(0.0f, 1.0f, 0.0f);
                if (n.size() == p.size())
                {
                    normal = glm::normalize(normalMatrix * Vec3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]));
                    normal.x = -normal.x;
                }
                normals.push_back(normal);
                uvs.push_back(t.size() == count * 2 ? Vec2(t[i * 2], t[i * 2 + 1]) : Vec2(0.0f));
            }
            std::vector<std::uint32_t> local;
            if (primitive.indices >= 0)
            {
                local = ReadIndices(model, primitive.indices, path);
            }
            else
            {
                for (std::size_t i = 0; i < count; ++i)
                {
                    local.push_back(static_cast<std::uint32_t>(i));
                }
            }
            if (local.size() % 3 != 0)
            {
                Fail(path, "mesh \"" + mesh.name + "\": the index count is not a multiple of three");
            }
            for (std::uint32_t index : local)
            {
                if (index >= count)
                {
                    Fail(path, "mesh \"" + mesh.name + "\": index " + std::to_string(index) +
                                   " is past its " + std::to_string(count) + " vertices");
                }
                indices.push_back(base + index);
            }
        }
    }

    void AddNode(int index, const glm::mat4& parent, int depth)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size() || depth > 64)
        {
            Fail(path, "bad node hierarchy");
        }
        const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
        const glm::mat4 transform = parent * NodeMatrix(node);
        if (node.mesh >= 0)
        {
            AddMesh(model.meshes.at(static_cast<std::size_t>(node.mesh)), transform);
        }
        for (int child : node.children)
        {
            AddNode(child, transform, depth + 1);
        }
    }
};
} // namespace

void Mesh::LoadGltf(const std::string& path)
{
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int,
                             const unsigned char*, int, void*) { return true; },
                          nullptr);
    tinygltf::Model model;
    std::string error;
    std::string warning;
    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                           : loader.LoadASCIIFromFile(&model, &error, &warning, path);
    if (!ok)
    {
        Fail(path, error.empty() ? "not a glTF file" : error);
    }
    Collector collector{model, path, {}, {}, {}, {}};
    try
    {
        if (!model.scenes.empty())
        {
            const std::size_t scene =
                model.defaultScene >= 0 ? static_cast<std::size_t>(model.defaultScene) : 0;
            for (int node : model.scenes.at(scene).nodes)
            {
                collector.AddNode(node, glm::mat4(1.0f), 0);
            }
        }
        else
        {
            for (const tinygltf::Mesh& mesh : model.meshes)
            {
                collector.AddMesh(mesh, glm::mat4(1.0f));
            }
        }
    }
    catch (const std::out_of_range&)
    {
        Fail(path, "a buffer, view, accessor or mesh index is out of range");
    }
    if (collector.indices.empty())
    {
        Fail(path, "no triangles");
    }
    m_Primitive = PrimitiveType::None;
    m_Positions = std::move(collector.positions);
    m_Normals = std::move(collector.normals);
    m_Uvs = std::move(collector.uvs);
    m_Indices = std::move(collector.indices);
    MarkChanged();
}

} // namespace Platform
