/*
 * Checks ray casts against single colliders and across a world, then which camera counts as main
 * and in what order cameras render. The box and sphere tests run tables of RayCase rows: each row
 * is built with Place, cast through CheckRay and destroyed before the next. World-wide casts are
 * compared with casts on one collider to show that both respect disabled, inactive and flattened
 * colliders. The camera tests switch cameras on and off and retag them, and a second World shows
 * that worlds do not see each other's objects.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using PlatformTests::Near;

namespace
{

class PhysicsTest : public TestSupport::WorldFixture
{
protected:
    // The objects have no parent, so the local scale set here is also their world scale.
    SceneObject* Place(const std::string& name, Vec3 position, Vec3 euler = Vec3(0.0f),
                       Vec3 scale = Vec3(1.0f))
    {
        SceneObject* o = Make(name);
        o->SetPosition(position);
        o->SetEulerAngles(euler);
        o->SetLocalScale(scale);
        return o;
    }
};

// One row serves both shapes. The fields are filled by position in the tables, so their order here
// must match the rows.
struct RayCase
{
    // Names the object as well as the failure message, so a failing row can be found in the table.
    const char* what;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
    Vec3 sizeOrRadius; // box size, or the radius in x for a sphere
    // In the collider's local space, so the object's scale and rotation apply to it.
    Vec3 center;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    bool hit;
    // Measured in world units along the ray, whatever the length of `direction`. Read only when
    // `hit` is true.
    float distance;
    Vec3 normal; // zero: not checked
};

void CheckRay(const Collider& collider, const RayCase& c)
{
    RaycastHit hit;
    const bool got = collider.Raycast(Ray{c.origin, c.direction}, hit, c.maxDistance);
    // ASSERT leaves only this function, so after a failed row the caller's loop still goes on with
    // the next one.
    ASSERT_EQ(got, c.hit) << c.what;
    if (!got)
    {
        return;
    }
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    EXPECT_EQ(hit.collider, &collider);
    // The direction is normalised first: for (0, 0, 2) and distance 4.5 the point is at z = 4.5,
    // not 9.
    EXPECT_TRUE(Near(hit.point, c.origin + glm::normalize(c.direction) * c.distance)) << c.what;
    // The squared length is zero only for a row that gives no normal, as where the ray meets an
    // edge or starts inside the shape.
    if (glm::dot(c.normal, c.normal) > 0.0f)
    {
        EXPECT_TRUE(Near(hit.normal, c.normal)) << c.what;
    }
}

TEST_F(PhysicsTest, BoxRayTestsFollowPositionRotationAndScale)
{
    // A unit box turned by 45 degrees points an edge at the ray. That edge is sqrt(0.5) = 0.707
    // from the centre, so the hit comes at 4.293.
    const float corner = 5.0f - std::sqrt(0.5f);
    const Vec3 fwd{0, 0, 1};
    // Besides the shapes, the rows fix the limits: a hit exactly at the maximum distance counts, a
    // start inside the box hits at distance 0, and a zero direction misses. The row with direction
    // (0, 0, 2) shows that distance does not depend on the vector's length: 4.5, not 2.25.
    const std::vector<RayCase> cases = {
        {"unit box ahead", {0, 0, 5}, {}, {1, 1, 1}, {1, 1, 1}, {}, {}, fwd, 100, true, 4.5f, {0, 0, -1}},
        {"scaled deep", {0, 0, 5}, {}, {1, 1, 4}, {1, 1, 1}, {}, {}, fwd, 100, true, 3.0f, {0, 0, -1}},
        {"sized", {0, 0, 5}, {}, {1, 1, 1}, {1, 1, 3}, {}, {}, fwd, 100, true, 3.5f, {0, 0, -1}},
        {"turned corner first",
         {0, 0, 5},
         {0, 45, 0},
         {1, 1, 1},
         {1, 1, 1},
         {},
         {},
         fwd,
         100,
         true,
         corner,
         {}},
        {"long side turned to the ray",
         {0, 0, 5},
         {0, 90, 0},
         {1, 1, 1},
         {4, 1, 1},
         {},
         {},
         fwd,
         100,
         true,
         3.0f,
         {0, 0, -1}},
        {"centre offset, scaled",
         {0, 0, 5},
         {},
         {2, 2, 2},
         {1, 1, 1},
         {0, 0, 1},
         {},
         fwd,
         100,
         true,
         6.0f,
         {0, 0, -1}},
        {"centre offset, turned",
         {0, 0, 5},
         {0, 90, 0},
         {1, 1, 1},
         {1, 1, 1},
         {1, 0, 0},
         {},
         fwd,
         100,
         true,
         3.5f,
         {0, 0, -1}},
        {"from above",
         {0, 0, 0},
         {},
         {1, 1, 1},
         {2, 2, 2},
         {},
         {0, 10, 0},
         {0, -1, 0},
         100,
         true,
         9.0f,
         {0, 1, 0}},
        {"oblique direction",
         {0, 0, 5},
         {},
         {1, 1, 1},
         {1, 1, 1},
         {},
         {},
         {0, 0, 2},
         100,
         true,
         4.5f,
         {0, 0, -1}},
        {"max distance short", {0, 0, 5}, {}, {1, 1, 1}, {1, 1, 1}, {}, {}, fwd, 4.4f, false, 0, {}},
        {"max distance exact", {0, 0, 5}, {}, {1, 1, 1}, {1, 1, 1}, {}, {}, fwd, 4.5f, true, 4.5f, {}},
        {"beside", {2, 0, 5}, {}, {1, 1, 1}, {1, 1, 1}, {}, {}, fwd, 100, false, 0, {}},
        {"beside but scaled wide", {2, 0, 5}, {}, {5, 1, 1}, {1, 1, 1}, {}, {}, fwd, 100, true, 4.5f, {}},
        {"behind", {0, 0, -5}, {}, {1, 1, 1}, {1, 1, 1}, {}, {}, fwd, 100, false, 0, {}},
        {"starting inside", {0, 0, 0}, {}, {1, 1, 1}, {1, 1, 1}, {}, {}, fwd, 100, true, 0.0f, {}},
        {"zero direction", {0, 0, 5}, {}, {1, 1, 1}, {1, 1, 1}, {}, {}, {0, 0, 0}, 100, false, 0, {}},
    };
    for (const RayCase& c : cases)
    {
        SceneObject* o = Place(c.what, c.position, c.euler, c.scale);
        auto* box = o->AddComponent<BoxCollider>();
        // Size and scale multiply: depth 1 scaled by 4 reaches 2 towards the ray, so the hit is at
        // 5 - 2 = 3. Depth 3 unscaled reaches 1.5 and gives 3.5.
        box->m_Size = c.sizeOrRadius;
        // Offset (0, 0, 1) with scale 2 puts the centre at z = 7 and the near face at 6. Offset
        // (1, 0, 0) turned by 90 degrees about y points to -z, so the centre is at z = 4 and the
        // face at 3.5.
        box->m_Center = c.center;
        CheckRay(*box, c);
        world.Destroy(o);
        // Destruction waits for the end of the frame, so a frame is run to remove this box before
        // the next row is built.
        Step();
    }
}

TEST_F(PhysicsTest, SphereRayTestsFollowPositionRotationAndScale)
{
    const Vec3 fwd{0, 0, 1};
    // Off axis by 0.3, a sphere of radius 0.5 is met sqrt(0.25 - 0.09) = 0.4 before its centre, at
    // 4.6. At 0.51 the ray passes just outside.
    const std::vector<RayCase> cases = {
        {"ahead", {0, 0, 5}, {}, {1, 1, 1}, {0.5f, 0, 0}, {}, {}, fwd, 100, true, 4.5f, {0, 0, -1}},
        {"scaled", {0, 0, 5}, {}, {2, 2, 2}, {0.5f, 0, 0}, {}, {}, fwd, 100, true, 4.0f, {0, 0, -1}},
        {"off axis", {0, 0, 5}, {}, {1, 1, 1}, {0.5f, 0, 0}, {}, {0.3f, 0, 0}, fwd, 100, true, 4.6f, {}},
        {"centre offset, turned",
         {0, 0, 5},
         {0, 90, 0},
         {1, 1, 1},
         {0.5f, 0, 0},
         {1, 0, 0},
         {},
         fwd,
         100,
         true,
         3.5f,
         {0, 0, -1}},
        {"max distance", {0, 0, 5}, {}, {1, 1, 1}, {0.5f, 0, 0}, {}, {}, fwd, 4.0f, false, 0, {}},
        {"grazing miss", {0, 0, 5}, {}, {1, 1, 1}, {0.5f, 0, 0}, {}, {0.51f, 0, 0}, fwd, 100, false, 0, {}},
        {"behind", {0, 0, -5}, {}, {1, 1, 1}, {0.5f, 0, 0}, {}, {}, fwd, 100, false, 0, {}},
        {"starting inside", {0, 0, 0}, {}, {1, 1, 1}, {2, 0, 0}, {}, {}, fwd, 100, true, 0.0f, {}},
    };
    for (const RayCase& c : cases)
    {
        SceneObject* o = Place(c.what, c.position, c.euler, c.scale);
        auto* sphere = o->AddComponent<SphereCollider>();
        // Scale applies to the radius: 0.5 scaled by 2 is 1, so the sphere at z = 5 is hit at 4.
        sphere->m_Radius = c.sizeOrRadius.x;
        sphere->m_Center = c.center;
        CheckRay(*sphere, c);
        world.Destroy(o);
        Step();
    }
}

TEST_F(PhysicsTest, ACollidersParentsTransformCounts)
{
    SceneObject* parent = Place("Parent", {0, 0, 10}, {0, 90, 0}, {2, 2, 2});
    SceneObject* child = Make("Child", parent);
    // The parent doubles (1, 0, 0) to (2, 0, 0), turns it to (0, 0, -2) and adds its own z of 10.
    child->SetLocalPosition({1, 0, 0}); // world (0, 0, 8)
    auto* box = child->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(box->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit, 100));
    // The parent's scale also doubles the box, whose near face is then 1 before its centre: 8 - 1
    // = 7.
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
}

TEST_F(PhysicsTest, DisabledOrInactiveCollidersAreNotHit)
{
    auto* box = Place("Box", {0, 0, 5})->AddComponent<BoxCollider>();
    RaycastHit hit;
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Proves first that the ray does hit, so the misses below come from the switches.
    ASSERT_TRUE(Physics::Raycast(world, ray, hit));
    box->SetEnabled(false);
    // Checked on the collider and through the world, because a direct call does not go through the
    // world-wide search.
    EXPECT_FALSE(box->Raycast(ray, hit, 100));
    EXPECT_FALSE(Physics::Raycast(world, ray, hit));
    box->SetEnabled(true);
    // The component stays enabled here; its inactive object alone is enough to hide it.
    box->GetObject().SetActive(false);
    EXPECT_FALSE(box->Raycast(ray, hit, 100));
    EXPECT_FALSE(Physics::Raycast(world, ray, hit));
    box->GetObject().SetActive(true);
    EXPECT_TRUE(Physics::Raycast(world, ray, hit));
    world.Destroy(&box->GetObject());
    // The destruction takes effect as this frame ends. `box` must not be used after this point.
    Step();
    EXPECT_FALSE(Physics::Raycast(world, ray, hit));
}

TEST_F(PhysicsTest, SceneWideRayCastFindsTheNearestHit)
{
    // Created out of distance order, so a search that took the first or the last collider created
    // would not return the nearest.
    Place("Far", {0, 0, 10})->AddComponent<BoxCollider>();
    auto* near = Place("Near", {0, 0, 5})->AddComponent<SphereCollider>();
    Place("Middle", {0, 0, 7})->AddComponent<BoxCollider>();
    Place("Aside", {3, 0, 2})->AddComponent<BoxCollider>();
    auto* trigger = Place("Trigger", {0, 0, 3})->AddComponent<BoxCollider>();
    trigger->m_IsTrigger = true;

    {
        World other; // colliders of another world are not seen
        other.Scenes().CreateScene("Other");
        // If this box were seen, it would be hit at 0.5, before everything in the first world.
        other.CreateObject("Blocker")->AddComponent<BoxCollider>()->GetObject().SetPosition({0, 0, 1});
        RaycastHit hit;
        const Ray ray{{0, 0, 0}, {0, 0, 1}};
        // The last argument leaves triggers out; otherwise the trigger's face at 2.5 would come
        // before the sphere at 4.5.
        ASSERT_TRUE(Physics::Raycast(world, ray, hit, 100, false));
        EXPECT_EQ(hit.collider, near);
        EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
        ASSERT_TRUE(Physics::Raycast(world, ray, hit));
        EXPECT_EQ(hit.collider, trigger) << "triggers count unless excluded";
        // The nearest face is at 2.5, beyond this limit of 2.
        EXPECT_FALSE(Physics::Raycast(world, ray, hit, 2.0f));

        const auto all = Physics::RaycastAll(world, ray);
        std::vector<std::string> names;
        for (const auto& h : all)
        {
            names.push_back(h.collider->GetObject().GetName());
        }
        // Sorted by distance, with hits at 2.5, 4.5, 6.5 and 9.5. Aside starts at x = 2.5 and is
        // not on the ray.
        EXPECT_EQ(names, (std::vector<std::string>{"Trigger", "Near", "Middle", "Far"}));
    }
}

// --- Cameras ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, TheMainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    // No camera is an ordinary state: the result is null, not an error.
    EXPECT_EQ(Camera::GetMain(&world), nullptr);
    Make("Side")->AddComponent<Camera>();
    EXPECT_EQ(Camera::GetMain(&world), nullptr) << "untagged cameras are not main";
    SceneObject* first = MakeMainCamera({0, 1.5f, 0});
    SceneObject* second = MakeMainCamera({4, 0, 0});
    auto* firstCamera = first->GetComponent<Camera>();
    EXPECT_EQ(Camera::GetMain(&world), firstCamera);
    EXPECT_EQ(Camera::GetMain(), firstCamera) << "the current world by default";
    first->SetEulerAngles({0, 90, 0});
    // Turning by 90 degrees about y swings forward from +z to +x.
    EXPECT_TRUE(Near(firstCamera->GetForward(), {1, 0, 0}));
    EXPECT_TRUE(Near(firstCamera->GetPosition(), {0, 1.5f, 0}));

    firstCamera->SetEnabled(false);
    // Disabling the first camera passes the role to the next enabled one with the tag.
    EXPECT_EQ(Camera::GetMain(&world), second->GetComponent<Camera>());
    second->SetTag("Untagged");
    // The first camera is still disabled and the second has lost its tag, so none qualifies.
    EXPECT_EQ(Camera::GetMain(&world), nullptr);
    // Gives the tag back so that this world has a main camera to compare with the other world's
    // below.
    second->SetTag("MainCamera");
    {
        World other;
        other.Scenes().CreateScene("Other");
        SceneObject* o = other.CreateObject("Other Camera");
        o->SetTag("MainCamera");
        auto* otherCamera = o->AddComponent<Camera>();
        EXPECT_EQ(Camera::GetMain(&other), otherCamera);
        EXPECT_EQ(Camera::GetMain(&world), second->GetComponent<Camera>());
    }
}

TEST_F(PhysicsTest, EveryEnabledCameraRendersOncePerFrameByDepth)
{
    auto* back = Make("Back")->AddComponent<Camera>();
    auto* front = Make("Front")->AddComponent<Camera>();
    auto* off = Make("Off")->AddComponent<Camera>();
    // Lower depth renders first. Back is created first but has the higher depth, so the expected
    // order cannot come from creation.
    back->m_Depth = 5;
    front->m_Depth = -1;
    off->SetEnabled(false);
    std::vector<std::string> order;
    auto record = [&](Camera* c) { order.push_back(c->GetObject().GetName()); };
    // The handler is built from the address of `record`. The same address identifies it on
    // removal, and the lambda has to stay alive while it is subscribed.
    Camera::OnRendered().AddListener(EventHook<Camera*>::Handler::Functor(&record));
    Step(2);
    // OnRendered is reached through a static call and can outlast this test, so the listener must
    // go before `record` and `order` leave scope.
    Camera::OnRendered().RemoveListener(EventHook<Camera*>::Handler::Functor(&record));
    // Two frames, so the pair appears twice; the disabled camera does not appear.
    EXPECT_EQ(order, (std::vector<std::string>{"Front", "Back", "Front", "Back"}));
    EXPECT_EQ(back->GetRenderedFrames(), 2u);
    EXPECT_EQ(off->GetRenderedFrames(), 0u);
}

} // namespace

namespace
{

using CameraOrderTest = TestSupport::WorldFixture;

TEST_F(CameraOrderTest, TheMainCameraStaysTheFirstCreatedWhenCamerasAreToggled)
{
    auto* head = MakeMainCamera()->GetComponent<Camera>();
    auto* other = MakeMainCamera({1, 0, 0})->GetComponent<Camera>();
    head->SetEnabled(false);
    EXPECT_EQ(Camera::GetMain(&world), other);
    // Coming back must not place this camera behind the one that stood in for it.
    head->SetEnabled(true);
    EXPECT_EQ(Camera::GetMain(&world), head) << "creation order, not the order of enabling";
    // Switching the whole object off and on is a second way to leave and return, and must keep the
    // order as well.
    head->GetObject().SetActive(false);
    head->GetObject().SetActive(true);
    EXPECT_EQ(Camera::GetMain(&world), head);
}

} // namespace

namespace
{

using DegenerateColliderTest = TestSupport::WorldFixture;

TEST_F(DegenerateColliderTest, AColliderScaledToNothingIsNotHit)
{
    // Objects are often tweened in from scale 0; while flat they must not catch rays.
    const std::vector<Vec3> scales = {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    for (const Vec3& scale : scales)
    {
        SceneObject* o = Make("Flat");
        o->SetPosition({0, 0, 5});
        o->SetLocalScale(scale);
        // Box and sphere both stand in the ray's path, so at normal scale the casts would hit.
        auto* box = o->AddComponent<BoxCollider>();
        SceneObject* s = Make("FlatSphere");
        s->SetPosition({0, 0, 3});
        s->SetLocalScale(scale);
        auto* sphere = s->AddComponent<SphereCollider>();
        RaycastHit hit;
        EXPECT_FALSE(box->Raycast(ray, hit, 100)) << scale.x << " " << scale.y << " " << scale.z;
        EXPECT_FALSE(sphere->Raycast(ray, hit, 100)) << scale.x << " " << scale.y << " " << scale.z;
        // The world-wide cast meets both flat colliders at once and must report neither.
        EXPECT_FALSE(Physics::Raycast(world, ray, hit));
        world.Destroy(o);
        world.Destroy(s);
        // Runs the frame that removes both objects, so the next scale is tested without leftovers.
        Step();
    }
}

} // namespace
