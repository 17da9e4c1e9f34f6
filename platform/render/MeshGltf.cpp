/*
 * Turns a glTF document, as JSON text or in the binary container, into flat arrays of positions,
 * normals, texture coordinates and triangle indices, and puts them into a mesh. A one-use reader
 * parses the document when it is constructed, then walks the chosen scene's nodes, multiplying
 * transforms on the way down and appending a transformed copy of a mesh wherever a node refers to
 * one. Vertex data is reached through a chain of accessor, buffer view and buffer, with ranges
 * checked at both inner steps before a pointer is formed. Problems end in a std::runtime_error
 * that starts with the path and in most cases names the place in the document. The mesh takes over
 * the arrays after the whole read has succeeded.
 */
#include "platform/render/MeshGltf.h"

#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Hex.h"
#include "platform/io/Files.h"
#include "platform/reflect/JsonText.h"
#include "platform/render/Mesh.h"

namespace Platform
{

namespace
{
// Reads one document; a reader is used once.
class GltfReader
{
public:
    // The reader keeps a reference to the path and may keep a view into the bytes, so both must
    // outlive it.
    GltfReader(std::string_view bytes, const std::string& path) : m_Path(path)
    {
        // Either sign is enough. A file named .glb that lacks the magic number still goes to
        // SplitGlb, which reports a bad header instead of leaving the JSON parser to complain
        // about binary data. The size test comes first because ReadU32 does not check its range.
        const bool binary = (bytes.size() >= 4 && ReadU32(bytes, 0) == kGlbMagic) ||
                            (path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0);
        const std::string_view text = binary ? SplitGlb(bytes) : bytes;
        try
        {
            m_Document = ParseJsonText(text);
        }
        catch (const JsonTextError& e)
        {
            // The parser does not know the file, so its error is thrown again with the path in
            // front, as Fail does for the other errors.
            throw std::runtime_error(m_Path + ": " + e.what());
        }
    }

    // Checks the version, places the geometry and hands it over. It moves the result out of the
    // reader, so a second call would not start from a fresh state.
    GltfGeometry Read()
    {
        if (!m_Document.is_object())
        {
            Fail("/", "expected a glTF document (a JSON object)");
        }
        CheckAsset();
        const Json* scene = Member(m_Document, "scene");
        // With scenes but no default named, scene 0 is taken. Nodes that the chosen scene does not
        // reach add nothing.
        if (scene || !Array("scenes").empty())
        {
            const std::size_t sceneIndex = scene ? Index(*scene, "/scene") : 0;
            const Json& chosen = Element("scenes", sceneIndex, "/scene");
            // Sized to the node array before the first AddNode, which indexes it with node numbers
            // already checked against that same array.
            m_Visited.assign(Array("nodes").size(), 0);
            const std::string at = "/scenes/" + std::to_string(sceneIndex) + "/nodes";
            const Json* roots = Member(chosen, "nodes");
            for (std::size_t i = 0; roots && i < ArrayOf(*roots, at).size(); ++i)
            {
                const std::string rootAt = at + "/" + std::to_string(i);
                AddNode(Index((*roots)[i], rootAt), glm::mat4(1.0f), 0, rootAt);
            }
        }
        else
        {
            // A file without scenes gives no placement, so the meshes are added once each,
            // untransformed, and its nodes are not looked at.
            for (std::size_t i = 0; i < Array("meshes").size(); ++i)
            {
                AddMesh(i, glm::mat4(1.0f), "/meshes");
            }
        }
        // Reached, for example, by a scene whose nodes carry no mesh, or by primitives with zero
        // vertices.
        if (m_Geometry.indices.empty())
        {
            throw std::runtime_error(m_Path + ": no triangles");
        }
        // A member is not moved implicitly on return, so without std::move the arrays would be
        // copied.
        return std::move(m_Geometry);
    }

private:
    // Component types and the one primitive mode that is drawn.
    static constexpr std::size_t kUnsignedByte = 5121;
    static constexpr std::size_t kUnsignedShort = 5123;
    static constexpr std::size_t kUnsignedInt = 5125;
    static constexpr std::size_t kFloat = 5126;
    static constexpr std::size_t kTriangles = 4;

    // The binary container: a 12-byte header ("glTF", version, length), then chunks of an 8-byte
    // header (length, type) and their data; the first chunk is the JSON document, the next may be
    // the binary buffer. Numbers are little-endian.
    static constexpr std::uint32_t kGlbMagic = 0x46546C67;
    static constexpr std::uint32_t kChunkJson = 0x4E4F534A;
    static constexpr std::uint32_t kChunkBin = 0x004E4942;

    // Builds the number byte by byte, so the host's byte order does not matter: bytes 10 01 00 00
    // (hex) give 0x110, that is 272. The cast to unsigned char keeps bytes of 0x80 and above from
    // being sign-extended. The caller must make sure that four bytes exist from `at` on.
    static std::uint32_t ReadU32(std::string_view bytes, std::size_t at)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        }
        return value;
    }

    static std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

