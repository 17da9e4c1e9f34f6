#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererVisibility.h"
#include "platform/scene/SceneObject.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

class VisibilityTest : public TestSupport::WorldFixture
{
protected:
    // A renderer of a 1 x 1 x `length` box along X whose object sits at `position`.
    MeshRenderer* MakeBox(const Vec3& position, float length)
    {
        auto* mesh = world.Assets().Create<Mesh>("box" + std::to_string(++count));
        mesh->SetPrimitive(PrimitiveType::Cube);
        SceneObject* o = Make("box");
        o->SetPosition(position);
        o->SetLocalScale(Vec3(length, 1.0f, 1.0f));
        o->AddComponent<MeshFilter>()->m_Mesh = mesh;
        return o->AddComponent<MeshRenderer>();
    }
    int count = 0;
};

// Visibility is the test of a renderer's bounding sphere against each camera's view volume
// and culling mask, not of its object's position alone.
TEST_F(VisibilityTest, RendererIsVisibleWhenItsBoundsMeetAViewVolumeOfACameraDrawingItsLayer)
{
    Camera* camera = MakeMainCamera(Vec3(0.0f))->GetComponent<Camera>(); // 60 degrees, 16:9, along +Z
    struct Case
    {
        const char* name;
        Vec3 position;
        float length;
        std::int32_t layer;
        bool visible;
    };
    // At depth 10 the view reaches about 10.3 to either side.
    const Case cases[] = {
        {"centre in view", {0, 0, 10}, 1.0f, 0, true},
        {"centre outside, a long box reaching in", {14, 0, 10}, 10.0f, 0, true},
        {"centre outside, a short box", {14, 0, 10}, 1.0f, 0, false},
        {"behind the camera", {0, 0, -3}, 1.0f, 0, false},
        {"beyond the far plane", {0, 0, 1200}, 1.0f, 0, false},
        {"a layer the camera does not draw", {0, 0, 10}, 1.0f, 5, false},
    };
    camera->m_CullingMask = ~(1 << 5);
    std::vector<MeshRenderer*> renderers;
    for (const Case& c : cases)
    {
        renderers.push_back(MakeBox(c.position, c.length));
        renderers.back()->GetObject().SetLayer(c.layer);
    }
    Step(2);
    for (std::size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(RendererVisibility::IsVisible(*renderers[i]), cases[i].visible) << cases[i].name;
    }
}

// A camera drawing into a render texture sees at that texture's aspect ratio.
TEST_F(VisibilityTest, RenderTextureCameraSeesAtItsTexturesAspect)
{
    Camera* camera = MakeMainCamera(Vec3(0.0f))->GetComponent<Camera>();
    camera->m_FieldOfView = 90.0f; // half-height 1 at depth 1
    auto* target = world.Assets().Create<RenderTexture>("tall");
    target->m_Width = 100;
    target->m_Height = 400; // half-width 0.25 at depth 1
    camera->m_TargetTexture = target;
    SceneObject* point = Make("point");
    point->SetPosition(Vec3(0.5f, 0.0f, 1.0f)); // inside a 16:9 view, outside the tall one
    auto* renderer = point->AddComponent<MeshRenderer>();
    Step(2);
    EXPECT_FALSE(RendererVisibility::IsVisible(*renderer));
    point->SetPosition(Vec3(0.2f, 0.9f, 1.0f));
    Step();
    EXPECT_TRUE(RendererVisibility::IsVisible(*renderer));
}

} // namespace
