/*
 * Drives the physics step with a fixed frame time and checks what comes out of it: contact calls,
 * velocities, positions and allocations. The helpers build trigger boxes without a body and balls
 * with one, and StepPhysics advances the fixture's world. During a step the world calls the
 * listeners, where ContactRecorder stores the calls as strings, and Runs folds long stretches of
 * stays into one entry. Recorders have to be attached before the step whose calls a test wants to
 * see. Most expected counts follow from speed times step length, so changing the step or a ball's
 * size shifts them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using PlatformTests::Near;

namespace
{

// Writes every contact call it hears as "<call> <other object>".
class ContactRecorder final : public SceneComponent, public ContactListener
{
public:
    // Kept in the order heard, so a comparison checks the sequence of calls as well as their
    // number.
    std::vector<std::string> calls;
    // Grows only with the collision calls. Trigger calls add to `calls` alone, so an index into
    // one list fits the other only when no trigger call was heard.
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(const Collision& c) override { NoteCollision("hit", c); }
    void OnCollisionStay(const Collision& c) override { NoteCollision("touch", c); }
    void OnCollisionExit(const Collision& c) override { NoteCollision("leave", c); }
    void OnTriggerEnter2D(Collider2D& other) override { Note("enter2D", other); }
    void OnTriggerStay2D(Collider2D& other) override { Note("stay2D", other); }
    void OnTriggerExit2D(Collider2D& other) override { Note("exit2D", other); }

    // The calls with repeated neighbours merged: "stay x3".
    std::vector<std::string> Runs() const
    {
        // The calls {"enter Ball", "stay Ball", "stay Ball", "exit Ball"} become {"enter Ball",
        // "stay Ball x2", "exit Ball"}. A run of one gets no count, and no calls give an empty
        // list.
        std::vector<std::string> runs;
        std::size_t i = 0;
        while (i < calls.size())
        {
            std::size_t j = i;
            // Starting j at i makes the first comparison succeed, so j ends at least one past i
            // and the outer loop moves on.
            while (j < calls.size() && calls[j] == calls[i])
            {
                ++j;
            }
            runs.push_back(j - i == 1 ? calls[i] : calls[i] + " x" + std::to_string(j - i));
            i = j;
        }
        return runs;
    }

private:
    // Takes the common base so that 2D and 3D colliders share one path. The name is copied into
    // the string during the call, so the entry stays readable after the other object is destroyed.
    void Note(const char* call, SceneComponent& other)
    {
        calls.push_back(std::string(call) + " " + other.GetObject().GetName());
    }
    void NoteCollision(const char* call, const Collision& c)
    {
        // Needs c.collider to be set, as it is dereferenced to get the other object's name.
        Note(call, *c.collider);
        collisions.push_back(c);
    }
};

class PhysicsSimulationTest : public TestSupport::WorldFixture
{
protected:
    // At 5 units a second a ball moves 5 * 0.02 = 0.1 a step, the basis of the step counts
    // expected below.
    static constexpr float kStep = 0.02f; // one physics step a frame

    // Gravity is set through a static call. gtest builds a new fixture for each test, so the value
    // is put back before every test body, whatever an earlier test left.
    PhysicsSimulationTest() { PhysicsWorld::SetGravity({0.0f, -9.81f, 0.0f}); }

    void StepPhysics(int steps = 1) { Step(steps, kStep); }

    // The box gets no Rigidbody, so a contact with it depends on the body of the other object. The
    // object is returned rather than the collider so that callers can turn it or attach a
    // recorder.
    SceneObject* Volume(const char* name, Vec3 position, Vec3 size)
    {
        SceneObject* o = Make(name);
        o->SetPosition(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->m_Size = size;
        box->m_IsTrigger = true;
        return o;
    }

    // A ball without gravity moving at `velocity`.
    Rigidbody* Ball(const char* name, Vec3 position, Vec3 velocity, float radius = 0.25f)
    {
        SceneObject* o = Make(name);
        o->SetPosition(position);
        // Not a trigger: two balls that overlap push each other apart, while a ball inside a
        // Volume passes through and raises trigger calls.
        o->AddComponent<SphereCollider>()->m_Radius = radius;
        auto* body = o->AddComponent<Rigidbody>();
        // Without gravity the path is a straight line, so after n steps the position is simply
        // start + velocity * 0.02 * n.
        body->m_UseGravity = false;
        body->m_Velocity = velocity;
        return body;
    }
};

TEST_F(PhysicsSimulationTest, BodyPassingThroughVolumeEntersStaysAndExitsOnBothSides)
{
    SceneObject* gate = Volume("Gate", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    auto* gateCalls = gate->AddComponent<ContactRecorder>();
    Rigidbody* ball = Ball("Ball", {-2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    auto* ballCalls = ball->GetObject().AddComponent<ContactRecorder>();

    // 0.1 a step: the ball (radius 0.25) touches the unit box from x = -0.75 to 0.75, that is
    // after steps 13 .. 27.
    StepPhysics(40);
    // Steps 13 to 27 are 15 touching steps: the first is the enter, the other 14 are stays, and
    // the exit comes with step 28.
    EXPECT_EQ(gateCalls->Runs(), (std::vector<std::string>{"enter Ball", "stay Ball x14", "exit Ball"}));
    EXPECT_EQ(ballCalls->Runs(), (std::vector<std::string>{"enter Gate", "stay Gate x14", "exit Gate"}));
    // 40 steps of 0.1 from x = -2 end at x = 2; a trigger must not slow the ball.
    EXPECT_TRUE(Near(ball->GetObject().GetPosition(), {2.0f, 0.0f, 0.0f}, 1e-3f));
}

TEST_F(PhysicsSimulationTest, ContactsNeedABodyThatDetectsCollisions)
{
    // Two static volumes overlapping: no body, no contact.
    auto* a = Volume("A", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f})->AddComponent<ContactRecorder>();
    // Spans x = 0 to 1 while A spans -0.5 to 0.5, so the two share half their width in every step.
    Volume("B", {0.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    // A body with its detection off passes through unheard.
    Rigidbody* ghost = Ball("Ghost", {-2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    // The path is the one that gives 15 touching steps in the test above, so the silence comes
    // from this switch and not from a miss.
    ghost->SetDetectCollisions(false);
    StepPhysics(40);
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(a->calls.empty()) << a->calls.front();
}

TEST_F(PhysicsSimulationTest, ContactEndsWithAnExitWhenDetectionGoesOffOrTheColliderIsDisabled)
{
    auto* gate = Volume("Gate", {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f})->AddComponent<ContactRecorder>();
    Rigidbody* ball = Ball("Ball", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // Two steps give one enter and one stay. The ball rests at the centre of the gate, so only the
    // switches below can end the contact.
    StepPhysics(2);
    ball->SetDetectCollisions(false);
    // The first of these steps brings the exit; the second would show an exit sent twice.
    StepPhysics(2);
    ball->SetDetectCollisions(true);
    // Detection coming back counts as a new contact, so the gate hears an enter and not a stay.
    StepPhysics(1);
    ball->GetObject().GetComponent<SphereCollider>()->SetEnabled(false);
    StepPhysics(2);
    EXPECT_EQ(gate->Runs(),
              (std::vector<std::string>{"enter Ball", "stay Ball", "exit Ball", "enter Ball", "exit Ball"}));
}

TEST_F(PhysicsSimulationTest, ColliderBeingDestroyedExitsButOneAlreadyGoneIsNeverNamed)
{
    auto* gate = Volume("Gate", {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f})->AddComponent<ContactRecorder>();
    Rigidbody* ball = Ball("Ball", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // The centres are 0.6 apart and the radii add up to 0.5, so the balls do not touch each other,
    // yet both lie inside the gate, which reaches 1 each way.
    Rigidbody* other = Ball("Other", {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 0.0f});
    StepPhysics(1);
    // Still there during the next step (it goes at the end of the frame): it exits.
    world.Destroy(&ball->GetObject());
    StepPhysics(1);
    // Gone before the next step (a frame without a physics step): nothing names it.
    world.Destroy(&other->GetObject());
    // A frame of zero length lets the pending destruction happen without running a physics step.
    Step(1, 0.0f);
    StepPhysics(2);
    // The first step gives both enters and the second gives "exit Ball" and "stay Other". The last
    // two steps add nothing, not even an exit for Other.
    EXPECT_EQ(gate->calls,
              (std::vector<std::string>{"enter Ball", "enter Other", "exit Ball", "stay Other"}));
}

TEST_F(PhysicsSimulationTest, ImpulseChangesVelocityByImpulseOverMass)
{
    Rigidbody* body = Ball("Body", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    // With a mass other than 1, Impulse and VelocityChange give different results for the same
    // vector.
    body->SetMass(2.0f);
    // (4, 0, -2) / 2 = (2, 0, -1), added to the starting (1, 0, 0) at once, without a step.
    body->AddForce({4.0f, 0.0f, -2.0f}, ForceMode::Impulse);
    EXPECT_TRUE(Near(body->m_Velocity, {3.0f, 0.0f, -1.0f}));
    // Mass plays no part in this mode: the full 1 is added, not 0.5.
    body->AddForce({1.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    EXPECT_TRUE(Near(body->m_Velocity, {4.0f, 0.0f, -1.0f}));
    // A force acts over the next step: 10 N on 2 kg for 0.02 s adds 0.1.
    body->AddForce({0.0f, 10.0f, 0.0f}, ForceMode::Force);
    EXPECT_TRUE(Near(body->m_Velocity, {4.0f, 0.0f, -1.0f}));
    StepPhysics(1);
    EXPECT_TRUE(Near(body->m_Velocity, {4.0f, 0.1f, -1.0f}));
    // A second step shows that the stored force was cleared; otherwise y would reach 0.2.
    StepPhysics(1);
    EXPECT_TRUE(Near(body->m_Velocity, {4.0f, 0.1f, -1.0f})); // spent
    // A kinematic body takes no push.
    body->m_IsKinematic = true;
    body->AddForce({100.0f, 0.0f, 0.0f}, ForceMode::Impulse);
    EXPECT_TRUE(Near(body->m_Velocity, {4.0f, 0.1f, -1.0f}));
}

TEST_F(PhysicsSimulationTest, GravityIntegratesStepByStep)
{
    SceneObject* o = Make("Falling");
    o->SetPosition({0.0f, 10.0f, 0.0f});
    // With no collider on the object nothing can stop the fall, so gravity alone decides the
    // result.
    auto* body = o->AddComponent<Rigidbody>();
    StepPhysics(50); // one second
    // Semi-implicit Euler: v_n = g n dt, y_n = y_0 + g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(body->m_Velocity.y, -9.81f, 1e-3f);
    // The drop is 9.81 * 0.0004 * 1275 = 5.003. Moving before updating the velocity would give
    // 9.81 * 0.0004 * 1225 = 4.807, far outside the tolerance, so this pins the order of the two
    // updates.
    EXPECT_NEAR(o->GetPosition().y, 10.0f - 9.81f * kStep * kStep * 50.0f * 51.0f / 2.0f, 1e-3f);

    // No gravity, no fall; drag slows a moving body.
    body->m_UseGravity = false;
    // Also clears the fall speed of about -9.81, which the check on y relies on.
    body->m_Velocity = {1.0f, 0.0f, 0.0f};
    body->m_Drag = 1.0f;
    StepPhysics(1);
    // Drag divides by 1 + drag * dt, giving 0.98039. Multiplying by 1 - drag * dt would give 0.98,
    // which the tolerance of 1e-5 tells apart.
    EXPECT_NEAR(body->m_Velocity.x, 1.0f / 1.02f, 1e-5f);
    EXPECT_NEAR(body->m_Velocity.y, 0.0f, 1e-6f);
}

TEST_F(PhysicsSimulationTest, FallingBodyLandsOnFloorUnlessItsCollisionsAreOff)
{
    SceneObject* floor = Make("Floor");
    // Not a trigger, so contacts arrive as hit, touch and leave, and the ball is held up.
    floor->AddComponent<BoxCollider>()->m_Size = {10.0f, 1.0f, 10.0f}; // top at y = 0.5
    auto* floorCalls = floor->AddComponent<ContactRecorder>();
    SceneObject* ball = Make("Ball");
    ball->SetPosition({0.0f, 2.0f, 0.0f});
    ball->AddComponent<SphereCollider>()->m_Radius = 0.5f;
    auto* body = ball->AddComponent<Rigidbody>();
    auto* ballCalls = ball->AddComponent<ContactRecorder>();

    // Two seconds are ample: falling 1 unit, from y = 2 to the resting height 0.5 + 0.5 = 1, takes
    // under half a second.
    StepPhysics(100);
    EXPECT_NEAR(ball->GetPosition().y, 1.0f, 0.01f); // resting on the top
    // One step of gravity adds 9.81 * 0.02 = 0.196, so the tolerance leaves room for a single
    // step's worth of fall speed.
    EXPECT_NEAR(body->m_Velocity.y, 0.0f, 0.25f);
    ASSERT_FALSE(ballCalls->calls.empty());
    EXPECT_EQ(ballCalls->calls.front(), "hit Floor");
    EXPECT_EQ(floorCalls->calls.front(), "hit Ball");
    const Collision& first = ballCalls->collisions.front();
    EXPECT_TRUE(Near(first.normal, {0.0f, 1.0f, 0.0f})); // from the floor towards the ball
    EXPECT_EQ(first.rigidbody, nullptr);                 // the floor is static
    // Free fall over 1 unit ends at about sqrt(2 * 9.81) = 4.43.
    EXPECT_LT(first.relativeVelocity.y, -4.0f);          // it came down fast
    EXPECT_EQ(floorCalls->collisions.front().rigidbody, body);
    // rfind from position 0 returns 0 only for a matching prefix, so the run passes with any
    // count. Being the last run, it shows the contact still held when the steps ended.
    EXPECT_EQ(ballCalls->Runs().back().rfind("touch Floor", 0), 0u);

    // Switched off, it falls through the floor, and the contact ends.
    body->SetDetectCollisions(false);
    // 30 steps drop it by 9.81 * 0.0004 * 465 = 1.82, from about 1 to about -0.82.
    StepPhysics(30);
    EXPECT_LT(ball->GetPosition().y, -0.5f);
    EXPECT_EQ(ballCalls->calls.back(), "leave Floor");
}

TEST_F(PhysicsSimulationTest, TwoBodiesShareThePushByMass)
{
    // The centres start 0.8 apart while the radii add up to 1, so the balls overlap from the first
    // step.
    Rigidbody* light = Ball("Light", {-0.4f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.5f);
    Rigidbody* heavy = Ball("Heavy", {0.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f);
    heavy->SetMass(3.0f);
    StepPhysics(1);
    // Approach speed 1 is taken away in inverse proportion to the masses (perfectly inelastic).
    EXPECT_NEAR(light->m_Velocity.x, 0.25f, 1e-4f);
    EXPECT_NEAR(heavy->m_Velocity.x, 0.25f, 1e-4f);
    const float gap = heavy->GetObject().GetPosition().x - light->GetObject().GetPosition().x;
    // The whole overlap is removed within one step, leaving the balls exactly touching.
    EXPECT_NEAR(gap, 1.0f, 1e-4f);
}

TEST_F(PhysicsSimulationTest, RotatedAndScaledBoxesOverlapAsTheyStand)
{
    // A thin box along x turned 45 degrees about y lies along (1, 0, -1): it reaches
    // (0.6, 0, -0.6) but not (0.6, 0, 0.6), and an axis-aligned box would reach neither.
    SceneObject* bar = Volume("Bar", {0.0f, 0.0f, 0.0f}, {2.0f, 0.2f, 0.2f});
    bar->SetEulerAngles({0.0f, 45.0f, 0.0f});
    auto* calls = bar->AddComponent<ContactRecorder>();
    SceneObject* probe = Make("Probe");
    probe->SetPosition({0.6f, 0.0f, 0.6f});
    probe->SetLocalScale({0.1f, 0.1f, 0.1f});
    probe->AddComponent<BoxCollider>();
    // The bar has no body, so the probe must bring one for a contact to be reported.
    probe->AddComponent<Rigidbody>()->m_UseGravity = false;
    StepPhysics(1);
    EXPECT_TRUE(calls->calls.empty()) << calls->calls.front();
    // This point lies 0.6 * sqrt(2) = 0.85 from the centre along the bar, inside its half length
    // of 1. The earlier point was as far away at right angles, where the bar reaches only 0.1.
    probe->SetPosition({0.6f, 0.0f, -0.6f});
    StepPhysics(1);
    ASSERT_EQ(calls->calls.size(), 1u);
    EXPECT_EQ(calls->calls.front(), "enter Probe");
}

TEST_F(PhysicsSimulationTest, BodyPassingThroughAreaIn2DEntersStaysAndExits)
{
    SceneObject* area = Make("Area");
    area->SetEulerAngles({0.0f, 0.0f, 45.0f}); // a diamond
    auto* box = area->AddComponent<BoxCollider2D>();
    box->m_IsTrigger = true;
    auto* areaCalls = area->AddComponent<ContactRecorder>();
    SceneObject* puck = Make("Puck");
    puck->SetPosition({-2.0f, 0.0f, 5.0f}); // z plays no part in 2D
    puck->AddComponent<CircleCollider2D>()->m_Radius = 0.1f;
    // The 2D colliders work with the same Rigidbody as the 3D ones.
    auto* body = puck->AddComponent<Rigidbody>();
    body->m_UseGravity = false;
    body->m_Velocity = {5.0f, 0.0f, 0.0f};
    auto* puckCalls = puck->AddComponent<ContactRecorder>();

    // The diamond reaches sqrt(1/2) along x: touching from x = -0.807 to 0.807, after steps
    // 12 .. 28.
    StepPhysics(40);
    // Steps 12 to 28 are 17 touching steps: one enter and 16 stays, with the exit in step 29.
    EXPECT_EQ(areaCalls->Runs(),
              (std::vector<std::string>{"enter2D Puck", "stay2D Puck x16", "exit2D Puck"}));
    EXPECT_EQ(puckCalls->Runs(),
              (std::vector<std::string>{"enter2D Area", "stay2D Area x16", "exit2D Area"}));
    // Overlaps can be asked directly, outside a step, and a box counts as overlapping itself.
    EXPECT_TRUE(box->Overlaps(*box));
}

TEST_F(PhysicsSimulationTest, SteadyStepWithContactsAllocatesNothing)
{
    // Gates 2 wide stand 3 apart, so each ball touches its own gate only. No recorder is attached,
    // since the strings it builds would be counted as allocations.
    for (int i = 0; i < 8; ++i)
    {
        Volume("Gate", {static_cast<float>(i) * 3.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
        Ball("Ball", {static_cast<float>(i) * 3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    }
    // The enters happen here, and buffers can grow to their working size, so the counted steps
    // hold nothing but stays.
    StepPhysics(3);
    const TestSupport::AllocationCounter counter;
    StepPhysics(10);
    EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(PhysicsSimulationTest, MassMustBeAboveZero)
{
    Rigidbody* body = Ball("Body", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // The exception has to come before the value is stored: the mass read next is still the
    // default 1.
    EXPECT_THROW(body->SetMass(0.0f), std::invalid_argument);
    EXPECT_FLOAT_EQ(body->m_Mass, 1.0f);
    // The file sets the field without calling SetMass, so the same rule has to hold on the loading
    // path too.
    const std::string error = TestSupport::SceneLoadError(
        world,
        R"({"objects": [{"id": "o", "components": [{"type": "Rigidbody", "fields": {"m_Mass": -1}}]}]})");
    EXPECT_NE(error.find("mass must be above 0"), std::string::npos) << error;
}

} // namespace

namespace
{

// Overrides a single call, so it throws when a contact starts and stays quiet in the steps after.
class Throwing final : public SceneComponent, public ContactListener
{
public:
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("no entry"); }
};

TEST_F(PhysicsSimulationTest, ListenerThatThrowsIsLoggedAndTheOthersStillHear)
{
    SceneObject* gate = Volume("Gate", {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    // Added before the recorder, so the throwing listener comes first on the object and the test
    // shows that the recorder after it is still called.
    gate->AddComponent<Throwing>();
    auto* calls = gate->AddComponent<ContactRecorder>();
    Ball("Ball", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    StepPhysics(1);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"enter Ball"}));
    // One step with one enter gives one log entry. The size is asserted because front() is called
    // next.
    ASSERT_EQ(log.Texts(LogLevel::Exception).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Exception).front().find("OnTriggerEnter: no entry"), std::string::npos);
}

} // namespace
