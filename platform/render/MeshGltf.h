#pragma once
// Reading the triangle geometry of glTF 2.0 files, for Mesh::LoadGltf.
//
// A file is a .gltf document, whose buffers are base64 data URIs or files in the document's own
// folder (or below it), or a binary .glb file. Read are the triangle-list primitives of the
// default scene (of every mesh when the file has no scene), placed by their nodes' matrices or
// translation, rotation and scale: POSITION, NORMAL and TEXCOORD_0 as floats, indices as
// unsigned bytes, shorts or ints. Materials, textures, animations, skins and cameras come from
// the system's own assets and are not read.
//
// Files come from outside, so every index, offset and length is checked before it is used, the
// node graph must be trees at most kMaxGltfNodeDepth deep, and a file may hold at most
// kMaxGltfVertices vertices (its nodes' copies of a mesh counted).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Platform
{

inline constexpr std::size_t kMaxGltfFileBytes = std::size_t{256} << 20; // a file and each of its buffers
inline constexpr std::size_t kMaxGltfVertices = std::size_t{1} << 22;
inline constexpr std::size_t kMaxGltfIndices = 3 * kMaxGltfVertices;
inline constexpr std::size_t kMaxGltfNodeDepth = 64;

struct GltfGeometry
{
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; // (0, 1, 0) where the file has none
    std::vector<Vec2> uvs;     // (0, 0) where the file has none
    std::vector<std::uint32_t> indices;
};

// The geometry of `bytes` (the whole file), mirrored on X into the system's left-handed space.
// `path` names the file in messages, and its folder is where external buffers are looked for.
// Throws std::runtime_error "<path>: <where>: <what>", where is a JSON pointer into the document
// ("/accessors/2/count") or a place in a .glb file's header.
GltfGeometry ReadGltfGeometry(std::string_view bytes, const std::string& path);

} // namespace Platform
