// The reader of object-graph files, made for files from anywhere. One loop over the records with an
// explicit stack of the objects being filled (no recursion); every count is checked against the
// bytes left before anything is sized by it; references are resolved after the last record; the
// graph is then walked once from the root (again with an explicit stack) to refuse loops and
// nesting deeper than the limit.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/core/Utf16.h"
#include "platform/graph/GraphFormat.h"

namespace Platform
{

// --- Allow list ------------------------------------------------------------------------------------

void GraphAllowList::Allow(std::string className, std::vector<std::string> members)
{
    // Allowing a class a second time replaces its member list, so class names stay unique in the
    // list and the last call wins.
    for (Entry& entry : m_Entries)
    {
        if (entry.className == className)
        {
            entry.members = std::move(members);
            return;
        }
    }
    m_Entries.push_back({std::move(className), std::move(members)});
}

void GraphAllowList::Allow(const SurrogateSelector& selector)
{
    for (const SurrogateSelector::Entry& entry : selector.GetEntries())
    {
        Allow(entry.className, entry.members);
    }
}

// The pointer leads into the vector, so a later Allow that adds a class can leave it dangling.
const GraphAllowList::Entry* GraphAllowList::Find(std::string_view className) const
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.className == className)
        {
            return &entry;
        }
    }
    return nullptr;
}

// --- Reader ----------------------------------------------------------------------------------------

namespace
{
// The first byte of every record. Numbers without an enumerator end in the default branch of
// ReadRecord.
enum Record : std::uint8_t
{
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// Marks "no index" in three places: a reference that is not resolved yet, a lookup that found
// nothing, and a library use that belongs to an array instead of a member. No real index reaches
// it, because the file size is capped at this number and every object takes several bytes.
constexpr std::uint32_t kPending = std::numeric_limits<std::uint32_t>::max();
} // namespace

// Fills the graph in one pass and patches it at the end. Each class or array owns a contiguous run
// of slots in m_Values, made in full before the first is filled, so nested objects simply append
// their own runs behind it. The top frame of m_Stack says which slot the next record or raw value
// fills. Objects, slots and members are kept as indexes, because the tables may move while they
// grow. An instance serves one call of Read.
class GraphReader
{
public:
    // The bytes move into the graph and m_Bytes refers to them there, so the offsets noted while
    // reading still fit the graph's own text once the reader is gone. The allow list and the
    // selector are only borrowed and must outlive Read.
    GraphReader(ObjectGraph& graph, std::string bytes, const GraphAllowList& allowed,
                const SurrogateSelector* selector, const GraphLimits& limits)
        : m_Graph(Adopt(graph, std::move(bytes))), m_Bytes(graph.m_Text), m_Allowed(allowed),
          m_Selector(selector), m_Limits(limits)
    {
    }

    void Read()
    {
        // Text offsets are stored in 32 bits, so a longer file could not be addressed.
        if (m_Bytes.size() > std::numeric_limits<std::uint32_t>::max())
        {
            Fail("the file is larger than 4 GiB");
        }
        ReadHeader();
        // Tables sized for a file of typical records at once rather than grown step by step (an
        // object takes 9 bytes or more, a value 4 or more); a file of smaller records grows them.
        m_Graph.m_Objects.reserve(m_Bytes.size() / 16);
        m_Graph.m_Values.reserve(m_Bytes.size() / 8);
        m_References.reserve(m_Bytes.size() / 16);
        for (;;)
        {
            if (!m_Stack.empty())
            {
                Frame& frame = m_Stack.back();
                if (frame.next == frame.count)
                {
                    // Popped without reading a byte. When a child was the last member of its
                    // parent, the next turn pops the parent too, so any number of levels that end
                    // together unwind here.
                    m_Stack.pop_back();
                    continue;
                }
                if (frame.nulls > 0)
                {
                    // Nothing is written: the slot keeps the value it got when the table was
                    // resized, as it does for a single null.
                    --frame.nulls;
                    ++frame.next;
                    continue;
                }
                const GraphType& type = SlotType(frame);
                // A slot typed as a primitive holds bare bytes with no record byte in front, so it
                // has to be handled before a record type is read. Such values do not count towards
                // maxRecords.
                if (type.binary == BinaryType::Primitive)
                {
                    m_Graph.m_Values[SlotIndex(frame)] = ReadPrimitive(type.primitive);
                    ++frame.next;
                    continue;
                }
            }
            m_RecordStart = m_Pos;
            // Counted before the record is looked at, so the end record counts too: with a limit
            // of 10, nine records and the end record pass.
            if (++m_Records > m_Limits.maxRecords)
            {
                Fail("the file holds more than " + std::to_string(m_Limits.maxRecords) + " records");
            }
            const std::uint8_t record = U8("a record type");
            if (record == MessageEnd)
            {
                // Filled frames were popped above, so any frame left here still has an open slot.
                if (!m_Stack.empty())
                {
                    Fail("the message ends inside an object whose members are not all there");
                }
                break;
            }
            ReadRecord(record);
        }
        Finish();
    }

private:
    static ObjectGraph& Adopt(ObjectGraph& graph, std::string bytes)
    {
        graph.m_Text = std::move(bytes);
        return graph;
    }