    // True when `count` elements of `elementSize` bytes, `stride` apart from `start` on, end at or
    // before `limit` (stride >= elementSize > 0), without overflowing on the way.
    static bool Fits(std::size_t start, std::size_t stride, std::size_t count, std::size_t elementSize,
                     std::size_t limit)
    {
        // Must come before the subtractions below, which would wrap around if start were past the
        // limit.
        if (start > limit)
        {
            return false;
        }
        // Zero elements fit even when start equals limit, and returning here keeps count - 1 from
        // wrapping.
        if (count == 0)
        {
            return true;
        }
        if (elementSize > limit - start)
        {
            return false;
        }
        // Compares by division because start + stride * count could overflow. With start 4, stride
        // 12, count 3, elementSize 12 and limit 40, (40 - 4 - 12) / 12 is 2 and count - 1 is 2, so
        // they fit exactly; with limit 39 the quotient is 1 and they do not.
        return count - 1 <= (limit - start - elementSize) / stride;
    }

    // Maps one base64 character to its 6-bit value, for example 'b' to 27. The result is -1 for
    // any other character, including '=' and line breaks; DecodeBase64 stops at '=' before asking.
    static int Base64Value(char c)
    {
        if (c >= 'A' && c <= 'Z')
        {
            return c - 'A';
        }
        if (c >= 'a' && c <= 'z')
        {
            return c - 'a' + 26;
        }
        if (c >= '0' && c <= '9')
        {
            return c - '0' + 52;
        }
        if (c == '+')
        {
            return 62;
        }
        if (c == '/')
        {
            return 63;
        }
        return -1;
    }

    // The data of one accessor: `count` elements, `stride` bytes apart from `first` on.
    struct Elements
    {
        // Null means that the primitive does not have the attribute; AddPrimitive tests this.
        // Otherwise it points into a buffer's bytes with no promise of alignment, so multi-byte
        // values are copied out with memcpy.
        const char* first = nullptr;
        std::size_t count = 0;
        std::size_t stride = 0;
    };

    // Being noreturn lets callers use a checked value right after the test, and lets functions
    // with a result end in a call to it. A message reads like "a.gltf: /meshes/0: expected an
    // object".
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const
    {
        throw std::runtime_error(m_Path + ": " + where + ": " + what);
    }

    // The JSON chunk of a .glb file; its BIN chunk, when it has one, becomes m_Bin.
    std::string_view SplitGlb(std::string_view bytes)
    {
        // The size test guards the three header reads, which need 12 bytes.
        if (bytes.size() < 12 || ReadU32(bytes, 0) != kGlbMagic)
        {
            Fail("header", "not a binary glTF file (it does not start with \"glTF\")");
        }
        if (ReadU32(bytes, 4) != 2)
        {
            Fail("header", "binary glTF version " + std::to_string(ReadU32(bytes, 4)) +
                               " is not read (only version 2)");
        }
        // The lengths must be equal, so a truncated file and one with extra bytes at the end are
        // both refused.
        if (ReadU32(bytes, 8) != bytes.size())
        {
            Fail("header", "the length is given as " + std::to_string(ReadU32(bytes, 8)) +
                               " bytes, but the file has " + std::to_string(bytes.size()));
        }
        std::string_view json;
        bool first = true;
        // `at` never passes the end of the file, because a chunk's length is checked before it is
        // added. A first chunk of 20 bytes starts at 12 and puts the next one at 12 + 8 + 20 = 40.
        for (std::size_t at = 12; at < bytes.size();)
        {
            const std::string where = "chunk at byte " + std::to_string(at);
            if (bytes.size() - at < 8)
            {
                Fail(where, "the chunk header is cut off");
            }
            const std::size_t length = ReadU32(bytes, at);
            const std::uint32_t type = ReadU32(bytes, at + 4);
            // Written as a subtraction so that a huge length cannot overflow a sum; the check
            // above guarantees that 8 bytes are there to subtract.
            if (length > bytes.size() - at - 8)
            {
                Fail(where, "its " + std::to_string(length) + " bytes reach past the end of the file");
            }
            const std::string_view data = bytes.substr(at + 8, length);
            if (first && type != kChunkJson)
            {
                Fail(where, "the first chunk is not the JSON document");
            }
            if (first)
            {
                json = data;
            }
            else if (type == kChunkBin && !m_Bin)
            {
                // The first BIN chunk counts, even an empty one. Later BIN chunks and chunks of
                // other types are skipped without an error.
                m_Bin = data;
            }
            first = false;
            at += 8 + length;
        }
        // Still true when the loop never ran, that is, for a file that consists of the 12-byte
        // header alone.
        if (first)
        {
            Fail("header", "the file has no JSON chunk");
        }
        return json;
    }

