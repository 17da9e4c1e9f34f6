/*
 * Builds, reads and compares a graph of class instances, arrays and strings held in flat tables
 * that refer to one another by 32-bit index. Text goes into one buffer first, layouts point at
 * that text and at a run of member descriptions, and objects point at a layout and at a run of
 * values. Building therefore goes layout, then object, then its members, with the root set last.
 * An index or text range has meaning only within the graph that issued it, so the comparison at
 * the end pairs objects up by walking from both roots.
 */
#include "platform/graph/ObjectGraph.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace Platform
{

// --- Types -----------------------------------------------------------------------------------------

const char* NativeTypeName(NativeType type)
{
    switch (type)
    {
    case NativeType::Vector2:
        return "Vector2";
    case NativeType::Vector3:
        return "Vector3";
    case NativeType::Quaternion:
        return "Quaternion";
    case NativeType::Colour:
        return "Colour";
    case NativeType::None:
        // None shares the fallback below with values outside the enumeration, so the caller always
        // gets a printable name.
        break;
    }
    return "none";
}

const char* GraphPrimitiveName(GraphPrimitive type)
{
    switch (type)
    {
    case GraphPrimitive::Boolean:
        return "Boolean";
    case GraphPrimitive::Byte:
        return "Byte";
    case GraphPrimitive::Char:
        return "Char";
    case GraphPrimitive::Decimal:
        return "Decimal";
    case GraphPrimitive::Double:
        return "Double";
    case GraphPrimitive::Int16:
        return "Int16";
    case GraphPrimitive::Int32:
        return "Int32";
    case GraphPrimitive::Int64:
        return "Int64";
    case GraphPrimitive::SByte:
        return "SByte";
    case GraphPrimitive::Single:
        return "Single";
    case GraphPrimitive::TimeSpan:
        return "TimeSpan";
    case GraphPrimitive::DateTime:
        return "DateTime";
    case GraphPrimitive::UInt16:
        return "UInt16";
    case GraphPrimitive::UInt32:
        return "UInt32";
    case GraphPrimitive::UInt64:
        return "UInt64";
    }
    return "unknown";
}

// A result of 0 means there is no fixed width, so it must not be used to step over a value. A type
// outside the enumeration gives 0 as well.
std::size_t PrimitiveSize(GraphPrimitive type)
{
    switch (type)
    {
    case GraphPrimitive::Boolean:
    case GraphPrimitive::Byte:
    case GraphPrimitive::SByte:
        return 1;
    case GraphPrimitive::Int16:
    case GraphPrimitive::UInt16:
        return 2;
    case GraphPrimitive::Int32:
    case GraphPrimitive::UInt32:
    case GraphPrimitive::Single:
        return 4;
    case GraphPrimitive::Int64:
    case GraphPrimitive::UInt64:
    case GraphPrimitive::Double:
    case GraphPrimitive::TimeSpan:
    case GraphPrimitive::DateTime:
        return 8;
    case GraphPrimitive::Char:
    case GraphPrimitive::Decimal:
        return 0;
    }
    return 0;
}

// Tests a raw byte before it is treated as a GraphPrimitive. The enumerators run from 1 to 16 with
// a gap at 4, between Char and Decimal, so 3 and 5 pass while 0, 4 and 17 fail. A new enumerator
// needs a matching change here.
bool IsKnownPrimitive(std::uint8_t type)
{
    return type >= 1 && type <= 16 && type != 4;
}

// Picks the sequence length from the size of the code point, then spreads its bits six at a time
// over the trailing bytes. For example 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC.
std::string CharToUtf8(std::uint32_t cp)
{
    std::string utf8;
    if (cp < 0x80)
    {
        utf8 += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        utf8 += static_cast<char>(0xC0 | (cp >> 6));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        utf8 += static_cast<char>(0xE0 | (cp >> 12));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        // The mask keeps only three bits for the lead byte, so a number too large for four bytes
        // loses its upper bits instead of spoiling the marker.
        utf8 += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
        utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return utf8;
}

// --- Values ----------------------------------------------------------------------------------------

GraphValue GraphValue::Object(std::uint32_t index)
{
    GraphValue v;
    v.m_Kind = GraphValueKind::Object;
    v.m_Object = index;
    return v;
}

// SameGraph compares all 64 bits of types other than Decimal, so a narrow value needs its unused
// high bits in one agreed form. The Bool, Int32 and Single helpers leave them zero.
GraphValue GraphValue::Primitive(GraphPrimitive type, std::uint64_t bits)
{
    GraphValue v;
    v.m_Kind = GraphValueKind::Primitive;
    v.m_Primitive = type;
    v.m_Bits = bits;
    return v;
}

GraphValue GraphValue::Bool(bool value)
{
    return Primitive(GraphPrimitive::Boolean, value ? 1u : 0u);
}

GraphValue GraphValue::Int32(std::int32_t value)
{
    // Going through the unsigned type stops sign extension: -1 is stored as 0x00000000FFFFFFFF,
    // not as 64 set bits.
    return Primitive(GraphPrimitive::Int32, static_cast<std::uint32_t>(value));
}

GraphValue GraphValue::Single(float value)
{
    std::uint32_t bits = 0;
    // Copies the bit pattern without converting the number, so 1.0f is stored as 0x3F800000, and
    // negative zero and NaN payloads survive the round trip.
    std::memcpy(&bits, &value, sizeof bits);
    return Primitive(GraphPrimitive::Single, bits);
}

// SameGraph compares all four floats whatever the type, which is why the spare ones get a fixed
// value. A Vector2 given 1, 2, 9, 9 stores 1, 2, 0, 0.
GraphValue GraphValue::Native(NativeType type, const float (&components)[4])
{
    GraphValue v;
    v.m_Kind = GraphValueKind::Native;
    v.m_Native = type;
    // Components beyond the type's are zero, so that equal values compare equal.
    const std::size_t used = type == NativeType::Vector2 ? 2 : type == NativeType::Vector3 ? 3 : 4;
    for (std::size_t i = 0; i < 4; ++i)
    {
        v.m_Components[i] = i < used ? components[i] : 0.0f;
    }
    return v;
}

GraphValue GraphValue::Vector2(const Vec2& value)
{
    return Native(NativeType::Vector2, {value.x, value.y, 0.0f, 0.0f});
}
GraphValue GraphValue::Vector3(const Vec3& value)
{
    return Native(NativeType::Vector3, {value.x, value.y, value.z, 0.0f});
}
GraphValue GraphValue::Quaternion(const Quat& value)
{
    return Native(NativeType::Quaternion, {value.x, value.y, value.z, value.w});
}
GraphValue GraphValue::Colour(const Platform::Colour& value)
{
    return Native(NativeType::Colour, {value.r, value.g, value.b, value.a});
}

namespace
{
// Never returns, which lets each accessor below read the union straight after its check. Bits,
// object index and components share storage, so reading one under the wrong kind would reinterpret
// another.
[[noreturn]] void NotA(const char* what)
{
    throw std::invalid_argument(std::string("the value is not ") + what);
}
} // namespace

bool GraphValue::AsBool() const
{
    if (m_Kind != GraphValueKind::Primitive || m_Primitive != GraphPrimitive::Boolean)
    {
        NotA("a Boolean");
    }
    return m_Bits != 0;
}

std::int32_t GraphValue::AsInt32() const
{
    if (m_Kind != GraphValueKind::Primitive || m_Primitive != GraphPrimitive::Int32)
    {
        NotA("an Int32");
    }
    // Drops the zero high half, then reinterprets the sign, undoing Int32(): 0xFFFFFFFF comes back
    // as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_Bits));
}

float GraphValue::AsSingle() const
{
    if (m_Kind != GraphValueKind::Primitive || m_Primitive != GraphPrimitive::Single)
    {
        NotA("a Single");
    }
    const auto bits = static_cast<std::uint32_t>(m_Bits);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Vec2 GraphValue::AsVector2() const
{
    if (m_Kind != GraphValueKind::Native || m_Native != NativeType::Vector2)
    {
        NotA("a Vector2");
    }
    return {m_Components[0], m_Components[1]};
}

Vec3 GraphValue::AsVector3() const
{
    if (m_Kind != GraphValueKind::Native || m_Native != NativeType::Vector3)
    {
        NotA("a Vector3");
    }
    return {m_Components[0], m_Components[1], m_Components[2]};
}

Quat GraphValue::AsQuaternion() const
{
    if (m_Kind != GraphValueKind::Native || m_Native != NativeType::Quaternion)
    {
        NotA("a Quaternion");
    }
    // Components are stored as x, y, z, w, but this constructor takes w first, hence index 3 ahead
    // of the others.
    return Quat(m_Components[3], m_Components[0], m_Components[1], m_Components[2]);
}

Platform::Colour GraphValue::AsColour() const
{
    if (m_Kind != GraphValueKind::Native || m_Native != NativeType::Colour)
    {
        NotA("a Colour");
    }
    return {m_Components[0], m_Components[1], m_Components[2], m_Components[3]};
}

// --- Building --------------------------------------------------------------------------------------

TextRef ObjectGraph::AddText(std::string_view text)
{
    // Offsets and lengths are 32 bits wide, so the total is checked before the casts below could
    // cut it short. On failure the buffer is unchanged.
    if (m_Text.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
    {
        throw std::length_error("an object graph holds at most 4 GiB of text");
    }
    const TextRef ref{static_cast<std::uint32_t>(m_Text.size()), static_cast<std::uint32_t>(text.size())};
    // Appending may move the buffer, so views obtained earlier from Text, GetString, ClassName or
    // DecimalText must not be used after this. A TextRef stays valid because it is an offset.
    m_Text.append(text);
    return ref;
}

// Each call appends both names again, even if they are already present. The returned type refers
// to this graph's text, so it can't be used in a layout of another graph.
GraphType ObjectGraph::ClassType(std::string_view className, std::string_view library)
{
    GraphType type = GraphType::Of(BinaryType::Class);
    type.className = AddText(className);
    type.library = AddText(library);
    return type;
}

GraphType ObjectGraph::SystemClassType(std::string_view className)
{
    GraphType type = GraphType::Of(BinaryType::SystemClass);
    // The library stays the default empty range, which reads back as empty text.
    type.className = AddText(className);
    return type;
}

std::uint32_t ObjectGraph::AddLayout(std::string_view className, std::string_view library,
                                     std::initializer_list<std::pair<std::string_view, GraphType>> members)
{
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // same function again without end.
    return AddLayout(className, library, std::vector<std::pair<std::string_view, GraphType>>(members));
}

std::uint32_t ObjectGraph::AddLayout(std::string_view className, std::string_view library,
                                     const std::vector<std::pair<std::string_view, GraphType>>& members)
{
    ClassLayout layout;
    layout.name = AddText(className);
    layout.library = AddText(library);
    // An empty library name is what marks a system class here; there is no separate argument for
    // it.
    layout.system = library.empty();
    layout.firstMember = static_cast<std::uint32_t>(m_Members.size());
    layout.memberCount = static_cast<std::uint32_t>(members.size());
    // Members go in as one unbroken run, in order, because they are later found as firstMember
    // plus position. With two members already stored, a layout of three gets firstMember 2 and
    // covers entries 2 to 4.
    for (const auto& [name, type] : members)
    {
        m_Members.push_back({AddText(name), type});
    }
    m_Layouts.push_back(layout);
    return static_cast<std::uint32_t>(m_Layouts.size() - 1);
}

std::uint32_t ObjectGraph::AddObject(const GraphObject& object)
{
    m_Objects.push_back(object);
    return static_cast<std::uint32_t>(m_Objects.size() - 1);
}

std::uint32_t ObjectGraph::AddClass(std::uint32_t layout)
{
    GraphObject object;
    object.kind = GraphObjectKind::Class;
    object.layout = layout;
    object.first = static_cast<std::uint32_t>(m_Values.size());
    // The checked lookup comes before the value table grows, so an unknown layout throws with no
    // values or object added.
    object.count = m_Layouts.at(layout).memberCount;
    // The new values are Null even for members declared as primitives, unlike the elements of a
    // primitive array.
    m_Values.resize(m_Values.size() + object.count);
    return AddObject(object);
}

std::uint32_t ObjectGraph::AddArray(const GraphType& element, std::uint32_t length)
{
    GraphObject object;
    object.kind = GraphObjectKind::Array;
    object.element = element;
    object.first = static_cast<std::uint32_t>(m_Values.size());
    object.count = length;
    // The filler carries the element's own primitive type, so an untouched element of a Single
    // array already answers AsSingle with 0 instead of throwing.
    const GraphValue empty =
        element.binary == BinaryType::Primitive ? GraphValue::Primitive(element.primitive, 0) : GraphValue();
    m_Values.resize(m_Values.size() + length, empty);
    return AddObject(object);
}

// For a string, first and count describe a range of text, not of values. Equal texts added twice
// become two separate objects, a difference that SameGraph notices when one graph shares a string
// and the other does not.
std::uint32_t ObjectGraph::AddString(std::string_view text)
{
    const TextRef ref = AddText(text);
    GraphObject object;
    object.kind = GraphObjectKind::String;
    object.first = ref.offset;
    object.count = ref.length;
    return AddObject(object);
}

// The value replaces whatever was there and is not compared with the type declared in the layout,
// so the caller has to match them. Since objects are named by index, a member may refer to its own
// object or to a later one, which allows cycles.
void ObjectGraph::SetMember(std::uint32_t object, std::uint32_t member, const GraphValue& value)
{
    const GraphObject& o = m_Objects.at(object);
    if (o.kind != GraphObjectKind::Class || member >= o.count)
    {
        throw std::out_of_range("no member " + std::to_string(member) + " in object " +
                                std::to_string(object));
    }
    m_Values[o.first + member] = value;
}

void ObjectGraph::SetElement(std::uint32_t array, std::uint32_t index, const GraphValue& value)
{
    const GraphObject& o = m_Objects.at(array);
    if (o.kind != GraphObjectKind::Array || index >= o.count)
    {
        throw std::out_of_range("no element " + std::to_string(index) + " in object " +
                                std::to_string(array));
    }
    // The bound was checked against this object's own count because values of all objects lie end
    // to end: with first 10 and count 3, index 3 would land on the next object's value.
    m_Values[o.first + index] = value;
}

// --- Reading ---------------------------------------------------------------------------------------

const MemberLayout& ObjectGraph::GetMemberLayout(const ClassLayout& layout, std::uint32_t member) const
{
    // The layout must come from this graph, since firstMember is a position in this graph's member
    // table.
    if (member >= layout.memberCount)
    {
        throw std::out_of_range("no member " + std::to_string(member) + " in the class " +
                                std::string(Text(layout.name)));
    }
    return m_Members[layout.firstMember + member];
}

std::string_view ObjectGraph::ClassName(std::uint32_t object) const
{
    const GraphObject& o = m_Objects.at(object);
    // Arrays and strings yield an empty view instead of an exception, so callers can ask about any
    // existing object.
    return o.kind == GraphObjectKind::Class ? Text(m_Layouts[o.layout].name) : std::string_view();
}

// The reference points into the value table, which AddClass and AddArray may move. Copy the value
// before adding objects.
const GraphValue& ObjectGraph::GetValue(std::uint32_t object, std::uint32_t index) const
{
    const GraphObject& o = m_Objects.at(object);
    if (o.kind == GraphObjectKind::String || index >= o.count)
    {
        throw std::out_of_range("no value " + std::to_string(index) + " in object " + std::to_string(object));
    }
    return m_Values[o.first + index];
}

// Searches the layout in order and returns the first exact match, using the same position for the
// value. A member that exists but holds Null still gives a non-null pointer, so test both. The
// pointer lasts only until the value table grows.
const GraphValue* ObjectGraph::FindMember(std::uint32_t object, std::string_view name) const
{
    const GraphObject& o = m_Objects.at(object);
    if (o.kind != GraphObjectKind::Class)
    {
        return nullptr;
    }
    const ClassLayout& layout = m_Layouts[o.layout];
    for (std::uint32_t i = 0; i < layout.memberCount; ++i)
    {
        if (Text(m_Members[layout.firstMember + i].name) == name)
        {
            return &m_Values[o.first + i];
        }
    }
    return nullptr;
}

std::string_view ObjectGraph::GetString(std::uint32_t object) const
{
    const GraphObject& o = m_Objects.at(object);
    if (o.kind != GraphObjectKind::String)
    {
        throw std::invalid_argument("object " + std::to_string(object) + " is not a string");
    }
    return Text({o.first, o.count});
}

std::string_view ObjectGraph::DecimalText(const GraphValue& value) const
{
    if (value.GetKind() != GraphValueKind::Primitive || value.GetPrimitiveType() != GraphPrimitive::Decimal)
    {
        throw std::invalid_argument("the value is not a Decimal");
    }
    // The upper 32 bits are the offset and the lower 32 the length: 0x0000000A00000004 means four
    // bytes starting at offset 10. The value must belong to this graph, or the range selects
    // unrelated text.
    return Text({static_cast<std::uint32_t>(value.GetBits() >> 32),
                 static_cast<std::uint32_t>(value.GetBits() & 0xFFFFFFFFu)});
}

// --- Comparing -------------------------------------------------------------------------------------

namespace
{
// Names are compared as text because equal names usually sit at different offsets in the two
// graphs. The primitive field counts only for the two kinds that use it; elsewhere it is just a
// leftover default.
bool SameType(const ObjectGraph& a, const GraphType& x, const ObjectGraph& b, const GraphType& y)
{
    return x.binary == y.binary && x.native == y.native &&
           ((x.binary != BinaryType::Primitive && x.binary != BinaryType::PrimitiveArray) ||
            x.primitive == y.primitive) &&
           a.Text(x.className) == b.Text(y.className) && a.Text(x.library) == b.Text(y.library);
}

// Member order matters: the same members in another order make a different layout. Comparing the
// counts first keeps the loop within both layouts.
bool SameLayout(const ObjectGraph& a, const ClassLayout& x, const ObjectGraph& b, const ClassLayout& y)
{
    if (a.Text(x.name) != b.Text(y.name) || a.Text(x.library) != b.Text(y.library) || x.system != y.system ||
        x.memberCount != y.memberCount)
    {
        return false;
    }
    for (std::uint32_t i = 0; i < x.memberCount; ++i)
    {
        const MemberLayout& mx = a.GetMemberLayout(x, i);
        const MemberLayout& my = b.GetMemberLayout(y, i);
        if (a.Text(mx.name) != b.Text(my.name) || !SameType(a, mx.type, b, my.type))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Walks both graphs breadth first and builds a one-to-one pairing of objects. Table positions and
// file ids are not compared, and objects that can't be reached from a root are ignored.
bool SameGraph(const ObjectGraph& a, const ObjectGraph& b)
{
    // An empty graph still has root index 0 with no object behind it, so this case must be settled
    // before the root is used as an index.
    if (a.m_Objects.empty() || b.m_Objects.empty())
    {
        return a.m_Objects.empty() && b.m_Objects.empty();
    }
    constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> toB(a.m_Objects.size(), kUnseen);
    std::vector<std::uint32_t> toA(b.m_Objects.size(), kUnseen);
    std::vector<std::uint32_t> queue{a.m_Root};
    toB[a.m_Root] = b.m_Root;
    toA[b.m_Root] = a.m_Root;
    // The queue grows while it is being read, so it is walked by index. An object is queued only
    // when first paired, so cycles come to an end.
    for (std::size_t head = 0; head < queue.size(); ++head)
    {
        const GraphObject& x = a.m_Objects[queue[head]];
        const GraphObject& y = b.m_Objects[toB[queue[head]]];
        if (x.kind != y.kind || x.count != y.count)
        {
            return false;
        }
        // Strings finish here because their first and count would be wrong as positions in the
        // value table.
        if (x.kind == GraphObjectKind::String)
        {
            if (a.Text({x.first, x.count}) != b.Text({y.first, y.count}))
            {
                return false;
            }
            continue;
        }
        if (x.kind == GraphObjectKind::Class ? !SameLayout(a, a.m_Layouts[x.layout], b, b.m_Layouts[y.layout])
                                             : !SameType(a, x.element, b, y.element))
        {
            return false;
        }
        for (std::uint32_t i = 0; i < x.count; ++i)
        {
            const GraphValue& vx = a.m_Values[x.first + i];
            const GraphValue& vy = b.m_Values[y.first + i];
            if (vx.GetKind() != vy.GetKind())
            {
                return false;
            }
            switch (vx.GetKind())
            {
            case GraphValueKind::Null:
                break;
            case GraphValueKind::Primitive:
                // A Decimal's bits are a text range that may differ between graphs, so its text is
                // compared. Other primitives are compared bit by bit: 0.0 and -0.0 differ, while a
                // NaN equals one with the same bits.
                if (vx.GetPrimitiveType() != vy.GetPrimitiveType() ||
                    (vx.GetPrimitiveType() == GraphPrimitive::Decimal ? a.DecimalText(vx) != b.DecimalText(vy)
                                                                      : vx.GetBits() != vy.GetBits()))
                {
                    return false;
                }
                break;
            case GraphValueKind::Native:
                if (vx.GetNativeType() != vy.GetNativeType() ||
                    std::memcmp(vx.GetComponents(), vy.GetComponents(), 4 * sizeof(float)) != 0)
                {
                    return false;
                }
                break;
            case GraphValueKind::Object:
            {
                const std::uint32_t ox = vx.GetObject();
                const std::uint32_t oy = vy.GetObject();
                // Both directions are needed to catch a difference in sharing. If a refers to
                // object 1 twice where b refers to 1 and then 2, toB[1] is already 1 and the
                // second pair fails. With the roles swapped, toB[2] is still unseen and only
                // toA[1] reveals the mismatch.
                if (toB[ox] == kUnseen && toA[oy] == kUnseen)
                {
                    toB[ox] = oy;
                    toA[oy] = ox;
                    queue.push_back(ox);
                }
                else if (toB[ox] != oy || toA[oy] != ox)
                {
                    return false;
                }
                break;
            }
            }
        }
    }
    return true;
}

} // namespace Platform
