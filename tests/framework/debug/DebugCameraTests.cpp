/*
 * Drives the fly camera, the switch that puts it on the main camera, and the physics push, using
 * scripted mouse and key input. Input is booked by absolute frame number before the step that
 * plays it: the first Step(1) of a new world is frame 1, so a test that has stepped once books for
 * frame 2. With a wrong number the input would miss the step being checked. The cursor lock
 * belongs to the application and not to the world, so the fixture resets the application before
 * and after each test.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/debug/DebugFirstPersonCamera.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using PlatformTests::Near;
using PlatformTests::SameRotation;

namespace
{

class DebugCameraTest : public TestSupport::WorldFixture
{
protected:
    static constexpr float kMove = 2.0f * kDelta; // the default speed for one frame

    DebugCameraTest()
    {
        Application::Reset();
        auto source = std::make_unique<ScriptedInput>();
        // Borrowed: the world's input owns the source after the move below.
        input = source.get();
        world.GetInput().SetSource(std::move(source));
    }
    ~DebugCameraTest() override { Application::Reset(); }

    // A fly camera on a camera standing at `position`, turned by `euler`.
    DebugFirstPersonCamera* Fly(Vec3 position = Vec3(0.0f), Vec3 euler = Vec3(0.0f))
    {
        // Enabled only once m_Camera is set, so the component has its camera on its first frame.
        SceneObject* o = MakeInactive("Camera");
        o->SetPosition(position);
        o->SetEulerAngles(euler);
        auto* fly = o->AddComponent<DebugFirstPersonCamera>();
        fly->m_Camera = o->AddComponent<Camera>();
        o->SetActive(true);
        return fly;
    }
    // Keeps the keys down for exactly one frame, which gives one frame of movement: Hold(2, {W})
    // presses on frame 2 and releases on frame 3.
    void Hold(std::uint64_t frame, std::initializer_list<KeyCode> keys)
    {
        for (KeyCode key : keys)
        {
            input->PressKey(frame, key);
            input->ReleaseKey(frame + 1, key);
        }
    }
    Vec3 PositionOf(DebugFirstPersonCamera* fly) { return fly->GetObject().GetPosition(); }

    ScriptedInput* input = nullptr;
};

TEST_F(DebugCameraTest, FirstFrameLocksTheCursorAndLevelsTheCamera)
{
    DebugFirstPersonCamera* fly = Fly({1.0f, 2.0f, 3.0f}, {20.0f, 50.0f, 10.0f});
    EXPECT_EQ(Application::GetCursorLockMode(), CursorLockMode::None);
    Step(2);
    EXPECT_EQ(Application::GetCursorLockMode(), CursorLockMode::Locked);
    // The yaw of 50 is dropped along with the pitch and roll; only the position survives.
    EXPECT_TRUE(SameRotation(fly->GetObject().GetRotation(), IdentityRotation()));
    EXPECT_TRUE(Near(PositionOf(fly), {1.0f, 2.0f, 3.0f}));
}

TEST_F(DebugCameraTest, MouseTurnsWithoutFrameTimeAndPitchStopsAtNinety)
{
    DebugFirstPersonCamera* fly = Fly();
    Step(1);
    // Each unit of mouse movement turns by 2 degrees, whatever the frame time: 10 gives a yaw of
    // 20, and 5 up gives a pitch of -10.
    input->MoveMouse(2, {10.0f, 5.0f}); // right and up
    Step(1);
    EXPECT_FLOAT_EQ(fly->m_YRotation, 20.0f);
    EXPECT_FLOAT_EQ(fly->m_XRotation, -10.0f); // up is a smaller pitch
    EXPECT_TRUE(SameRotation(fly->GetObject().GetRotation(), FromEuler({-10.0f, 20.0f, 0.0f})));
    // Looking up tilts the forward axis up.
    EXPECT_GT(fly->GetObject().GetForward().y, 0.0f);
    // Unlimited, the pitch would be -10 - 2000 = -2010. The stored value itself is held at -90, so
    // the next movement counts from there.
    input->MoveMouse(3, {0.0f, 1000.0f});
    Step(1);
    EXPECT_FLOAT_EQ(fly->m_XRotation, -90.0f);
    input->MoveMouse(4, {0.0f, -5000.0f});
    Step(1);
    EXPECT_FLOAT_EQ(fly->m_XRotation, 90.0f);
}

TEST_F(DebugCameraTest, KeysMoveLevelOneDirectionAFrameInTheirOrder)
{
    struct Case
    {
        std::vector<KeyCode> keys;
        Vec3 direction;
    };
    // The mixed cases fix the priority W, S, A, D: the first key held decides alone, and opposite
    // keys do not cancel out.
    const Case cases[] = {
        {{KeyCode::W}, kForward},
        {{KeyCode::S}, -kForward},
        {{KeyCode::A}, -kRight},
        {{KeyCode::D}, kRight},
        {{KeyCode::W, KeyCode::D}, kForward},
        {{KeyCode::A, KeyCode::D}, -kRight},
        {{KeyCode::S, KeyCode::A}, -kForward},
        {{KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D}, kForward},
    };
    std::uint64_t frame = world.Time().frameCount;
    for (const Case& c : cases)
    {
        DebugFirstPersonCamera* fly = Fly();
        // Turned right and looking down: movement stays level along the turned axes.
        input->MoveMouse(frame + 1, {45.0f, -10.0f});
        Step(1);
        for (KeyCode key : c.keys)
        {
            input->PressKey(frame + 2, key);
            input->ReleaseKey(frame + 3, key);
        }
        const Vec3 before = PositionOf(fly);
        Step(1);
        // Dividing by one frame's distance must leave a vector of length 1. With a pitch of 20,
        // forward is only about 0.94 long once flattened, so it has to be brought back to full
        // length.
        const Vec3 moved = (PositionOf(fly) - before) / kMove;
        EXPECT_TRUE(Near(moved, FromEuler({0.0f, 90.0f, 0.0f}) * c.direction)) << c.keys.size();
        EXPECT_FLOAT_EQ(PositionOf(fly).y, 0.0f);
        world.Destroy(&fly->GetObject());
        // This step is the frame on which the keys are released, so the next case starts with none
        // held and a camera of its own.
        Step(1);
        frame = world.Time().frameCount;
    }
}

TEST_F(DebugCameraTest, StraightDownNeitherWNorSMovesButADoes)
{
    DebugFirstPersonCamera* fly = Fly();
    input->MoveMouse(1, {0.0f, -45.0f}); // pitch 90: straight down
    Step(1);
    // Looking straight down, the forward axis has no level part left, so W and S have no direction
    // to move in.
    Hold(2, {KeyCode::W});
    Step(1);
    Hold(3, {KeyCode::S});
    Step(1);
    EXPECT_TRUE(Near(PositionOf(fly), Vec3(0.0f)));
    // The right axis stays level at any pitch, so moving sideways still works.
    Hold(4, {KeyCode::A});
    Step(1);
    EXPECT_TRUE(Near(PositionOf(fly), -kRight * kMove));
}

TEST_F(DebugCameraTest, NoCameraNoMovement)
{
    SceneObject* o = Make("Empty");
    o->AddComponent<DebugFirstPersonCamera>();
    Hold(1, {KeyCode::W});
    Step(2);
    EXPECT_TRUE(Near(o->GetPosition(), Vec3(0.0f)));
}

TEST_F(DebugCameraTest, PushGivesOneImpulseAndNothingWithoutABody)
{
    SceneObject* o = Make("Crate");
    auto* body = o->AddComponent<Rigidbody>();
    body->SetMass(2.0f);
    // Without gravity the velocity comes from the push alone.
    body->m_UseGravity = false;
    auto* push = Make("Push")->AddComponent<DebugPhysicsPush>();
    push->m_Direction = {0.0f, 1.0f, 0.0f};
    push->m_Force = 4.0f;
    push->DebugPush(); // no body: nothing
    push->m_RigidbodyToAffect = body;
    push->DebugPush();
    // The impulse is divided by the mass, 4 / 2 = 2, and changes the velocity at once, before any
    // step.
    EXPECT_TRUE(Near(body->m_Velocity, {0.0f, 2.0f, 0.0f}));
    push->m_Force = 0.0f;
    push->DebugPush();
    EXPECT_TRUE(Near(body->m_Velocity, {0.0f, 2.0f, 0.0f}));
    Step(1, 0.02f);
    // 2 units a second for 0.02 s.
    EXPECT_NEAR(o->GetPosition().y, 0.04f, 1e-5f);
}

TEST_F(DebugCameraTest, SwitchFliesTheMainCameraAndPutsItBack)
{
    // Toggle returns whether the fly camera is on afterwards, so failing to start also gives
    // false.
    EXPECT_FALSE(DebugCameraSwitch::Toggle(world)); // no main camera yet
    SceneObject* head = MakeMainCamera({0.0f, 1.6f, 0.0f});
    head->SetEulerAngles({5.0f, 30.0f, 0.0f});
    Step(1);
    ASSERT_TRUE(DebugCameraSwitch::Toggle(world));
    EXPECT_TRUE(DebugCameraSwitch::IsOn());
    const std::uint64_t next = world.Time().frameCount + 1;
    // The first flying frame levels the camera, so the key is held on the second.
    Hold(next + 1, {KeyCode::W});
    Step(2);
    EXPECT_EQ(Application::GetCursorLockMode(), CursorLockMode::Locked);
    // The movement is purely along z, because the head's yaw of 30 was levelled away when flying
    // began.
    EXPECT_TRUE(Near(head->GetPosition(), {0.0f, 1.6f, kMove}));

    // Turning it off restores the cursor, position and rotation within the call itself, with no
    // step needed.
    EXPECT_FALSE(DebugCameraSwitch::Toggle(world));
    EXPECT_FALSE(DebugCameraSwitch::IsOn());
    EXPECT_EQ(Application::GetCursorLockMode(), CursorLockMode::None);
    EXPECT_TRUE(Near(head->GetPosition(), {0.0f, 1.6f, 0.0f}));
    EXPECT_TRUE(SameRotation(head->GetRotation(), FromEuler({5.0f, 30.0f, 0.0f})));
    // The component is checked only after a step, which gives its removal a frame to take effect.
    Step(1);
    EXPECT_EQ(head->GetComponent<DebugFirstPersonCamera>(), nullptr);
}

} // namespace
