#pragma once
// Object graphs in the binary object-graph format ([MS-NRBF]): a serialisation header, the
// library and class records of the graph, and a message end.
//
// An ObjectGraph holds the graph in memory as flat tables: objects (class instances, arrays and
// strings), their members and elements as values, and the class layouts (name, library, member
// names and types) that class records carry. Texts (names, strings) are ranges of one text
// buffer: a graph read from a file keeps the file's bytes and points into them, so reading a
// graph costs a few table allocations, not one per record.
//
// Vectors, rotations and colours are native values: the format has no record for them, so a
// surrogate (GraphSurrogates.h) writes each as a class record of single-precision members and
// reads such records back. Without a surrogate a graph holding one cannot be written.
//
//   ObjectGraph graph;
//   const std::uint32_t layout = graph.AddLayout("Game::Score", "Game",
//       {{"m_Name", graph.StringType()}, {"m_Points", GraphType::Primitive(GraphPrimitive::Int32)}});
//   const std::uint32_t root = graph.AddClass(layout);
//   graph.SetMember(root, 0, GraphValue::Object(graph.AddString("Ada")));
//   graph.SetMember(root, 1, GraphValue::Int32(42));
//   graph.SetRoot(root);

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace Platform
{

// --- Types of the format -------------------------------------------------------------------------

enum class GraphPrimitive : std::uint8_t
{
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// How a member or array element is typed in a class record ("BinaryType" in the format).
// Native is this program's own: a vector, rotation or colour that a surrogate writes as a class.
enum class BinaryType : std::uint8_t
{
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
    Native = 255,
};

enum class NativeType : std::uint8_t
{
    None,
    Vector2,
    Vector3,
    Quaternion,
    Colour,
};
// "Vector3" and so on; for messages.
const char* NativeTypeName(NativeType type);
// The name of a primitive type as the format spells it ("Int32", "Single").
const char* GraphPrimitiveName(GraphPrimitive type);
// The size in bytes of a primitive's value in a file; 0 for those of variable length (Char, Decimal).
std::size_t PrimitiveSize(GraphPrimitive type);
bool IsKnownPrimitive(std::uint8_t type);
// A Char's code point as UTF-8 (1 to 4 bytes; not checked).
std::string CharToUtf8(std::uint32_t codePoint);

// A range of the graph's text buffer.
struct TextRef
{
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct GraphType
{
    BinaryType binary = BinaryType::Object;
    GraphPrimitive primitive = GraphPrimitive::Int32; // Primitive and PrimitiveArray
    NativeType native = NativeType::None;             // Native
    TextRef className;                                // SystemClass and Class
    TextRef library;                                  // Class

    static GraphType Of(BinaryType kind)
    {
        GraphType type;
        type.binary = kind;
        return type;
    }
    static GraphType Primitive(GraphPrimitive of)
    {
        GraphType type = Of(BinaryType::Primitive);
        type.primitive = of;
        return type;
    }
    static GraphType PrimitiveArray(GraphPrimitive of)
    {
        GraphType type = Of(BinaryType::PrimitiveArray);
        type.primitive = of;
        return type;
    }
    static GraphType Native(NativeType of)
    {
        GraphType type = Of(BinaryType::Native);
        type.native = of;
        return type;
    }
};

// --- Values --------------------------------------------------------------------------------------

enum class GraphValueKind : std::uint8_t
{
    Null,
    Primitive,
    Object, // an object of the graph (class instance, array or string), by index
    Native,
};

class GraphValue
{
public:
    GraphValue() = default;
    static GraphValue Null() { return {}; }
    static GraphValue Object(std::uint32_t index);
    static GraphValue Bool(bool value);
    static GraphValue Int32(std::int32_t value);
    static GraphValue Single(float value);
    // Any primitive from the raw little-endian bits of its value (a Char's are its code point; a
    // Decimal's are the text's offset and length in the graph's text).
    static GraphValue Primitive(GraphPrimitive type, std::uint64_t bits);
    static GraphValue Vector2(const Vec2& value);
    static GraphValue Vector3(const Vec3& value);
    static GraphValue Quaternion(const Quat& value);
    static GraphValue Colour(const Platform::Colour& value);
    static GraphValue Native(NativeType type, const float (&components)[4]);

    GraphValueKind GetKind() const { return m_Kind; }
    bool IsNull() const { return m_Kind == GraphValueKind::Null; }
    GraphPrimitive GetPrimitiveType() const { return m_Primitive; }
    NativeType GetNativeType() const { return m_Native; }
    std::uint32_t GetObject() const { return m_Object; }
    std::uint64_t GetBits() const { return m_Bits; }
    const float* GetComponents() const { return m_Components; }

    // The value as that type; std::invalid_argument when it is not one.
    bool AsBool() const;
    std::int32_t AsInt32() const;
    float AsSingle() const;
    Vec2 AsVector2() const;
    Vec3 AsVector3() const;
    Quat AsQuaternion() const;
    Platform::Colour AsColour() const;

private:
    friend class ObjectGraph;
    GraphValueKind m_Kind = GraphValueKind::Null;
    GraphPrimitive m_Primitive = GraphPrimitive::Int32;
    NativeType m_Native = NativeType::None;
    union
    {
        std::uint64_t m_Bits = 0;
        std::uint32_t m_Object;
        float m_Components[4];
    };
};

// --- The graph -----------------------------------------------------------------------------------

enum class GraphObjectKind : std::uint8_t
{
    Class,
    Array,
    String,
};

struct MemberLayout
{
    TextRef name;
    GraphType type;
};

struct ClassLayout
{
    TextRef name;
    TextRef library;     // empty for system classes
    bool system = false; // a class of the runtime itself: its record names no library
    std::uint32_t firstMember = 0;
    std::uint32_t memberCount = 0;
};

struct GraphObject
{
    GraphObjectKind kind = GraphObjectKind::Class;
    std::int32_t id = 0;      // the object id in the file it was read from; 0 when built in code
    std::uint32_t layout = 0; // Class: its layout
    GraphType element;        // Array: the type of its elements
    std::uint32_t first = 0;  // Class and Array: first value; String: text offset
    std::uint32_t count = 0;  // members, elements, or the string's bytes
};

class ObjectGraph
{
public:
    ObjectGraph() = default;

    // --- Building ----------------------------------------------------------------------------
    // Adds text to the graph's buffer (names, strings).
    TextRef AddText(std::string_view text);
    GraphType StringType() const { return GraphType::Of(BinaryType::String); }
    GraphType ClassType(std::string_view className, std::string_view library);
    GraphType SystemClassType(std::string_view className);
    // A class layout: its name, its library (empty for a system class) and its members in order.
    std::uint32_t AddLayout(std::string_view className, std::string_view library,
                            std::initializer_list<std::pair<std::string_view, GraphType>> members);
    std::uint32_t AddLayout(std::string_view className, std::string_view library,
                            const std::vector<std::pair<std::string_view, GraphType>>& members);
    // A class instance of that layout, every member null; returns its index.
    std::uint32_t AddClass(std::uint32_t layout);
    // An array of `length` elements of that type, every element null (zero for primitives).
    std::uint32_t AddArray(const GraphType& element, std::uint32_t length);
    std::uint32_t AddString(std::string_view text);
    void SetMember(std::uint32_t object, std::uint32_t member, const GraphValue& value);
    void SetElement(std::uint32_t array, std::uint32_t index, const GraphValue& value);
    void SetRoot(std::uint32_t object) { m_Root = object; }

    // --- Reading -----------------------------------------------------------------------------
    std::uint32_t GetRoot() const { return m_Root; }
    std::size_t GetObjectCount() const { return m_Objects.size(); }
    const GraphObject& GetObject(std::uint32_t index) const { return m_Objects.at(index); }
    const ClassLayout& GetLayout(std::uint32_t index) const { return m_Layouts.at(index); }
    std::size_t GetLayoutCount() const { return m_Layouts.size(); }
    const MemberLayout& GetMemberLayout(const ClassLayout& layout, std::uint32_t member) const;
    std::string_view Text(TextRef text) const
    {
        return std::string_view(m_Text).substr(text.offset, text.length);
    }
    std::string_view ClassName(std::uint32_t object) const;
    // The value of a member or an element (index below the object's count).
    const GraphValue& GetValue(std::uint32_t object, std::uint32_t index) const;
    // The member of that name; null when the class has none of that name.
    const GraphValue* FindMember(std::uint32_t object, std::string_view name) const;
    std::string_view GetString(std::uint32_t object) const;
    // The decimal text of a Decimal primitive.
    std::string_view DecimalText(const GraphValue& value) const;

    // Same shape and values everywhere reachable from the roots, shared objects shared alike.
    friend bool SameGraph(const ObjectGraph& a, const ObjectGraph& b);

private:
    friend class GraphReader;
    friend class GraphWriter;

    std::uint32_t AddObject(const GraphObject& object);

    std::string m_Text;
    std::vector<GraphObject> m_Objects;
    std::vector<GraphValue> m_Values;
    std::vector<ClassLayout> m_Layouts;
    std::vector<MemberLayout> m_Members;
    std::uint32_t m_Root = 0;
};

} // namespace Platform
