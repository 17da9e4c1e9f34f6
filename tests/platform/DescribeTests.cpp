/*
 * Describes local types to the TypeRegistry and checks what it then reports: enumeration members
 * with their values, fields with their addresses, fields kept out of files, and operations picked
 * from overloads. A test registers a type through the REFLECT macros or the registry's own calls,
 * looks it up again and compares the result with the real type. The registry is reached through
 * TypeRegistry::Get and outlives a single test, so the types carry registered names of their own.
 * Descriptions that contradict themselves must throw std::logic_error.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// The values have gaps, so numbering the members by position as 0, 1, 2 would not pass for their
// values.
enum class Gap : std::int32_t
{
    Low = 2,
    High = 7,
    Top = 40,
};

enum class Bits : std::int32_t
{
    One = 1,
    Four = 4,
};

// Stays undescribed itself: its field is registered on Holder, whose described base is DataAsset.
class Plain : public DataAsset
{
public:
    float m_Inherited = 0.0f;
};

class Holder final : public Plain
{
public:
    std::string m_Name;
    Gap m_Gap = Gap::Low;
    int m_Scratch = 0; // run-time state, never in files
    std::vector<std::string> m_Calls;

    // The two Set overloads leave different prefixes in m_Calls, which is how a test sees which
    // one ran.
    void Set(float value) { m_Calls.push_back("float " + std::to_string(value)); }
    void Set(const std::string& text) { m_Calls.push_back("text " + text); }
    void Get() const {}
};

TEST(Describe, EnumerationMembersPairWithTheirValuesInOrder)
{
    TypeRegistry& r = TypeRegistry::Get();
    REFLECT_ENUM(r, "Gap", Gap, Low, High, Top);
    REFLECT_FLAGS(r, "Bits", Bits, One, Four);

    const EnumInfo* gap = r.FindEnum(typeid(Gap));
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->name, "Gap");
    EXPECT_FALSE(gap->flags);
    const std::vector<std::pair<std::string, long long>> expected{{"Low", 2}, {"High", 7}, {"Top", 40}};
    EXPECT_EQ(gap->members, expected);

    const EnumInfo* bits = r.FindEnum(typeid(Bits));
    ASSERT_NE(bits, nullptr);
    EXPECT_TRUE(bits->flags);
    ASSERT_NE(bits->ValueOf("Four"), nullptr);
    EXPECT_EQ(*bits->ValueOf("Four"), 4);
}

TEST(Describe, MemberListsSplitAtCommasWithoutSpaces)
{
    EXPECT_EQ(detail::SplitMemberList("A"), std::vector<std::string>{"A"});
    // Blanks on either side of a comma do not become part of a name: "C ,  D" gives "C" and "D".
    EXPECT_EQ(detail::SplitMemberList("A, B,C ,  D"), (std::vector<std::string>{"A", "B", "C", "D"}));
    // A count that does not match the values is a description fault, not a silent truncation.
    TypeRegistry& r = TypeRegistry::Get();
    enum class Lonely
    {
        Only
    };
    // Two names stand against one value here, so the second name would have nothing to pair with.
    EXPECT_THROW(r.Enum<Lonely>("Lonely", "Only, Extra", {Lonely::Only}), std::logic_error);
}

class DescribeType : public ::testing::Test
{
protected:
    // More than one test calls this, and a field described twice is refused. When the tests share
    // a process, this therefore relies on Asset starting the description of Holder anew each time.
    static const TypeInfo& Described()
    {
        TestSupport::RegisterLayerTypes();
        TypeRegistry& r = TypeRegistry::Get();
        auto type = r.Asset<Holder>("DescribeHolder").Base<DataAsset>();
        REFLECT_FIELD(type, m_Inherited);
        REFLECT_FIELD(type, m_Name);
        REFLECT_FIELD(type, m_Gap);
        // These two are named as left out on purpose: they are reported by GetOwnNotAuthored and
        // must not appear among the fields.
        REFLECT_NOT_AUTHORED(type, m_Scratch);
        REFLECT_NOT_AUTHORED(type, m_Calls);
        // The signature selects the float overload; the one taking text stays undescribed, so
        // "Set" is a single operation.
        REFLECT_OVERLOAD(type, Set, void(float));
        REFLECT_OVERLOAD(type, Get, void() const);
        return *r.Find<Holder>();
    }
};

TEST_F(DescribeType, FieldsAreNamedOnceAndAddressTheirMembers)
{
    const TypeInfo& type = Described();
    std::vector<std::string> names;
    for (const FieldInfo& f : type.GetOwnFields())
    {
        names.push_back(f.GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_Inherited", "m_Name", "m_Gap"}));
    EXPECT_EQ(type.GetOwnNotAuthored(), (std::vector<std::string>{"m_Scratch", "m_Calls"}));

    // A field of a plain base, described on the derived type, resolves through the derived type.
    Holder holder;
    // Both forms of Address are tried, the one for a mutable object here and the one for a const
    // object on the next line.
    EXPECT_EQ(type.FindField("m_Inherited")->Address(static_cast<void*>(&holder)), &holder.m_Inherited);
    EXPECT_EQ(type.FindField("m_Gap")->Address(static_cast<const void*>(&holder)), &holder.m_Gap);
}

TEST(Describe, AFieldOfASecondBaseIsFoundInsideTheDescribedType)
{
    struct First
    {
        double m_Wide = 0.0;
    };
    struct Second
    {
        float m_Far = 0.0f;
    };
    struct Joined : First, Second
    {
        int m_Own = 0;
    };
    auto type = TypeRegistry::Get().Record<Joined>("DescribeJoined");
    // m_Far is at offset 0 within Second, but Second comes after First inside Joined. Using the
    // offset from Second alone would give the address of m_Wide, so the field must be resolved
    // from Joined itself.
    REFLECT_FIELD(type, m_Far);
    REFLECT_FIELD(type, m_Own);
    const TypeInfo& info = *TypeRegistry::Get().Find<Joined>();
    Joined joined;
    EXPECT_EQ(info.FindField("m_Far")->Address(static_cast<void*>(&joined)), &joined.m_Far);
    EXPECT_EQ(info.FindField("m_Own")->Address(static_cast<void*>(&joined)), &joined.m_Own);
}

TEST_F(DescribeType, AnOverloadIsPickedBySignature)
{
    const TypeInfo& type = Described();
    const OperationInfo* set = type.FindOperation("Set");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetArgumentKind(), ValueKind::Float);
    Holder holder;
    const float value = 2.5f;
    // The argument travels as a kind and an untyped pointer, so `value` must have the type that
    // the kind announces and must live through the call.
    set->Invoke(&holder, {ValueKind::Float, &value});
    EXPECT_EQ(holder.m_Calls, std::vector<std::string>{"float " + std::to_string(2.5f)});
    EXPECT_EQ(type.FindOperation("Get")->GetArgumentKind(), ValueKind::None);
}

TEST(Describe, AFieldDescribedTwiceIsRefused)
{
    class Twice final : public SceneComponent
    {
    public:
        float m_Speed = 0.0f;
    };
    class Both final : public SceneComponent
    {
    public:
        float m_Speed = 0.0f;
    };
    TestSupport::RegisterLayerTypes();
    TypeRegistry& r = TypeRegistry::Get();

    auto twice = r.Component<Twice>("DescribeTwice").Base<SceneComponent>();
    REFLECT_FIELD(twice, m_Speed);
    try
    {
        REFLECT_FIELD(twice, m_Speed);
        // Reached only if the macro above did not throw; the catch block then checks the wording
        // for the case where it did.
        FAIL() << "a second description of m_Speed was accepted";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "field m_Speed of DescribeTwice is described twice");
    }

    auto both = r.Component<Both>("DescribeBoth").Base<SceneComponent>();
    REFLECT_NOT_AUTHORED(both, m_Speed);
    // The refusal also works across the two kinds of description: a field marked as left out
    // cannot be authored as well. The next line checks that the refused call left no entry behind.
    EXPECT_THROW(REFLECT_FIELD(both, m_Speed), std::logic_error);
    EXPECT_TRUE(r.Find<Both>()->GetOwnFields().empty());
}

} // namespace
