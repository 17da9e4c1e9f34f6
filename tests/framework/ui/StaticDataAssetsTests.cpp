/*
 * Exercises the static data assets from three sides: what a freshly created asset writes out, what
 * authored JSON loads into one, and what a float range draws at random. The defaults pass through
 * the type registry and the record writer, so they are judged as serialised text, while the
 * authored ones are loaded into the world's asset store and read back by id. The random test runs
 * a second generator beside the world's and expects both to give the same numbers.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/ui/AssetText.h"
#include "framework/ui/StaticDataAssets.h"
#include "platform/reflect/Codec.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

class StaticDataAssetsTest : public TestSupport::WorldFixture
{
};

TEST_F(StaticDataAssetsTest, EveryAssetHasItsDefaultsOnCreation)
{
    struct Case
    {
        const char* type;
        const char* fields; // the new asset's fields as written by the registry
    };
    // The text is compared exactly, so field order and number format count too: the 0.1 fade
    // duration is a float widened to double, hence 0.10000000149011612. A null array (sprites,
    // textures) is a different default from an empty one (strings).
    const Case cases[] = {
        {"StaticAnimationCurveData", R"({"m_Curve":{"keys":[]}})"},
        {"Corvane::DataObjects::StaticBooleanData", R"({"m_Value":true})"},
        {"StaticButtonColoursData",
         R"({"m_ColourBlock":{"m_NormalColour":[1.0,1.0,1.0,1.0],"m_HighlightedColour":[1.0,1.0,1.0,1.0],)"
         R"("m_PressedColour":[1.0,1.0,1.0,1.0],"m_SelectedColour":[1.0,1.0,1.0,1.0],)"
         R"("m_DisabledColour":[1.0,1.0,1.0,1.0],"m_ColourMultiplier":1.0,"m_FadeDuration":0.10000000149011612}})"},
        {"StaticColourData", R"({"m_Value":[1.0,1.0,1.0,1.0]})"},
        {"StaticFloatData", R"({"m_Value":1.0})"},
        {"StaticFloatRangeData", R"({"m_MinimumValue":0.0,"m_MaximumValue":1.0})"},
        {"StaticIntegerData", R"({"m_Value":1})"},
        {"StaticQuaternionData", R"({"m_Value":[0.0,0.0,0.0,1.0]})"},
        {"StaticRectData", R"({"m_Value":[0.0,0.0,1.0,1.0]})"},
        {"Corvane::DataObjects::StaticSpriteArray", R"({"m_Sprites":null})"},
        {"Corvane::DataObjects::StaticStringArray", R"({"m_Strings":[]})"},
        {"StaticStringData", R"({"m_Value":""})"},
        {"Corvane::DataObjects::StaticTextureArray", R"({"m_Textures":null})"},
        {"StaticTransformData",
         R"({"m_PositionValue":[0.0,0.0,0.0],"m_RotationEulersValue":[0.0,0.0,0.0],"m_ScaleValue":[1.0,1.0,1.0]})"},
        {"StaticVector2Data", R"({"m_Value":[1.0,1.0]})"},
        {"StaticVector3Data", R"({"m_Value":[1.0,1.0,1.0]})"},
        {"StaticVector4Data", R"({"m_Value":[1.0,1.0,1.0,1.0]})"},
        {"StaticVoidData", R"({})"},
    };
    for (const Case& c : cases)
    {
        const TypeInfo* type = TypeRegistry::Get().Find(c.type);
        // An unknown type ends the whole test here, because the pointer is dereferenced next; a
        // wrong kind or text only marks its case, and the loop goes on.
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->GetKind(), TypeKind::Asset) << c.type;
        std::unique_ptr<Object> asset = type->Create();
        ASSERT_NE(asset, nullptr) << c.type;
        Json fields = Json::object();
        WriteContext ctx;
        WriteRecordFields(*type, asset.get(), fields, ctx);
        EXPECT_EQ(fields.dump(), c.fields) << c.type;
    }
}

TEST_F(StaticDataAssetsTest, AuthoredArraysAndOperations)
{
    // "none" leaves m_Sprites out and "empty" gives it no entries, which must stay two distinct
    // states after loading. "one" names the sprite by its id.
    TestSupport::LoadAssetsText(world, R"({"assets": [
        {"id": "sprite", "type": "Sprite"},
        {"id": "none", "type": "Corvane::DataObjects::StaticSpriteArray"},
        {"id": "empty", "type": "Corvane::DataObjects::StaticSpriteArray", "fields": {"m_Sprites": []}},
        {"id": "one", "type": "Corvane::DataObjects::StaticSpriteArray", "fields": {"m_Sprites": ["sprite"]}},
        {"id": "curve", "type": "StaticAnimationCurveData", "fields": {"m_Curve": "easeInOut"}},
        {"id": "words", "type": "Corvane::DataObjects::StaticStringArray", "fields": {"m_Strings": ["a", "b"]}}]})");
    using Corvane::DataObjects::StaticSpriteArray;
    EXPECT_FALSE(world.Assets().Get<StaticSpriteArray>("none").m_Sprites.has_value());
    ASSERT_TRUE(world.Assets().Get<StaticSpriteArray>("empty").m_Sprites.has_value());
    EXPECT_TRUE(world.Assets().Get<StaticSpriteArray>("empty").m_Sprites->empty());
    const auto& one = *world.Assets().Get<StaticSpriteArray>("one").m_Sprites;
    ASSERT_EQ(one.size(), 1u);
    // Compares addresses: the reference must lead to the very object in the store, not to an equal
    // one.
    EXPECT_EQ(one[0].Get(), world.Assets().Find("sprite"));
    EXPECT_EQ(world.Assets().Get<Corvane::DataObjects::StaticStringArray>("words").m_Strings,
              (std::vector<std::string>{"a", "b"}));
    // Ease-in-out is 3t² - 2t³, at 0.25 0.1875 - 0.03125 = 0.15625; a straight line would give
    // 0.25.
    EXPECT_FLOAT_EQ(world.Assets().Get<StaticAnimationCurveData>("curve").Evaluate(0.25f), 0.15625f);
}

TEST_F(StaticDataAssetsTest, RandomValueComesFromTheSharedGeneratorWithinBothBounds)
{
    StaticFloatRangeData range;
    range.m_MinimumValue = 2.0f;
    range.m_MaximumValue = 2.0f;
    EXPECT_EQ(range.GetRandomValue(), 2.0f);

    range.m_MinimumValue = -1.0f;
    range.m_MaximumValue = 3.0f;
    // Seeded after the draw above, so whatever that draw used up does not matter. From here each
    // GetRandomValue must use the generator just as one Range call does, or the two sequences
    // drift apart.
    world.GetRandom().InitState(7);
    Random expected(7);
    for (int i = 0; i < 200; ++i)
    {
        const float value = range.GetRandomValue();
        EXPECT_EQ(value, expected.Range(-1.0f, 3.0f));
        EXPECT_GE(value, -1.0f);
        EXPECT_LE(value, 3.0f);
    }
}

} // namespace
