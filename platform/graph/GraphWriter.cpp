// The writer of object-graph files. Records, as the format lays them out (integers little-endian,
// strings as a 7-bit-encoded length and UTF-8 bytes):
//   header (0): root id, header id, major version 1, minor version 0
//   library (12): id, name
//   class with members and types (5): id, name, member count, member names, member types, their
//     additional infos, library id; then the member values. A system class (4) has no library id.
//   class with id (1): id, id of an earlier record of the same class; then the member values
//   string (6): id, text;  reference (9): id;  null (10);  a run of nulls (13): 8-bit count
//   boxed primitive (8): primitive type, value (in members typed Object)
//   arrays: of primitives (15): id, length, primitive type, values; of objects (16) and strings
//     (17): id, length, elements; any other single-dimension array (7): id, 0, rank 1, length,
//     element type and its additional info, elements
//   message end (11)
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/core/Utf16.h"
#include "platform/graph/GraphFormat.h"

namespace Platform
{

// Writes a graph breadth first. Objects are numbered when something first refers to them; classes
// and arrays then wait in m_Queue, while strings are written on the spot. Objects, libraries and
// surrogate records draw their ids from one counter, so an id is unique across the file. Write
// hands its buffer away, so an instance serves one call.
class GraphWriter
{
public:
    GraphWriter(const ObjectGraph& graph, const SurrogateSelector* selector)
        : m_Graph(graph), m_Selector(selector), m_Ids(graph.m_Objects.size(), 0),
          m_LayoutRecord(graph.m_Layouts.size(), 0)
    {
    }

    std::string Write()
    {
        if (m_Graph.m_Objects.empty())
        {
            throw std::invalid_argument("an empty object graph cannot be written: it has no root");
        }
        // Only a size estimate to cut down on reallocation: the fixed part, the text, and eight
        // bytes per value. Longer output still grows the string.
        m_Out.reserve(64 + m_Graph.m_Text.size() + 8 * m_Graph.m_Values.size());
        const std::uint32_t root = m_Graph.m_Root;
        // The root is numbered before the header because the header carries its id. The counter
        // starts at 1, so the root is always 1.
        m_Ids[root] = NextId();
        m_Queue.push_back(root);
        Byte(0);
        Int32(m_Ids[root]);
        Int32(-1);
        Int32(1);
        Int32(0);
        // The loop goes by index because WriteObject can append to the queue and reallocate it,
        // which would invalidate iterators. Objects the root doesn't reach are not queued and so
        // are not written.
        for (std::size_t head = 0; head < m_Queue.size(); ++head)
        {
            WriteObject(m_Queue[head]);
        }
        Byte(11);
        // Returning a member would copy it, so the move is spelled out; it leaves m_Out in an
        // unspecified state.
        return std::move(m_Out);
    }

private:
    std::int32_t NextId()
    {
        // The test comes before the increment, so the signed counter cannot overflow. The price is
        // that the largest 32-bit id is not handed out.
        if (m_NextId == std::numeric_limits<std::int32_t>::max())
        {
            throw std::invalid_argument("the object graph has more objects than the format can number");
        }
        return m_NextId++;
    }

