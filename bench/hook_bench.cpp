// Cost of invoking an event hook with run-time listeners, against a plain loop over
// std::function and against boost::signals2, with the same listeners and the same work.
//
// After the benchmarks the program prints, per listener count, hook / plain loop and
// signals2 / hook, and the number of heap allocations one invocation of each makes (global
// operator new is replaced below). It exits non-zero when a hook invocation allocates.

#include "support/CountingAllocator.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/signals2/signal.hpp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/event/EventHook.h"

namespace
{

// The little work every listener does with the argument.
struct Work
{
    void Add(float value) { m_Sum += value * m_Weight; }
    float m_Sum = 0.0f;
    float m_Weight = 0.5f;
};

// A listener as the system has them: an object of the world, whose hook registrations are
// skipped once it is destroyed.
class Accumulator : public Platform::Object, public Work
{
};

// The same work on a target that is not an object of the world, so the hook has no
// liveness to check: shows what that check costs.
struct BareAccumulator : Work
{
};

template <class T = Accumulator>
std::vector<std::unique_ptr<T>> MakeListeners(std::size_t count)
{
    std::vector<std::unique_ptr<T>> listeners;
    for (std::size_t i = 0; i < count; ++i)
    {
        listeners.push_back(std::make_unique<T>());
    }
    return listeners;
}

template <class T>
float Total(const std::vector<std::unique_ptr<T>>& listeners)
{
    float total = 0.0f;
    for (const auto& l : listeners)
    {
        total += l->m_Sum;
    }
    return total;
}

// Runs the timed loop and records the heap allocations it made per invocation.
template <class T, class Invoke>
void Measure(benchmark::State& state, const std::vector<std::unique_ptr<T>>& listeners, Invoke&& invoke)
{
    float argument = 1.0f;
    const std::size_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(argument);
        invoke(argument);
    }
    const std::size_t allocations = BenchSupport::AllocationCount() - before;
    state.counters["allocs/invoke"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(Total(listeners));
}

void Hook(benchmark::State& state)
{
    auto listeners = MakeListeners(static_cast<std::size_t>(state.range(0)));
    Platform::EventHook<float> hook;
    for (const auto& l : listeners)
    {
        hook.AddListener<&Accumulator::Add>(l.get());
    }
    Measure(state, listeners, [&](float v) { hook.Invoke(v); });
}

void HookUnguarded(benchmark::State& state)
{
    auto listeners = MakeListeners<BareAccumulator>(static_cast<std::size_t>(state.range(0)));
    Platform::EventHook<float> hook;
    for (const auto& l : listeners)
    {
        hook.AddListener<&BareAccumulator::Add>(l.get());
    }
    Measure(state, listeners, [&](float v) { hook.Invoke(v); });
}

void PlainLoop(benchmark::State& state)
{
    auto listeners = MakeListeners(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(float)>> functions;
    for (const auto& l : listeners)
    {
        Accumulator* target = l.get();
        functions.emplace_back([target](float v) { target->Add(v); });
    }
    Measure(state, listeners,
            [&](float v)
            {
                for (const auto& f : functions)
                {
                    f(v);
                }
            });
}

void Signals2(benchmark::State& state)
{
    auto listeners = MakeListeners(static_cast<std::size_t>(state.range(0)));
    boost::signals2::signal<void(float)> signal;
    for (const auto& l : listeners)
    {
        Accumulator* target = l.get();
        signal.connect([target](float v) { target->Add(v); });
    }
    Measure(state, listeners, [&](float v) { signal(v); });
}

BENCHMARK(Hook)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(HookUnguarded)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(PlainLoop)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(Signals2)->Arg(1)->Arg(8)->Arg(64);

// Shows the runs as usual and keeps the time per invocation of each, by benchmark and
// listener count: the median over repetitions (the reported median when only aggregates are
// reported).
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
            {
                continue;
            }
            Times& times = m_Times[run.run_name.function_name][std::stol(run.run_name.args)];
            if (run.run_type == Run::RT_Iteration)
            {
                times.repetitions.push_back(run.GetAdjustedCPUTime());
            }
            else if (run.aggregate_name == "median")
            {
                times.median = run.GetAdjustedCPUTime();
            }
        }
    }

    // 0 when the benchmark did not run.
    double Time(const std::string& name, long listeners) const
    {
        const auto byName = m_Times.find(name);
        if (byName == m_Times.end())
        {
            return 0.0;
        }
        const auto byCount = byName->second.find(listeners);
        if (byCount == byName->second.end())
        {
            return 0.0;
        }
        const Times& times = byCount->second;
        if (times.median > 0.0 || times.repetitions.empty())
        {
            return times.median;
        }
        std::vector<double> sorted = times.repetitions;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    struct Times
    {
        std::vector<double> repetitions;
        double median = 0.0;
    };
    std::map<std::string, std::map<long, Times>> m_Times;
};

