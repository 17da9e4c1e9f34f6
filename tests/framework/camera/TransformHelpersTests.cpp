/*
 * Runs small scene helpers in a real world: following, billboards, trigger and collision relays,
 * render texture clearing, object removal and the compass table. Most tests build objects, set
 * fields on the components, advance the world with Step and then read positions, rotations or
 * recorded calls. Relayed events are collected by one recorder in the order they arrive, so a
 * comparison checks order and count together. The physics tests use a fixed step and constant
 * velocities, which lets the step of each contact be worked out by hand. Where an expected value
 * depends on who runs first, the order in which objects and components are added matters.
 */
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/camera/TransformHelpers.h"
#include "platform/scene/World.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using PlatformTests::Near;
using PlatformTests::SameRotation;

namespace
{

// Moves an object one unit along x in its OnFrame.
class Mover final : public SceneComponent
{
public:
    Ref<SceneObject> m_Target;

protected:
    // Moves by one unit per call and ignores the frame time, so even a frame with a delta of 0
    // shifts the target.
    void OnFrame() override { m_Target->SetPosition(m_Target->GetPosition() + Vec3(1.0f, 0.0f, 0.0f)); }
};

// Passes its collision enters on through the framework's collision hook.
class CollisionRelay final : public SceneComponent, public ContactListener
{
public:
    Corvane::Events::CollisionEvent m_OnCollision;
    void OnCollisionEnter(const Collision& collision) override { m_OnCollision.Invoke(collision); }
};

// Keeps one list for all kinds of events and notes the name of the other object. The events are
// given its address, so it has to live until the last Step of a test.
struct Heard
{
    std::vector<std::string> calls;
    Collision collision;
    void Enter(Collider* c) { calls.push_back("enter " + c->GetObject().GetName()); }
    void Stay(Collider* c) { calls.push_back("stay " + c->GetObject().GetName()); }
    void Exit(Collider* c) { calls.push_back("exit " + c->GetObject().GetName()); }
    void Overlap(Collider* c) { calls.push_back("overlap " + c->GetObject().GetName()); }
    void Enter2D(Collider2D* c) { calls.push_back("enter2D " + c->GetObject().GetName()); }
    void Exit2D(Collider2D* c) { calls.push_back("exit2D " + c->GetObject().GetName()); }
    void Hit(const Collision& c)
    {
        calls.push_back("hit " + c.collider->GetObject().GetName());
        // A copy, so the contact can be examined after the physics step that reported it. Only the
        // latest hit is kept.
        collision = c;
    }
};

class TransformHelpersTest : public TestSupport::WorldFixture
{
protected:
    // One physics step. At 5 units a second a body moves 0.1 units in it.
    static constexpr float kStep = 0.02f;

    TransformHelpersTest() { PhysicsWorld::SetGravity({0.0f, -9.81f, 0.0f}); }

