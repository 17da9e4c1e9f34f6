// Steady frames of trigger volumes with moving bodies and of the camera and transform helpers
// must not allocate. Measures, in one run, the time and allocations of a frame (one physics
// step each) with N volumes and N bodies going in and out of them, and with N followers and
// N billboards beside a fly camera and a possessed camera layer, against an idle frame of the
// same world without them, and prints the ratios.

#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/TransformHelpers.h"
#include "framework/debug/DebugFirstPersonCamera.h"
#include "platform/input/Input.h"
#include "platform/scene/World.h"

namespace
{
constexpr float kDelta = 0.02f; // one physics step a frame

// Turns its body back when it has gone 1.5 units from where it started along x.
class Shuttle final : public Platform::SceneComponent
{
public:
    Platform::Rigidbody* m_Body = nullptr;
    float m_Start = 0.0f;

protected:
    void OnPhysicsStep() override
    {
        const float x = GetObject().GetPosition().x - m_Start;
        if ((x > 1.5f && m_Body->m_Velocity.x > 0.0f) || (x < -1.5f && m_Body->m_Velocity.x < 0.0f))
        {
            m_Body->m_Velocity.x = -m_Body->m_Velocity.x;
        }
    }
};

struct Counter
{
    std::int64_t contacts = 0;
    void Heard(Platform::Collider*) { ++contacts; }
};

enum class Contents
{
    Idle,
    Triggers,
    CameraHelpers,
};

// A world with one scene holding `count` of the chosen things, stepped until every component
// has had its first frame and every body has been through its volume.
struct BenchWorld
{
    BenchWorld(Contents contents, int count)
    {
        TrussTrainer::RegisterAllTypes();
        Platform::Scene* scene = world.Scenes().CreateScene("Bench");
        world.GetInput().SetSource(std::make_unique<Platform::ScriptedInput>());
        for (int i = 0; i < count && contents == Contents::Triggers; ++i)
        {
            const float z = static_cast<float>(i) * 4.0f;
            Platform::SceneObject* volume = world.CreateObject("Volume", nullptr, scene);
            volume->SetPosition({0.0f, 0.0f, z});
            volume->AddComponent<Platform::BoxCollider>()->m_IsTrigger = true;
            auto* helper = volume->AddComponent<ColliderHelper>();
            helper->m_OnVolumeEnter.AddListener<&Counter::Heard>(&counter);
            helper->m_OnVolumeStay.AddListener<&Counter::Heard>(&counter);
            helper->m_OnVolumeExit.AddListener<&Counter::Heard>(&counter);
            Platform::SceneObject* ball = world.CreateObject("Ball", nullptr, scene);
            ball->SetPosition({-1.5f + 0.05f * static_cast<float>(i % 10), 0.0f, z});
            ball->AddComponent<Platform::SphereCollider>()->m_Radius = 0.2f;
            auto* body = ball->AddComponent<Platform::Rigidbody>();
            body->m_UseGravity = false;
            body->m_Velocity = {3.0f, 0.0f, 0.0f};
            auto* shuttle = ball->AddComponent<Shuttle>();
            shuttle->m_Body = body;
        }
        if (contents == Contents::CameraHelpers)
        {
            Platform::SceneObject* head = world.CreateObject("Head", nullptr, scene);
            head->SetTag("MainCamera");
            auto* camera = head->AddComponent<Platform::Camera>();
            head->AddComponent<DebugFirstPersonCamera>()->m_Camera = camera;
            Platform::SceneObject* layerCamera = world.CreateObject("Layer", nullptr, scene);
            Platform::Camera* real = layerCamera->AddComponent<Platform::Camera>();
            Platform::SceneObject* managerObject = world.CreateObject("Manager", nullptr, scene);
            managerObject->SetActive(false);
            managerObject->AddComponent<Corvane::CameraManager>()->m_CameraLayers = {
                {Corvane::CameraLayerNames::Foreground, real, nullptr}};
            managerObject->SetActive(true);
            Platform::SceneObject* marker = world.CreateObject("Marker", nullptr, scene);
            marker->AddComponent<Platform::Camera>();
            marker->AddComponent<Corvane::CameraPossessor>()->m_Layer = Corvane::CameraLayerNames::Foreground;
            for (int i = 0; i < count; ++i)
            {
                Platform::SceneObject* follower = world.CreateObject("Follower", nullptr, scene);
                auto* follow = follower->AddComponent<FollowTransform>();
                follow->m_TransformToFollow = head;
                follow->m_UpdateLoopToUse = static_cast<FollowUpdateLoop>(i % 3);
                follower->AddComponent<Billboard>()->m_IgnoreZAxis = (i % 2) == 0;
            }
        }
        for (int i = 0; i < 200; ++i)
        {
            world.Step(kDelta);
        }
    }
    Counter counter;
    Platform::World world;
};

void RunFrames(benchmark::State& state, Contents contents)
{
    BenchWorld bench(contents, static_cast<int>(state.range(0)));
    const std::int64_t contactsBefore = bench.counter.contacts;
    const std::size_t before = BenchSupport::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        bench.world.Step(kDelta);
        ++frames;
    }
    const std::size_t allocations = BenchSupport::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1));
    state.counters["contacts_per_frame"] =
        benchmark::Counter(static_cast<double>(bench.counter.contacts - contactsBefore) /
                           static_cast<double>(frames ? frames : 1));
    if (allocations != 0)
    {
        state.SkipWithError("a steady frame allocated");
    }
}

void BM_IdleFrame(benchmark::State& state)
{
    RunFrames(state, Contents::Idle);
}
void BM_TriggersAndBodies(benchmark::State& state)
{
    RunFrames(state, Contents::Triggers);
}
void BM_CameraHelpers(benchmark::State& state)
{
    RunFrames(state, Contents::CameraHelpers);
}
BENCHMARK(BM_IdleFrame)->Arg(0);
BENCHMARK(BM_TriggersAndBodies)->Arg(8)->Arg(64);
BENCHMARK(BM_CameraHelpers)->Arg(8)->Arg(64);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double idle = reporter.Get("BM_IdleFrame/0");
    if (idle > 0.0)
    {
        for (const char* name : {"BM_TriggersAndBodies/8", "BM_TriggersAndBodies/64", "BM_CameraHelpers/8",
                                 "BM_CameraHelpers/64"})
        {
            if (const double t = reporter.Get(name); t > 0.0)
            {
                std::printf("%s / idle frame: %.1f\n", name, t / idle);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
