/*
 * Loads scenes and assets from JSON text and checks the objects built from them, or the exact
 * message when a load is refused. The fixture registers the test types and creates one asset
 * before each test, because the loader finds types by registered name and references by id.
 * Everything has a field of many kinds, so one scene can exercise the conversions, while the table
 * of bad inputs covers the errors. Other tests check that a failed load leaves no objects behind,
 * that asset files can refer to each other, and that a copied tree points at its own parts.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/anim/AnimationCurve.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// Files give these values by name, as in "m_Mood": "Busy", not by number.
enum class Mood
{
    Calm = 0,
    Busy = 1,
};

// Plain data held by value in a list. An element in a file may leave fields out, and those keep
// the defaults given here.
struct Step
{
    std::string m_Label;
    float m_Weight = 1.0f;
    Ref<SceneObject> m_Where;
};

// Registered as an asset, so a component refers to it by id; naming it as a component type in a
// scene is an error.
class Tuning final : public DataAsset
{
public:
    float m_Gain = 0.5f;
    // Points to the same type, which lets the asset test chain one asset to another.
    Ref<Tuning> m_Fallback;
    EventHook<> m_OnChanged;
};

// A component with a field of every kind the files can hold.
class Everything final : public SceneComponent
{
public:
    bool m_Flag = false;
    // A default other than zero lets the tests tell an omitted field from one that was merely
    // zeroed.
    std::int32_t m_Count = 7;
    float m_Length = 2.0f;
    std::string m_Label = "default";
    Vec3 m_Offset{0.0f};
    Quat m_Turn = IdentityRotation();
    Colour m_Tint;
    Rect m_Area;
    Mood m_Mood = Mood::Calm;
    std::vector<std::int32_t> m_Options;
    std::vector<Step> m_Steps;
    AnimationCurve m_Curve;
    Ref<SceneObject> m_Target;
    Ref<Image> m_Image;
    Ref<Tuning> m_Tuning;
    std::vector<Ref<Everything>> m_Peers;
    EventHook<> m_OnDone;
    // Not registered, so files cannot set it and it is missing from the field list in the error
    // text. It records which instance a hook really reached.
    std::string m_Calls;
    void Mark() { m_Calls += "M"; }
};

void RegisterTestTypes()
{
    // The fixture's constructor calls this, so it runs again for every test against the registry
    // that Get returns.
    TypeRegistry& r = TypeRegistry::Get();
    REFLECT_ENUM(r, "Mood", Mood, Calm, Busy);
    auto step = r.Record<Step>("Step");
    REFLECT_FIELD(step, m_Label);
    REFLECT_FIELD(step, m_Weight);
    REFLECT_FIELD(step, m_Where);
    auto tuning = r.Asset<Tuning>("Tuning").Base<DataAsset>();
    REFLECT_FIELD(tuning, m_Gain);
    REFLECT_FIELD(tuning, m_Fallback);
    REFLECT_FIELD(tuning, m_OnChanged);
    // The unknown-field message lists the fields in the order registered below. Adding, removing
    // or moving one changes the text expected in the bad-file test.
    auto everything = r.Component<Everything>("Everything").Base<SceneComponent>();
    REFLECT_FIELD(everything, m_Flag);
    REFLECT_FIELD(everything, m_Count);
    REFLECT_FIELD(everything, m_Length);
    REFLECT_FIELD(everything, m_Label);
    REFLECT_FIELD(everything, m_Offset);
    REFLECT_FIELD(everything, m_Turn);
    REFLECT_FIELD(everything, m_Tint);
    REFLECT_FIELD(everything, m_Area);
    REFLECT_FIELD(everything, m_Mood);
    REFLECT_FIELD(everything, m_Options);
    REFLECT_FIELD(everything, m_Steps);
    REFLECT_FIELD(everything, m_Curve);
    REFLECT_FIELD(everything, m_Target);
    REFLECT_FIELD(everything, m_Image);
    REFLECT_FIELD(everything, m_Tuning);
    REFLECT_FIELD(everything, m_Peers);
    REFLECT_FIELD(everything, m_OnDone);
    // Makes Mark available by name, so a hook in a file can give it as its "operation".
    REFLECT_OPERATION(everything, Mark);
    // Applies to the component as a whole, so a failure is reported at the component's path with
    // the type name before the text, not at the field's path.
    everything.Validate(
        [](const Everything& e)
        {
            // Zero is accepted; only values below it are refused.
            if (e.m_Count < 0)
            {
                throw std::invalid_argument("m_Count must not be negative");
            }
        });
}

class SceneLoaderTest : public TestSupport::WorldFixture
{
protected:
    SceneLoaderTest()
    {
        // Must come before the first load, since the loader looks up type names in the registry.
        RegisterTestTypes();
        // Gives the scenes a known asset to refer to. Its id is also taken from then on: a scene
        // object that uses it is refused as a duplicate.
        auto* tuning = world.Assets().Create<Tuning>("tuning.main");
        tuning->m_Gain = 0.25f;
    }
};

TEST_F(SceneLoaderTest, EveryKindOfFieldLoadsAndOmittedFieldsKeepTheirDefaults)
{
    // The references to "child" stand before the child itself, so ids have to be resolved after
    // the whole file is known. The second Everything has no fields and shows the defaults.
    Scene* s = LoadSceneText("All", R"({"objects": [
      {"id": "root", "name": "Root", "tag": "Frame", "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2],
       "components": [
        {"id": "all", "type": "Everything", "fields": {
          "m_Flag": true, "m_Count": 3, "m_Length": 0.5, "m_Label": "hello", "m_Offset": [1, 0, -1],
          "m_Turn": {"euler": [90, 0, 0]}, "m_Tint": [1, 0, 0], "m_Area": [0, 0, 4, 2], "m_Mood": "Busy",
          "m_Options": [0, 2], "m_Steps": [{"m_Label": "first", "m_Where": "child"}, {"m_Weight": 3}],
          "m_Curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2}]},
          "m_Target": "child", "m_Image": "child", "m_Tuning": "tuning.main", "m_Peers": ["all", null],
          "m_OnDone": [{"target": "all", "operation": "Mark"}]}},
        {"type": "Everything"}],
       "children": [{"id": "child", "active": false, "components": [{"type": "Image", "fields": {"m_FillAmount": 3}}]}]}
    ]})");
    ASSERT_NE(s, nullptr);
    SceneObject* root = s->FindObject("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTag(), "Frame");
    EXPECT_EQ(root->GetPosition(), Vec3(1, 2, 3));
    // The euler angle of 90 about y turns forward to +x.
    EXPECT_NEAR(root->GetForward().x, 1.0f, 1e-5f);
    const auto all = root->GetComponents<Everything>();
    ASSERT_EQ(all.size(), 2u);
    const Everything& e = *all[0];
    // The file gives this object an id but no name, and the id serves to find it, even though it
    // is inactive.
    SceneObject* child = root->Find("child");
    EXPECT_TRUE(e.m_Flag);
    EXPECT_EQ(e.m_Count, 3);
    EXPECT_FLOAT_EQ(e.m_Length, 0.5f);
    EXPECT_EQ(e.m_Label, "hello");
    EXPECT_NEAR((e.m_Turn * kForward).y, -1.0f, 1e-5f); // +90 about X tilts forward down
    // A colour of three numbers gets alpha 1.
    EXPECT_EQ(e.m_Tint, (Colour{1, 0, 0, 1}));
    EXPECT_EQ(e.m_Area, (Rect{0, 0, 4, 2}));
    EXPECT_EQ(e.m_Mood, Mood::Busy);
    EXPECT_EQ(e.m_Options, (std::vector<std::int32_t>{0, 2}));
    ASSERT_EQ(e.m_Steps.size(), 2u);
    EXPECT_EQ(e.m_Steps[0].m_Where.Get(), child);
    EXPECT_FLOAT_EQ(e.m_Steps[1].m_Weight, 3.0f);
    // The second step gives only a weight, so its label stays empty and nothing carries over from
    // the first element.
    EXPECT_EQ(e.m_Steps[1].m_Label, "");
    // Halfway between the keys (0, 0) and (1, 2) the curve gives 1.
    EXPECT_FLOAT_EQ(e.m_Curve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(e.m_Target.Get(), child);
    // The id names an object, but the field wants an Image, so the loader takes that component
    // from the object.
    EXPECT_EQ(e.m_Image.Get(), child->GetComponent<Image>());
    EXPECT_FLOAT_EQ(e.m_Image->GetFillAmount(), 1.0f); // authored 3: clamped
    EXPECT_EQ(e.m_Tuning.Get(), world.Assets().Find("tuning.main"));
    // A null entry keeps its place in the list as an unassigned reference.
    ASSERT_EQ(e.m_Peers.size(), 2u);
    EXPECT_EQ(e.m_Peers[0].Get(), &e);
    EXPECT_FALSE(e.m_Peers[1].IsAssigned());
    const Everything& defaults = *all[1];
    EXPECT_EQ(defaults.m_Count, 7);
    EXPECT_EQ(defaults.m_Label, "default");
    // The hook was bound from the file to the component's own id, so invoking it must call Mark
    // here once.
    all[0]->m_OnDone.Invoke();
    EXPECT_EQ(e.m_Calls, "M");
}

TEST_F(SceneLoaderTest, BadFilesAreRefusedWithOneMessageNamingFilePathAndExpectation)
{
    // A scene that must be refused, with the complete text of the error.
    struct Case
    {
        const char* json;
        const char* error;
    };
    // Messages give the file, the path to the faulty value with indexes counted from 0, and what
    // was expected. The two long rotations have finite parts whose squares overflow a float: 2e19
    // squared is 4e38, above the limit of about 3.4e38.
    const Case cases[] = {
        {R"({"objects": [{"components": [{"type": "Nonesuch"}]}]})",
         "test.scene.json: /objects/0/components/0/type: unknown component type \"Nonesuch\""},
        {R"({"objects": [{"components": [{"type": "Tuning"}]}]})",
         "test.scene.json: /objects/0/components/0/type: unknown component type \"Tuning\" (it is a data "
         "asset "
         "type)"},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Lenght": 1}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Lenght: unknown field \"m_Lenght\" of Everything "
         "(fields: m_Flag, m_Count, m_Length, m_Label, m_Offset, m_Turn, m_Tint, m_Area, m_Mood, m_Options, "
         "m_Steps, m_Curve, m_Target, m_Image, m_Tuning, m_Peers, m_OnDone)"},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Length": "long"}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Length: expected a number, got the string "
         "\"long\""},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Count": 1.5}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Count: expected a 32-bit integer, got the number "
         "1.5"},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Mood": "Sleepy"}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Mood: expected one of \"Calm\", \"Busy\", got "
         "the "
         "string \"Sleepy\""},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Steps": [{"m_Weight": true}]}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Steps/0/m_Weight: expected a number, got true"},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Offset": [1, 2]}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Offset: expected [x, y, z], got an array of 2"},
        {R"({"objects": [{"id": "a"}, {"id": "a"}]})",
         "test.scene.json: /objects/1/id: duplicate id \"a\" (first used at /objects/0/id)"},
        {R"({"objects": [{"id": "tuning.main"}]})",
         "test.scene.json: /objects/0/id: duplicate id \"tuning.main\" (an asset already has it)"},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Target": "ghost"}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Target: no object, component or asset has the id "
         "\"ghost\""},
        {R"({"objects": [{"id": "o", "components": [{"type": "Everything", "fields": {"m_Image": "o"}}]}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Image: expected the id of a Image, but object "
         "\"o\" has "
         "no Image component"},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Tuning": "o2"}}]}, {"id": "o2"}]})",
         "test.scene.json: /objects/0/components/0/fields/m_Tuning: expected the id of a Tuning, but \"o2\" "
         "is a "
         "SceneObject"},
        {R"({"objects": [{"components": [{"type": "Everything", "fields": {"m_Count": -1}}]}]})",
         "test.scene.json: /objects/0/components/0: Everything: m_Count must not be negative"},
        {R"({"objects": [{"nmae": "typo"}]})",
         "test.scene.json: /objects/0/nmae: unknown member \"nmae\" of a scene object (expected id, "
         "instance, name, "
         "tag, layer, active, position, rotation, euler, scale, components, children)"},
        {R"({"objects": [{"layer": 32}]})",
         "test.scene.json: /objects/0/layer: a layer from 0 to 31, not 32"},
        {R"({"objects": [{"rotation": [0, 0, 0, 0]}]})",
         "test.scene.json: /objects/0/rotation: expected a rotation, got a quaternion of length 0"},
        {R"({"objects": [{"rotation": [2e19, 0, 0, 1]}]})",
         "test.scene.json: /objects/0/rotation: expected a rotation, got a quaternion too long to normalise"},
        {R"({"objects": [{"rotation": [0, -3e38, 3e38, 0]}]})",
         "test.scene.json: /objects/0/rotation: expected a rotation, got a quaternion too long to normalise"},
        {R"({"things": []})", "test.scene.json: /: expected a scene {\"objects\": [...]}, got an object"},
    };
    for (const Case& c : cases)
    {
        // The whole message is compared, so changed wording in the loader shows up here. The JSON
        // is printed to identify the row.
        EXPECT_EQ(TestSupport::SceneLoadError(world, c.json), c.error) << c.json;
    }
}

TEST_F(SceneLoaderTest, AFailedLoadLeavesNothingBehind)
{
    // Taken before the load, so whatever the fixture already created does not matter.
    const std::size_t objectsBefore = ObjectTable::LiveCount();
    const std::size_t componentsBefore = world.GetComponentCount();
    // The first object is valid and the fault sits in the second, so the load fails with good
    // objects in the same file that must not remain.
    const std::string error = TestSupport::SceneLoadError(world, R"({"objects": [
        {"id": "a", "components": [{"type": "Everything"}]},
        {"id": "b", "components": [{"type": "Everything", "fields": {"m_Target": "missing"}}]}]})");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ObjectTable::LiveCount(), objectsBefore);
    EXPECT_EQ(world.GetComponentCount(), componentsBefore);
    // The fixture's own scene must not have received roots from the failed load either.
    EXPECT_EQ(scene->GetRootCount(), 0u);
}

TEST_F(SceneLoaderTest, AssetFilesResolveReferencesAmongThemselvesAndRefuseBadOnesWhole)
{
    // "t.a" refers to "t.b", listed after it, and "t.b" to an asset already in the world. An empty
    // error text means the load succeeded.
    EXPECT_EQ(TestSupport::AssetLoadError(world, R"({"assets": [
        {"id": "t.a", "type": "Tuning", "fields": {"m_Fallback": "t.b"}},
        {"id": "t.b", "type": "Tuning", "fields": {"m_Fallback": "tuning.main", "m_Gain": 2}}]})"),
              "");
    // The mirror of the scene case: a component type is not accepted as an asset.
    EXPECT_EQ(TestSupport::AssetLoadError(world, R"({"assets": [{"id": "t.c", "type": "Everything"}]})"),
              "test.assets.json: /assets/0/type: unknown data asset type \"Everything\"");
    // References find an asset by its id, so one without an id is refused.
    EXPECT_EQ(TestSupport::AssetLoadError(world, R"({"assets": [{"type": "Tuning"}]})"),
              "test.assets.json: /assets/0: an asset needs an \"id\"");
    EXPECT_EQ(
        TestSupport::AssetLoadError(
            world, R"({"assets": [{"id": "t.d", "type": "Tuning", "fields": {"m_Fallback": "t.zz"}}]})"),
        "test.assets.json: /assets/0/fields/m_Fallback: no object, component or asset has the id \"t.zz\"");
}

TEST_F(SceneLoaderTest, MalformedAndMissingFilesAreLoadErrors)
{
    // The folder is set by the build through a macro, so the test does not depend on the working
    // directory.
    const std::string dir = TRUSS_TEST_DATA_DIR;
    try
    {
        SceneLoader::ReadJsonFile(dir + "/does-not-exist.scene.json");
        // FAIL records the failure and returns without throwing, so the catch below does not
        // swallow it.
        FAIL() << "no error";
    }
    catch (const LoadError& e)
    {
        EXPECT_EQ(std::string(e.what()), dir + "/does-not-exist.scene.json: cannot open the file");
    }
    try
    {
        SceneLoader::ReadJsonFile(dir + "/malformed.scene.json");
        FAIL() << "no error";
    }
    catch (const LoadError& e)
    {
        // Only the start of the message is compared, up to the line of the parse error; the detail
        // that follows may vary.
        EXPECT_EQ(std::string(e.what()).rfind(
                      dir + "/malformed.scene.json: malformed JSON: parse error at line 3", 0),
                  0u)
            << e.what();
    }
}

TEST_F(SceneLoaderTest, InstantiateCopiesTheTreeAndRedirectsInnerReferences)
{
    // The piece refers to its own child, its own component and an object outside its tree, which
    // covers both inner and outer references.
    Scene* s = LoadSceneText("Template", R"({"objects": [
      {"id": "outside"},
      {"id": "piece", "position": [1, 0, 0], "components": [
        {"id": "p", "type": "Everything", "fields": {"m_Count": 4, "m_Target": "piece/handle", "m_Peers": ["p", "far"],
          "m_OnDone": [{"target": "p", "operation": "Mark"}]}}],
       "children": [{"id": "piece/handle", "name": "Handle"}]},
      {"id": "far", "components": [{"type": "Everything"}]}]})");
    ASSERT_NE(s, nullptr);
    SceneObject* original = s->FindObject("piece");
    SceneObject* copy = world.Instantiate(*original);
    ASSERT_NE(copy, original);
    auto* c = copy->GetComponent<Everything>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_Count, 4);
    EXPECT_EQ(copy->GetPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(c->m_Target.Get(), copy->Find("Handle")); // inner reference: the copy's own child
    // "p" is the component that holds the list, so in the copy the entry must lead to the copied
    // component.
    EXPECT_EQ(c->m_Peers[0].Get(), c);
    EXPECT_EQ(c->m_Peers[1].Get(), s->FindObject("far")->GetComponent<Everything>()); // outer: unchanged
    c->m_OnDone.Invoke();
    // One "M" shows that the hook's target was redirected too; had it kept the old target, the
    // mark would appear on the original.
    EXPECT_EQ(c->m_Calls, "M");
    EXPECT_EQ(original->GetComponent<Everything>()->m_Calls, "");
}

} // namespace
