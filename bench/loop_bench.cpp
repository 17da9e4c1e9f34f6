// The loop manager dispatching 10,000 handlers over 4 loops, against plain loops over the same
// handlers, in the same run. Prints the ratios and the heap allocations made per frame.
//
//   loop manager   one world frame: the manager's per-frame, after-frame and physics-step
//                  dispatch over 4 running loops of 2,500 handlers each (frame bookkeeping of
//                  the world included)
//   plain loop     the same 10,000 delegates called from a vector, loop by loop, with each
//                  loop's scaled delta
//   direct calls   the same member function called on the same objects, no delegate at all
//   pooled timers  (a separate, small world) 64 delays and 64 tweens started and run to their
//                  end on a loop, counting heap allocations per call

#include "support/CountingAllocator.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "framework/core/LoopManager.h"
#include "framework/core/TimerManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace
{

constexpr int kLoops = 4;
constexpr int kHandlers = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// A handler target: an object of the world, as a loop-driven component would be.
class Ticker final : public Platform::Object
{
public:
    [[gnu::noinline]] void Tick(float delta) { m_Elapsed += delta; }
    float m_Elapsed = 0.0f;
};

struct Setup
{
    Setup()
    {
        TrussTrainer::RegisterAllTypes();
        world = std::make_unique<Platform::World>();
        Platform::Scene* scene = world->Scenes().CreateScene("Bench");
        world->SetFixedDeltaTime(1000.0f); // no physics steps: the physics lists are empty anyway
        Platform::SceneObject* o = world->CreateObject("Loops", nullptr, scene);
        o->SetActive(false);
        manager = o->AddComponent<Corvane::LoopManager>();
        manager->m_TheLoops.resize(kLoops);
        for (int i = 0; i < kLoops; ++i)
        {
            auto* loop = world->Assets().Create<Corvane::CorvaneLoop>("loop." + std::to_string(i));
            loop->m_Identifier = "Loop" + std::to_string(i);
            loops.push_back(loop);
            manager->m_TheLoops[i].m_TheLoop = loop;
            manager->m_TheLoops[i].m_IsRunning = true;
            manager->m_TheLoops[i].m_LoopTimeModifier = 0.5f + 0.25f * static_cast<float>(i);
        }
        o->SetActive(true);
        world->Step(kFrame); // the manager's first frame

        tickers.reserve(kHandlers);
        byLoop.resize(kLoops);
        delegates.resize(kLoops);
        for (int i = 0; i < kHandlers; ++i)
        {
            tickers.push_back(std::make_unique<Ticker>());
            const int loop = i % kLoops;
            auto handler = Corvane::Events::FloatEvent::Handler::Bind<&Ticker::Tick>(tickers.back().get());
            Corvane::LoopManager::BindToUpdateEvent(loops[loop], handler);
            byLoop[loop].push_back(tickers.back().get());
            delegates[loop].push_back(handler);
        }
    }

    std::unique_ptr<Platform::World> world;
    Corvane::LoopManager* manager = nullptr;
    std::vector<Corvane::CorvaneLoop*> loops;
    std::vector<std::unique_ptr<Ticker>> tickers;
    std::vector<std::vector<Ticker*>> byLoop;
    std::vector<std::vector<Corvane::Events::FloatEvent::Handler>> delegates;
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_LoopManager(benchmark::State& state)
{
    Setup& s = Shared();
    std::size_t before = BenchSupport::AllocationCount();
    std::size_t frames = 0;
    for (auto _ : state)
    {
        s.world->Step(kFrame);
        ++frames;
    }
    const std::size_t allocations = BenchSupport::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    benchmark::DoNotOptimize(s.tickers.front()->m_Elapsed);
}

void BM_PlainLoop(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state)
    {
        for (int loop = 0; loop < kLoops; ++loop)
        {
            const float delta = kFrame * s.manager->m_TheLoops[loop].m_LoopTimeModifier;
            for (const auto& handler : s.delegates[loop])
            {
                handler(delta);
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.tickers.front()->m_Elapsed);
}

void BM_DirectCalls(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state)
    {
        for (int loop = 0; loop < kLoops; ++loop)
        {
            const float delta = kFrame * s.manager->m_TheLoops[loop].m_LoopTimeModifier;
            for (Ticker* t : s.byLoop[loop])
            {
                t->Tick(delta);
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.tickers.front()->m_Elapsed);
}

// A world of its own with a loop and a timer manager, for the pooled delays and tweens.
struct TimerSetup
{
    TimerSetup()
    {
        TrussTrainer::RegisterAllTypes();
        world = std::make_unique<Platform::World>();
        Platform::Scene* scene = world->Scenes().CreateScene("Timers");
        world->SetFixedDeltaTime(1000.0f);
        loop = world->Assets().Create<Corvane::CorvaneLoop>("loop.timers");
        loop->m_Identifier = "Timers";
        Platform::SceneObject* o = world->CreateObject("Managers", nullptr, scene);
        o->SetActive(false);
        auto* manager = o->AddComponent<Corvane::LoopManager>();
        manager->m_TheLoops.resize(1);
        manager->m_TheLoops[0].m_TheLoop = loop;
        manager->m_TheLoops[0].m_IsRunning = true;
        manager->m_TheLoops[0].m_LoopTimeModifier = 1.0f;
        timers = o->AddComponent<Corvane::Core::TimerManager>();
        o->SetActive(true);
        world->Step(kFrame);
    }
    void Fired() { ++fired; }
    void Value(float v) { last = v; }

    std::unique_ptr<Platform::World> world;
    Corvane::CorvaneLoop* loop = nullptr;
    Corvane::Core::TimerManager* timers = nullptr;
    std::size_t fired = 0;
    float last = 0.0f;
};

void BM_PooledTimers(benchmark::State& state)
{
    static TimerSetup s;
    using Corvane::Core::TimerManager;
    const std::size_t before = BenchSupport::AllocationCount();
    std::size_t calls = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
        {
            TimerManager::DelayCall(s.loop, 2.5f * kFrame,
                                    Corvane::Core::Delay::Call::Bind<&TimerSetup::Fired>(&s));
            TimerManager::Tween(s.loop, 2.5f * kFrame,
                                Corvane::Core::CorvaneTween::Call::Bind<&TimerSetup::Fired>(&s),
                                Corvane::Core::CorvaneTween::ValueCall::Bind<&TimerSetup::Value>(&s));
        }
        calls += 128;
        for (int f = 0; f < 3; ++f)
        {
            s.world->Step(kFrame);
        }
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(BenchSupport::AllocationCount() - before) / static_cast<double>(calls);
    state.counters["free_after"] =
        static_cast<double>(s.timers->GetAvailableDelayCount() + s.timers->GetAvailableTweenCount());
    benchmark::DoNotOptimize(s.fired);
}
BENCHMARK(BM_PooledTimers);

// Repeated, and interleaved by the harness only per benchmark, so the ratios use the fastest
// repetition of each: the least disturbed by other work on the machine.
BENCHMARK(BM_LoopManager)->Repetitions(9);
BENCHMARK(BM_PlainLoop)->Repetitions(9);
BENCHMARK(BM_DirectCalls)->Repetitions(9);

// Keeps each benchmark's fastest time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration)
            {
                const double time = run.GetAdjustedRealTime();
                auto [it, added] = m_Times.emplace(run.run_name.function_name, time);
                if (!added && time < it->second)
                {
                    it->second = time;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const
    {
        const auto it = m_Times.find(name);
        return it == m_Times.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_Times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Shared();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double manager = reporter.Time("BM_LoopManager");
    const double plain = reporter.Time("BM_PlainLoop");
    const double direct = reporter.Time("BM_DirectCalls");
    if (manager > 0.0 && plain > 0.0 && direct > 0.0)
    {
        std::printf(
            "fastest repetitions: loop manager %.0f ns, plain loop %.0f ns, direct calls %.0f ns per frame\n",
            manager, plain, direct);
        std::printf("loop manager / plain loop over the same delegates: %.2fx (goal: within 1.5x)\n",
                    manager / plain);
        std::printf("loop manager / direct member calls: %.2fx\n", manager / direct);
    }
    benchmark::Shutdown();
    return 0;
}