    // A small ball without gravity at x = -1.55 moving at 5 units a second along x.
    Rigidbody* Ball(const char* name)
    {
        SceneObject* o = Make(name);
        // From -1.55 in strides of 0.1, the ball's positions near the contact limits of -0.6 and
        // 0.6 are -0.65, -0.55, 0.55 and 0.65. The limits fall midway between them, so rounding
        // cannot shift a contact to another step.
        o->SetPosition({-1.55f, 0.0f, 0.0f});
        o->AddComponent<SphereCollider>()->m_Radius = 0.1f;
        auto* body = o->AddComponent<Rigidbody>();
        body->m_UseGravity = false;
        body->m_Velocity = {5.0f, 0.0f, 0.0f};
        return body;
    }
    SceneObject* Volume(const char* name)
    {
        SceneObject* o = Make(name);
        // As a trigger the box reports the ball but does not stop it, so the ball passes right
        // through.
        o->AddComponent<BoxCollider>()->m_IsTrigger = true;
        return o;
    }
};

TEST_F(TransformHelpersTest, FollowKeepsTheOffsetInTheChosenCallOnly)
{
    struct Case
    {
        FollowUpdateLoop loop;
        float delta;    // 0: a frame without a physics step
        float expected; // the follower's x after one frame
    };
    // The mover runs after the follower's OnFrame and before its OnAfterFrame.
    const Case cases[] = {
        {FollowUpdateLoop::EachFrame, 0.0f, 0.0f},
        {FollowUpdateLoop::AfterFrame, 0.0f, 1.0f},
        {FollowUpdateLoop::PhysicsStep, 0.0f, 7.0f}, // no step: stays where it was put
        {FollowUpdateLoop::PhysicsStep, kStep, 0.0f},
    };
    // The followed object starts at x = 0 and the mover takes it to 1. EachFrame reads it before
    // the move and gets 0, AfterFrame reads it afterwards and gets 1. The physics step comes ahead
    // of the frame calls, so it also gets 0.
    for (const Case& c : cases)
    {
        SceneObject* followed = Make("Followed");
        // If the offset turned with the followed object, the roll of 45 degrees would bring its
        // height down from 2 to about 1.41.
        followed->SetEulerAngles({0.0f, 90.0f, 45.0f}); // plays no part
        SceneObject* follower = Make("Follower");
        follower->SetPosition({7.0f, 7.0f, 7.0f});
        follower->SetEulerAngles({10.0f, 0.0f, 0.0f});
        auto* follow = follower->AddComponent<FollowTransform>();
        follow->m_TransformToFollow = followed;
        follow->m_UpdateLoopToUse = c.loop;
        SceneObject* mover = Make("Mover");
        mover->AddComponent<Mover>()->m_Target = followed;
        // Gets the first frame of each component out of the way. It already moves both objects, so
        // they are put back before the frame that is measured.
        Step(1); // first frames
        followed->SetPosition({0.0f, 0.0f, 0.0f});
        follower->SetPosition({7.0f, 7.0f, 7.0f});
        Step(1, c.delta);
        EXPECT_FLOAT_EQ(follower->GetPosition().x, c.expected) << static_cast<int>(c.loop) << " " << c.delta;
        // 7 means the follower was not touched, so the offset does not show in its y and z either.
        if (c.expected != 7.0f)
        {
            EXPECT_FLOAT_EQ(follower->GetPosition().y, 2.0f); // the default offset, in world space
            EXPECT_FLOAT_EQ(follower->GetPosition().z, 0.0f);
        }
        EXPECT_TRUE(SameRotation(follower->GetRotation(), FromEuler({10.0f, 0.0f, 0.0f})));
        world.Destroy(followed);
        world.Destroy(follower);
        world.Destroy(mover);
        // Runs a frame after the removals, so nothing of this case is left to act in the next one.
        Step(1, 0.0f);
    }
}

TEST_F(TransformHelpersTest, BillboardCopiesTheCameraAnglesItDoesNotIgnore)
{
    SceneObject* camera = MakeMainCamera();
    camera->SetEulerAngles({10.0f, 20.0f, 30.0f});
    SceneObject* sign = Make("Sign");
    sign->SetEulerAngles({5.0f, 0.0f, 0.0f});
    auto* billboard = sign->AddComponent<Billboard>();
    // Only the x angle is ignored: the sign keeps its own 5 degrees there and takes 20 and 30 from
    // the camera, which gives (5, 20, 30).
    billboard->m_IgnoreXAxis = true;
    Step(2);
    // The test never assigns the camera; the billboard found the main camera by itself.
    EXPECT_EQ(billboard->m_Camera.Get(), camera->GetComponent<Camera>());
    EXPECT_TRUE(SameRotation(sign->GetRotation(), FromEuler({5.0f, 20.0f, 30.0f})));

    billboard->m_IgnoreXAxis = false;
    Step(1);
    EXPECT_TRUE(SameRotation(sign->GetRotation(), camera->GetRotation()));
    // Its camera gone, it stays as it is.
    world.Destroy(camera);
    Step(1);
    // Turned by hand after the camera is gone. If the billboard still applied remembered angles,
    // the next frame would undo this.
    sign->SetEulerAngles({0.0f, 0.0f, 0.0f});
    Step(1);
    EXPECT_TRUE(SameRotation(sign->GetRotation(), IdentityRotation()));
}

TEST_F(TransformHelpersTest, TransformHelperSetsZRotationAndUniformScale)
{
    SceneObject* o = Make("Dial");
    o->SetLocalRotation(FromEuler({40.0f, 50.0f, 60.0f}));
    auto* helper = o->AddComponent<TransformHelper>();
    // Replaces the whole local rotation: the earlier 40 and 50 degrees on x and y become 0 and are
    // not kept.
    helper->SetLocalZRotation(30.0f);
    EXPECT_TRUE(SameRotation(o->GetLocalRotation(), FromEuler({0.0f, 0.0f, 30.0f})));
    helper->SetLocalScale(2.5f);
    EXPECT_TRUE(Near(o->GetLocalScale(), {2.5f, 2.5f, 2.5f}));
}

TEST_F(TransformHelpersTest, ColliderHelperRelaysEnterStayExitAndOverlapListenerEnterOnly)
{
    SceneObject* gate = Volume("Gate");
    auto* helper = gate->AddComponent<ColliderHelper>();
    // Added after the ColliderHelper on the same object, and the expected list has its call second
    // for the same contact.
    auto* overlap = gate->AddComponent<OverlapListener>();
    Heard heard;
    helper->m_OnVolumeEnter.AddListener<&Heard::Enter>(&heard);
    helper->m_OnVolumeStay.AddListener<&Heard::Stay>(&heard);
    helper->m_OnVolumeExit.AddListener<&Heard::Exit>(&heard);
    overlap->m_OnOverlapEvent.AddListener<&Heard::Overlap>(&heard);
    Ball("Ball");
    // The ball (0.1) touches the unit box from x = -0.6 to 0.6: after steps 10 .. 21.
    Step(30, kStep);
    std::vector<std::string> expected{"enter Ball", "overlap Ball"};
    // Step 10 brings the ball to -0.55 and gives the enter, steps 11 to 21 give the 11 stays, and
    // step 22 at 0.65 gives the exit. The overlap listener adds nothing after the enter.
    expected.insert(expected.end(), 11, "stay Ball");
    expected.push_back("exit Ball");
    EXPECT_EQ(heard.calls, expected);
}

TEST_F(TransformHelpersTest, Trigger2DEventsAndCollisionHooksCarryRealContacts)
{
    SceneObject* area = Make("Area");
    area->AddComponent<BoxCollider2D>()->m_IsTrigger = true;
    auto* events = area->AddComponent<Corvane::Physics::Trigger2DEvents>();
    SceneObject* puck = Make("Puck");
    puck->SetPosition({-1.5f, 0.0f, 0.0f});
    // The puck carries a 2D and a 3D collider driven by one body. The area is 2D and the wall is
    // 3D, so it crosses the first without being stopped and hits the second.
    puck->AddComponent<CircleCollider2D>()->m_Radius = 0.1f;
    auto* body = puck->AddComponent<Rigidbody>();
    // With gravity on, the puck would fall away from the line that leads through the area to the
    // wall.
    body->m_UseGravity = false;
    body->m_Velocity = {5.0f, 0.0f, 0.0f};
    Heard heard;
    events->m_OnTriggerEnter.AddListener<&Heard::Enter2D>(&heard);
    events->m_OnTriggerExit.AddListener<&Heard::Exit2D>(&heard);

    SceneObject* wall = Make("Wall");
    wall->SetPosition({3.0f, 0.0f, 0.0f});
    wall->AddComponent<BoxCollider>();
    auto* relay = wall->AddComponent<CollisionRelay>();
    relay->m_OnCollision.AddListener<&Heard::Hit>(&heard);
    puck->AddComponent<SphereCollider>()->m_Radius = 0.1f;

    // The wall's face is at 2.5, so a puck of radius 0.1 stops at 2.4. That is 3.9 units or about
    // 39 steps away, and the rest show that resting against the wall gives no second enter.
    Step(60, kStep);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter2D Puck", "exit2D Puck", "hit Puck"}));
    // The relay sits on the wall, so the collision names the body of the other side, the puck.
    EXPECT_EQ(heard.collision.rigidbody, body);
    EXPECT_TRUE(Near(heard.collision.normal, {1.0f, 0.0f, 0.0f})); // from the puck towards the wall
    EXPECT_NEAR(heard.collision.relativeVelocity.x, -5.0f, 1e-4f); // the wall's, relative to the puck
    EXPECT_NEAR(body->m_Velocity.x, 0.0f, 1e-4f);                  // stopped at the wall
    EXPECT_NEAR(puck->GetPosition().x, 2.4f, 1e-3f);
}

TEST_F(TransformHelpersTest, RigidbodyExtensionsSwitchContactsOffAndOn)
{
    auto* gate = Volume("Gate")->AddComponent<ColliderHelper>();
    Heard heard;
    gate->m_OnVolumeEnter.AddListener<&Heard::Enter>(&heard);
    gate->m_OnVolumeExit.AddListener<&Heard::Exit>(&heard);
    Rigidbody* ball = Ball("Ball");
    auto* extensions = world.Assets().Create<RigidbodyExtensions>("Bodies");
    extensions->DisableCollisionDetection(ball);
    // Null is accepted and does nothing.
    extensions->DisableCollisionDetection(nullptr);
    // The body keeps moving while its contacts are off, so the ball gets inside the volume without
    // an event.
    Step(15, kStep); // at x = 0, inside, unheard
    EXPECT_TRUE(heard.calls.empty());
    extensions->EnableCollisionDetection(ball);
    // Switching contacts on inside the volume counts as an enter on the next step, although no
    // edge was crossed.
    Step(1, kStep);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter Ball"}));
    extensions->DisableCollisionDetection(ball);
    // The reverse holds too: after 17 steps the ball is at about 0.15, still inside, yet switching
    // contacts off gives an exit.
    Step(1, kStep);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter Ball", "exit Ball"}));
}

TEST_F(TransformHelpersTest, RenderTextureHelperClearsItsTextureAndRestoresTheActiveTarget)
{
    auto* own = world.Assets().Create<RenderTexture>("Own");
    auto* other = world.Assets().Create<RenderTexture>("Other");
    auto* colour = world.Assets().Create<StaticColourData>("Red");
    colour->m_Value = {1.0f, 0.0f, 0.0f, 0.5f};
    auto* helper = Make("Clearer")->AddComponent<RenderTextureHelper>();
    helper->m_RenderTexture = own;

    // The active target is static state, so the helper has to put back what it found, be it
    // another texture or none. The cast gives both list elements the same type, which the loop
    // needs. The null pass comes last and leaves no target set.
    for (RenderTexture* active : {other, static_cast<RenderTexture*>(nullptr)})
    {
        RenderTexture::SetActive(active);
        helper->ClearToColour(colour);
        EXPECT_EQ(RenderTexture::GetActive(), active);
    }
    // One clear for each pass, all on the helper's own texture.
    EXPECT_EQ(own->GetClearCount(), 2u);
    EXPECT_EQ(own->GetLastClearColour(), (Colour{1.0f, 0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(other->GetClearCount(), 0u);
    helper->ClearToColour(nullptr); // no colour: nothing
    EXPECT_EQ(own->GetClearCount(), 2u);
}

TEST_F(TransformHelpersTest, DestroyAndPreviewRemoveWhatTheySay)
{
    SceneObject* doomed = Make("Doomed");
    Make("Child", doomed);
    auto* extension = world.Assets().Create<SceneObjectExtension>("Objects");
    extension->DestroySceneObject(doomed);
    extension->DestroySceneObject(nullptr);
    SceneObject* preview = Make("Preview");
    preview->AddComponent<PreviewObject>();
    // A Ref turns empty when its object is destroyed, so it can still be asked after the frames
    // below; the raw pointer cannot.
    const Ref<SceneObject> doomedRef(doomed);
    Step(2);
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(scene->FindObject("Doomed"), nullptr);
    // The preview component removes just itself. Its object stays in the scene and active.
    EXPECT_EQ(preview->GetComponent<PreviewObject>(), nullptr);
    EXPECT_TRUE(preview->IsActiveSelf());
}

TEST_F(TransformHelpersTest, CompassTable)
{
    // The diagonals use the square root of one half, about 0.7071, so their length is 1 like that
    // of the straight directions.
    const float d = std::sqrt(0.5f);
    const Vec3 expected[] = {{0, 1, 0},  {d, d, 0},   {1, 0, 0},  {d, -d, 0},
                             {0, -1, 0}, {-d, -d, 0}, {-1, 0, 0}, {-d, d, 0}};
    // The values run clockwise in turns of 45 degrees, from 0 at (0, 1, 0) through 2 at (1, 0, 0)
    // to 7 at (-d, d, 0).
    for (int i = 0; i < 8; ++i)
    {
        const Vec3 v = CardinalVectors::GetCardinalVector(static_cast<CardinalDirections>(i));
        EXPECT_TRUE(Near(v, expected[i], 1e-6f)) << i;
        EXPECT_NEAR(glm::length(v), 1.0f, 1e-6f) << i;
    }
    // The loop goes by number, so this ties one name to its direction: both parts negative and
    // equal, as in entry 5.
    const Vec3 sw = CardinalVectors::GetCardinalVector(CardinalDirections::SouthWest);
    EXPECT_LT(sw.x, 0.0f);
    EXPECT_FLOAT_EQ(sw.x, sw.y);
    // 8 is one past the last direction; it must throw instead of reading beyond the table.
    EXPECT_THROW(CardinalVectors::GetCardinalVector(static_cast<CardinalDirections>(8)), std::out_of_range);
}

} // namespace
