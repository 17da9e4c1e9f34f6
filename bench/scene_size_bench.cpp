// How loading and unloading a scene grows with its size. Generated scene files of 1,000, 10,000
// and 100,000 gaze-selectable items (each an object with a position, a box collider and a
// selection controller; in the second set also two child images, the item's base and ring)
// are loaded through the scene manager as the application loads its scenes: the file is read
// and parsed on one frame, the objects are built on the next, and the scene is attached (every
// component created and enabled) when activation is allowed on the frame after. Then the scene
// is unloaded. Each stage is timed on its own, in the CPU time of the thread: other work on a
// shared machine does not count, waiting for memory does.
//
// The smaller scene is the baseline of the larger one: the program prints the cost per object
// and the 100k / 10k ratio of load and unload times; linear growth keeps the ratio near 10 (the
// size ratio). The program exits with 1 when a ratio is above 10 by more than a quarter, which
// only a cost that grows faster than the scene does.

#include "support/TimesReporter.h"
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "platform/scene/World.h"

namespace
{

// The CPU time of this thread, in seconds.
struct Clock
{
    using time_point = double;
    static time_point now()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};
constexpr float kDelta = 1.0f / 60.0f;

double Since(Clock::time_point start)
{
    return Clock::now() - start;
}

// The text of a scene of `items` selectable items on a grid, with or without child images.
std::string SceneText(int items, bool images)
{
    std::string text = "{\"objects\": [\n";
    text.reserve(static_cast<std::size_t>(items) * (images ? 520u : 260u));
    for (int i = 0; i < items; ++i)
    {
        const std::string id = "Item." + std::to_string(i);
        const std::string x = std::to_string(i % 100);
        const std::string z = std::to_string(i / 100);
        text += i == 0 ? "" : ",\n";
        text += "{\"id\": \"" + id + "\", \"name\": \"Item\", \"position\": [" + x + ", 0, " + z +
                "], \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"m_Size\": [0.6, 0.2, 0.3]}}, "
                "{\"type\": \"SelectionController\", \"fields\": {\"m_Collider\": \"" +
                id + "\"";
        if (images)
        {
            text +=
                ", \"m_BaseImage\": \"" + id + ".Base\", \"m_SelectionCircleImage\": \"" + id + ".Ring\"}}]";
            text += ", \"children\": [{\"id\": \"" + id +
                    ".Base\", \"name\": \"Base\", \"components\": [{\"type\": \"Image\"}]}, {\"id\": \"" +
                    id +
                    ".Ring\", \"name\": \"Ring\", \"components\": [{\"type\": \"Image\", \"fields\": "
                    "{\"m_FillAmount\": 0}}]}]}";
        }
        else
        {
            text += "}}]}";
        }
    }
    text += "\n]}\n";
    return text;
}

// The scene file for a size, written once per run.
std::string SceneFile(int items, bool images)
{
    static std::map<std::pair<int, bool>, std::string> files;
    auto& file = files[{items, images}];
    if (file.empty())
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "scene_size_bench";
        std::filesystem::create_directories(folder);
        file =
            (folder / ("items" + std::to_string(items) + (images ? "_images" : "") + ".scene.json")).string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << SceneText(items, images);
    }
    return file;
}

struct Stages
{
    double readParse = 0.0; // seconds, summed over iterations
    double build = 0.0;
    double attach = 0.0;
    double unload = 0.0;
    double Load() const { return readParse + build + attach; }
};

std::map<std::pair<bool, int>, Stages>& Results()
{
    static std::map<std::pair<bool, int>, Stages> results;
    return results;
}

// Steps until `op` is done; throws when it takes more than `frames` frames.
void StepUntilDone(Platform::World& world, const Platform::AsyncHandle& op, int frames)
{
    for (int i = 0; i < frames && !op->IsDone(); ++i)
    {
        world.Step(kDelta);
    }
    if (!op->IsDone() || op->HasFailed())
    {
        throw std::runtime_error("the generated scene did not load or unload");
    }
}

