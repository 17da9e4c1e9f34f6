// The cost of a lesson frame. Four frames are measured in one run: a bare frame of an empty
// scene (the baseline), a frame of a scene with 200 gaze-selectable items under a turning head,
// and a frame of the shipped lesson in the middle of its assessment, once as the world runs it
// and once with the world walking every component for each frame call instead of the lists of
// the components that override the call. Each is reported as a ratio to the bare frame, the
// lesson frame also to the walk of every component, and a counting allocator shows that a
// steady-state frame allocates nothing.
//
// `lesson_bench --steady-frames=N [--every-component]` runs no benchmark: it warms the lesson
// up as above and then steps N frames inside SteadyLessonFrames, so that an instruction counter
// can be pointed at exactly those frames:
//   valgrind --tool=callgrind --toggle-collect='*SteadyLessonFrames*' lesson_bench --steady-frames=600

#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "support/LessonBenchScenes.h"

// --- Counting allocator --------------------------------------------------------------------

namespace
{

using BenchSupport::EmptyScene;
using BenchSupport::GazeScene;
using BenchSupport::kWarmUpFrames;
using BenchSupport::LessonScene;
using BenchSupport::LessonSceneEveryComponent;

constexpr int kSteadyFrames = 600; // frames counted for allocations, after warming up

// Allocations made by `frames` calls of `frame`.
template <class F>
std::size_t CountAllocations(F&& frame, int frames)
{
    const std::size_t before = BenchSupport::AllocationCount();
    for (int i = 0; i < frames; ++i)
    {
        frame();
    }
    return BenchSupport::AllocationCount() - before;
}

std::map<std::string, std::size_t>& AllocationsPerRun()
{
    static std::map<std::string, std::size_t> counts;
    return counts;
}

template <class Scene>
void MeasureFrame(benchmark::State& state, const char* name)
{
    Scene scene;
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        scene.Frame(); // warm up: first frames, buffers grown, the lesson's pending selection made
    }
    const std::size_t allocations = CountAllocations([&] { scene.Frame(); }, kSteadyFrames);
    AllocationsPerRun()[name] = allocations;
    for (auto _ : state)
    {
        scene.Frame();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kSteadyFrames;
    if constexpr (requires { scene.fired; })
    {
        state.counters["selections"] = static_cast<double>(scene.fired);
    }
}

void BM_EmptySceneFrame(benchmark::State& state)
{
    MeasureFrame<EmptyScene>(state, "BM_EmptySceneFrame");
}
void BM_GazeItems200Frame(benchmark::State& state)
{
    MeasureFrame<GazeScene>(state, "BM_GazeItems200Frame");
}
void BM_LessonFrame(benchmark::State& state)
{
    MeasureFrame<LessonScene>(state, "BM_LessonFrame");
}
void BM_LessonFrameEveryComponent(benchmark::State& state)
{
    MeasureFrame<LessonSceneEveryComponent>(state, "BM_LessonFrameEveryComponent");
}

// Kept out of line so that an instruction counter can collect this function alone.
[[gnu::noinline]] void SteadyLessonFrames(LessonScene& scene, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        scene.Frame();
    }
}

// The frames of --steady-frames=N (with --every-component: walking every component); false
// when the option is not given.
bool RunSteadyFramesOnly(int argc, char** argv)
{
    const std::string option = "--steady-frames=";
    int frames = -1;
    bool every = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind(option, 0) == 0)
        {
            frames = std::atoi(arg.c_str() + option.size());
        }
        every = every || arg == "--every-component";
    }
    if (frames < 0)
    {
        return false;
    }
    LessonScene scene(every);
    for (int k = 0; k < kWarmUpFrames; ++k)
    {
        scene.Frame();
    }
    SteadyLessonFrames(scene, frames);
    std::printf("%d steady lesson frames stepped%s\n", frames, every ? ", walking every component" : "");
    return true;
}

BENCHMARK(BM_EmptySceneFrame);
BENCHMARK(BM_GazeItems200Frame);
BENCHMARK(BM_LessonFrame);
BENCHMARK(BM_LessonFrameEveryComponent);

} // namespace

int main(int argc, char** argv)
{
    if (RunSteadyFramesOnly(argc, argv))
    {
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto base = reporter.times.find("BM_EmptySceneFrame");
    if (base == reporter.times.end() || base->second <= 0.0)
    {
        std::printf("no baseline measured\n");
        return 1;
    }
    int failures = 0;
    for (const auto& [name, time] : reporter.times)
    {
        const std::size_t allocations = AllocationsPerRun()[name];
        std::printf("%-24s %8.1f x a bare frame of an empty scene; %zu allocations in %d steady frames\n",
                    name.c_str(), time / base->second, allocations, kSteadyFrames);
        failures += allocations != 0 ? 1 : 0;
    }
    const double every = reporter.Get("BM_LessonFrameEveryComponent");
    const double lesson = reporter.Get("BM_LessonFrame");
    if (every > 0.0 && lesson > 0.0)
    {
        std::printf("BM_LessonFrame           %8.2f x the lesson frame walking every component\n",
                    lesson / every);
    }
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}