    // Runs before any geometry is read, so an unsupported file is reported as such and not by some
    // later, less clear error.
    void CheckAsset() const
    {
        const Json* asset = Member(m_Document, "asset");
        const Json* version = asset && asset->is_object() ? Member(*asset, "version") : nullptr;
        if (!version || !version->is_string())
        {
            Fail("/asset/version", "missing (a glTF file names its version, \"2.0\")");
        }
        const std::string& text = version->get_ref<const std::string&>();
        // Accepts any minor version: "2.0" and "2.1" pass, while "1.0" and a bare "2" do not.
        if (text.rfind("2.", 0) != 0)
        {
            Fail("/asset/version", "glTF " + text + " is not read (only version 2)");
        }
        // A required extension may change what the data means, so a non-empty list stops the load,
        // and the message names its first entry. Extensions that a file merely uses without
        // requiring them are not checked.
        if (const Json* required = Member(m_Document, "extensionsRequired"))
        {
            const Json& list = ArrayOf(*required, "/extensionsRequired");
            if (!list.empty())
            {
                Fail("/extensionsRequired/0", list[0].is_string()
                                                  ? "the file needs the extension " +
                                                        Quoted(list[0].get_ref<const std::string&>()) +
                                                        ", which is not read"
                                                  : "expected the name of an extension");
            }
        }
    }

    // --- Document access ---------------------------------------------------------------------