    // One object being filled. It is pushed only when it has at least one slot, and popped as soon
    // as `next` reaches `count`.
    struct Frame
    {
        std::uint32_t object = 0;
        std::uint32_t next = 0;  // the slot to fill next
        std::uint32_t count = 0; // slots
        std::uint32_t nulls = 0; // slots still to fill with nulls of a run
    };

    // --- Bytes -------------------------------------------------------------------------------

    [[noreturn]] void Fail(const std::string& what) const
    {
        // Names the start of the current record, not the byte reached. Raw primitive members do
        // not move m_RecordStart, so an error in one of them names the last record that was
        // started.
        throw GraphFormatError("object graph, byte " + std::to_string(m_RecordStart) + ": " + what);
    }

    // Cannot wrap below zero, because m_Pos moves forward only over bytes already known to be
    // there.
    std::size_t Left() const { return m_Bytes.size() - m_Pos; }

    void Need(std::size_t size, const char* what) const
    {
        // Compared with what is left rather than by adding to m_Pos, so a huge size cannot
        // overflow the sum.
        if (size > Left())
        {
            throw GraphFormatError("object graph, byte " + std::to_string(m_Pos) + ": the file ends inside " +
                                   what);
        }
    }

    std::uint8_t U8(const char* what)
    {
        Need(1, what);
        return static_cast<std::uint8_t>(m_Bytes[m_Pos++]);
    }

