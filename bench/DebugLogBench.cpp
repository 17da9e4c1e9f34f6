// The tiered debug log wrappers are switched off: a call must cost no more than a call to a
// function that returns at once. Both are measured in the same run; the ratio is printed.

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/TimesReporter.h"

#include "framework/debug/DebugExtension.h"
#include "framework/debug/DebugManager.h"
#include "platform/core/Object.h"

namespace
{

// The baseline: a real call (not inlined) that only returns.
[[gnu::noinline]] void ReturnAtOnce(std::string_view text, const Platform::Object* context)
{
    // Being out of line does not by itself keep a call whose work has no effect. Marking both
    // arguments as used gives the body something the compiler must honour, so the call stays in
    // the timed loop.
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(context);
}

// Composed once at start-up, so the loops time the call and not the building of a string.
const std::string kText = "<Bench> a message composed by the caller before the call";

void BM_CallThatReturns(benchmark::State& state)
{
    const Platform::Object* context = nullptr;
    for (auto _ : state)
    {
        // The view is made anew on each pass and then hidden from the optimizer.
        // BM_DebugManagerTiers prepares its text in the same way, so this work weighs equally on
        // both sides of the ratio.
        std::string_view text = kText;
        benchmark::DoNotOptimize(text);
        ReturnAtOnce(text, context);
    }
}
BENCHMARK(BM_CallThatReturns);

void BM_DebugManagerTiers(benchmark::State& state)
{
    const Platform::Object* context = nullptr;
    for (auto _ : state)
    {
        std::string_view text = kText;
        benchmark::DoNotOptimize(text);
        Corvane::DebugManager::VerboseLogWarning(text, context);
    }
}
BENCHMARK(BM_DebugManagerTiers);

void BM_DebugManagerAnyValue(benchmark::State& state)
{
    // Built outside the loop, because the vector's own heap allocation would otherwise swamp the
    // call being timed.
    const std::vector<int> value{1, 2, 3};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value.data());
        Corvane::DebugManager::TerseLogError(value);
    }
}
BENCHMARK(BM_DebugManagerAnyValue);

void BM_DebugExtensionText(benchmark::State& state)
{
    const Corvane::DebugExtension asset;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(kText.data());
        asset.MediumLogError(kText);
    }
}
BENCHMARK(BM_DebugExtensionText);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double baseline = reporter.Get("BM_CallThatReturns");
    // A benchmark filter on the command line can leave the baseline out, and there is then nothing
    // to divide by.
    if (baseline <= 0.0)
    {
        std::printf("baseline did not run\n");
        return 1;
    }
    bool withinGoal = true;
    for (const char* name : {"BM_DebugManagerTiers", "BM_DebugManagerAnyValue", "BM_DebugExtensionText"})
    {
        const double ratio = reporter.Get(name) / baseline;
        // With a baseline of 2.0 ns, 1.9 ns gives 0.95 and passes, while 2.1 ns gives 1.05 and
        // fails. One miss keeps the flag false for the names that follow, yet every ratio is still
        // printed.
        withinGoal = withinGoal && ratio <= 1.0;
        std::printf("%s / call that returns: %.3f (goal: at most 1)\n", name, ratio);
    }
    return withinGoal ? 0 : 1;
}
