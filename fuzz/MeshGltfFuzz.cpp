// Fuzz target of the glTF reader. An input is a whole file, a .gltf document or a .glb file (told
// apart by the binary header). Its external buffers are looked for in a folder that does not
// exist, so only data URIs and a .glb file's own chunk ever hold data. A refusal
// (std::runtime_error with the file's name) is expected; on success the geometry must fit
// together (one normal and one texture coordinate per position, whole triangles, every index
// inside, no more vertices than the limit). Anything else escaping, a crash, a sanitizer report
// or a broken result is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/render/MeshGltf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/nonexistent-mesh-folder/fuzz.gltf";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Platform::GltfGeometry geometry;
    try
    {
        geometry = Platform::ReadGltfGeometry(bytes, path);
    }
    catch (const std::runtime_error& e)
    {
        if (std::string_view(e.what()).rfind(path + ": ", 0) != 0)
        {
            std::abort();
        }
        return 0;
    }
    const std::size_t count = geometry.positions.size();
    if (count > Platform::kMaxGltfVertices || geometry.normals.size() != count ||
        geometry.uvs.size() != count || geometry.indices.empty() || geometry.indices.size() % 3 != 0 ||
        geometry.indices.size() > Platform::kMaxGltfIndices)
    {
        std::abort();
    }
    for (std::uint32_t index : geometry.indices)
    {
        if (index >= count)
        {
            std::abort();
        }
    }
    return 0;
}
