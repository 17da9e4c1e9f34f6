/*
 * Checks that the log calls of the debug manager, and of the asset that offers the same operations
 * to authored hooks, have no effect: no log line, no text conversion and, for direct calls to the
 * manager, no allocation. The last test draws a gizmo onto a canvas and checks the sphere it
 * leaves and the colour it puts back.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "framework/debug/BasicGizmo.h"
#include "framework/debug/DebugExtension.h"
#include "framework/debug/DebugManager.h"
#include "framework/ui/AssetText.h"
#include "platform/ui/Widgets.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"

using namespace Platform;
using Corvane::DebugExtension;
using Corvane::DebugManager;

namespace
{

// A value whose text form counts how often it was asked for.
struct Loud
{
    // A pointer, so that copies share one counter and ToString can raise it through a const
    // reference.
    int* conversions;
};
// The tests expect this to stay uncalled, hence the attribute, which keeps compilers from warning
// about an unused function.
[[maybe_unused]] std::string ToString(const Loud& loud)
{
    ++*loud.conversions;
    return "loud";
}

class DebugManagerTest : public TestSupport::WorldFixture
{
};

TEST_F(DebugManagerTest, EveryTierDoesNothingWithTextObjectsNoneAndContext)
{
    SceneObject* context = Make("Context");
    int conversions = 0;
    const Loud loud{&conversions};
    // Built before the counter starts, so only allocations made by the log calls themselves can be
    // counted.
    const std::string text = "composed text";
    {
        TestSupport::AllocationCounter allocations;
        DebugManager::TerseLog(text);
        DebugManager::TerseLog("literal", context);
        DebugManager::TerseLogWarning(std::string_view("view"), context);
        DebugManager::TerseLogError(loud);
        DebugManager::MediumLog(nullptr);
        DebugManager::MediumLogWarning(42, context);
        // The same object is passed as both message and context, so the object form of the message
        // is covered too.
        DebugManager::MediumLogError(context, context);
        DebugManager::VerboseLog(loud, context);
        DebugManager::VerboseLogWarning(text, nullptr);
        DebugManager::VerboseLogError(3.5f);
        EXPECT_EQ(allocations.Count(), 0u);
    }
    EXPECT_EQ(conversions, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DebugManagerTest, ExtensionOperationsFromAuthoredHooksReachNothing)
{
    TestSupport::LoadAssetsText(world, R"({"assets": [{"id": "debug", "type": "Corvane::DebugExtension"}]})");
    Scene* loaded = LoadSceneText("Debug", R"({"objects": [{"id": "button", "components": [{"type": "Button",
        "fields": {"m_OnClick": [{"target": "debug", "operation": "TerseLog", "argument": "a"},
                                 {"target": "debug", "operation": "MediumLogError", "argument": "b"},
                                 {"target": "debug", "operation": "VerboseLog", "argument": "c"}]}}]}]})");
    ASSERT_NE(loaded, nullptr);
    // Drops anything logged while loading, so the final check sees only what the click and the
    // direct calls write.
    log.Clear();
    // One click invokes all three hooks, which name their operations as text in the scene data.
    loaded->FindObject("button")->GetComponent<Button>()->Click();

    auto& asset = world.Assets().Get<DebugExtension>("debug");
    int conversions = 0;
    asset.TerseLogError(Loud{&conversions});
    asset.MediumLog(nullptr);
    asset.VerboseLogError(std::string_view("view"));
    EXPECT_EQ(conversions, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DebugManagerTest, GizmoDrawsItsSphereAndRestoresTheColour)
{
    SceneObject* parent = Make("Parent");
    parent->SetPosition({1.0f, 2.0f, 3.0f});
    SceneObject* object = Make("Marker", parent);
    object->SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto* gizmo = object->AddComponent<BasicGizmo>();
    EXPECT_EQ(gizmo->m_Colour, (Colour{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(gizmo->m_Radius, 0.2f);
    EXPECT_TRUE(gizmo->m_Show);

    GizmoCanvas canvas;
    // Differs from the gizmo's green, so a colour left unrestored would show.
    const Colour before{0.1f, 0.2f, 0.3f, 0.4f};
    canvas.SetColour(before);
    gizmo->OnDrawGizmos(canvas);
    ASSERT_EQ(canvas.GetSpheres().size(), 1u);
    // The parent's (1, 2, 3) plus the local offset (0, 1, 0) gives (1, 3, 3): the sphere is placed
    // in world space.
    EXPECT_EQ(canvas.GetSpheres()[0].centre, Vec3(1.0f, 3.0f, 3.0f));
    EXPECT_FLOAT_EQ(canvas.GetSpheres()[0].radius, 0.2f);
    EXPECT_EQ(canvas.GetSpheres()[0].colour, gizmo->m_Colour);
    EXPECT_EQ(canvas.GetColour(), before);

    // Without clearing, the sphere from the first draw would still be listed.
    canvas.Clear();
    gizmo->m_Show = false;
    gizmo->OnDrawGizmos(canvas);
    EXPECT_TRUE(canvas.GetSpheres().empty());
}

} // namespace