// One load and unload of the registered scene "Generated", each stage's time added to `sum`.
void LoadAndUnload(Platform::World& world, Stages& sum)
{
    Platform::AsyncHandle load = world.Scenes().LoadSceneAsync("Generated");
    load->SetAllowSceneActivation(false);
    Clock::time_point start = Clock::now();
    world.Step(kDelta); // the file is read and parsed
    sum.readParse += Since(start);
    start = Clock::now();
    world.Step(kDelta); // the objects are built
    sum.build += Since(start);
    load->SetAllowSceneActivation(true);
    start = Clock::now();
    StepUntilDone(world, load, 1); // attached: every component created and enabled
    sum.attach += Since(start);
    world.Step(kDelta); // first frames (not measured)

    Platform::AsyncHandle unload = world.Scenes().UnloadSceneAsync("Generated");
    start = Clock::now();
    StepUntilDone(world, unload, 2);
    sum.unload += Since(start);
}

// A world with a scene open between loads and the generated scene registered.
struct BenchWorld
{
    Platform::World world;
    BenchWorld(int items, bool images)
    {
        TrussTrainer::RegisterAllTypes();
        world.Scenes().CreateScene("Bench"); // keeps a scene open between loads
        world.Scenes().RegisterScene("Generated", SceneFile(items, images));
    }
};

void BM_SceneLoadUnload(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const bool images = state.range(1) != 0;
    BenchWorld bench(items, images);
    Stages sum;
    for (auto _ : state)
    {
        const Stages before = sum;
        LoadAndUnload(bench.world, sum);
        state.SetIterationTime(sum.Load() - before.Load() + sum.unload - before.unload);
    }
    const double n = static_cast<double>(state.iterations());
    Stages& kept = Results()[{images, items}];
    kept = {sum.readParse / n, sum.build / n, sum.attach / n, sum.unload / n};
    state.counters["load_ms"] = kept.Load() * 1e3;
    state.counters["unload_ms"] = kept.unload * 1e3;
    state.counters["load_us_per_item"] = kept.Load() * 1e6 / items;
}

// `--once=N [--images]`: one load and unload of N items and no benchmark, for an instruction
// counter (valgrind --tool=callgrind --toggle-collect='*AttachObjectTrees*' ...); false when
// the option is not given.
bool RunOnce(int argc, char** argv)
{
    const std::string option = "--once=";
    int items = 0;
    bool images = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind(option, 0) == 0)
        {
            items = std::atoi(arg.c_str() + option.size());
        }
        images = images || arg == "--images";
    }
    if (items <= 0)
    {
        return false;
    }
    BenchWorld bench(items, images);
    Stages once;
    LoadAndUnload(bench.world, once);
    std::printf("%d items%s: load %.1f ms, unload %.1f ms\n", items, images ? " with two child images" : "",
                once.Load() * 1e3, once.unload * 1e3);
    return true;
}

// Few iterations of the large scenes: one load of 100,000 items is a long single measurement.
void SceneSizes(benchmark::internal::Benchmark* b)
{
    for (int images = 0; images <= 1; ++images)
    {
        for (int items : {1000, 10000, 100000})
        {
            b->Args({items, images});
        }
    }
}
BENCHMARK(BM_SceneLoadUnload)
    ->Apply(SceneSizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (RunOnce(argc, argv))
    {
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Growth from 10k to 100k items: a linear cost gives 10.
    constexpr double kLimit = 12.5;
    int failures = 0;
    for (bool images : {false, true})
    {
        const char* kind = images ? "items with two child images" : "items";
        for (const auto& [key, stages] : Results())
        {
            if (key.first != images)
            {
                continue;
            }
            const double perItem = 1e6 / key.second;
            std::printf("%6d %-28s load %9.1f ms (read+parse %7.1f, build %7.1f, attach %7.1f), %5.2f us per "
                        "item; unload %8.1f ms, %5.2f us per item\n",
                        key.second, kind, stages.Load() * 1e3, stages.readParse * 1e3, stages.build * 1e3,
                        stages.attach * 1e3, stages.Load() * perItem, stages.unload * 1e3,
                        stages.unload * perItem);
        }
        const auto small = Results().find({images, 10000});
        const auto large = Results().find({images, 100000});
        if (small == Results().end() || large == Results().end() || small->second.Load() <= 0.0 ||
            small->second.unload <= 0.0)
        {
            continue; // filtered out on the command line
        }
        const double load = large->second.Load() / small->second.Load();
        const double unload = large->second.unload / small->second.unload;
        std::printf("100k / 10k %-28s load %5.1f x, unload %5.1f x (linear: 10 x)\n", kind, load, unload);
        failures += load > kLimit ? 1 : 0;
        failures += unload > kLimit ? 1 : 0;
    }
    return failures == 0 ? 0 : 1;
}
