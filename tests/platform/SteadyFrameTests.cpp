/*
 * Checks that a world in steady use makes no heap allocation per frame. It sets up input, a
 * camera, colliders, widgets, a routine and a held scene load, lets them settle for some frames,
 * and then counts allocations over 120 more. The closing counters prove that the work really ran.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Json.h"
#include "platform/render/Camera.h"
#include "platform/scene/FrameRoutine.h"
#include "platform/ui/Widgets.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// Touches the per-frame facilities a lesson component uses: time, input, the main camera and
// a ray cast.
class BusyComponent final : public SceneComponent
{
public:
    int m_Hits = 0;
    int m_Steps = 0;

protected:
    void OnPhysicsStep() override { ++m_Steps; }
    void OnFrame() override
    {
        Camera* camera = Camera::GetMain(&GetWorld());
        RaycastHit hit;
        if (camera && Physics::Raycast(GetWorld(), Ray{camera->GetPosition(), camera->GetForward()}, hit))
        {
            ++m_Hits;
        }
        if (GetWorld().GetInput().GetKeyDown(KeyCode::Space))
        {
            ++m_Hits;
        }
    }
};

// Each round waits for the next frame and then at least 0.05 seconds. The counter is held by
// reference, so it must outlive the routine.
FrameRoutine Ticker(int& ticks)
{
    for (;;)
    {
        co_await NextFrame{};
        ++ticks;
        co_await WaitForSeconds{0.05f};
    }
}

using SteadyFrameTest = TestSupport::WorldFixture;

TEST_F(SteadyFrameTest, ASteadyFrameAllocatesNothing)
{
    auto source = std::make_unique<ScriptedInput>();
    // Taps fall on frames 1, 8, 15 and so on up to 197, so input keeps arriving throughout the
    // measured frames.
    for (std::uint64_t f = 1; f < 200; f += 7)
    {
        source->TapKey(f, KeyCode::Space);
        source->MoveMouse(f, {1, 1});
    }
    world.GetInput().SetSource(std::move(source));
    MakeMainCamera();
    Make("Target")->AddComponent<BoxCollider>()->GetObject().SetPosition({0, 0, 5});
    Make("Sphere")->AddComponent<SphereCollider>()->GetObject().SetPosition({3, 0, 5});
    auto* busy = Make("Busy")->AddComponent<BusyComponent>();
    for (int i = 0; i < 20; ++i)
    {
        Make("Widget")->AddComponent<Image>();
    }
    int ticks = 0;
    busy->StartRoutine(Ticker(ticks));
    world.Scenes().RegisterSceneSource(
        "Held", [] { return Json::parse(R"({"objects": [{"name": "Waiting"}]})"); }, "held.scene.json");
    AsyncHandle held = world.Scenes().LoadSceneAsync("Held");
    held->SetAllowSceneActivation(false); // a load waiting for activation is polled every frame
    Step(10);                             // warm up
    ASSERT_EQ(held->GetProgress(), 0.9f);

    // Created only after the warm-up, so first-time allocations are not counted.
    TestSupport::AllocationCounter counter;
    Step(120);
    EXPECT_EQ(counter.Count(), 0u);
    // The 29 taps alone could not reach 100, so the ray must be hitting as well.
    EXPECT_GT(busy->m_Hits, 100);
    EXPECT_GT(busy->m_Steps, 50);
    EXPECT_GT(ticks, 20);
    EXPECT_FALSE(held->IsDone());
}

} // namespace
