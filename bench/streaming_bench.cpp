// The scene streaming manager's frame with nothing to do must not allocate. Measures, in one
// run: allocations and time of an idle streaming frame, against the baseline of the same world
// without the managers; and the frames and wall time of the shipped start-up (entry scene ->
// core scene -> streamed environment bundle and lesson -> loading finished).

#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "framework/streaming/AssetBundleManager.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "framework/streaming/StreamingBoot.h"
#include "platform/io/Files.h"
#include "platform/reflect/Json.h"
#include "platform/scene/World.h"

namespace
{
constexpr float kDelta = 1.0f / 60.0f;

// A world with one scene and, when asked, the streaming and bundle managers, stepped until
// every component has had its first frame.
struct IdleWorld
{
    explicit IdleWorld(bool withManagers)
    {
        TrussTrainer::RegisterAllTypes();
        Platform::Scene* scene = world.Scenes().CreateScene("Core");
        Platform::SceneObject* o = world.CreateObject("Managers", nullptr, scene);
        if (withManagers)
        {
            o->SetActive(false);
            o->AddComponent<Corvane::SceneStreamingManager>();
            o->AddComponent<Corvane::AssetBundleManager>();
            o->SetActive(true);
        }
        for (int i = 0; i < 10; ++i)
        {
            world.Step(kDelta);
        }
    }
    Platform::World world;
};

void RunIdleFrames(benchmark::State& state, bool withManagers)
{
    IdleWorld idle(withManagers);
    const std::size_t before = BenchSupport::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        idle.world.Step(kDelta);
        ++frames;
    }
    const std::size_t allocations = BenchSupport::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1));
    if (withManagers && allocations != 0)
    {
        state.SkipWithError("an idle streaming frame allocated");
    }
}

void BM_FrameWithoutManagers(benchmark::State& state)
{
    RunIdleFrames(state, false);
}
void BM_IdleStreamingFrame(benchmark::State& state)
{
    RunIdleFrames(state, true);
}
BENCHMARK(BM_FrameWithoutManagers);
BENCHMARK(BM_IdleStreamingFrame);

void BM_BootToLoadingFinished(benchmark::State& state)
{
    TrussTrainer::RegisterAllTypes();
    const std::string data = "/tmp/truss-streaming-bench-data";
    Platform::Files::SetPersistentDataPath(data);
    std::int64_t frames = 0;
    std::int64_t runs = 0;
    for (auto _ : state)
    {
        Platform::World world;
        Corvane::StreamingBoot boot;
        boot.Start(world, {TRUSS_CONTENT_DIR});
        if (!world.Scenes().IsRegistered("Lesson"))
        {
            const Platform::Json lesson = Platform::Json::parse(R"({"objects": [{"name": "Lesson Root"}]})");
            world.Scenes().RegisterSceneSource(
                "Lesson", [lesson] { return lesson; }, "Lesson.scene.json");
        }
        int n = 0;
        while (!boot.IsLoadingFinished() && n < 1000)
        {
            // Frames come faster than a bundle read here; waiting for the read keeps the frame
            // count that of a real frame rate, and the wait is part of the measured time.
            world.Bundles().WaitForReads();
            world.Step(kDelta);
            ++n;
        }
        if (!boot.IsLoadingFinished())
        {
            state.SkipWithError("the start-up did not finish");
            break;
        }
        frames += n;
        ++runs;
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(runs ? runs : 1));
}
BENCHMARK(BM_BootToLoadingFinished)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto base = reporter.times.find("BM_FrameWithoutManagers");
    const auto idle = reporter.times.find("BM_IdleStreamingFrame");
    if (base != reporter.times.end() && idle != reporter.times.end() && base->second > 0.0)
    {
        std::printf("idle streaming frame / frame without the managers: %.2f\n", idle->second / base->second);
    }
    benchmark::Shutdown();
    return 0;
}