    void Byte(std::uint8_t value) { m_Out.push_back(static_cast<char>(value)); }
    void Raw(const void* data, std::size_t size) { m_Out.append(static_cast<const char*>(data), size); }
    void Int32(std::int32_t value)
    {
        // Going through unsigned makes the shifts well defined for negative numbers: -1 becomes FF
        // FF FF FF.
        const auto bits = static_cast<std::uint32_t>(value);
        const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                               static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
        m_Out.append(bytes, 4);
    }
    void String(std::string_view text, const char* what)
    {
        if (!IsValidUtf8(text))
        {
            throw std::invalid_argument(std::string("the ") + what + " \"" + std::string(text) +
                                        "\" is not valid UTF-8");
        }
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        {
            throw std::invalid_argument(std::string("a ") + what + " is too long for the format");
        }
        // The length goes out seven bits at a time, lowest first, with the high bit set while more
        // follow. A length of 300 gives AC 02: the low byte of 300 | 0x80 is AC, and 300 >> 7 is
        // 2. Lengths up to 127 take one byte.
        auto length = static_cast<std::uint32_t>(text.size());
        while (length >= 0x80)
        {
            Byte(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        Byte(static_cast<std::uint8_t>(length));
        m_Out.append(text);
    }

    // Looks only for surrogates registered for the File state, and throws both when there is no
    // selector and when it has no match. The reference points into the selector, which must not
    // change during the write.
    const SurrogateSelector::Entry& Surrogate(NativeType type)
    {
        const SurrogateSelector::Entry* entry =
            m_Selector ? m_Selector->Find(type, {StreamingContextStates::File}) : nullptr;
        if (!entry)
        {
            throw std::invalid_argument(std::string("the serialiser cannot store a ") + NativeTypeName(type) +
                                        ": no surrogate is registered for it");
        }
        return *entry;
    }

    // Returns the id of a library, and on first sight also writes its record at the current end of
    // the output. A first call in the middle of another record would therefore split that record,
    // which is why callers declare libraries before their first byte.
    std::int32_t Library(std::string_view name)
    {
        for (const auto& [known, id] : m_Libraries)
        {
            if (known == name)
            {
                return id;
            }
        }
        const std::int32_t id = NextId();
        Byte(12);
        Int32(id);
        String(name, "library name");
        m_Libraries.emplace_back(name, id);
        return id;
    }

    // Declares the libraries that a type's additional info names, before the record that uses them.
    void DeclareLibraries(const GraphType& type)
    {
        if (type.binary == BinaryType::Class)
        {
            Library(m_Graph.Text(type.library));
        }
        else if (type.binary == BinaryType::Native)
        {
            Library(Surrogate(type.native).library);
        }
    }

    // A native type is written as Class because its values are stored as the class records its
    // surrogate produces; the file has no type of its own for it.
    void TypeByte(const GraphType& type)
    {
        Byte(static_cast<std::uint8_t>(type.binary == BinaryType::Native ? BinaryType::Class : type.binary));
    }

    // Must stay in step with TypeByte, since the type byte tells a reader which info follows.
    // Types in the default case have none.
    void AdditionalInfo(const GraphType& type)
    {
        switch (type.binary)
        {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            Byte(static_cast<std::uint8_t>(type.primitive));
            break;
        case BinaryType::SystemClass:
            String(m_Graph.Text(type.className), "class name");
            break;
        case BinaryType::Class:
            String(m_Graph.Text(type.className), "class name");
            // This sits inside an open record, so it relies on DeclareLibraries having run for the
            // same type: Library then just returns the known id and writes nothing extra.
            Int32(Library(m_Graph.Text(type.library)));
            break;
        case BinaryType::Native:
        {
            const SurrogateSelector::Entry& entry = Surrogate(type.native);
            String(entry.className, "class name");
            Int32(Library(entry.library));
            break;
        }
        default:
            break;
        }
    }

    // The object must have its id already. The queue loop in Write calls this for the root and for
    // waiting classes and arrays; Slot calls it directly for strings.
    void WriteObject(std::uint32_t index)
    {
        const GraphObject& object = m_Graph.m_Objects[index];
        const std::int32_t id = m_Ids[index];
        switch (object.kind)
        {
        case GraphObjectKind::String:
            Byte(6);
            Int32(id);
            String(m_Graph.Text({object.first, object.count}), "string");
            return;
        case GraphObjectKind::Class:
            WriteClass(index, id);
            return;
        case GraphObjectKind::Array:
            WriteArray(object, id);
            return;
        }
    }

    void WriteClass(std::uint32_t index, std::int32_t id)
    {
        const GraphObject& object = m_Graph.m_Objects[index];
        const ClassLayout& layout = m_Graph.m_Layouts[object.layout];
        // Only the first object of a layout spells out names and types. If that was object 1, a
        // later object 5 of the same layout starts with record 1, id 5 and reference 1, followed
        // directly by its values.
        if (m_LayoutRecord[object.layout] != 0)
        {
            Byte(1);
            Int32(id);
            Int32(m_LayoutRecord[object.layout]);
        }
        else
        {
            // Every library the record mentions, its own included, is settled before the record's
            // first byte, because Library may write a record itself.
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                DeclareLibraries(m_Graph.GetMemberLayout(layout, i).type);
            }
            const std::int32_t library = layout.system ? 0 : Library(m_Graph.Text(layout.library));
            Byte(layout.system ? 4 : 5);
            Int32(id);
            String(m_Graph.Text(layout.name), "class name");
            Int32(static_cast<std::int32_t>(layout.memberCount));
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                String(m_Graph.Text(m_Graph.GetMemberLayout(layout, i).name), "member name");
            }
            // Names, types and additional infos are three separate runs in the format, not one
            // group per member, hence three loops in the same member order.
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                TypeByte(m_Graph.GetMemberLayout(layout, i).type);
            }
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                AdditionalInfo(m_Graph.GetMemberLayout(layout, i).type);
            }
            if (!layout.system)
            {
                Int32(library);
            }
            m_LayoutRecord[object.layout] = id;
        }
        for (std::uint32_t i = 0; i < layout.memberCount; ++i)
        {
            const MemberLayout& member = m_Graph.GetMemberLayout(layout, i);
            // Kept only so that Mismatch can name the class and member in its message; it has to
            // be set before the call to Slot.
            m_Where = {&layout, &member};
            Slot(member.type, m_Graph.m_Values[object.first + i]);
        }
    }

    void WriteArray(const GraphObject& array, std::int32_t id)
    {
        const GraphType& element = array.element;
        const auto length = static_cast<std::int32_t>(array.count);
        // Cleared so that a mismatch here is reported as an array element and not as the last
        // class member written.
        m_Where = {};
        switch (element.binary)
        {
        case BinaryType::Primitive:
            Byte(15);
            Int32(id);
            Int32(length);
            Byte(static_cast<std::uint8_t>(element.primitive));
            break;
        case BinaryType::Object:
            Byte(16);
            Int32(id);
            Int32(length);
            break;
        case BinaryType::String:
            Byte(17);
            Int32(id);
            Int32(length);
            break;
        // Other element types use the general array record. Their libraries go first, as the
        // element's info ends with a library id for Class and Native.
        default:
            DeclareLibraries(element);
            Byte(7);
            Int32(id);
            Byte(0); // single dimension
            Int32(1);
            Int32(length);
            TypeByte(element);
            AdditionalInfo(element);
            break;
        }
        // No increment here, because a run of nulls advances by its whole length.
        for (std::uint32_t i = 0; i < array.count;)
        {
            // Runs of nulls as records of up to 255 (a reader bounds an array's length by the
            // bytes left, counting such runs at their densest).
            std::uint32_t nulls = 0;
            // Primitive and native elements are left out, so a null among them reaches Slot and is
            // refused there. The limit of 255 is what the one-byte count can hold: 300 nulls
            // become runs of 255 and 45.
            while (element.binary != BinaryType::Primitive && element.binary != BinaryType::Native &&
                   nulls < 255 && i + nulls < array.count &&
                   m_Graph.m_Values[array.first + i + nulls].IsNull())
            {
                ++nulls;
            }
            // A single null goes through Slot as the one-byte null record, which is shorter than a
            // run of one.
            if (nulls > 1)
            {
                Byte(13);
                Byte(static_cast<std::uint8_t>(nulls));
                i += nulls;
                continue;
            }
            Slot(element, m_Graph.m_Values[array.first + i]);
            ++i;
        }
    }

    // Always throws, so callers need no return after it. The place comes from m_Where, the
    // expected type from the slot, and the text of what was found from the caller.
    [[noreturn]] void Mismatch(const GraphType& type, const char* found)
    {
        std::string where = "an array element";
        if (m_Where.layout)
        {
            where = "the member " + std::string(m_Graph.Text(m_Where.member->name)) + " of " +
                    std::string(m_Graph.Text(m_Where.layout->name));
        }
        std::string declared;
        switch (type.binary)
        {
        case BinaryType::Primitive:
            declared = GraphPrimitiveName(type.primitive);
            break;
        case BinaryType::Native:
            declared = NativeTypeName(type.native);
            break;
        case BinaryType::String:
            declared = "a string";
            break;
        default:
            declared = "an object";
            break;
        }
        throw std::invalid_argument(where + " holds " + found + " where " + declared + " is declared");
    }

    // Writes a value without any type tag, so the reader must know the type from the declaration
    // or from a boxed value's type byte. The meaning of the bits depends on the type: a code point
    // for Char, a text range for Decimal, and the raw pattern otherwise.
    void PrimitiveBits(GraphPrimitive type, std::uint64_t bits)
    {
        switch (type)
        {
        case GraphPrimitive::Char:
        {
            // The code point as UTF-8.
            const std::string text = CharToUtf8(static_cast<std::uint32_t>(bits));
            // The range test uses all 64 bits because the conversion above saw only the low 32:
            // 0x100000041 would otherwise pass as 0x41, the letter A.
            if (bits > 0x10FFFF || !IsValidUtf8(text))
            {
                throw std::invalid_argument("a Char value is not a Unicode scalar value");
            }
            m_Out.append(text);
            return;
        }
        case GraphPrimitive::Decimal:
            // The upper half is where the text starts and the lower half its length, so
            // 0x0000000A00000003 selects the range {10, 3}.
            String(m_Graph.Text({static_cast<std::uint32_t>(bits >> 32), static_cast<std::uint32_t>(bits)}),
                   "decimal");
            return;
        default:
        {
            // All eight bytes are laid out lowest first and only the type's own size is written,
            // so that size must not exceed eight. The float 1.0, bits 0x3F800000, becomes 00 00 80
            // 3F.
            char bytes[8];
            for (std::size_t i = 0; i < 8; ++i)
            {
                bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
            }
            Raw(bytes, PrimitiveSize(type));
            return;
        }
        }
    }

    // Writes a native value in place as a class record. Each value gets a new id and its own
    // record even when an equal one was written before, as native values have no identity to refer
    // back to.
    void NativeRecord(const GraphValue& value)
    {
        const SurrogateSelector::Entry& entry = Surrogate(value.GetNativeType());
        SerializationInfo info;
        // The surrogate must add the same members in the same order on every call: later records
        // hold only values, which a reader matches to the names in the first one.
        entry.surrogate->GetObjectData(value, info, {StreamingContextStates::File});
        // A library not seen before is written here, ahead of the record's first byte.
        const std::int32_t library = Library(entry.library);
        const std::int32_t id = NextId();
        std::int32_t& first = m_NativeRecord[static_cast<std::size_t>(value.GetNativeType())];
        if (first != 0)
        {
            Byte(1);
            Int32(id);
            Int32(first);
        }
        else
        {
            Byte(5);
            Int32(id);
            String(entry.className, "class name");
            Int32(static_cast<std::int32_t>(info.GetMemberCount()));
            for (std::size_t i = 0; i < info.GetMemberCount(); ++i)
            {
                String(info.GetMemberName(i), "member name");
            }
            // Each member is declared a Single, because SerializationInfo holds nothing but
            // floats. The types come first, then one primitive code for each as additional info.
            for (std::size_t i = 0; i < info.GetMemberCount(); ++i)
            {
                Byte(static_cast<std::uint8_t>(BinaryType::Primitive));
            }
            for (std::size_t i = 0; i < info.GetMemberCount(); ++i)
            {
                Byte(static_cast<std::uint8_t>(GraphPrimitive::Single));
            }
            Int32(library);
            first = id;
        }
        for (std::size_t i = 0; i < info.GetMemberCount(); ++i)
        {
            const float component = info.GetMemberValue(i);
            std::uint32_t bits = 0;
            // Copies the bit pattern without converting the number, so negative zero stays
            // 0x80000000 and NaN payloads survive.
            std::memcpy(&bits, &component, sizeof bits);
            PrimitiveBits(GraphPrimitive::Single, bits);
        }
    }

    // Writes one member or element according to its declared type. Primitive slots hold bare
    // values; native slots hold a surrogate's record; the rest hold a null, a boxed primitive, a
    // surrogate's record, a string or a reference. Anything that doesn't fit the declaration
    // throws.
    void Slot(const GraphType& type, const GraphValue& value)
    {
        if (type.binary == BinaryType::Primitive)
        {
            // The slot carries no tag, so the types must match exactly; no number is widened or
            // converted.
            if (value.GetKind() != GraphValueKind::Primitive || value.GetPrimitiveType() != type.primitive)
            {
                Mismatch(type, value.GetKind() == GraphValueKind::Primitive
                                   ? GraphPrimitiveName(value.GetPrimitiveType())
                                   : "another kind of value");
            }
            PrimitiveBits(type.primitive, value.GetBits());
            return;
        }
        if (type.binary == BinaryType::Native)
        {
            // A null fails this test too, so a native slot must have a value.
            if (value.GetKind() != GraphValueKind::Native || value.GetNativeType() != type.native)
            {
                Mismatch(type, "another kind of value");
            }
            NativeRecord(value);
            return;
        }
        switch (value.GetKind())
        {
        case GraphValueKind::Null:
            Byte(10);
            return;
        case GraphValueKind::Primitive:
            // Boxing adds a type byte, and only a slot declared Object takes it.
            if (type.binary != BinaryType::Object)
            {
                Mismatch(type, GraphPrimitiveName(value.GetPrimitiveType()));
            }
            Byte(8);
            Byte(static_cast<std::uint8_t>(value.GetPrimitiveType()));
            PrimitiveBits(value.GetPrimitiveType(), value.GetBits());
            return;
        case GraphValueKind::Native:
            // The surrogate's class name is not compared with the declared one; the slot only has
            // to be of a class kind or Object.
            if (type.binary != BinaryType::Object && type.binary != BinaryType::Class &&
                type.binary != BinaryType::SystemClass)
            {
                Mismatch(type, NativeTypeName(value.GetNativeType()));
            }
            NativeRecord(value);
            return;
        case GraphValueKind::Object:
            break;
        }
        const std::uint32_t index = value.GetObject();
        // Checked before the index is used on m_Objects and m_Ids, which have the same length.
        if (index >= m_Graph.m_Objects.size())
        {
            throw std::invalid_argument("a value refers to object " + std::to_string(index) +
                                        ", which the graph does not hold");
        }
        const GraphObject& object = m_Graph.m_Objects[index];
        const bool isString = object.kind == GraphObjectKind::String;
        // Object takes anything and String only strings. Class and SystemClass take classes and
        // arrays, without comparing names, and the remaining types take only arrays.
        const bool fits = type.binary == BinaryType::Object ||
                          (type.binary == BinaryType::String ? isString
                           : type.binary == BinaryType::Class || type.binary == BinaryType::SystemClass
                               ? !isString
                               : object.kind == GraphObjectKind::Array);
        if (!fits)
        {
            Mismatch(type, isString                                ? "a string"
                           : object.kind == GraphObjectKind::Array ? "an array"
                                                                   : "an object");
        }
        // An id means the object is written, queued or being written, so a reference is enough.
        // This keeps shared objects single and ends cycles: an object that points to itself
        // already has its id when its members are written.
        if (m_Ids[index] != 0)
        {
            Byte(9);
            Int32(m_Ids[index]);
            return;
        }
        // Numbered before it is written or queued, so a second reference to a waiting object takes
        // the branch above and doesn't queue it twice.
        m_Ids[index] = NextId();
        // A string holds no further values, so it can stand in the slot itself. Other objects
        // leave a forward reference and wait in the queue, which keeps deep graphs from recursing.
        if (isString)
        {
            WriteObject(index);
            return;
        }
        Byte(9);
        Int32(m_Ids[index]);
        m_Queue.push_back(index);
    }

    // Both pointers are set together for a class member; a null layout means an array element.
    struct Where
    {
        const ClassLayout* layout = nullptr;
        const MemberLayout* member = nullptr;
    };

    // The graph and the selector are borrowed and must outlive the writer. The selector may be
    // null as long as no native type is met.
    const ObjectGraph& m_Graph;
    const SurrogateSelector* m_Selector;
    std::string m_Out;
    std::vector<std::int32_t> m_Ids;          // per object; 0 until it has one
    std::vector<std::int32_t> m_LayoutRecord; // per layout: the id of the record that declared it
    // Indexed by the number of the native type, so the value of each type written must stay below
    // the array's length.
    std::int32_t m_NativeRecord[5] = {};      // per native type, likewise
    // Indices of numbered objects in the order they will be written; entries stay in place after
    // use.
    std::vector<std::uint32_t> m_Queue;
    // Names are views, so the text given to Library must last until Write is done.
    std::vector<std::pair<std::string_view, std::int32_t>> m_Libraries;
    // Starts at 1 because 0 marks an object, layout or native type that has no record id yet.
    std::int32_t m_NextId = 1;
    Where m_Where;
};

// The result is either the complete file or an exception; a failure partway gives the caller no
// partial output.
std::string WriteObjectGraph(const ObjectGraph& graph, const SurrogateSelector* selector)
{
    return GraphWriter(graph, selector).Write();
}

} // namespace Platform
