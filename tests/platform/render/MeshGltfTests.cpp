/*
 * Checks what Mesh::LoadGltf makes of glTF files and how it refuses broken ones. The tests start
 * from Triangle, a small valid document, change parts of its JSON or its bytes, write the result
 * into the fixture's temporary folder and load it from there. Blob packs binary data and records
 * the matching buffer views, Accessor describes elements in such a view, Base64 puts the bytes
 * into a data URI and Glb wraps document and bytes into a binary file. Expected positions and
 * normals have their x negated, because the loader mirrors on X. Expected errors are compared as
 * text, so a change of the loader's wording has to be repeated here.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/reflect/Json.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshGltf.h"

namespace GltfTests
{

using Platform::Json;
using Platform::Vec2;
using Platform::Vec3;

// Encodes three bytes at a time as four digits of six bits. A short last group is filled with zero
// bits and its unused digits become "=": the single byte 0x41 gives the group 0x410000 and the
// text "QQ==".
std::string Base64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
        {
            // The cast keeps bytes of 0x80 and above from being sign-extended, which would
            // overwrite the bytes already in the group.
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k)
        {
            // n bytes need n + 1 digits, hence "k <= n" and not "k < n".
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

// Binary data of a document: each part 4-byte aligned, as views of buffer 0.
struct Blob
{
    std::string bytes;
    Json views = Json::array();

    // Appends the values and returns the index of their new view, the number that Accessor takes
    // as its first argument. A stride of 0 leaves byteStride out, which in glTF means tightly
    // packed elements for vertex data.
    template <class T>
    std::size_t View(const std::vector<T>& values, std::size_t stride = 0)
    {
        const std::size_t offset = bytes.size();
        // Copies the values as they lie in memory. glTF data is little-endian, so this needs a
        // little-endian host.
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
        // Rounds up to a multiple of four so that the next view starts aligned: three 16-bit
        // indices take 6 bytes and are padded to 8. The view's byteLength below still says 6.
        bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
        Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}};
        if (stride)
        {
            view["byteStride"] = stride;
        }
        views.push_back(view);
        return views.size() - 1;
    }
};

// The offset is in bytes from the start of the view, not of the buffer. The component types used
// here are glTF's codes: 5121, 5123 and 5125 for unsigned integers of one, two and four bytes,
// 5126 for floats.
Json Accessor(std::size_t view, int componentType, std::size_t count, const char* type,
              std::size_t offset = 0)
{
    return {{"bufferView", view},
            {"byteOffset", offset},
            {"componentType", componentType},
            {"count", count},
            {"type", type}};
}

// One triangle with normals and texture coordinates, short indices, data in a base64 data URI.
struct Triangle
{
    Json document;
    // The buffer's raw bytes, kept beside the document so that tests can put them into a file or a
    // BIN chunk, or reuse a part of them.
    std::string data;

    Triangle()
    {
        // The order of these calls fixes the view numbers 0 to 3 and the layout: positions from
        // byte 0, normals from 36, texture coordinates from 72, indices from 96, 104 bytes in all.
        // Other tests count on these numbers in their messages and when they cut the data.
        Blob blob;
        blob.View(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 0});
        blob.View(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});
        blob.View(std::vector<float>{0, 0, 1, 0, 0.5f, 1});
        blob.View(std::vector<std::uint16_t>{0, 1, 2});
        data = blob.bytes;
        // In these nested braces a list of key and value pairs becomes an object, and one more
        // pair of braces around it makes an array of one object. Dropping a pair changes the
        // document's shape without a compile error.
        document = {
            {"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes", {{{"mesh", 0}}}},
            {"meshes",
             {{{"name", "tri"},
               {"primitives",
                {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}}, {"indices", 3}}}}}}},
            {"accessors",
             {Accessor(0, 5126, 3, "VEC3"), Accessor(1, 5126, 3, "VEC3"), Accessor(2, 5126, 3, "VEC2"),
              Accessor(3, 5123, 3, "SCALAR")}},
            {"bufferViews", blob.views},
            {"buffers",
             {{{"byteLength", data.size()},
               {"uri", "data:application/octet-stream;base64," + Base64(data)}}}}};
    }
};

// A .glb file of `document` with `bin` as its BIN chunk (none when empty).
std::string Glb(const Json& document, const std::string& bin)
{
    // Writes the low four bytes, lowest first, whatever the host's byte order: 104 becomes 68 00
    // 00 00 in hexadecimal.
    auto u32 = [](std::string& out, std::size_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    std::string json = document.dump();
    // Chunks are padded to four bytes. Spaces after the document are still valid JSON, zero bytes
    // would not be. The length written next includes the padding.
    json.resize((json.size() + 3) / 4 * 4, ' ');
    std::string chunks;
    u32(chunks, json.size());
    chunks += "JSON";
    chunks += json;
    if (!bin.empty())
    {
        std::string padded = bin;
        padded.resize((padded.size() + 3) / 4 * 4, '\0');
        u32(chunks, padded.size());
        // The explicit length keeps the zero byte that belongs to the chunk type; built from the
        // bare literal, the string would end before it.
        chunks += std::string("BIN\0", 4);
        chunks += padded;
    }
    std::string out = "glTF";
    u32(out, 2);
    // The total counts the 12-byte header as well. The file then has its version at byte 4, this
    // length at 8, the JSON chunk's length at 12, its type at 16 and its text from 20 on.
    u32(out, 12 + chunks.size());
    return out + chunks;
}

// Gives each test a temporary folder, with helpers to write a file there and to load it either for
// its geometry or for its error message.
class MeshGltfTest : public ::testing::Test
{
protected:
    MeshGltfTest()
    {
        // The process id keeps test programs that run at the same time out of each other's files.
        folder = std::filesystem::temp_directory_path() / ("gltf-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    // Runs after a failed test too, so the next one in this process starts with an empty folder.
    ~MeshGltfTest() override { std::filesystem::remove_all(folder); }

    // Returns the full path of the file written. The name may include a subfolder, which is
    // created first, and an existing file of that name is replaced. The stream is a temporary, so
    // it is closed and its bytes are written out before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = folder / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    // The message LoadGltf throws for the file; empty when it loads.
    static std::string Error(const std::string& path)
    {
        // A fresh mesh for each call. An exception of another type is not caught here and fails
        // the test.
        Platform::Mesh mesh;
        try
        {
            mesh.LoadGltf(path);
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        return "";
    }

    // What LoadGltf put into a mesh.
    static Platform::GltfGeometry Load(const std::string& path)
    {
        Platform::Mesh mesh;
        mesh.LoadGltf(path);
        // The values are matched to GltfGeometry's fields by position, so the order here has to
        // follow the order there. A load that throws goes straight through to the test and fails
        // it.
        return {mesh.m_Positions, mesh.m_Normals, mesh.m_Uvs, mesh.m_Indices};
    }

    // Tests also use it directly, to name files that they never wrote.
    std::filesystem::path folder;
};

// For results that went through a rotation or a normalisation, where rounding rules out an exact
// comparison.
void ExpectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A parent's translation, rotation and (uneven) scale apply after its child's matrix; positions
// and normals (through the inverse transpose) are mirrored on X; a mesh on two nodes is drawn
// twice, the second copy's indices after the first's vertices.
TEST_F(MeshGltfTest, NodeTransformsPlaceEveryCopyOfAMesh)
{
    // The first corner traced: (1, 0, 0) is moved to (1, 0, 5) by the child's matrix, scaled to
    // (2, 0, 5), turned to (0, 2, 5), moved to (1, 4, 8) and mirrored to (-1, 4, 8). A different
    // order of the steps gives another point.
    Triangle t;
    const float half = std::sqrt(0.5f);
    t.document["nodes"] = {{{"translation", {1, 2, 3}},
                            {"rotation", {0, 0, half, half}}, // 90 degrees about Z
                            {"scale", {2, 1, 1}},
                            {"children", {1}}},
                           {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}}, {"mesh", 0}},
                           {{"mesh", 0}}};
    // Node 1 is left out because it is reached through node 0; listing it here as well would make
    // the file malformed.
    t.document["scenes"][0]["nodes"] = {0, 2};
    Blob blob;
    blob.View(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 0});
    // Slanted normals, because one along an axis keeps its direction under this scale, and using
    // the plain matrix for normals would go unnoticed.
    blob.View(std::vector<float>{half, half, 0, half, half, 0, half, half, 0});
    // The new positions and normals take the first 72 bytes, just as the old ones did, so the rest
    // of the old data can follow and the views stay valid. The media type is the second one that
    // is accepted for buffers.
    t.document["buffers"][0]["uri"] =
        "data:application/gltf-buffer;base64," + Base64(blob.bytes + t.data.substr(72));
    const Platform::GltfGeometry mesh = Load(Write("placed.gltf", t.document.dump()));

    // Stops the test here on a wrong count, since the lines below index into the arrays.
    ASSERT_EQ(mesh.positions.size(), 6u);
    ExpectNear(mesh.positions[0], Vec3(-1, 4, 8));
    ExpectNear(mesh.positions[1], Vec3(0, 2, 8));
    ExpectNear(mesh.positions[2], Vec3(-1, 2, 8));
    ExpectNear(mesh.positions[3], Vec3(-1, 0, 0));
    ExpectNear(mesh.positions[5], Vec3(0, 0, 0));
    // (1, 1, 0) through the inverse of the scale: (0.5, 1, 0), turned to (-1, 0.5, 0), mirrored.
    ExpectNear(mesh.normals[0], glm::normalize(Vec3(1.0f, 0.5f, 0.0f)));
    // Belongs to the copy at node 2, which has no transform of its own, so the mirroring alone
    // changes it.
    ExpectNear(mesh.normals[4], Vec3(-half, half, 0));
    // The second copy's 0, 1, 2 are raised by the first copy's three vertices. Mirroring does not
    // change the order of the corners.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mesh.uvs[1], Vec2(1, 0));
}

// Interleaved vertices (one view, byteStride 32) with each index type.
TEST_F(MeshGltfTest, InterleavedVerticesWithEveryIndexType)
{
    // Eight floats make the stride of 32 bytes, with the position at byte 0, the normal at 12 and
    // the texture coordinates at 24.
    const std::vector<float> vertices = {0, 0, 0, 0, 0, 1, 0,    0, // position, normal, uv
                                         1, 0, 0, 0, 0, 1, 0.5f, 0, //
                                         0, 1, 0, 0, 0, 1, 0,    1, //
                                         1, 1, 0, 0, 0, 1, 1,    1};
    const std::vector<std::uint32_t> corners = {0, 1, 2, 2, 1, 3};
    // Component type of the indices and its size in bytes.
    const std::pair<int, std::size_t> types[] = {{5121, 1}, {5123, 2}, {5125, 4}};
    for (const auto& [componentType, size] : types)
    {
        SCOPED_TRACE(componentType);
        Triangle t;
        Blob blob;
        blob.View(vertices, 32);
        std::string indices;
        for (std::uint32_t corner : corners)
        {
            // Copies the low bytes of the 32-bit value, which come first on a little-endian host.
            // The largest corner is 3, so nothing is lost even with one byte.
            indices.append(reinterpret_cast<const char*>(&corner), size); // little-endian
        }
        blob.View(std::vector<char>(indices.begin(), indices.end()));
        t.document["bufferViews"] = blob.views;
        // The accessors keep the order of Triangle's own, so its primitive still refers to the
        // right ones. The first three read the same view at different offsets.
        t.document["accessors"] = {Accessor(0, 5126, 4, "VEC3"), Accessor(0, 5126, 4, "VEC3", 12),
                                   Accessor(0, 5126, 4, "VEC2", 24), Accessor(1, componentType, 6, "SCALAR")};
        t.document["buffers"][0] = {{"byteLength", blob.bytes.size()},
                                    {"uri", "data:application/octet-stream;base64," + Base64(blob.bytes)}};
        const Platform::GltfGeometry mesh = Load(Write("strided.gltf", t.document.dump()));

        // Exact comparison works because the values are merely negated on x. Negating 0 gives -0,
        // which compares equal to 0, so the sign written here is for the reader.
        EXPECT_EQ(mesh.positions, (std::vector<Vec3>{{-0.0f, 0, 0}, {-1, 0, 0}, {-0.0f, 1, 0}, {-1, 1, 0}}));
        EXPECT_EQ(mesh.normals, std::vector<Vec3>(4, Vec3(-0.0f, 0, 1)));
        EXPECT_EQ(mesh.uvs, (std::vector<Vec2>{{0, 0}, {0.5f, 0}, {0, 1}, {1, 1}}));
        EXPECT_EQ(mesh.indices, corners);
    }
}

// The same triangle from a data URI, from a .bin file in a folder below the document (its
// name percent-escaped), and from a .glb file's BIN chunk; without a scene, every mesh counts;
// without indices, the vertices are the corners in order; without normals and texture
// coordinates they are up and (0, 0).
TEST_F(MeshGltfTest, BuffersFromDataUrisFilesAndGlbChunksGiveTheSameTriangle)
{
    Triangle t;
    // Checked against literal values first, since the files below are compared with this result
    // and not with numbers of their own.
    const Platform::GltfGeometry reference = Load(Write("data.gltf", t.document.dump()));
    EXPECT_EQ(reference.positions, (std::vector<Vec3>{{-1, 0, 0}, {-0.0f, 1, 0}, {-0.0f, 0, 0}}));
    EXPECT_EQ(reference.normals, std::vector<Vec3>(3, Vec3(-0.0f, 0, 1)));
    EXPECT_EQ(reference.uvs, (std::vector<Vec2>{{0, 0}, {1, 0}, {0.5f, 1}}));
    EXPECT_EQ(reference.indices, (std::vector<std::uint32_t>{0, 1, 2}));

    // The name on disk has a real space and the URI has %20, so the file is found only if the
    // loader decodes the escape.
    Write("parts/tri angle.bin", t.data);
    Json external = t.document;
    external["buffers"][0]["uri"] = "parts/tri%20angle.bin";
    // The mesh is now not placed by any node and has to be loaded as it stands.
    external.erase("scene");
    external.erase("scenes");
    external.erase("nodes");
    Json glb = t.document;
    // A first buffer without a uri is how a .glb document refers to its BIN chunk.
    glb["buffers"][0].erase("uri");
    for (const std::string& path :
         {Write("external.gltf", external.dump()), Write("binary.glb", Glb(glb, t.data))})
    {
        SCOPED_TRACE(path);
        const Platform::GltfGeometry mesh = Load(path);
        EXPECT_EQ(mesh.positions, reference.positions);
        EXPECT_EQ(mesh.normals, reference.normals);
        EXPECT_EQ(mesh.uvs, reference.uvs);
        EXPECT_EQ(mesh.indices, reference.indices);
    }

    Json bare = t.document;
    // Replaces the whole primitive, which removes the indices and the other attributes together.
    // Their accessors stay in the document without being used.
    bare["meshes"][0]["primitives"][0] = {{"attributes", {{"POSITION", 0}}}};
    const Platform::GltfGeometry mesh = Load(Write("bare.gltf", bare.dump()));
    EXPECT_EQ(mesh.positions, reference.positions);
    // The filled-in normal is a fixed up vector; one computed from the triangle would lie along Z.
    EXPECT_EQ(mesh.normals, std::vector<Vec3>(3, Vec3(0, 1, 0)));
    EXPECT_EQ(mesh.uvs, std::vector<Vec2>(3, Vec2(0, 0)));
    EXPECT_EQ(mesh.indices, reference.indices);
}

// Each malformed document is refused with one message naming the file, the place and the fault;
// the mesh keeps what it had.
TEST_F(MeshGltfTest, MalformedDocumentsAreRefusedWithWhereAndWhat)
{
    struct Case
    {
        const char* name;
        // Breaks a copy of the good document, so the cases cannot affect one another.
        std::function<void(Json&)> change;
        std::string message; // after "<file>: "
    };
    // Message endings shared by several cases below.
    const std::string outside =
        " is not a file of the mesh's folder (only relative paths without \"..\" are read)";
    const std::string reached =
        " is reached a second time (the nodes must form trees: one parent each, no cycles)";
    // These are 37 characters. In the case with "AA*A" the stray one is therefore at 37 + 2 = 39,
    // counted from zero over the whole URI.
    const std::string dataUri = "data:application/octet-stream;base64,";
    // Two cases guard against wrap-around in 64-bit sums. A count of 2^62 times 12 bytes wraps to
    // 0, and an offset of 2^64 - 1 plus the 36 bytes of the positions wraps to 35; a plain check
    // against the view's 36 bytes would let both pass. The loader has to compare without
    // overflowing.
    const Case cases[] = {
        {"an array", [](Json& d) { d = Json::array(); }, "/: expected a glTF document (a JSON object)"},
        {"no asset", [](Json& d) { d.erase("asset"); },
         "/asset/version: missing (a glTF file names its version, \"2.0\")"},
        {"version 1", [](Json& d) { d["asset"]["version"] = "1.0"; },
         "/asset/version: glTF 1.0 is not read (only version 2)"},
        {"required extension", [](Json& d) { d["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "/extensionsRequired/0: the file needs the extension \"KHR_draco_mesh_compression\", which is not "
         "read"},
        {"scene out of range", [](Json& d) { d["scene"] = 3; },
         "/scene: refers to scenes[3], but the file has 1"},
        {"root out of range", [](Json& d) { d["scenes"][0]["nodes"] = {5}; },
         "/scenes/0/nodes/0: refers to nodes[5], but the file has 1"},
        {"node its own child", [](Json& d) { d["nodes"][0]["children"] = {0}; },
         "/nodes/0/children/0: node 0" + reached},
        {"shared child",
         [](Json& d)
         {
             // Node 1 is first reached as a child of node 0 and then as a root, so the message
             // names the second root and not the child entry.
             d["nodes"] = {{{"children", {1}}}, {{"mesh", 0}}};
             d["scenes"][0]["nodes"] = {0, 1};
         },
         "/scenes/0/nodes/1: node 1" + reached},
        {"nodes too deep",
         [](Json& d)
         {
             // A chain of 71 nodes, each the child of the one before. Node 64 is still accepted at
             // 64 steps below the root; its child would be at 65.
             d["nodes"] = Json::array();
             for (int i = 0; i < 70; ++i)
             {
                 d["nodes"].push_back({{"children", {i + 1}}});
             }
             // Gives the last link a node to refer to, so that the depth is the document's one
             // fault.
             d["nodes"].push_back({{"mesh", 0}});
         },
         "/nodes/64/children/0: nodes nested deeper than 64 levels"},
        {"negative mesh", [](Json& d) { d["nodes"][0]["mesh"] = -1; },
         "/nodes/0/mesh: expected a whole number of 0 or more, got the number -1"},
        {"fractional mesh", [](Json& d) { d["nodes"][0]["mesh"] = 0.5; },
         "/nodes/0/mesh: expected a whole number of 0 or more, got a number written with a fraction or an "
         "exponent"},
        {"mesh out of range", [](Json& d) { d["nodes"][0]["mesh"] = 2; },
         "/nodes/0/mesh: refers to meshes[2], but the file has 1"},
        {"short matrix",
         [](Json& d) {
             d["nodes"][0]["matrix"] = Json::array({1, 0, 0});
         },
         "/nodes/0/matrix: expected 16 numbers"},
        {"rotation of text",
         [](Json& d) {
             d["nodes"][0]["rotation"] = {"a", 0, 0, 1};
         },
         "/nodes/0/rotation: expected 4 numbers"},
        {"lines", [](Json& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; },
         "/meshes/0/primitives/0/mode: only triangle lists (mode 4) are drawn, not mode 1"},
        {"no position", [](Json& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
         "/meshes/0/primitives/0/attributes: a primitive without POSITION"},
        {"position of shorts", [](Json& d) { d["accessors"][0]["componentType"] = 5123; },
         "/accessors/0: POSITION must be 3 floats per vertex"},
        {"accessor out of range",
         [](Json& d) { d["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 9; },
         "/meshes/0/primitives/0/attributes/POSITION: refers to accessors[9], but the file has 4"},
        {"fewer normals", [](Json& d) { d["accessors"][1]["count"] = 2; },
         "/meshes/0/primitives/0/attributes/NORMAL: NORMAL has 2 elements and POSITION 3 (one per vertex "
         "each)"},
        {"accessor past its view", [](Json& d) { d["accessors"][0]["count"] = 4; },
         "/accessors/0: POSITION reaches past the end of its buffer view (4 elements from byte 0 of 36)"},
        {"huge count", [](Json& d) { d["accessors"][0]["count"] = std::uint64_t{1} << 62; },
         "/accessors/0: POSITION reaches past the end of its buffer view (4611686018427387904 elements from "
         "byte 0 of 36)"},
        {"huge offset", [](Json& d) { d["accessors"][0]["byteOffset"] = ~std::uint64_t{0}; },
         "/accessors/0: POSITION reaches past the end of its buffer view (3 elements from byte "
         "18446744073709551615 of 36)"},
        {"view past its buffer", [](Json& d) { d["bufferViews"][3]["byteLength"] = 200; },
         "/bufferViews/3: byteOffset 96 and byteLength 200 reach past the end of its buffer (104 bytes)"},
        {"overlapping stride", [](Json& d) { d["bufferViews"][0]["byteStride"] = 8; },
         "/bufferViews/0/byteStride: 8 is less than the 12 bytes of one POSITION element"},
        {"sparse", [](Json& d) { d["accessors"][0]["sparse"] = Json::object(); },
         "/accessors/0/sparse: sparse accessors are not read"},
        {"no view", [](Json& d) { d["accessors"][0].erase("bufferView"); },
         "/accessors/0: POSITION has no bufferView (accessors without data are not read)"},
        {"buffer out of range", [](Json& d) { d["bufferViews"][0]["buffer"] = 1; },
         "/bufferViews/0/buffer: refers to buffers[1], but the file has 1"},
        {"vector indices", [](Json& d) { d["accessors"][3]["type"] = "VEC2"; },
         "/accessors/3: indices must be scalars"},
        {"float indices", [](Json& d) { d["accessors"][3]["componentType"] = 5126; },
         "/accessors/3: indices must be unsigned integers"},
        {"index past the vertices",
         [](Json& d)
         {
             // Lowers all three counts together. With the positions alone changed, the counts
             // would disagree, which is the fault of another case. Index 2 then points past the
             // vertices 0 and 1.
             for (std::size_t i = 0; i < 3; ++i)
             {
                 d["accessors"][i]["count"] = 2;
             }
         },
         "/meshes/0/primitives/0/indices: index 2 is past the primitive's 2 vertices"},
        {"two indices", [](Json& d) { d["accessors"][3]["count"] = 2; },
         "/meshes/0/primitives/0/indices: the index count (2) is not a multiple of three"},
        {"parent folder", [](Json& d) { d["buffers"][0]["uri"] = "../tri.bin"; },
         "/buffers/0/uri: \"../tri.bin\"" + outside},
        {"absolute path", [](Json& d) { d["buffers"][0]["uri"] = "/etc/passwd"; },
         "/buffers/0/uri: \"/etc/passwd\"" + outside},
        {"file URL", [](Json& d) { d["buffers"][0]["uri"] = "file:///etc/passwd"; },
         "/buffers/0/uri: \"file:///etc/passwd\"" + outside},
        {"escaped parent", [](Json& d) { d["buffers"][0]["uri"] = "parts/%2e%2E/%2e%2e/x.bin"; },
         "/buffers/0/uri: \"parts/%2e%2E/%2e%2e/x.bin\"" + outside},
        {"bad escape", [](Json& d) { d["buffers"][0]["uri"] = "tri%2.bin"; },
         "/buffers/0/uri: \"tri%2.bin\": a \"%\" that is not followed by two hexadecimal digits"},
        {"missing file", [](Json& d) { d["buffers"][0]["uri"] = "missing.bin"; },
         "/buffers/0/uri: cannot open \"" + (folder / "missing.bin").string() +
             "\": No such file or directory"},
        {"text data URI", [](Json& d) { d["buffers"][0]["uri"] = "data:text/plain;base64,AAAA"; },
         "/buffers/0/uri: a data URI of a buffer must start with \"data:application/octet-stream;base64,\" "
         "or "
         "\"data:application/gltf-buffer;base64,\""},
        {"stray base64", [&](Json& d) { d["buffers"][0]["uri"] = dataUri + "AA*A"; },
         "/buffers/0/uri: the base64 data has a stray character at character 39"},
        {"cut-off base64", [&](Json& d) { d["buffers"][0]["uri"] = dataUri + "AAAAA"; },
         "/buffers/0/uri: the base64 data is cut off or badly padded"},
        {"short buffer", [](Json& d) { d["buffers"][0]["byteLength"] = 200; },
         "/buffers/0: holds 104 bytes, but its byteLength is 200"},
        {"no uri", [](Json& d) { d["buffers"][0].erase("uri"); },
         "/buffers/0: no uri (only the first buffer of a .glb file with a BIN chunk has none)"},
        {"no count", [](Json& d) { d["accessors"][0].erase("count"); }, "/accessors/0: \"count\" is missing"},
        {"no triangles", [](Json& d) { d["scenes"][0]["nodes"] = Json::array(); }, "no triangles"},
    };
    const Triangle good;
    // One mesh goes through all the cases, already filled, so that a refused file which changed
    // its positions would be noticed.
    Platform::Mesh mesh;
    mesh.LoadGltf(Write("good.gltf", good.document.dump()));
    const std::vector<Vec3> loaded = mesh.m_Positions;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json document = good.document;
        c.change(document);
        const std::string path = Write("bad.gltf", document.dump());
        try
        {
            mesh.LoadGltf(path);
            // Does not leave the test: the comparison below and the remaining cases still run.
            ADD_FAILURE() << "loaded";
        }
        catch (const std::runtime_error& e)
        {
            // The whole text has to match, so the message must give the path exactly as it was
            // passed in.
            EXPECT_EQ(e.what(), path + ": " + c.message);
        }
        EXPECT_EQ(mesh.m_Positions, loaded);
    }
    const std::string text = Write("text.gltf", "{\"asset\": ");
    // Just the start is compared, because the rest is the JSON parser's own wording. Searching
    // backwards from position 0 finds the text at the very beginning or not at all.
    EXPECT_EQ(Error(text).rfind(text + ": malformed JSON: ", 0), 0u) << Error(text);
    const std::string none = (folder / "none.gltf").string();
    EXPECT_EQ(Error(none), "cannot open \"" + none + "\": No such file or directory");
}

// More vertices than a file may hold (here one accessor of zeros) are refused before they are
// copied.
TEST_F(MeshGltfTest, AFileOverTheVertexLimitIsRefused)
{
    Triangle t;
    // One more than allowed: 4194305 vertices of 12 bytes, a file of 50331660 bytes. The message
    // below spells the limit out, so it has to be changed along with kMaxGltfVertices.
    const std::size_t count = Platform::kMaxGltfVertices + 1;
    const std::string bin = Write("big.bin", "");
    // Growing the empty file fills it with zeros without building the data in memory. Its size
    // must agree with the byteLength given below, or the load would fail for that reason instead.
    std::filesystem::resize_file(bin, count * 12);
    t.document["buffers"] = {{{"byteLength", count * 12}, {"uri", "big.bin"}}};
    t.document["bufferViews"] = {{{"buffer", 0}, {"byteLength", count * 12}}};
    t.document["accessors"] = {Accessor(0, 5126, count, "VEC3")};
    // Drops the normals, texture coordinates and indices, whose accessors are no longer in the
    // document.
    t.document["meshes"][0]["primitives"][0] = {{"attributes", {{"POSITION", 0}}}};
    const std::string path = Write("big.gltf", t.document.dump());
    EXPECT_EQ(Error(path),
              path + ": /meshes/0/primitives/0: the file holds more than 4194304 vertices (counting "
                     "each node's copy of a mesh)");
}

// A .glb file's header and chunks are checked before its JSON is read.
TEST_F(MeshGltfTest, MalformedGlbFilesAreRefused)
{
    Triangle t;
    Json document = t.document;
    document["buffers"][0].erase("uri");
    const std::string good = Glb(document, t.data);
    // Returns a copy of the good file with the four bytes at an offset replaced, as in the header
    // layout that Glb writes. The value is copied in the host's byte order, which has to be
    // little-endian to match the file.
    auto patched = [&](std::size_t at, std::uint32_t value)
    {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // What remains after the 12-byte header, the two 8-byte chunk headers and the data. This is
    // exact because the data's 104 bytes are a multiple of four and get no padding.
    const std::size_t jsonLength = good.size() - 12 - 8 - 8 - t.data.size();
    // Each patch aims at one check. The chunk length 0xFFFFFFF0 is chosen near the 32-bit limit:
    // added to the 20 bytes before the chunk's text it would wrap to 4 in 32 bits and seem to fit.
    // The empty message marks the case that the loop completes.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"JSON text", t.document.dump(), "header: not a binary glTF file (it does not start with \"glTF\")"},
        {"version 1", patched(4, 1), "header: binary glTF version 1 is not read (only version 2)"},
        {"wrong length", patched(8, 4096),
         "header: the length is given as 4096 bytes, but the file has " + std::to_string(good.size())},
        {"cut off", good.substr(0, good.size() - 4), ""},
        {"chunk past the end", patched(12, 0xFFFFFFF0u),
         "chunk at byte 12: its 4294967280 bytes reach past the end of the file"},
        {"BIN first", patched(16, 0x004E4942u), "chunk at byte 12: the first chunk is not the JSON document"},
        {"no BIN chunk", Glb(document, ""),
         "/buffers/0: no uri (only the first buffer of a .glb file with a BIN chunk has none)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        std::string message = c.message;
        if (message.empty()) // a cut-off file whose header still gives the full length
        {
            // Corrects the header's total, since otherwise the length check would refuse the file
            // before the chunks are looked at.
            const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
            std::memcpy(bytes.data() + 8, &length, 4);
            // The BIN chunk's header follows the 12-byte file header, the 8-byte JSON chunk header
            // and the JSON text, hence 20 + jsonLength. It still promises 104 bytes where 100 are
            // left.
            message = "chunk at byte " + std::to_string(20 + jsonLength) + ": its " +
                      std::to_string(t.data.size()) + " bytes reach past the end of the file";
        }
        const std::string path = Write("bad.glb", bytes);
        EXPECT_EQ(Error(path), path + ": " + message);
    }
}

} // namespace GltfTests
