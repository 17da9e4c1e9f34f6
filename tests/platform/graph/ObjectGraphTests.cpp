// The object-graph format: byte layouts worked out by hand from the published record layouts,
// round trips, and the reader's refusal of hostile files.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/graph/GraphFormat.h"

namespace
{
using namespace Platform;

// Little-endian record bytes, for files written by hand.
struct Bytes
{
    std::string s;
    Bytes& U8(std::uint8_t v)
    {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    // The value is made unsigned first, so the shifts are well defined for negative numbers too.
    // The low byte goes first: 11 becomes 0B 00 00 00 and -1 becomes four FF bytes.
    Bytes& I32(std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
        {
            U8(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    // A length-prefixed string of fewer than 128 bytes.
    Bytes& Str(std::string_view text)
    {
        U8(static_cast<std::uint8_t>(text.size()));
        s.append(text);
        return *this;
    }
    // Seventeen bytes: record type 0, the id of the root object, the header id -1, and the version
    // as major 1 and minor 0. A test file whose root has another id must pass it here.
    Bytes& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
};

// A surrogate of the test's own: Vector3 as "Test::Vec" with members x, y, z.
class VecSurrogate final : public SerializationSurrogate
{
public:
    // Called on writing. The type name and the values added here become the class record, with the
    // members in the order in which they are added, so changing that order changes the bytes the
    // tests expect.
    void GetObjectData(const GraphValue& obj, SerializationInfo& info, StreamingContext) const override
    {
        info.SetType("Test::Vec", "Test");
        const Vec3 v = obj.AsVector3();
        info.AddValue("x", v.x);
        info.AddValue("y", v.y);
        info.AddValue("z", v.z);
    }
    // Called on reading. It ignores the value passed in and builds a new vector from the members,
    // whose names must be those that GetObjectData stores.
    GraphValue SetObjectData(const GraphValue&, const SerializationInfo& info, StreamingContext,
                             const SurrogateSelector*) const override
    {
        return GraphValue::Vector3({info.GetSingle("x"), info.GetSingle("y"), info.GetSingle("z")});
    }
};

SurrogateSelector VecSelector()
{
    SurrogateSelector selector;
    selector.AddSurrogate(NativeType::Vector3, {}, std::make_unique<VecSurrogate>());
    return selector;
}

// Each class is allowed together with its exact member names; a file that gives the class other
// members is refused. Allowing Demo::Item also covers the array type Demo::Item[], which BoxBytes
// declares without an entry of its own here.
GraphAllowList DemoTypes()
{
    GraphAllowList allowed;
    allowed.Allow("Demo::Pair", {"m_Name", "m_Count"});
    allowed.Allow("Demo::Box", {"m_Items"});
    allowed.Allow("Demo::Item", {"m_Value"});
    allowed.Allow("Demo::Node", {"m_Next"});
    return allowed;
}

// Demo::Box{m_Items = [A, B, null, null, A]} with A = Item{11}, B = Item{22}.
ObjectGraph BoxGraph()
{
    ObjectGraph g;
    const std::uint32_t box =
        g.AddLayout("Demo::Box", "Demo", {{"m_Items", g.ClassType("Demo::Item[]", "Demo")}});
    const std::uint32_t item =
        g.AddLayout("Demo::Item", "Demo", {{"m_Value", GraphType::Primitive(GraphPrimitive::Int32)}});
    const std::uint32_t root = g.AddClass(box);
    // Five elements, of which 2 and 3 are not set below and therefore stay null. Element 4 gets
    // the same object as element 0, so the graph holds a shared reference and not two equal items.
    const std::uint32_t items = g.AddArray(g.ClassType("Demo::Item", "Demo"), 5);
    const std::uint32_t a = g.AddClass(item);
    const std::uint32_t b = g.AddClass(item);
    g.SetMember(a, 0, GraphValue::Int32(11));
    g.SetMember(b, 0, GraphValue::Int32(22));
    g.SetElement(items, 0, GraphValue::Object(a));
    g.SetElement(items, 1, GraphValue::Object(b));
    g.SetElement(items, 4, GraphValue::Object(a));
    g.SetMember(root, 0, GraphValue::Object(items));
    g.SetRoot(root);
    return g;
}

// The file that BoxGraph must produce, written by hand. Objects and libraries draw their ids from
// one sequence: the root is 1, the library 2, the array 3, A is 4 and B is 5. Members and elements
// that hold these objects contain only references (record 9), and the objects follow as records of
// their own.
std::string BoxBytes()
{
    Bytes b;
    b.Header(1);
    b.U8(12).I32(2).Str("Demo");                                       // library 2
    b.U8(5).I32(1).Str("Demo::Box").I32(1).Str("m_Items");             // class record, id 1
    b.U8(4).Str("Demo::Item[]").I32(2).I32(2);                         // Class type; library 2
    b.U8(9).I32(3);                                                    // m_Items: reference to 3
    b.U8(7).I32(3).U8(0).I32(1).I32(5).U8(4).Str("Demo::Item").I32(2); // array 3: single, rank 1
    b.U8(9).I32(4).U8(9).I32(5).U8(13).U8(2).U8(9).I32(4);             // A, B, two nulls, A again
    b.U8(5).I32(4).Str("Demo::Item").I32(1).Str("m_Value").U8(0).U8(8).I32(2).I32(11); // A
    // This short record names no class or members. It points to object 4 for them, so A's full
    // record has to come earlier in the file.
    b.U8(1).I32(5).I32(4).I32(22);                                                     // B reuses A's class
    b.U8(11);
    return b.s;
}

// Fixes the exact bytes for a class with a string and a number, then reads the same bytes back.
// Unlike the objects in BoxBytes, the string stands right in the place of its member, with its own
// id.
TEST(ObjectGraphFormat, WritesTheRecordsOfASmallGraphByteForByte)
{
    ObjectGraph g;
    const std::uint32_t pair =
        g.AddLayout("Demo::Pair", "Demo",
                    {{"m_Name", g.StringType()}, {"m_Count", GraphType::Primitive(GraphPrimitive::Int32)}});
    const std::uint32_t root = g.AddClass(pair);
    g.SetMember(root, 0, GraphValue::Object(g.AddString("ab")));
    g.SetMember(root, 1, GraphValue::Int32(7));
    g.SetRoot(root);

    Bytes expected;
    expected.Header(1);
    expected.U8(12).I32(2).Str("Demo");
    expected.U8(5).I32(1).Str("Demo::Pair").I32(2).Str("m_Name").Str("m_Count");
    expected.U8(1).U8(0).U8(8).I32(2); // String, Primitive; Int32; library 2
    expected.U8(6).I32(3).Str("ab");   // the string inline, id 3
    expected.I32(7);
    expected.U8(11);
    EXPECT_EQ(WriteObjectGraph(g), expected.s);

    const ObjectGraph back = ReadObjectGraph(expected.s, DemoTypes());
    EXPECT_TRUE(SameGraph(g, back));
    EXPECT_EQ(back.GetString(back.FindMember(back.GetRoot(), "m_Name")->GetObject()), "ab");
    EXPECT_EQ(back.FindMember(back.GetRoot(), "m_Count")->AsInt32(), 7);
}

TEST(ObjectGraphFormat, ArraysOfClassesReuseTheClassRecordAndShareReferences)
{
    EXPECT_EQ(WriteObjectGraph(BoxGraph()), BoxBytes());
    const ObjectGraph back = ReadObjectGraph(BoxBytes(), DemoTypes());
    EXPECT_TRUE(SameGraph(BoxGraph(), back));
    const std::uint32_t items = back.GetValue(back.GetRoot(), 0).GetObject();
    // Comparing object indices, and not their contents, shows that the reader keeps the sharing:
    // elements 0 and 4 are one object, while element 1 is another.
    EXPECT_EQ(back.GetValue(items, 0).GetObject(), back.GetValue(items, 4).GetObject());
    EXPECT_NE(back.GetValue(items, 0).GetObject(), back.GetValue(items, 1).GetObject());
    EXPECT_TRUE(back.GetValue(items, 2).IsNull());
    EXPECT_EQ(back.GetValue(back.GetValue(items, 1).GetObject(), 0).AsInt32(), 22);
}

TEST(ObjectGraphFormat, NativeValuesGoThroughTheirSurrogate)
{
    const SurrogateSelector selector = VecSelector();
    ObjectGraph g;
    const std::uint32_t layout =
        g.AddLayout("Demo::Item", "Demo", {{"m_Value", GraphType::Native(NativeType::Vector3)}});
    const std::uint32_t root = g.AddClass(layout);
    g.SetMember(root, 0, GraphValue::Vector3({1.5f, -2.0f, 1e-30f}));
    g.SetRoot(root);

    Bytes expected;
    expected.Header(1);
    // Two libraries are needed, one for the surrogate's type and one for the class that holds it.
    // Both are declared ahead of the class record, which names them by their ids 2 and 3.
    expected.U8(12).I32(2).Str("Test");
    expected.U8(12).I32(3).Str("Demo");
    expected.U8(5).I32(1).Str("Demo::Item").I32(1).Str("m_Value").U8(4).Str("Test::Vec").I32(2).I32(3);
    // The vector's record stands in the place of the member's value, not behind a reference.
    expected.U8(5).I32(4).Str("Test::Vec").I32(3).Str("x").Str("y").Str("z").U8(0).U8(0).U8(0);
    // The three 11s are the primitive type Single of x, y and z, followed by the library id. The
    // 11 after the floats is a record type and ends the message.
    expected.U8(11).U8(11).U8(11).I32(2);
    for (float f : {1.5f, -2.0f, 1e-30f})
    {
        // The bits are copied so that the floats are compared exactly, with no rounding through
        // text.
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        expected.I32(static_cast<std::int32_t>(bits));
    }
    expected.U8(11);
    EXPECT_EQ(WriteObjectGraph(g, &selector), expected.s);

    // The type name that the surrogate writes is not among the demo types, so the list has to take
    // it from the selector.
    GraphAllowList allowed = DemoTypes();
    allowed.Allow(selector);
    const ObjectGraph back = ReadObjectGraph(expected.s, allowed, &selector);
    EXPECT_TRUE(SameGraph(g, back));
    EXPECT_EQ(back.GetValue(back.GetRoot(), 0).AsVector3(), Vec3(1.5f, -2.0f, 1e-30f));

    // Without the surrogate the value cannot be stored, and its record reads as a plain class.
    try
    {
        WriteObjectGraph(g);
        ADD_FAILURE() << "a vector was written without a surrogate";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_NE(std::string(e.what()).find("cannot store a Vector3"), std::string::npos) << e.what();
    }
    // Without a selector the member holds a reference to an object of class Test::Vec, whose x, y
    // and z are read like those of any allowed class.
    const ObjectGraph plain = ReadObjectGraph(expected.s, allowed);
    const std::uint32_t vec = plain.GetValue(plain.GetRoot(), 0).GetObject();
    EXPECT_EQ(plain.ClassName(vec), "Test::Vec");
    EXPECT_EQ(plain.FindMember(vec, "x")->AsSingle(), 1.5f);
}

TEST(ObjectGraphFormat, EveryPrimitiveAndArrayKindRoundTrips)
{
    ObjectGraph g;
    // Elements of type Object carry their own type with each value, so one array can hold all the
    // kinds. The length 18, the list of values and the loop bound below must change together.
    const std::uint32_t boxed = g.AddArray(GraphType::Of(BinaryType::Object), 18);
    double d = -0.1;
    std::uint64_t dbits;
    std::memcpy(&dbits, &d, 8);
    // Primitive takes the raw bits, so signed values are given as patterns: 0x8001 is -32767 as an
    // Int16 and 0x80 is -128 as an SByte. They have the sign bit set to show up a wrong extension
    // on the way.
    const GraphValue values[] = {
        GraphValue::Bool(true),
        GraphValue::Primitive(GraphPrimitive::Byte, 0xFE),
        GraphValue::Primitive(GraphPrimitive::Char, 0xE9),    // é
        GraphValue::Primitive(GraphPrimitive::Char, 0x1F600), // four bytes of UTF-8
        GraphValue::Primitive(GraphPrimitive::Double, dbits),
        GraphValue::Primitive(GraphPrimitive::Int16, 0x8001),
        GraphValue::Int32(-5),
        GraphValue::Primitive(GraphPrimitive::Int64, 0x8000000000000001ull),
        GraphValue::Primitive(GraphPrimitive::SByte, 0x80),
        GraphValue::Single(-0.0f),
        GraphValue::Primitive(GraphPrimitive::TimeSpan, 36000000000ull),
        GraphValue::Primitive(GraphPrimitive::DateTime, 0x48D0B0F4A0B0C0D0ull),
        GraphValue::Primitive(GraphPrimitive::UInt16, 0xFFFF),
        GraphValue::Primitive(GraphPrimitive::UInt32, 0xFFFFFFFFu),
        GraphValue::Primitive(GraphPrimitive::UInt64, ~0ull),
        GraphValue::Object(g.AddString("")),
        GraphValue::Object(g.AddString("Grüße")),
        GraphValue::Null(),
    };
    for (std::uint32_t i = 0; i < 18; ++i)
    {
        g.SetElement(boxed, i, values[i]);
    }
    const std::uint32_t ints = g.AddArray(GraphType::Primitive(GraphPrimitive::Int32), 3);
    g.SetElement(ints, 2, GraphValue::Int32(-1));
    // 299 nulls in a row stand before the one string, more than the one-byte count of the null run
    // in record 13 can hold.
    const std::uint32_t strings = g.AddArray(GraphType::Of(BinaryType::String), 300);
    g.SetElement(strings, 299, GraphValue::Object(g.AddString("last")));
    const std::uint32_t empty = g.AddArray(GraphType::Primitive(GraphPrimitive::Single), 0);
    const std::uint32_t outer = g.AddArray(GraphType::Of(BinaryType::Object), 4);
    g.SetElement(outer, 0, GraphValue::Object(boxed));
    g.SetElement(outer, 1, GraphValue::Object(ints));
    g.SetElement(outer, 2, GraphValue::Object(strings));
    g.SetElement(outer, 3, GraphValue::Object(empty));
    g.SetRoot(outer);

    const std::string bytes = WriteObjectGraph(g);
    const ObjectGraph back = ReadObjectGraph(bytes, DemoTypes());
    EXPECT_TRUE(SameGraph(g, back));
    // Writing the graph that was read must give the same bytes again. This also catches a change
    // that an ordinary comparison of values would miss, such as -0.0 turned into 0.0.
    EXPECT_EQ(WriteObjectGraph(back), bytes);
    // A changed value is told apart.
    g.SetElement(ints, 0, GraphValue::Int32(1));
    EXPECT_FALSE(SameGraph(g, back));
}

// Returns the reader's message, or "(read)" when it accepts the file. Only GraphFormatError is
// caught, so a bad file that sets off another exception fails the test. No surrogates are passed.
std::string ErrorOf(const std::string& bytes, const GraphAllowList& allowed = DemoTypes(),
                    const GraphLimits& limits = {})
{
    try
    {
        ReadObjectGraph(bytes, allowed, nullptr, limits);
    }
    catch (const GraphFormatError& e)
    {
        return e.what();
    }
    return "(read)";
}

void ExpectRefused(const std::string& bytes, const std::string& part,
                   const GraphAllowList& allowed = DemoTypes())
{
    const std::string error = ErrorOf(bytes, allowed);
    EXPECT_NE(error.find(part), std::string::npos) << error;
}

// Cuts the valid file after each possible number of bytes, from none to all but the last, so the
// end falls inside each kind of field that BoxBytes has. Each message must also start with the
// byte position; rfind from position 0 tests for that prefix.
TEST(ObjectGraphReader, RefusesEveryTruncationOfAValidFile)
{
    const std::string whole = BoxBytes();
    for (std::size_t size = 0; size < whole.size(); ++size)
    {
        const std::string error = ErrorOf(whole.substr(0, size));
        EXPECT_NE(error, "(read)") << "a file cut after " << size << " bytes was read";
        EXPECT_EQ(error.rfind("object graph, byte ", 0), 0u) << error;
    }
}

TEST(ObjectGraphReader, RefusesMalformedFilesWithAClearReason)
{
    const auto box = [](auto&& edit)
    {
        std::string bytes = BoxBytes();
        edit(bytes);
        return bytes;
    };
    // Finds the array record by its type 7 and its id 3. The length 5 is given because the text
    // contains zero bytes, at which a plain C string would end. From this position, 5 is the array
    // kind and 10 to 13 the length.
    const std::size_t arrayAt = BoxBytes().find(std::string("\x07\x03\x00\x00\x00", 5));
    ASSERT_NE(arrayAt, std::string::npos);
    struct Case
    {
        std::string bytes;
        std::string error;
    };
    // Each file has one fault. Setting the top byte of the array length to 7F turns 5 into
    // 0x7F000005, which is 2130706437. A zero byte put before the final 11 reads as a second
    // header, and one put after it lies behind the end of the message. The length 85 80 80 80 7F
    // has more bits in its fifth byte than a 32-bit number has left after four groups of seven.
    const Case cases[] = {
        {"", "does not start with a serialisation header"},
        {"{\"m_IntSettings\":[]}", "does not start with a serialisation header"},
        {Bytes().Header().I32(0).s.substr(0, 17) + "\x0B", "the root object 1 is not in the file"},
        {box([&](std::string& b) { b[arrayAt + 13] = '\x7F'; }),
         "the array length 2130706437 is more than the rest"},
        {Bytes().Header().U8(15).I32(1).I32(1000).U8(8).I32(1).U8(11).s,
         "the array length 1000 is more than the rest"},
        {Bytes().Header().U8(12).I32(2).Str("Demo").U8(5).I32(1).Str("Demo::Item").I32(100000).U8(11).s,
         "the member count 100000 is more than the rest of the file can hold"},
        {box([&](std::string& b) { b[arrayAt] = '\x2A'; }), "unknown record type 42"},
        {box([&](std::string& b) { b[arrayAt] = '\x15'; }), "remote method call"},
        {box([&](std::string& b) { b[arrayAt + 5] = '\x02'; }), "multi-dimensional"},
        {box([](std::string& b) { b.insert(b.size() - 1, 1, '\x00'); }), "a second serialisation header"},
        {box([](std::string& b) { b.push_back('\x00'); }), "bytes follow the end of the message"},
        {box([](std::string& b) { b.pop_back(); }), "the file ends inside a record type"},
        {Bytes()
             .Header()
             .U8(5)
             .I32(1)
             .Str("Demo::Item")
             .I32(1)
             .Str("m_Value")
             .U8(0)
             .U8(8)
             .I32(9)
             .I32(1)
             .U8(11)
             .s,
         "names library 9, which no earlier record declares"},
        {Bytes().Header().U8(12).I32(2).Str("Demo").U8(16).I32(1).I32(1).U8(9).I32(77).U8(11).s,
         "a reference to object 77, which the file does not hold"},
        {Bytes().Header().U8(16).I32(1).I32(2).U8(6).I32(1).Str("a").U8(10).U8(11).s,
         "two objects have the id 1"},
        {Bytes()
             .Header()
             .U8(12)
             .I32(2)
             .Str("Demo")
             .U8(5)
             .I32(1)
             .Str("Demo::Box")
             .I32(1)
             .Str("m_Items")
             .U8(4)
             .Str("Demo::Item[]")
             .I32(2)
             .I32(2)
             .U8(9)
             .I32(3)
             .U8(6)
             .I32(3)
             .Str("x")
             .U8(11)
             .s,
         "a reference to object 3, which is of another kind than its place declares"},
        {Bytes().Header().U8(16).I32(1).I32(1).U8(13).U8(2).U8(11).s,
         "a run of 2 nulls where 1 elements are left"},
        {Bytes().Header().U8(9).I32(1).U8(11).s, "a reference outside any object"},
        {Bytes().Header().U8(16).I32(1).I32(-1).U8(11).s, "the array length is negative"},
        {Bytes().Header().U8(6).I32(1).U8(0x85).U8(0x80).U8(0x80).U8(0x80).U8(0x7F).s,
         "is not a valid length"},
        {Bytes().Header().U8(6).I32(1).Str("\xC3").U8(11).s, "not valid UTF-8"},
        {Bytes().Header().U8(15).I32(1).I32(1).U8(17).U8(11).s, "unknown primitive type 17"},
        {Bytes().U8(0).I32(1).I32(-1).I32(2).I32(0).U8(11).s, "format version is 2.0"},
    };
    for (const Case& c : cases)
    {
        ExpectRefused(c.bytes, c.error);
    }
}

TEST(ObjectGraphReader, RefusesTypesOutsideTheAllowListNamingThem)
{
    // A delegate as another runtime's serialiser writes one: a system class with a string member.
    Bytes delegate;
    // Record 4 is a class without a library id, unlike record 5, so the refusal has to rest on the
    // type name alone.
    delegate.Header().U8(4).I32(1).Str("System.DelegateSerializationHolder").I32(1).Str("Delegate").U8(1);
    delegate.U8(6).I32(2).Str("x").U8(11);
    ExpectRefused(delegate.s,
                  "the type \"System.DelegateSerializationHolder\", which is not one this program reads");

    // A data set of another library.
    Bytes dataSet;
    dataSet.Header()
        .U8(12)
        .I32(2)
        .Str("System.Data")
        .U8(5)
        .I32(1)
        .Str("System.Data.DataSet")
        .I32(0)
        .I32(2)
        .U8(11);
    ExpectRefused(dataSet.s, "\"System.Data.DataSet\"");

    // An allowed class whose member is declared with a foreign type, even if it holds null.
    Bytes member;
    // Demo::Box and m_Items are both allowed here. Only the type declared for the member is
    // foreign, and it is refused although the value that follows is null (record 10).
    member.Header().U8(12).I32(2).Str("Demo").U8(5).I32(1).Str("Demo::Box").I32(1).Str("m_Items");
    member.U8(3).Str("System.Collections.Hashtable").I32(2).U8(10).U8(11);
    ExpectRefused(member.s, "\"System.Collections.Hashtable\"");

    // Other members than the allowed class has.
    Bytes members;
    members.Header()
        .U8(12)
        .I32(2)
        .Str("Demo")
        .U8(5)
        .I32(1)
        .Str("Demo::Item")
        .I32(1)
        .Str("m_Other")
        .U8(0)
        .U8(8);
    members.I32(2).I32(1).U8(11);
    ExpectRefused(members.s, "has the members (m_Other) in the file, not (m_Value)");

    // The class of an array's elements.
    GraphAllowList noItems;
    // Box alone is allowed, so its member's array type must be refused because the element class
    // is not on the list.
    noItems.Allow("Demo::Box", {"m_Items"});
    ExpectRefused(BoxBytes(), "\"Demo::Item[]\"", noItems);
}

// Demo::Node records, each holding the next in m_Next: inline (nested records) or by reference.
std::string Chain(int length, bool inlined)
{
    Bytes b;
    // The library id is far above the node ids 1 to length, because a library and an object must
    // not share an id.
    b.Header().U8(12).I32(1000000).Str("Demo");
    for (int i = 1; i <= length; ++i)
    {
        if (i == 1)
        {
            b.U8(5).I32(i).Str("Demo::Node").I32(1).Str("m_Next").U8(2).I32(1000000);
        }
        else
        {
            // Later nodes borrow the class of node 1, which is why the first record is the full
            // one.
            b.U8(1).I32(i).I32(1);
        }
        // The last node holds null and ends the chain. When the nodes are inlined, the others
        // write nothing here, so the record of the next pass becomes the value of m_Next. Chain(3,
        // true) is thus node 1 around node 2 around node 3.
        if (i == length)
        {
            b.U8(10);
        }
        else if (!inlined)
        {
            b.U8(9).I32(i + 1);
        }
    }
    return b.U8(11).s;
}

TEST(ObjectGraphReader, RefusesDeepNestingAndLoopsWithoutOverflowingTheStack)
{
    EXPECT_EQ(ErrorOf(Chain(10, true)), "(read)");
    EXPECT_EQ(ErrorOf(Chain(10, false)), "(read)");
    // The two forms reach different limits. Inlined nodes nest as records while the file is being
    // read; nodes joined by references are flat in the file, and their depth shows only in the
    // objects.
    ExpectRefused(Chain(100000, true), "the records nest more than 64 levels deep");
    ExpectRefused(Chain(100000, false), "the objects nest more than 64 levels deep");
    GraphLimits deep;
    // With the limit raised, a chain of 100000 nodes in either form must be read to the end, so
    // neither reading nor freeing the graph may use up the stack at that depth.
    deep.maxDepth = 200000;
    EXPECT_EQ(ErrorOf(Chain(100000, false), DemoTypes(), deep), "(read)");
    EXPECT_EQ(ErrorOf(Chain(100000, true), DemoTypes(), deep), "(read)");

    // A node holding itself, and two holding each other.
    Bytes self;
    self.Header().U8(12).I32(2).Str("Demo").U8(5).I32(1).Str("Demo::Node").I32(1).Str("m_Next").U8(2).I32(2);
    self.U8(9).I32(1).U8(11);
    ExpectRefused(self.s, "the object graph loops: object 1 is reached again");
    Bytes pair;
    pair.Header().U8(12).I32(2).Str("Demo").U8(5).I32(1).Str("Demo::Node").I32(1).Str("m_Next").U8(2).I32(2);
    // Object 1 refers to 3 and object 3 back to 1. The id 2 is already taken by the library.
    pair.U8(9).I32(3).U8(1).I32(3).I32(1).U8(9).I32(1).U8(11);
    ExpectRefused(pair.s, "the object graph loops");

    GraphLimits few;
    few.maxRecords = 5;
    EXPECT_NE(ErrorOf(Chain(10, false), DemoTypes(), few).find("more than 5 records"), std::string::npos);
}

TEST(ObjectGraphWriter, RefusesValuesOfAnotherTypeThanDeclared)
{
    ObjectGraph g;
    const std::uint32_t layout =
        g.AddLayout("Demo::Item", "Demo", {{"m_Value", GraphType::Primitive(GraphPrimitive::Int32)}});
    const std::uint32_t root = g.AddClass(layout);
    // Setting a value of the wrong type is accepted at this point; the mismatch is reported when
    // the graph is written.
    g.SetMember(root, 0, GraphValue::Single(1.0f));
    g.SetRoot(root);
    // The inner handler checks the message and throws the exception on, so that EXPECT_THROW still
    // sees it. Without the rethrow the test would fail even on the right error.
    EXPECT_THROW(
        {
            try
            {
                WriteObjectGraph(g);
            }
            catch (const std::invalid_argument& e)
            {
                EXPECT_STREQ(e.what(),
                             "the member m_Value of Demo::Item holds Single where Int32 is declared");
                throw;
            }
        },
        std::invalid_argument);
    g.SetMember(root, 0, GraphValue::Object(g.AddString("\xFF")));
    EXPECT_THROW(WriteObjectGraph(g), std::invalid_argument);
    // A graph with no root set has nothing to write and must be refused as well.
    EXPECT_THROW(WriteObjectGraph(ObjectGraph()), std::invalid_argument);
}

} // namespace