    static const Json* Member(const Json& object, const char* key)
    {
        // A key whose value is JSON null counts as present, so it meets the caller's type check
        // instead of passing for a missing member. The pointer leads into m_Document, which does
        // not change after the constructor.
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // `where` is the place that the message blames; the value itself is returned so that the call
    // can stand inside an expression.
    const Json& ArrayOf(const Json& value, const std::string& where) const
    {
        if (!value.is_array())
        {
            Fail(where, "expected an array");
        }
        return value;
    }

    // A top-level array of the document; an empty one when the document has none.
    const Json& Array(const char* name) const
    {
        // Static because a reference to it is returned, which a local value would not survive.
        static const Json empty = Json::array();
        const Json* array = Member(m_Document, name);
        return array ? ArrayOf(*array, std::string("/") + name) : empty;
    }

    // Element `index` of a top-level array, an object; `where` refers to it.
    const Json& Element(const char* array, std::size_t index, const std::string& where) const
    {
        const Json& list = Array(array);
        if (index >= list.size())
        {
            // A bad index is the fault of the place that refers to it, so the message names
            // `where`; an element of the wrong type is reported below under its own place.
            Fail(where, std::string("refers to ") + array + "[" + std::to_string(index) +
                            "], but the file has " + std::to_string(list.size()));
        }
        const Json& element = list[index];
        if (!element.is_object())
        {
            Fail(std::string("/") + array + "/" + std::to_string(index), "expected an object");
        }
        return element;
    }

    // A whole number of 0 or more: an index, count, offset or length.
    std::size_t Index(const Json& value, const std::string& where) const
    {
        // The parser keeps the number kinds apart: 3 is unsigned, -1 is a signed integer and 3.0
        // is a float, so the last two are refused.
        if (!value.is_number_unsigned())
        {
            Fail(where, "expected a whole number of 0 or more, got " + Shown(value));
        }
        const std::uint64_t number = value.get<std::uint64_t>();
        // Matters where std::size_t is narrower than 64 bits; there the cast below would cut the
        // number off without notice.
        if (number > std::numeric_limits<std::size_t>::max())
        {
            Fail(where, std::to_string(number) + " is too large");
        }
        return static_cast<std::size_t>(number);
    }

    // Empty means that the key is absent. A present value of the wrong kind still fails, so a
    // caller's default never hides a malformed number.
    std::optional<std::size_t> OptionalIndex(const Json& object, const char* key,
                                             const std::string& where) const
    {
        const Json* value = Member(object, key);
        if (!value)
        {
            return std::nullopt;
        }
        return Index(*value, where + "/" + key);
    }

    // For members without a default: absence is an error too, reported at the object that lacks
    // the key.
    std::size_t RequiredIndex(const Json& object, const char* key, const std::string& where) const
    {
        const std::optional<std::size_t> value = OptionalIndex(object, key, where);
        if (!value)
        {
            Fail(where, std::string("\"") + key + "\" is missing");
        }
        return *value;
    }

    // What a value that is not the expected one is, for messages.
    static std::string Shown(const Json& value)
    {
        switch (value.type())
        {
        case Json::value_t::number_integer:
            return "the number " + std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return "the number " + std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return "a number written with a fraction or an exponent";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "null";
        }
    }

    // `count` numbers of `object[key]` into `out`; false when there is no such member.
    bool Numbers(const Json& object, const char* key, std::size_t count, float* out,
                 const std::string& where) const
    {
        // Without the member `out` is left untouched. NodeMatrix relies on this: its identity
        // matrix stays as it is when a node has no "matrix".
        const Json* value = Member(object, key);
        if (!value)
        {
            return false;
        }
        if (!value->is_array() || value->size() != count)
        {
            Fail(where + "/" + key, "expected " + std::to_string(count) + " numbers");
        }
        for (std::size_t i = 0; i < count; ++i)
        {
            if (!(*value)[i].is_number())
            {
                Fail(where + "/" + key, "expected " + std::to_string(count) + " numbers");
            }
            out[i] = static_cast<float>((*value)[i].get<double>());
        }
        return true;
    }

    // --- Buffers -----------------------------------------------------------------------------

    // The bytes of buffer `index`, loaded on first use.
    std::string_view Buffer(std::size_t index, const std::string& where)
    {
        // Element also proves that the index is in range for m_Buffers, which is given the same
        // size on the next line.
        const Json& buffer = Element("buffers", index, where);
        m_Buffers.resize(Array("buffers").size()); // once: the views into `owned` stay valid
        LoadedBuffer& loaded = m_Buffers[index];
        // Several buffer views usually share one buffer, so its file is read or its base64 decoded
        // just once.
        if (loaded.done)
        {
            return loaded.bytes;
        }
        const std::string at = "/buffers/" + std::to_string(index);
        const std::size_t byteLength = RequiredIndex(buffer, "byteLength", at);
        std::string_view data;
        const Json* uri = Member(buffer, "uri");
        if (!uri)
        {
            if (index != 0 || !m_Bin)
            {
                Fail(at, "no uri (only the first buffer of a .glb file with a BIN chunk has none)");
            }
            data = *m_Bin;
        }
        else if (!uri->is_string())
        {
            Fail(at + "/uri", "expected a string");
        }
        else
        {
            // Stored in the member first and viewed afterwards, since the view must point at the
            // copy that lives as long as the reader.
            loaded.owned = Load(uri->get_ref<const std::string&>(), at + "/uri");
            data = loaded.owned;
        }
        // More data than byteLength is fine and is trimmed below; a BIN chunk, for example, can
        // end in padding bytes. Less data is an error.
        if (data.size() < byteLength)
        {
            Fail(at, "holds " + std::to_string(data.size()) + " bytes, but its byteLength is " +
                         std::to_string(byteLength));
        }
        loaded.bytes = data.substr(0, byteLength);
        loaded.done = true;
        return loaded.bytes;
    }

    // The data of a buffer's uri: a base64 data URI, or a file of the document's folder.
    std::string Load(const std::string& uri, const std::string& where) const
    {
        if (uri.rfind("data:", 0) == 0)
        {
            // The uri starts with "data:", so a comma is at position 5 or later. Without a comma
            // the subtraction still gives a huge length, substr stops at the end of the text, and
            // the npos test below refuses the uri.
            const std::size_t comma = uri.find(',');
            const std::string_view header = std::string_view(uri).substr(5, comma - 5);
            if (comma == std::string::npos ||
                (header != "application/octet-stream;base64" && header != "application/gltf-buffer;base64"))
            {
                Fail(where,
                     "a data URI of a buffer must start with \"data:application/octet-stream;base64,\" "
                     "or \"data:application/gltf-buffer;base64,\"");
            }
            // The offset comma + 1 is passed along so that an error gives the character's position
            // in the whole uri, not in the base64 part.
            return DecodeBase64(std::string_view(uri).substr(comma + 1), comma + 1, where);
        }
        const std::string file = Files::JoinPath(Folder(), RelativePath(uri, where));
        const std::optional<std::uint64_t> size = Files::FileSize(file);
        // An unknown size is not an error here; the read below then reports what is wrong with the
        // file.
        if (size && *size > kMaxGltfFileBytes)
        {
            Fail(where, Quoted(file) + " is larger than " + std::to_string(kMaxGltfFileBytes) + " bytes");
        }
        try
        {
            return Files::ReadAllText(file);
        }
        catch (const std::exception& e)
        {
            // Reports the failure at the uri in the document, so the message tells which buffer
            // asked for the file.
            Fail(where, e.what());
        }
    }

    // Keeps the trailing slash: "models/a.gltf" gives "models/", and a bare "a.gltf" gives an
    // empty string.
    std::string Folder() const
    {
        const std::size_t slash = m_Path.rfind('/');
        return slash == std::string::npos ? std::string() : m_Path.substr(0, slash + 1);
    }

    // A uri (a relative URI reference) as a path below the document's folder. Anything that
    // could name another place (a scheme, an absolute path, a ".." segment) is refused.
    std::string RelativePath(const std::string& uri, const std::string& where) const
    {
        std::string path;
        for (std::size_t i = 0; i < uri.size(); ++i)
        {
            if (uri[i] != '%')
            {
                path += uri[i];
                continue;
            }
            // Both digits must lie inside the uri before they are read. "%41" gives 4 * 16 + 1 =
            // 65, the letter A, while "%4" at the end is refused.
            const int high = i + 2 < uri.size() ? HexDigit(uri[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(uri[i + 2]) : -1;
            if (low < 0)
            {
                Fail(where, Quoted(uri) + ": a \"%\" that is not followed by two hexadecimal digits");
            }
            path += static_cast<char>(high * 16 + low);
            i += 2;
        }
        const std::size_t firstSlash = uri.find('/');
        bool outside = path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
                       path.find('\0') != std::string::npos ||
                       uri.substr(0, firstSlash).find(':') != std::string::npos;
        // Walks the decoded path segment by segment, so "%2E%2E" counts as ".." too. In "a/../b"
        // the segments start at 0, 2 and 5, and the second one is refused; a name such as "a..b"
        // passes, since a segment must equal ".." as a whole.
        for (std::size_t start = 0; !outside && start <= path.size();)
        {
            const std::size_t end = std::min(path.find('/', start), path.size());
            outside = path.compare(start, end - start, "..") == 0;
            start = end + 1;
        }
        if (outside)
        {
            Fail(where, Quoted(uri) + " is not a file of the mesh's folder (only relative paths without "
                                      "\"..\" are read)");
        }
        return path;
    }

    // Collects 6 bits per character and writes a byte whenever 8 are held. "AQ==" gives the values
    // 0 and 16: 12 bits are held, the upper 8 are written as the byte 1, and the 4 left over are
    // dropped.
    std::string DecodeBase64(std::string_view text, std::size_t offset, const std::string& where) const
    {
        std::string out;
        out.reserve(text.size() / 4 * 3);
        std::uint32_t bits = 0;
        int held = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] != '='; ++i)
        {
            const int value = Base64Value(text[i]);
            if (value < 0)
            {
                Fail(where,
                     "the base64 data has a stray character at character " + std::to_string(offset + i));
            }
            // The mask drops bits that were written long ago. At most 12 bits are still needed
            // here, so 24 are plenty.
            bits = ((bits << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFFu;
            held += 6;
            if (held >= 8)
            {
                held -= 8;
                out += static_cast<char>((bits >> held) & 0xFFu);
            }
        }
        const std::size_t padding = text.size() - i;
        // Six bits left over mean a single last character, too little for a byte. After the first
        // '=' nothing but '=' may follow, at most two in all. Leaving the padding out altogether
        // is accepted.
        if (held == 6 || padding > 2 || text.find_first_not_of('=', i) != std::string_view::npos)
        {
            Fail(where, "the base64 data is cut off or badly padded");
        }
        return out;
    }

    // --- Accessors ---------------------------------------------------------------------------

    // The components of one element of the accessor's type (0 for an unknown type).
    static std::size_t Components(const std::string& type)
    {
        // The counts 1, 2 and 3 belong to one type each, so callers that want scalars, VEC2 or
        // VEC3 can compare the count alone. VEC4 and MAT2 share 4 and could not be told apart that
        // way.
        static constexpr std::pair<std::string_view, std::size_t> kTypes[] = {
            {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
        for (const auto& [name, components] : kTypes)
        {
            if (type == name)
            {
                return components;
            }
        }
        return 0;
    }

    // An accessor's description without its data, so that callers can check the type before Locate
    // touches a buffer. `at` is the accessor's own place, for messages.
    struct AccessorInfo
    {
        const Json* accessor = nullptr;
        std::string at;
        std::size_t componentType = 0;
        std::size_t components = 0;
    };

    AccessorInfo Accessor(std::size_t index, const std::string& where) const
    {
        AccessorInfo info;
        info.accessor = &Element("accessors", index, where);
        info.at = "/accessors/" + std::to_string(index);
        info.componentType = RequiredIndex(*info.accessor, "componentType", info.at);
        const Json* type = Member(*info.accessor, "type");
        // A missing type, one that is not a string and an unknown name all become 0 and share the
        // error below.
        info.components = type && type->is_string() ? Components(type->get_ref<const std::string&>()) : 0;
        if (info.components == 0)
        {
            Fail(info.at + "/type",
                 "expected \"SCALAR\", \"VEC2\", \"VEC3\", \"VEC4\", \"MAT2\", \"MAT3\" or \"MAT4\"");
        }
        return info;
    }

    // Where the elements of an accessor whose elements are `elementSize` bytes lie.
    Elements Locate(const AccessorInfo& info, std::size_t elementSize, const char* what)
    {
        const Json& accessor = *info.accessor;
        // A sparse accessor replaces some of its elements with values stored elsewhere; reading
        // the plain data alone would give wrong geometry without a word.
        if (Member(accessor, "sparse"))
        {
            Fail(info.at + "/sparse", "sparse accessors are not read");
        }
        const std::optional<std::size_t> viewIndex = OptionalIndex(accessor, "bufferView", info.at);
        if (!viewIndex)
        {
            Fail(info.at, std::string(what) + " has no bufferView (accessors without data are not read)");
        }
        const Json& view = Element("bufferViews", *viewIndex, info.at + "/bufferView");
        const std::string viewAt = "/bufferViews/" + std::to_string(*viewIndex);
        const std::size_t bufferIndex = RequiredIndex(view, "buffer", viewAt);
        const std::size_t viewOffset = OptionalIndex(view, "byteOffset", viewAt).value_or(0);
        const std::size_t viewLength = RequiredIndex(view, "byteLength", viewAt);
        const std::string_view buffer = Buffer(bufferIndex, viewAt + "/buffer");
        // First of two nested checks: the view must lie inside its buffer. The accessor is then
        // checked against the view's length, and together they keep the elements inside the
        // buffer's bytes.
        if (!Fits(viewOffset, 1, viewLength, 1, buffer.size()))
        {
            Fail(viewAt, "byteOffset " + std::to_string(viewOffset) + " and byteLength " +
                             std::to_string(viewLength) + " reach past the end of its buffer (" +
                             std::to_string(buffer.size()) + " bytes)");
        }
        Elements elements;
        // Without a byteStride the elements are packed. Interleaved positions and normals of 12
        // bytes each would have a stride of 24, with the normals' accessor starting at byte 12.
        elements.stride = OptionalIndex(view, "byteStride", viewAt).value_or(elementSize);
        // Fits needs a stride of at least one element. This also rules out a stride of 0, by which
        // it would divide.
        if (elements.stride < elementSize)
        {
            Fail(viewAt + "/byteStride", std::to_string(elements.stride) + " is less than the " +
                                             std::to_string(elementSize) + " bytes of one " + what +
                                             " element");
        }
        elements.count = RequiredIndex(accessor, "count", info.at);
        const std::size_t offset = OptionalIndex(accessor, "byteOffset", info.at).value_or(0);
        if (!Fits(offset, elements.stride, elements.count, elementSize, viewLength))
        {
            Fail(info.at, std::string(what) + " reaches past the end of its buffer view (" +
                              std::to_string(elements.count) + " elements from byte " +
                              std::to_string(offset) + " of " + std::to_string(viewLength) + ")");
        }
        // Both offsets add up: a view at byte 100 and an accessor at byte 12 put the first element
        // at byte 112 of the buffer. The pointer stays valid as long as the reader, since loaded
        // buffers are neither moved nor released before it ends.
        elements.first = buffer.data() + viewOffset + offset;
        return elements;
    }

    // The elements of a float attribute of `components` floats per vertex.
    Elements Floats(const Json& index, std::size_t components, const std::string& where, const char* what)
    {
        const AccessorInfo info = Accessor(Index(index, where), where);
        // Integer formats are refused, also for texture coordinates, because AddPrimitive copies
        // the bytes straight into floats.
        if (info.componentType != kFloat || info.components != components)
        {
            Fail(info.at,
                 std::string(what) + " must be " + std::to_string(components) + " floats per vertex");
        }
        return Locate(info, sizeof(float) * components, what);
    }

    // --- Nodes and meshes --------------------------------------------------------------------

    glm::mat4 NodeMatrix(const Json& node, const std::string& at) const
    {
        glm::mat4 m(1.0f);
        // glTF stores matrices column by column, as glm does, so the 16 numbers go in unchanged.
        // When a matrix is present, the node's translation, rotation and scale are not looked at.
        if (Numbers(node, "matrix", 16, glm::value_ptr(m), at))
        {
            return m;
        }
        float translation[3];
        // The small arrays here start uninitialised and are read only after Numbers has returned
        // true, that is, filled them. A part that the node does not have stays the identity.
        glm::mat4 t(1.0f);
        if (Numbers(node, "translation", 3, translation, at))
        {
            t = glm::translate(t, Vec3(translation[0], translation[1], translation[2]));
        }
        float rotation[4];
        glm::mat4 r(1.0f);
        if (Numbers(node, "rotation", 4, rotation, at))
        {
            // The file lists x, y, z, w, while the quaternion's constructor takes w first.
            r = glm::mat4_cast(Quat(rotation[3], rotation[0], rotation[1], rotation[2]));
        }
        float scale[3];
        glm::mat4 s(1.0f);
        if (Numbers(node, "scale", 3, scale, at))
        {
            s = glm::scale(s, Vec3(scale[0], scale[1], scale[2]));
        }
        // Applies scale first, then rotation, then translation. With scale 2 and a translation of
        // 5 along X, a point at x = 1 goes to 2 and then to 7; the reverse order would give 12.
        return t * r * s;
    }

    // Places a node and then its children, depth first. `where` is the place that refers to the
    // node, and errors about the reference itself are reported there.
    void AddNode(std::size_t index, const glm::mat4& parent, std::size_t depth, const std::string& where)
    {
        // Bounds the recursion, so a long chain of nodes ends in an error and not in a stack
        // overflow.
        if (depth > kMaxGltfNodeDepth)
        {
            Fail(where, "nodes nested deeper than " + std::to_string(kMaxGltfNodeDepth) + " levels");
        }
        const Json& node = Element("nodes", index, where);
        if (m_Visited[index])
        {
            Fail(where,
                 "node " + std::to_string(index) +
                     " is reached a second time (the nodes must form trees: one parent each, no cycles)");
        }
        // Marked before the children are visited, so a node that lists itself or one of its
        // ancestors as a child is caught as a second visit.
        m_Visited[index] = 1;
        const std::string at = "/nodes/" + std::to_string(index);
        // The node's own matrix acts first and the parent's after it: a child moved by 5 below a
        // parent moved by 10 ends up at 15.
        const glm::mat4 transform = parent * NodeMatrix(node, at);
        if (const std::optional<std::size_t> mesh = OptionalIndex(node, "mesh", at))
        {
            AddMesh(*mesh, transform, at + "/mesh");
        }
        if (const Json* children = Member(node, "children"))
        {
            for (std::size_t i = 0; i < ArrayOf(*children, at + "/children").size(); ++i)
            {
                const std::string childAt = at + "/children/" + std::to_string(i);
                AddNode(Index((*children)[i], childAt), transform, depth + 1, childAt);
            }
        }
    }

    // Appends a full copy of the mesh with the transform worked into its vertices. Two nodes with
    // the same mesh therefore give two copies, which both count towards the limits.
    void AddMesh(std::size_t index, const glm::mat4& transform, const std::string& where)
    {
        const Json& mesh = Element("meshes", index, where);
        const std::string at = "/meshes/" + std::to_string(index);
        const Json* primitives = Member(mesh, "primitives");
        if (!primitives)
        {
            Fail(at, "\"primitives\" is missing");
        }
        // Normals need the inverse transpose to stay perpendicular under uneven scale. Stretching
        // X by 2 turns the surface direction (1, -1, 0) into (2, -1, 0); the normal (1, 1, 0)
        // becomes (0.5, 1, 0), and 2 * 0.5 - 1 * 1 is still 0. The 3 x 3 part leaves the
        // translation out.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
        for (std::size_t i = 0; i < ArrayOf(*primitives, at + "/primitives").size(); ++i)
        {
            const std::string primitiveAt = at + "/primitives/" + std::to_string(i);
            const Json& primitive = (*primitives)[i];
            if (!primitive.is_object())
            {
                Fail(primitiveAt, "expected an object");
            }
            AddPrimitive(primitive, transform, normalMatrix, primitiveAt);
        }
    }

    // Checks the whole primitive first and appends afterwards, so the geometry arrays grow
    // together and stay one entry per vertex.
    void AddPrimitive(const Json& primitive, const glm::mat4& transform, const glm::mat3& normalMatrix,
                      const std::string& at)
    {
        const std::size_t mode = OptionalIndex(primitive, "mode", at).value_or(kTriangles);
        if (mode != kTriangles)
        {
            Fail(at + "/mode", "only triangle lists (mode 4) are drawn, not mode " + std::to_string(mode));
        }
        const Json* attributes = Member(primitive, "attributes");
        if (!attributes || !attributes->is_object())
        {
            Fail(at + "/attributes", "expected an object of attributes");
        }
        const Json* position = Member(*attributes, "POSITION");
        if (!position)
        {
            Fail(at + "/attributes", "a primitive without POSITION");
        }
        const std::string attributesAt = at + "/attributes/";
        const Elements p = Floats(*position, 3, attributesAt + "POSITION", "POSITION");
        Elements n;
        Elements t;
        const Json* normal = Member(*attributes, "NORMAL");
        const Json* uv = Member(*attributes, "TEXCOORD_0");
        if (normal)
        {
            n = Floats(*normal, 3, attributesAt + "NORMAL", "NORMAL");
        }
        if (uv)
        {
            t = Floats(*uv, 2, attributesAt + "TEXCOORD_0", "TEXCOORD_0");
        }
        // The vertex loop reads all three attributes with the same index up to POSITION's count,
        // so a shorter one would be read past its checked range. Absent attributes have a null
        // `first` and are skipped.
        for (const auto& [attribute, name] : {std::pair{&n, "NORMAL"}, std::pair{&t, "TEXCOORD_0"}})
        {
            if (attribute->first && attribute->count != p.count)
            {
                Fail(attributesAt + name, std::string(name) + " has " + std::to_string(attribute->count) +
                                              " elements and POSITION " + std::to_string(p.count) +
                                              " (one per vertex each)");
            }
        }
        GltfGeometry& g = m_Geometry;
        const std::size_t base = g.positions.size();
        // `base` cannot exceed the limit, since earlier primitives passed this same test; the
        // subtraction therefore does not wrap, and a huge count cannot overflow a sum.
        if (p.count > kMaxGltfVertices - base)
        {
            Fail(at, "the file holds more than " + std::to_string(kMaxGltfVertices) +
                         " vertices (counting each node's copy of a mesh)");
        }
        std::vector<std::uint32_t> local = Indices(primitive, p.count, at);
        if (local.size() > kMaxGltfIndices - g.indices.size())
        {
            Fail(at, "the file holds more than " + std::to_string(kMaxGltfIndices) +
                         " indices (counting each node's copy of a mesh)");
        }
        for (std::size_t i = 0; i < p.count; ++i)
        {
            float v[3];
            std::memcpy(v, p.first + i * p.stride, sizeof v);
            Vec3 world = Vec3(transform * Vec4(v[0], v[1], v[2], 1.0f));
            // Mirrored after the node transforms, which are given in the file's own space. The
            // index order stays as it is, because the mirroring itself reverses the winding.
            world.x = -world.x; // right-handed file, left-handed system
            g.positions.push_back(world);
            // The direction for a primitive without NORMAL, so that the mesh still has one normal
            // per position.
            Vec3 facing(0.0f, 1.0f, 0.0f);
            if (n.first)
            {
                std::memcpy(v, n.first + i * n.stride, sizeof v);
                // Normalised because scale in the transform changes the length. The X flip that
                // follows has to match the one for positions, or the lighting would be mirrored
                // against the shape.
                facing = glm::normalize(normalMatrix * Vec3(v[0], v[1], v[2]));
                facing.x = -facing.x;
            }
            g.normals.push_back(facing);
            // Stays at zero without TEXCOORD_0, for the same one-per-position rule.
            Vec2 coordinates(0.0f);
            if (t.first)
            {
                std::memcpy(v, t.first + i * t.stride, 2 * sizeof(float));
                coordinates = Vec2(v[0], v[1]);
            }
            g.uvs.push_back(coordinates);
        }
        for (std::uint32_t index : local)
        {
            // A primitive's indices count from its own first vertex. With 24 vertices already
            // present, its index 5 becomes 29.
            g.indices.push_back(static_cast<std::uint32_t>(base) + index);
        }
    }

    // The primitive's triangle corners, each checked against its `vertices`.
    std::vector<std::uint32_t> Indices(const Json& primitive, std::size_t vertices, const std::string& at)
    {
        std::vector<std::uint32_t> out;
        const Json* indices = Member(primitive, "indices");
        if (!indices)
        {
            // Without indices the vertices are used in file order, three to a triangle, as if the
            // list were 0, 1, 2 and so on.
            out.resize(vertices);
            for (std::size_t i = 0; i < vertices; ++i)
            {
                out[i] = static_cast<std::uint32_t>(i);
            }
        }
        else
        {
            const std::string where = at + "/indices";
            const AccessorInfo info = Accessor(Index(*indices, where), where);
            if (info.components != 1)
            {
                Fail(info.at, "indices must be scalars");
            }
            std::size_t size = 0;
            switch (info.componentType)
            {
            case kUnsignedByte:
                size = 1;
                break;
            case kUnsignedShort:
                size = 2;
                break;
            case kUnsignedInt:
                size = 4;
                break;
            default:
                // Does not return, so `size` is 1, 2 or 4 from here on.
                Fail(info.at, "indices must be unsigned integers");
            }
            const Elements e = Locate(info, size, "indices");
            out.resize(e.count);
            for (std::size_t i = 0; i < e.count; ++i)
            {
                const char* p = e.first + i * e.stride;
                std::uint32_t value = 0;
                if (size == 1)
                {
                    // Going through unsigned char keeps an index such as 200 from turning negative
                    // where char is signed.
                    value = static_cast<unsigned char>(p[0]);
                }
                else if (size == 2)
                {
                    std::uint16_t value16 = 0;
                    std::memcpy(&value16, p, 2);
                    value = value16;
                }
                else
                {
                    std::memcpy(&value, p, 4);
                }
                // Checked against this primitive's own vertices, before the base is added;
                // otherwise a bad index could land on a vertex of another primitive and pass
                // unnoticed.
                if (value >= vertices)
                {
                    Fail(where, "index " + std::to_string(value) + " is past the primitive's " +
                                    std::to_string(vertices) + " vertices");
                }
                out[i] = value;
            }
        }
        // Triangles take three corners each. Zero passes, so an empty primitive is not an error by
        // itself; Read complains if the whole file yields no triangle.
        if (out.size() % 3 != 0)
        {
            Fail(indices ? at + "/indices" : at,
                 "the index count (" + std::to_string(out.size()) + ") is not a multiple of three");
        }
        return out;
    }

    const std::string& m_Path;
    Json m_Document;
    // A view into the bytes given to the constructor, not a copy. Unset for JSON files and for
    // containers without a BIN chunk.
    std::optional<std::string_view> m_Bin;
    struct LoadedBuffer
    {
        bool done = false;
        std::string owned; // a decoded data URI or a file's content
        std::string_view bytes;
    };
    // One entry per buffer of the document, in the same order. Its size is fixed at first use,
    // because moving the entries could leave `bytes` pointing at the old place of a short string.
    std::vector<LoadedBuffer> m_Buffers;
    std::vector<char> m_Visited; // nodes already placed
    GltfGeometry m_Geometry;
};
} // namespace

// The reader and the buffers it loaded are gone when this returns; the result owns its arrays, so
// `bytes` has to live only for the call.
GltfGeometry ReadGltfGeometry(std::string_view bytes, const std::string& path)
{
    return GltfReader(bytes, path).Read();
}

void Mesh::LoadGltf(const std::string& path)
{
    // Asked before reading, so an oversized file is refused without being loaded. If no size is
    // known, the read below decides.
    const std::optional<std::uint64_t> size = Files::FileSize(path);
    if (size && *size > kMaxGltfFileBytes)
    {
        throw std::runtime_error(path + ": larger than " + std::to_string(kMaxGltfFileBytes) + " bytes");
    }
    // All reading and checking happens here, before the first member is assigned, so an error in
    // the file leaves the mesh as it was.
    GltfGeometry geometry = ReadGltfGeometry(Files::ReadAllText(path), path); // its errors name the path
    // The geometry no longer comes from a primitive; a type left here would make OnLoaded build
    // that primitive in its place.
    m_Primitive = PrimitiveType::None;
    m_Positions = std::move(geometry.positions);
    m_Normals = std::move(geometry.normals);
    m_Uvs = std::move(geometry.uvs);
    m_Indices = std::move(geometry.indices);
    // Comes after all four arrays are in place, since it checks them against one another and
    // computes the bounds from the new positions.
    MarkChanged();
}

} // namespace Platform