    // Reads little-endian on any host: the bytes 2A 01 00 00 give 42 + 256 = 298. `size` must be
    // at most 8, as a ninth byte would be shifted past the 64 bits. A size of 0 gives 0 and
    // consumes nothing.
    std::uint64_t Bits(std::size_t size, const char* what)
    {
        Need(size, what);
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < size; ++i)
        {
            bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(m_Bytes[m_Pos + i])) << (8 * i);
        }
        m_Pos += size;
        return bits;
    }

    std::int32_t I32(const char* what)
    {
        // The detour through the unsigned type keeps the bit pattern, so FF FF FF FF becomes -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits(4, what)));
    }

    // A count that sizes what follows: not negative, and each counted item needs at least
    // `bytesEach` of the bytes left.
    std::uint32_t Count(const char* what, std::size_t bytesEach)
    {
        const std::int32_t count = I32(what);
        if (count < 0)
        {
            Fail(std::string("the ") + what + " is negative (" + std::to_string(count) + ")");
        }
        // Dividing avoids the overflow that count * bytesEach could have. With 10 bytes left and 4
        // for each item, 2 passes and 3 is refused. With `bytesEach` 0 only the sign is checked,
        // and the caller has to bound the count itself.
        if (bytesEach > 0 && static_cast<std::size_t>(count) > Left() / bytesEach)
        {
            Fail(std::string("the ") + what + " " + std::to_string(count) +
                 " is more than the rest of the file can hold");
        }
        return static_cast<std::uint32_t>(count);
    }

    // A length-prefixed string: a 7-bit-encoded length (at most five bytes) and UTF-8 bytes.
    TextRef Text(const char* what)
    {
        // Seven bits a byte, lowest first, with the top bit meaning that more follows: AC 02 gives
        // 44 + (2 << 7) = 300.
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7)
        {
            const std::uint8_t byte = U8(what);
            // The fifth byte may add only three bits and may not ask for a sixth. That caps the
            // length at 2147483647 and guarantees that the loop ends.
            if (shift == 28 && byte > 0x07)
            {
                Fail(std::string("the length of a ") + what + " is not a valid length");
            }
            length |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
            {
                break;
            }
        }
        Need(length, what);
        // Only the place and the length are kept, not a copy; View turns them back into text. The
        // bytes must be known to be there before substr looks at them, hence Need first.
        const TextRef text{static_cast<std::uint32_t>(m_Pos), length};
        if (!IsValidUtf8(std::string_view(m_Bytes).substr(m_Pos, length)))
        {
            Fail(std::string("a ") + what + " is not valid UTF-8");
        }
        m_Pos += length;
        return text;
    }

    // The view stays good while tables grow, since it points into the file's text, which does not
    // change during reading.
    std::string_view View(TextRef text) const
    {
        return std::string_view(m_Bytes).substr(text.offset, text.length);
    }

    GraphValue ReadPrimitive(GraphPrimitive type)
    {
        // A decimal is text in the file, so its value packs the text's place: offset in the upper
        // 32 bits, length in the lower. Offset 100 and length 4 give 429496729604.
        if (type == GraphPrimitive::Decimal)
        {
            const TextRef text = Text("decimal");
            return GraphValue::Primitive(type, (static_cast<std::uint64_t>(text.offset) << 32) | text.length);
        }
        if (type == GraphPrimitive::Char)
        {
            const std::uint8_t lead = static_cast<std::uint8_t>(U8("a character"));
            // The lead byte tells the length. A stray continuation byte (80 to BF) is taken as the
            // start of two bytes and then refused by the UTF-8 check. The lead is already
            // consumed, which is why the view starts at m_Pos - 1.
            const std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            Need(size - 1, "a character");
            const std::string_view utf8 = std::string_view(m_Bytes).substr(m_Pos - 1, size);
            if (!IsValidUtf8(utf8))
            {
                Fail("a character is not valid UTF-8");
            }
            m_Pos += size - 1;
            // The mask drops the length marks of the lead byte: 1F for two bytes, 0F for three, 07
            // for four. C3 A9 gives 3, then (3 << 6) | 29 hex = 233. A character of four bytes
            // stays one code point.
            std::uint32_t cp = size == 1 ? lead : lead & (0x7Fu >> size);
            for (std::size_t i = 1; i < size; ++i)
            {
                cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i]) & 0x3Fu);
            }
            return GraphValue::Primitive(type, cp);
        }
        std::uint64_t bits = Bits(PrimitiveSize(type), GraphPrimitiveName(type));
        if (type == GraphPrimitive::Boolean)
        {
            // Any nonzero byte becomes 1, so two true values have equal bits.
            bits = bits != 0;
        }
        return GraphValue::Primitive(type, bits);
    }

    GraphPrimitive PrimitiveTypeByte()
    {
        const std::uint8_t type = U8("a primitive type");
        // Checked before the cast, so the size lookup and the reading of values meet only known
        // types.
        if (!IsKnownPrimitive(type))
        {
            Fail("unknown primitive type " + std::to_string(type));
        }
        return static_cast<GraphPrimitive>(type);
    }

    // --- Types -------------------------------------------------------------------------------

    // A class name that the file names (a record's class, a member's or an element's declared
    // type): it must be one of the allowed classes, or an array of one.
    void RequireAllowed(std::string_view name)
    {
        // Strips every array suffix: "Point[][]" is looked up as "Point", while the error gives
        // the full name. A name that is just "[]" is left as it is and looked up whole.
        std::string_view base = name;
        while (base.size() > 2 && base.substr(base.size() - 2) == "[]")
        {
            base.remove_suffix(2);
        }
        if (!m_Allowed.Find(base))
        {
            Fail("the file names the type \"" + std::string(name) +
                 "\", which is not one this program reads; nothing of the file was read");
        }
    }

    // The additional info of a member or element type.
    GraphType AdditionalInfo(BinaryType binary)
    {
        // How many bytes follow depends on the type: a primitive has one more byte, a system class
        // a name, another class a name and a library id, and the remaining types nothing. Reading
        // the wrong amount would shift everything after it.
        GraphType type = GraphType::Of(binary);
        switch (binary)
        {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            type.primitive = PrimitiveTypeByte();
            break;
        case BinaryType::SystemClass:
            type.className = Text("class name");
            RequireAllowed(View(type.className));
            break;
        case BinaryType::Class:
        {
            type.className = Text("class name");
            RequireAllowed(View(type.className));
            const std::int32_t library = I32("a library id");
            // Resolved once every record is read.
            m_TypeLibraries.push_back({library, static_cast<std::uint32_t>(m_Graph.m_Members.size())});
            break;
        }
        default:
            break;
        }
        return type;
    }

    BinaryType BinaryTypeByte()
    {
        const std::uint8_t type = U8("a member type");
        if (type > 7)
        {
            Fail("unknown member type " + std::to_string(type));
        }
        return static_cast<BinaryType>(type);
    }

    // --- Records -----------------------------------------------------------------------------

    void ReadHeader()
    {
        m_RecordStart = 0;
        // The test for emptiness has to come first, because the next one looks at byte 0.
        if (m_Bytes.empty() || m_Bytes[0] != SerializedStreamHeader)
        {
            Fail("the file is not an object graph: it does not start with a serialisation header");
        }
        m_Pos = 1;
        // Kept as an id, since no object exists yet; Finish turns it into an index.
        m_RootId = I32("the header");
        I32("the header"); // header id: unused by object graphs
        const std::int32_t major = I32("the header");
        const std::int32_t minor = I32("the header");
        if (major != 1 || minor != 0)
        {
            Fail("the format version is " + std::to_string(major) + "." + std::to_string(minor) +
                 ", not 1.0");
        }
    }

    // A branch that fills one slot moves `next` on once, either itself or through Place. Fail does
    // not return, so the branches ending in it need no break.
    void ReadRecord(std::uint8_t record)
    {
        switch (record)
        {
        // Touches no frame, so a library may be declared between the members of an open object.
        case BinaryLibrary:
        {
            const std::int32_t id = I32("a library record");
            const TextRef name = Text("library name");
            if (!m_Libraries.emplace(id, name).second)
            {
                Fail("two libraries have the id " + std::to_string(id));
            }
            return;
        }
        case ClassWithId:
        case SystemClassWithMembers:
        case ClassWithMembers:
        case SystemClassWithMembersAndTypes:
        case ClassWithMembersAndTypes:
            ReadClass(record);
            return;
        case BinaryObjectString:
        {
            const std::int32_t id = I32("a string record");
            const TextRef text = Text("string");
            GraphObject object;
            object.kind = GraphObjectKind::String;
            object.id = id;
            // For a string, `first` and `count` are the place and length of its text, not a run of
            // slots. Any loop over the slots of objects has to leave strings out.
            object.first = text.offset;
            object.count = text.length;
            Place(AddObject(object), false);
            return;
        }
        case BinaryArray:
        case ArraySinglePrimitive:
        case ArraySingleObject:
        case ArraySingleString:
            ReadArray(record);
            return;
        case MemberPrimitiveTyped:
        {
            Frame& frame = RequireSlot("a boxed primitive");
            // A boxed value carries its own type, which only a place typed Object leaves open.
            // Places typed as primitives never come here, as Read fills them itself.
            if (SlotType(frame).binary != BinaryType::Object)
            {
                Fail("a boxed primitive in a place typed as something else");
            }
            const GraphPrimitive type = PrimitiveTypeByte();
            m_Graph.m_Values[SlotIndex(frame)] = ReadPrimitive(type);
            ++frame.next;
            return;
        }
        case MemberReference:
        {
            Frame& frame = RequireSlot("a reference");
            const std::int32_t id = I32("a reference");
            GraphValue& slot = m_Graph.m_Values[SlotIndex(frame)];
            // The target may come later in the file, so the slot is only marked here and Finish
            // puts in the index.
            slot = GraphValue::Object(kPending);
            // SlotIndex and SlotType both depend on `next`, so they are taken before it moves on.
            // The declared type is kept because the target's kind cannot be checked yet.
            m_References.push_back({id, SlotIndex(frame), SlotType(frame).binary});
            ++frame.next;
            return;
        }
        case ObjectNull:
            // Accepted for any slot that gets here; a null in a place that turns out to be native
            // is refused later, in ApplySurrogates.
            ++RequireSlot("a null").next;
            return;
        case ObjectNullMultiple256:
        case ObjectNullMultiple:
        {
            Frame& frame = RequireSlot("a run of nulls");
            if (m_Graph.m_Objects[frame.object].kind != GraphObjectKind::Array)
            {
                Fail("a run of nulls among the members of a class");
            }
            const std::int64_t count =
                record == ObjectNullMultiple256 ? U8("a run of nulls") : I32("a run of nulls");
            // An array of 10 with 7 filled takes a run of 3 but not of 4. The bound keeps `next`
            // from passing `count`, which the test for a full frame relies on, as it compares for
            // equality.
            if (count < 1 || count > static_cast<std::int64_t>(frame.count - frame.next))
            {
                Fail("a run of " + std::to_string(count) + " nulls where " +
                     std::to_string(frame.count - frame.next) + " elements are left");
            }
            // `next` stays where it is; Read moves it on one slot for each null of the run.
            frame.nulls = static_cast<std::uint32_t>(count);
            return;
        }
        case SerializedStreamHeader:
            Fail("a second serialisation header");
        case MethodCall:
        case MethodReturn:
            Fail("the file holds a remote method call, not an object graph");
        default:
            Fail("unknown record type " + std::to_string(record));
        }
    }

    void ReadClass(std::uint8_t record)
    {
        GraphObject object;
        object.kind = GraphObjectKind::Class;
        object.id = I32("a class record");
        if (record == ClassWithId)
        {
            const std::int32_t metadata = I32("a class record");
            // Only a record that spells out its members is entered in this table. A repeated class
            // therefore has to name that first object, not another one that was itself a repeat.
            const auto found = m_ClassRecords.find(metadata);
            if (found == m_ClassRecords.end())
            {
                Fail("a class record refers to the class of object " + std::to_string(metadata) +
                     ", which no earlier record declares");
            }
            object.layout = found->second;
        }
        else
        {
            object.layout = ReadLayout(record);
            // emplace keeps the first entry if the id was used before; Finish then refuses the
            // file for the duplicate id.
            m_ClassRecords.emplace(object.id, object.layout);
        }
        object.first = static_cast<std::uint32_t>(m_Graph.m_Values.size());
        // A repeated class takes its count from a layout read long before, so the count has to be
        // compared again with the bytes left at this point.
        object.count = m_Graph.m_Layouts[object.layout].memberCount;
        // The members still to come need a byte each at least, except primitives of a byte.
        if (object.count > Left())
        {
            Fail("the class record has more members than the rest of the file can hold");
        }
        // Checks the limit only and allocates nothing; it must come before the resize, which does.
        ReserveValues(object.count);
        m_Graph.m_Values.resize(m_Graph.m_Values.size() + object.count);
        // An object without members is complete at once and gets no frame.
        Place(AddObject(object), object.count > 0);
    }

    // Follows the order in the record: class name, member count, all names, then the types if the
    // record has them, then the library id unless it is a system class. Returns the layout's index
    // in m_Layouts.
    std::uint32_t ReadLayout(std::uint8_t record)
    {
        ClassLayout layout;
        layout.name = Text("class name");
        const std::string_view name = View(layout.name);
        // Looked up before the member count is read, so a class that is not allowed has nothing
        // sized for it.
        const GraphAllowList::Entry* allowed = m_Allowed.Find(name);
        if (!allowed)
        {
            Fail("the file holds an object of the type \"" + std::string(name) +
                 "\", which is not one this program reads; nothing of the file was read");
        }
        // One byte each, because even an empty member name takes its length byte.
        layout.memberCount = Count("member count", 1);
        layout.firstMember = static_cast<std::uint32_t>(m_Graph.m_Members.size());
        // Names must match in number and order. If the counts differ this is false from the start,
        // and the && in the loop then never indexes the allowed list past its end. The loop still
        // reads every name, so that the error can list them all.
        bool sameMembers = layout.memberCount == allowed->members.size();
        for (std::uint32_t i = 0; i < layout.memberCount; ++i)
        {
            MemberLayout member;
            member.name = Text("member name");
            sameMembers = sameMembers && View(member.name) == allowed->members[i];
            m_Graph.m_Members.push_back(member);
        }
        if (!sameMembers)
        {
            std::string found;
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                found += (i ? ", " : "") + std::string(View(m_Graph.m_Members[layout.firstMember + i].name));
            }
            std::string expected;
            for (std::size_t i = 0; i < allowed->members.size(); ++i)
            {
                expected += (i ? ", " : "") + allowed->members[i];
            }
            Fail("the type \"" + std::string(name) + "\" has the members (" + found + ") in the file, not (" +
                 expected + ")");
        }
        if (record == SystemClassWithMembersAndTypes || record == ClassWithMembersAndTypes)
        {
            // The file gives the type bytes of all members first and only then their additional
            // info, so one loop cannot read both.
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                m_Graph.m_Members[layout.firstMember + i].type.binary = BinaryTypeByte();
            }
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                MemberLayout& member = m_Graph.m_Members[layout.firstMember + i];
                const GraphType type = AdditionalInfoFor(member.type.binary, layout.firstMember + i);
                const TextRef memberName = member.name;
                m_Graph.m_Members[layout.firstMember + i] = {memberName, type};
            }
        }
        layout.system = record == SystemClassWithMembers || record == SystemClassWithMembersAndTypes;
        // A system class record has no library id. Reading one anyway would swallow four bytes of
        // what follows.
        if (!layout.system)
        {
            const std::int32_t library = I32("a class record");
            // A class's own library must already be declared here, unlike the libraries of member
            // types, which wait for Finish.
            const auto found = m_Libraries.find(library);
            if (found == m_Libraries.end())
            {
                Fail("the class \"" + std::string(name) + "\" names library " + std::to_string(library) +
                     ", which no earlier record declares");
            }
            layout.library = found->second;
        }
        m_Graph.m_Layouts.push_back(layout);
        return static_cast<std::uint32_t>(m_Graph.m_Layouts.size() - 1);
    }

    GraphType AdditionalInfoFor(BinaryType binary, std::uint32_t memberIndex)
    {
        // Only one kind of type names a library, so the growth of the table shows whether this one
        // did. The new entry is then tied to its member.
        const std::size_t before = m_TypeLibraries.size();
        GraphType type = AdditionalInfo(binary);
        if (m_TypeLibraries.size() > before)
        {
            m_TypeLibraries.back().member = memberIndex;
        }
        return type;
    }

    // The length is read before the element type is known, so it is first checked for its sign
    // only and bounded further down. Slots are made after that bound and the limit on values have
    // passed.
    void ReadArray(std::uint8_t record)
    {
        GraphObject object;
        object.kind = GraphObjectKind::Array;
        object.id = I32("an array record");
        // Elements of primitives take their size each; others at least a byte each, except in runs
        // of nulls, which take two bytes for up to 255 elements.
        std::size_t bytesEach = 0;
        if (record == BinaryArray)
        {
            const std::uint8_t shape = U8("an array record");
            const std::int32_t rank = I32("an array record");
            if (shape > 5)
            {
                Fail("unknown array shape " + std::to_string(shape));
            }
            // Shapes 2 and 5 are refused even with a rank of 1, and any other rank is refused
            // whatever the shape.
            if (shape == 2 || shape == 5 || rank != 1)
            {
                Fail("the file holds a multi-dimensional array, which this reader does not read");
            }
            object.count = Count("array length", 0);
            // Only shapes from 3 up store a start index. The order of the condition matters,
            // because the second half consumes four bytes.
            if (shape >= 3 && I32("an array record") != 0)
            {
                Fail("the file holds an array whose index does not start at 0, which this reader does not "
                     "read");
            }
            const BinaryType binary = BinaryTypeByte();
            const std::size_t before = m_TypeLibraries.size();
            object.element = AdditionalInfo(binary);
            if (m_TypeLibraries.size() > before)
            {
                m_TypeLibraries.back().member = kPending; // an element type: the array's own
                // The array is not in the table yet. Its index will be the present size, since
                // nothing is added between here and AddObject below.
                m_TypeLibraries.back().array = static_cast<std::uint32_t>(m_Graph.m_Objects.size());
            }
            if (binary == BinaryType::Primitive)
            {
                // At least 1, because 0 would select the other test below, the one meant for
                // elements that are not primitives.
                bytesEach = std::max<std::size_t>(PrimitiveSize(object.element.primitive), 1);
            }
        }
        else if (record == ArraySinglePrimitive)
        {
            object.count = Count("array length", 0);
            object.element = GraphType::Primitive(PrimitiveTypeByte());
            bytesEach = std::max<std::size_t>(PrimitiveSize(object.element.primitive), 1);
        }
        else
        {
            object.count = Count("array length", 0);
            object.element =
                GraphType::Of(record == ArraySingleObject ? BinaryType::Object : BinaryType::String);
        }
        // With elements of 4 bytes and 40 bytes left, 10 pass and 11 do not. For other elements
        // the test allows for null runs: 255 elements in two bytes is just under 128 a byte, so
        // 1000 elements need at least 1000 / 128 = 7 bytes left.
        if (bytesEach > 0 ? object.count > Left() / bytesEach : object.count / 128 > Left())
        {
            Fail("the array length " + std::to_string(object.count) +
                 " is more than the rest of the file can hold");
        }
        ReserveValues(object.count);
        object.first = static_cast<std::uint32_t>(m_Graph.m_Values.size());
        m_Graph.m_Values.resize(m_Graph.m_Values.size() + object.count);
        const std::uint32_t index = AddObject(object);
        if (record == ArraySinglePrimitive)
        {
            // Read at once: the values follow without records.
            for (std::uint32_t i = 0; i < object.count; ++i)
            {
                m_Graph.m_Values[object.first + i] = ReadPrimitive(object.element.primitive);
            }
            // Already full, so it needs no frame. A BinaryArray of primitives does get one, and
            // Read fills it value by value.
            Place(index, false);
            return;
        }
        Place(index, object.count > 0);
    }

    // Members and elements of every object together stay within the limit.
    void ReserveValues(std::uint32_t count)
    {
        // Works on the room left, so the sum cannot overflow: with a limit of 100 and 90 in use,
        // 10 pass and 11 do not. The min stops the subtraction from wrapping.
        if (count > m_Limits.maxValues - std::min(m_Limits.maxValues, m_Graph.m_Values.size()))
        {
            Fail("the objects of the file have more than " + std::to_string(m_Limits.maxValues) +
                 " members and elements");
        }
    }

    std::uint32_t AddObject(const GraphObject& object)
    {
        // Negative ids are accepted. Duplicates are not noticed here but in Finish, once all ids
        // are known.
        if (object.id == 0)
        {
            Fail("an object has the id 0");
        }
        m_Graph.m_Objects.push_back(object);
        return static_cast<std::uint32_t>(m_Graph.m_Objects.size() - 1);
    }

    // --- Slots -------------------------------------------------------------------------------

    const GraphType& SlotType(const Frame& frame) const
    {
        // All elements of an array share one type, while members each have their own. `next` must
        // be below `count`, or the index would run into the members of another class; Read ensures
        // this by popping full frames first. The reference returned lasts only until the tables
        // grow.
        const GraphObject& object = m_Graph.m_Objects[frame.object];
        if (object.kind == GraphObjectKind::Array)
        {
            return object.element;
        }
        const ClassLayout& layout = m_Graph.m_Layouts[object.layout];
        return m_Graph.m_Members[layout.firstMember + frame.next].type;
    }

    std::uint32_t SlotIndex(const Frame& frame) const
    {
        return m_Graph.m_Objects[frame.object].first + frame.next;
    }

    // The frame returned is good only until the stack is pushed or popped.
    Frame& RequireSlot(const char* what)
    {
        if (m_Stack.empty())
        {
            Fail(std::string(what) + " outside any object");
        }
        return m_Stack.back();
    }

    // Whether an object of that kind may stand in a place of that declared type.
    static bool Fits(BinaryType type, GraphObjectKind kind)
    {
        // Compares kinds only, not class names or element types. A place typed as a class also
        // takes an array, since the declared name may be that of an array, such as "Point[]".
        switch (type)
        {
        case BinaryType::Object:
            return true;
        case BinaryType::String:
            return kind == GraphObjectKind::String;
        case BinaryType::Class:
        case BinaryType::SystemClass:
            return kind != GraphObjectKind::String;
        default:
            return kind == GraphObjectKind::Array;
        }
    }

    // A new object goes into the slot being filled (or stands at the top level), and its own
    // members or elements are filled next.
    void Place(std::uint32_t index, bool hasSlots)
    {
        // With no open object the new one stands on its own, to be reached through a reference or
        // as the root.
        if (!m_Stack.empty())
        {
            Frame& frame = m_Stack.back();
            const GraphType& type = SlotType(frame);
            if (!Fits(type.binary, m_Graph.m_Objects[index].kind))
            {
                Fail("a record of another kind than its place declares");
            }
            m_Graph.m_Values[SlotIndex(frame)] = GraphValue::Object(index);
            // Moved on before the child is pushed, because the push can move the stack's memory
            // and make `frame` invalid. It also means the parent goes on with the next slot once
            // the child is popped.
            ++frame.next;
        }
        if (hasSlots)
        {
            // With a limit of 64, a 65th open object is refused. Strings and empty objects open no
            // frame and do not count here.
            if (m_Stack.size() >= m_Limits.maxDepth)
            {
                Fail("the records nest more than " + std::to_string(m_Limits.maxDepth) + " levels deep");
            }
            m_Stack.push_back({index, 0, m_Graph.m_Objects[index].count, 0});
        }
    }

    // --- After the last record ---------------------------------------------------------------

    void Finish()
    {
        // From here on, errors name the byte after the end record. The steps below depend on their
        // order: references are resolved first, surrogates then need to see real objects, and the
        // walk comes last so that records turned into native values no longer count as levels.
        m_RecordStart = m_Pos;
        if (m_Pos != m_Bytes.size())
        {
            Fail("bytes follow the end of the message");
        }
        // Object ids: unique, and every reference names one.
        std::vector<std::pair<std::int32_t, std::uint32_t>> ids;
        ids.reserve(m_Graph.m_Objects.size());
        for (std::uint32_t i = 0; i < m_Graph.m_Objects.size(); ++i)
        {
            ids.emplace_back(m_Graph.m_Objects[i].id, i);
        }
        // Sorting puts equal ids side by side for the duplicate check and allows the binary search
        // below.
        std::sort(ids.begin(), ids.end());
        for (std::size_t i = 1; i < ids.size(); ++i)
        {
            if (ids[i].first == ids[i - 1].first)
            {
                Fail("two objects have the id " + std::to_string(ids[i].first));
            }
        }
        const auto lookup = [&](std::int32_t id) -> std::uint32_t
        {
            // Index 0 sorts first among pairs with the same id, so the search lands on that id or
            // on the next larger one. Looking up 5 among 3 and 7 lands on 7, which does not match
            // and gives kPending.
            const auto found = std::lower_bound(ids.begin(), ids.end(), std::make_pair(id, std::uint32_t{0}));
            return found != ids.end() && found->first == id ? found->second : kPending;
        };
        for (const Reference& reference : m_References)
        {
            const std::uint32_t target = lookup(reference.id);
            if (target == kPending)
            {
                Fail("a reference to object " + std::to_string(reference.id) +
                     ", which the file does not hold");
            }
            // The check that Place makes for inline objects, made here because the target is known
            // only now.
            if (!Fits(reference.type, m_Graph.m_Objects[target].kind))
            {
                Fail("a reference to object " + std::to_string(reference.id) +
                     ", which is of another kind than its place declares");
            }
            m_Graph.m_Values[reference.slot] = GraphValue::Object(target);
        }
        m_Graph.m_Root = lookup(m_RootId);
        if (m_Graph.m_Root == kPending)
        {
            Fail("the root object " + std::to_string(m_RootId) + " is not in the file");
        }
        for (const TypeLibrary& use : m_TypeLibraries)
        {
            // Looked up this late because a library may be declared after the type that names it.
            const auto found = m_Libraries.find(use.library);
            if (found == m_Libraries.end())
            {
                Fail("a member type names library " + std::to_string(use.library) +
                     ", which the file does not declare");
            }
            // The mark tells which table the index belongs to: members, or the element type of an
            // array.
            if (use.member != kPending)
            {
                m_Graph.m_Members[use.member].type.library = found->second;
            }
            else
            {
                m_Graph.m_Objects[use.array].element.library = found->second;
            }
        }
        if (m_Selector)
        {
            ApplySurrogates();
        }
        CheckShape();
    }

    // Records of the surrogates' classes become native values, and types naming them native types.
    void ApplySurrogates()
    {
        const auto nativeOf = [&](std::string_view className)
        {
            const SurrogateSelector::Entry* entry = m_Selector->FindByClassName(className);
            return entry ? entry->type : NativeType::None;
        };
        // Must run after the references are resolved, since their check used the types as the file
        // declares them.
        const auto retype = [&](GraphType& type)
        {
            if (type.binary == BinaryType::Class || type.binary == BinaryType::SystemClass)
            {
                const NativeType native = nativeOf(View(type.className));
                if (native != NativeType::None)
                {
                    type = GraphType::Native(native);
                }
            }
        };
        for (MemberLayout& member : m_Graph.m_Members)
        {
            retype(member.type);
        }
        for (GraphObject& object : m_Graph.m_Objects)
        {
            if (object.kind == GraphObjectKind::Array)
            {
                retype(object.element);
            }
        }
        // Goes through slots, not objects: a record that two slots share gives each its own native
        // value. The record stays in m_Objects. A root has no slot, so a root of such a class
        // stays an object.
        for (GraphValue& value : m_Graph.m_Values)
        {
            if (value.GetKind() != GraphValueKind::Object)
            {
                continue;
            }
            const GraphObject& object = m_Graph.m_Objects[value.GetObject()];
            if (object.kind != GraphObjectKind::Class)
            {
                continue;
            }
            const ClassLayout& layout = m_Graph.m_Layouts[object.layout];
            const NativeType native = nativeOf(View(layout.name));
            if (native == NativeType::None)
            {
                continue;
            }
            SerializationInfo info(View(layout.name), View(layout.library));
            for (std::uint32_t i = 0; i < layout.memberCount; ++i)
            {
                const GraphValue& member = m_Graph.m_Values[object.first + i];
                const std::string_view name = View(m_Graph.m_Members[layout.firstMember + i].name);
                // Requiring plain Singles also means that no record of this kind holds another, so
                // the order in which slots are converted does not matter.
                if (member.GetKind() != GraphValueKind::Primitive ||
                    member.GetPrimitiveType() != GraphPrimitive::Single)
                {
                    Fail("the member " + std::string(name) + " of a " + std::string(View(layout.name)) +
                         " is not a Single");
                }
                try
                {
                    info.AddValue(name, member.AsSingle());
                }
                catch (const std::invalid_argument& e)
                {
                    // Turned into a GraphFormatError, so that callers see one kind of error, with
                    // a byte position.
                    Fail(e.what());
                }
            }
            const SerializationSurrogate* surrogate =
                m_Selector->GetSurrogate(native, {StreamingContextStates::File});
            try
            {
                // The surrogate starts from a native value of the right type with all four numbers
                // zero.
                value = surrogate->SetObjectData(GraphValue::Native(native, {0.0f, 0.0f, 0.0f, 0.0f}), info,
                                                 {StreamingContextStates::File}, m_Selector);
            }
            catch (const std::invalid_argument& e)
            {
                Fail(e.what());
            }
        }
        // Values in places typed native must be native (not null or another object).
        for (const GraphObject& object : m_Graph.m_Objects)
        {
            // A string's `first` and `count` describe text, so using them as slots would read
            // unrelated values or run past the table.
            if (object.kind == GraphObjectKind::String)
            {
                continue;
            }
            for (std::uint32_t i = 0; i < object.count; ++i)
            {
                const GraphType& type =
                    object.kind == GraphObjectKind::Array
                        ? object.element
                        : m_Graph.m_Members[m_Graph.m_Layouts[object.layout].firstMember + i].type;
                const GraphValue& value = m_Graph.m_Values[object.first + i];
                // The types were changed by name and the values by their record's class, so the
                // two can disagree: a null or an object of another class may still sit in such a
                // place.
                if (type.binary == BinaryType::Native &&
                    (value.GetKind() != GraphValueKind::Native || value.GetNativeType() != type.native))
                {
                    Fail(std::string("a place typed ") + NativeTypeName(type.native) +
                         " holds something else");
                }
            }
        }
    }

    // Walks the graph from the root: refuses a loop (an object reached again through its own
    // members) and depth beyond the limit. Shared objects are walked once.
    void CheckShape()
    {
        enum : std::uint8_t
        {
            Unseen,
            Open,
            Done
        };
        // Open means on the current path, Done means fully walked. If A holds B and C, and B also
        // holds C, then C is Done when A reaches it and is skipped; only an Open child is a loop.
        // Objects that the root does not reach are never looked at.
        std::vector<std::uint8_t> state(m_Graph.m_Objects.size(), Unseen);
        struct Step
        {
            std::uint32_t object;
            std::uint32_t next;
        };
        std::vector<Step> path{{m_Graph.m_Root, 0}};
        state[m_Graph.m_Root] = Open;
        while (!path.empty())
        {
            Step& step = path.back();
            const GraphObject& object = m_Graph.m_Objects[step.object];
            if (object.kind == GraphObjectKind::String || step.next == object.count)
            {
                state[step.object] = Done;
                path.pop_back();
                continue;
            }
            // `next` moves on before anything is pushed, because pushing can invalidate `step`.
            const GraphValue& value = m_Graph.m_Values[object.first + step.next++];
            if (value.GetKind() != GraphValueKind::Object)
            {
                continue;
            }
            const std::uint32_t child = value.GetObject();
            if (state[child] == Open)
            {
                Fail("the object graph loops: object " + std::to_string(m_Graph.m_Objects[child].id) +
                     " is reached again through its own members");
            }
            if (state[child] == Unseen)
            {
                // The root alone makes the path 1 long, so the path's size is the level a child
                // would get. With a limit of 64, level 64 passes and 65 is refused. Unlike in
                // Place, strings and empty objects count as a level.
                if (path.size() > m_Limits.maxDepth)
                {
                    Fail("the objects nest more than " + std::to_string(m_Limits.maxDepth) + " levels deep");
                }
                state[child] = Open;
                path.push_back({child, 0});
            }
        }
    }

    // A library id named by a member's or an element's type, kept until all libraries are known.
    struct TypeLibrary
    {
        std::int32_t library = 0;
        std::uint32_t member = 0; // the member layout whose type names it, or kPending for an array's
        // An index into m_Objects, used only when `member` is kPending.
        std::uint32_t array = 0;
    };

    ObjectGraph& m_Graph;
    const std::string& m_Bytes;
    const GraphAllowList& m_Allowed;
    const SurrogateSelector* m_Selector;
    GraphLimits m_Limits;
    std::size_t m_Pos = 0;
    // The byte that Fail reports.
    std::size_t m_RecordStart = 0;
    std::size_t m_Records = 0;
    std::int32_t m_RootId = 0;
    // The objects being filled, innermost last.
    std::vector<Frame> m_Stack;
    // A reference met while reading, kept until its target can be looked up.
    struct Reference
    {
        std::int32_t id = 0;
        std::uint32_t slot = 0;               // the value it fills
        BinaryType type = BinaryType::Object; // the type its place declares
    };
    std::vector<Reference> m_References;
    std::vector<TypeLibrary> m_TypeLibraries;
    std::unordered_map<std::int32_t, TextRef> m_Libraries;
    std::unordered_map<std::int32_t, std::uint32_t> m_ClassRecords; // object id -> layout
};

ObjectGraph ReadObjectGraph(std::string bytes, const GraphAllowList& allowed,
                            const SurrogateSelector* selector, const GraphLimits& limits)
{
    // The graph is local, so when Read throws, whatever was built goes with it and the caller gets
    // nothing half read.
    ObjectGraph graph;
    GraphReader(graph, std::move(bytes), allowed, selector, limits).Read();
    return graph;
}

} // namespace Platform
