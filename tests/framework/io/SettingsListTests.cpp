/*
 * Runs one set of typed tests over the bool, float, integer and string lists of a SettingsList,
 * then checks that the lists do not interfere and that an authored asset loads and writes back.
 * Each kind supplies pointers to members for its list and its operations, so a test body is
 * written once in terms of K and compiled for all four. Tests reach into the record vectors
 * directly where they need duplicate names. The last test goes through the world's assets and the
 * type registry instead.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "framework/io/SettingsList.h"
#include "framework/ui/AssetText.h"
#include "platform/reflect/Codec.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/Fixture.h"

using namespace Corvane::IO;

namespace
{

// One settings type: its list, its operations, its default and three distinct values.
template <class V, class R, auto List, auto Get, auto Has, auto Update>
struct Kind
{
    using Value = V;
    // List is a pointer to member, so the vector is picked at compile time and returned by
    // reference; appending through it changes the settings object itself.
    static std::vector<R>& Records(SettingsList& l) { return l.*List; }
    static Value GetValue(const SettingsList& l, const std::string& n) { return (l.*Get)(n); }
    static bool HasValue(const SettingsList& l, const std::string& n) { return (l.*Has)(n); }
    static void UpdateValue(SettingsList& l, const std::string& n, const Value& v) { (l.*Update)(n, v); }
};

struct BoolKind : Kind<bool, BoolSetting, &SettingsList::m_BoolSettings, &SettingsList::GetBoolSetting,
                       &SettingsList::HasBoolSetting, &SettingsList::UpdateBoolSetting>
{
    // A bool has two values, so kTwo repeats kDefault. The last-match test needs kOne to differ
    // from kTwo: reading the first match would give true where false is expected.
    static inline const bool kDefault = false, kOne = true, kTwo = false, kThree = true;
};
struct FloatKind : Kind<float, FloatSetting, &SettingsList::m_FloatSettings, &SettingsList::GetFloatSetting,
                        &SettingsList::HasFloatSetting, &SettingsList::UpdateFloatSetting>
{
    // -1 is what a lookup gives for a name it does not find, so the stored values avoid it.
    static inline const float kDefault = -1.0f, kOne = 1.5f, kTwo = 2.5f, kThree = 5.0f;
};
struct IntKind : Kind<std::int32_t, IntSetting, &SettingsList::m_IntSettings, &SettingsList::GetIntSetting,
                      &SettingsList::HasIntSetting, &SettingsList::UpdateIntSetting>
{
    static inline const std::int32_t kDefault = -1, kOne = 1, kTwo = 2, kThree = 5;
};
struct StringKind
    : Kind<std::string, StringSetting, &SettingsList::m_StringSettings, &SettingsList::GetStringSetting,
           &SettingsList::HasStringSetting, &SettingsList::UpdateStringSetting>
{
    static inline const std::string kDefault = "", kOne = "one", kTwo = "two", kThree = "five";
};

template <class K>
class SettingsListTest : public ::testing::Test
{
};
using Kinds = ::testing::Types<BoolKind, FloatKind, IntKind, StringKind>;
// Instantiates each TYPED_TEST below once per type in Kinds; inside a test, TypeParam is the kind.
TYPED_TEST_SUITE(SettingsListTest, Kinds);

TYPED_TEST(SettingsListTest, EmptyListGivesTheDefaultAndAnUpdateAppendsOneRecord)
{
    using K = TypeParam;
    SettingsList list;
    EXPECT_EQ(K::GetValue(list, "a"), K::kDefault);
    EXPECT_FALSE(K::HasValue(list, "a"));
    K::UpdateValue(list, "a", K::kOne);
    // An ASSERT, because the next line would index an empty vector if the update had added
    // nothing.
    ASSERT_EQ(K::Records(list).size(), 1u);
    EXPECT_EQ(K::Records(list)[0].m_SettingName, "a");
    EXPECT_EQ(K::GetValue(list, "a"), K::kOne);
    EXPECT_TRUE(K::HasValue(list, "a"));
    EXPECT_FALSE(K::HasValue(list, "A")); // case-sensitive
}

TYPED_TEST(SettingsListTest, LastMatchIsReadAndEveryMatchIsUpdatedInPlace)
{
    using K = TypeParam;
    SettingsList list;
    // Added straight to the vector: UpdateValue overwrites a name it finds, so it cannot produce
    // two records called x.
    K::Records(list).emplace_back("x", K::kOne);
    K::Records(list).emplace_back("other", K::kOne);
    K::Records(list).emplace_back("x", K::kTwo);
    // x holds kOne at index 0 and kTwo at index 2, and the later one wins; for integers that is 2,
    // not 1.
    EXPECT_EQ(K::GetValue(list, "x"), K::kTwo);

    // One update writes both matches and leaves the record between them: the integers go from 1,
    // 1, 2 to 5, 1, 5.
    K::UpdateValue(list, "x", K::kThree);
    ASSERT_EQ(K::Records(list).size(), 3u);
    EXPECT_EQ(K::Records(list)[0].m_Value, K::kThree);
    EXPECT_EQ(K::Records(list)[1].m_Value, K::kOne);
    EXPECT_EQ(K::Records(list)[2].m_Value, K::kThree);
    EXPECT_EQ(K::Records(list)[1].m_SettingName, "other"); // nothing moved
}

TYPED_TEST(SettingsListTest, CopyIsIndependentOfItsSource)
{
    using K = TypeParam;
    SettingsList source;
    K::UpdateValue(source, "x", K::kOne);
    SettingsList copy(source);
    ASSERT_EQ(K::Records(copy).size(), 1u);
    EXPECT_EQ(K::GetValue(copy, "x"), K::kOne);

    // The copy gains a record and changes x. If the two shared a vector, the source would show
    // size 2 and kThree as well.
    K::UpdateValue(copy, "new", K::kTwo);
    K::UpdateValue(copy, "x", K::kThree);
    EXPECT_EQ(K::Records(source).size(), 1u);
    EXPECT_EQ(K::Records(copy).size(), 2u);
    EXPECT_EQ(K::GetValue(source, "x"), K::kOne);
}

TEST(SettingsList, ListsAreIndependentAndHasTellsAStoredDefaultFromAMissingName)
{
    SettingsList list;
    // The stored -1 equals what a missing integer name gives, so GetIntSetting cannot tell the two
    // apart; HasIntSetting can.
    list.UpdateIntSetting("volume", -1);
    list.UpdateStringSetting("volume", "loud");
    EXPECT_EQ(list.GetIntSetting("volume"), -1);
    EXPECT_TRUE(list.HasIntSetting("volume"));
    EXPECT_EQ(list.GetIntSetting("missing"), -1);
    EXPECT_FALSE(list.HasIntSetting("missing"));
    EXPECT_EQ(list.GetStringSetting("volume"), "loud");
    EXPECT_FALSE(list.HasBoolSetting("volume"));
    EXPECT_FALSE(list.HasFloatSetting("volume"));
}

class SettingsObjectTest : public TestSupport::WorldFixture
{
};

TEST_F(SettingsObjectTest, AuthoredAssetLoadsAndWritesTheFourListsInOrder)
{
    EXPECT_TRUE(SettingsObject().m_Settings.m_IntSettings.empty());
    // The text puts the integers before the booleans and leaves out the float and string lists.
    // The output below still has all four, in the type's own order, with empty arrays for those
    // left out.
    TestSupport::LoadAssetsText(world,
                                R"({"assets": [{"id": "defaults", "type": "Corvane::IO::SettingsObject",
        "fields": {"m_Settings": {"m_IntSettings": [{"m_SettingName": "n", "m_Value": 1},
                                                     {"m_SettingName": "n", "m_Value": 2}],
                                  "m_BoolSettings": [{"m_SettingName": "b", "m_Value": true}]}}}]})");
    auto& asset = world.Assets().Get<SettingsObject>("defaults");
    EXPECT_EQ(asset.m_Settings.GetIntSetting("n"), 2);
    EXPECT_TRUE(asset.m_Settings.GetBoolSetting("b"));
    asset.m_Settings.UpdateIntSetting("n", 5);
    EXPECT_EQ(asset.m_Settings.m_IntSettings.size(), 2u);

    const auto* type = Platform::TypeRegistry::Get().Find<SettingsList>();
    ASSERT_NE(type, nullptr);
    Platform::Json json;
    Platform::WriteContext ctx;
    Platform::WriteRecordFields(*type, &asset.m_Settings, json, ctx);
    // Compared as text, so the order of the fields counts too. The 5 appears twice because the
    // update reached both records named n.
    EXPECT_EQ(json.dump(),
              R"({"m_BoolSettings":[{"m_SettingName":"b","m_Value":true}],"m_FloatSettings":[],)"
              R"("m_IntSettings":[{"m_SettingName":"n","m_Value":5},{"m_SettingName":"n","m_Value":5}],)"
              R"("m_StringSettings":[]})");
}

} // namespace