// Heap allocations made by `rounds` invocations through `invoke`.
template <class F>
std::size_t AllocationsOver(int rounds, F&& invoke)
{
    const std::size_t before = BenchSupport::AllocationCount();
    for (int i = 0; i < rounds; ++i)
    {
        invoke(1.0f);
    }
    return BenchSupport::AllocationCount() - before;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    constexpr double kPlainGoal = 1.5;    // hook no slower than this many plain loops
    constexpr double kSignals2Goal = 5.0; // signals2 at least this many times the hook
    std::printf("\nlisteners  hook ns  plain ns  signals2 ns  hook/plain  signals2/hook\n");
    for (long n : {1L, 8L, 64L})
    {
        const double hook = reporter.Time("Hook", n);
        const double plain = reporter.Time("PlainLoop", n);
        const double signals2 = reporter.Time("Signals2", n);
        if (hook <= 0.0 || plain <= 0.0 || signals2 <= 0.0)
        {
            std::printf("%9ld  (not all three measured; run without a filter)\n", n);
            continue;
        }
        const double plainRatio = hook / plain;
        const double signals2Ratio = signals2 / hook;
        std::printf("%9ld  %7.2f  %8.2f  %11.2f  %6.2fx %-4s  %6.2fx %s\n", n, hook, plain, signals2,
                    plainRatio, plainRatio <= kPlainGoal ? "ok" : "MISS", signals2Ratio,
                    signals2Ratio >= kSignals2Goal ? "ok" : "MISS");
    }
    std::printf("goals: hook/plain <= %.1fx, signals2/hook >= %.1fx\n", kPlainGoal, kSignals2Goal);

    // The share of the hook's time spent checking that listener targets still exist.
    std::printf("\nlisteners  unguarded hook ns  unguarded/plain  hook/unguarded\n");
    for (long n : {1L, 8L, 64L})
    {
        const double hook = reporter.Time("Hook", n);
        const double unguarded = reporter.Time("HookUnguarded", n);
        const double plain = reporter.Time("PlainLoop", n);
        if (hook > 0.0 && unguarded > 0.0 && plain > 0.0)
        {
            std::printf("%9ld  %17.2f  %14.2fx  %13.2fx\n", n, unguarded, unguarded / plain,
                        hook / unguarded);
        }
    }

    // Allocations per invocation, counted outside the timed loops as well, after a warm-up
    // invocation so that only the steady state counts.
    constexpr int kRounds = 1000;
    auto listeners = MakeListeners(64);
    Platform::EventHook<float> hook;
    std::vector<std::function<void(float)>> functions;
    boost::signals2::signal<void(float)> signal;
    for (const auto& l : listeners)
    {
        Accumulator* target = l.get();
        hook.AddListener<&Accumulator::Add>(target);
        functions.emplace_back([target](float v) { target->Add(v); });
        signal.connect([target](float v) { target->Add(v); });
    }
    auto invokeHook = [&](float v) { hook.Invoke(v); };
    auto invokePlain = [&](float v)
    {
        for (const auto& f : functions)
        {
            f(v);
        }
    };
    auto invokeSignal = [&](float v) { signal(v); };
    invokeHook(1.0f);
    invokePlain(1.0f);
    invokeSignal(1.0f);
    const std::size_t hookAllocations = AllocationsOver(kRounds, invokeHook);
    const std::size_t plainAllocations = AllocationsOver(kRounds, invokePlain);
    const std::size_t signalAllocations = AllocationsOver(kRounds, invokeSignal);
    benchmark::DoNotOptimize(Total(listeners));
    std::printf(
        "\nheap allocations over %d invocations with 64 listeners: hook %zu, plain loop %zu, signals2 %zu\n",
        kRounds, hookAllocations, plainAllocations, signalAllocations);

    if (hookAllocations != 0)
    {
        std::printf("FAIL: invoking the hook allocates\n");
        return 1;
    }
    return 0;
}
