// Reading and writing fields through the type registry. A described field reaches its member
// through a function made for that member pointer (a template argument); the baseline is the
// former accessor, a std::function holding the member pointer, measured in the same run.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/PlatformTypes.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneComponent.h"
#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"

namespace
{

// The fields must all be floats, because Round casts every address it is given to float*.
class Gauge final : public Platform::SceneComponent
{
public:
    float m_A = 1.0f;
    float m_B = 2.0f;
    float m_C = 3.0f;
    float m_D = 4.0f;
    float m_E = 5.0f;
    float m_F = 6.0f;
    float m_G = 7.0f;
    float m_H = 8.0f;
};

const Platform::TypeInfo& Described()
{
    // This runs on each call, from main and from RegistryFields, which the library may enter
    // several times while it settles the iteration count. The fields listed below must match those
    // in FunctionFields, or the two sides would do different amounts of work.
    Platform::RegisterPlatformTypes();
    Platform::TypeRegistry& registry = Platform::TypeRegistry::Get();
    auto type = registry.Component<Gauge>("Gauge").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_A);
    REFLECT_FIELD(type, m_B);
    REFLECT_FIELD(type, m_C);
    REFLECT_FIELD(type, m_D);
    REFLECT_FIELD(type, m_E);
    REFLECT_FIELD(type, m_F);
    REFLECT_FIELD(type, m_G);
    REFLECT_FIELD(type, m_H);
    return *registry.Find<Gauge>();
}

// The former form of a field's accessor.
struct FunctionField
{
    std::string name;
    std::function<void*(void*)> address;
};

std::vector<FunctionField> FunctionFields()
{
    std::vector<FunctionField> fields;
    for (float Gauge::*member : {&Gauge::m_A, &Gauge::m_B, &Gauge::m_C, &Gauge::m_D, &Gauge::m_E, &Gauge::m_F,
                                 &Gauge::m_G, &Gauge::m_H})
    {
        // member is captured by value, so each function keeps its own member pointer after the
        // loop has moved on. The cast back from void* is valid only because Round passes a Gauge*;
        // a pointer to the base class would need another conversion.
        fields.push_back(
            {"field", [member](void* owner) -> void* { return &(static_cast<Gauge*>(owner)->*member); }});
    }
    return fields;
}

// One round: every field read, then every field written with the sum so far.
template <class Fields, class Address>
float Round(const Fields& fields, Gauge& gauge, Address address)
{
    // The factor 0.125 is one eighth, for eight fields, so the values settle at once: 1 to 8 sum
    // to 36, each field becomes 36 * 0.125 = 4.5, and the next sum is 8 * 4.5 = 36 again. However
    // many rounds run, the numbers neither grow nor fade away.
    float sum = 0.0f;
    for (const auto& field : fields)
    {
        sum += *static_cast<float*>(address(field, &gauge));
    }
    for (const auto& field : fields)
    {
        *static_cast<float*>(address(field, &gauge)) = sum * 0.125f;
    }
    return sum;
}

float RegistryRound(const std::vector<Platform::FieldInfo>& fields, Gauge& gauge)
{
    return Round(fields, gauge, [](const Platform::FieldInfo& f, void* owner) { return f.Address(owner); });
}

float FunctionRound(const std::vector<FunctionField>& fields, Gauge& gauge)
{
    return Round(fields, gauge, [](const FunctionField& f, void* owner) { return f.address(owner); });
}

void RegistryFields(benchmark::State& state)
{
    // The lookup and the registration happen before the loop, so only the access through each
    // field is timed.
    const std::vector<Platform::FieldInfo>& fields = Described().GetOwnFields();
    Gauge gauge;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(RegistryRound(fields, gauge));
        // This makes the compiler treat the written fields as observed, so the second loop of
        // Round can't be dropped.
        benchmark::ClobberMemory();
    }
}
// No unit is set, so times are in the library's default, nanoseconds, which main's output relies
// on.
BENCHMARK(RegistryFields);

void FunctionFieldsBaseline(benchmark::State& state)
{
    const std::vector<FunctionField> fields = FunctionFields();
    Gauge gauge;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FunctionRound(fields, gauge));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FunctionFieldsBaseline);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double described = reporter.Get("RegistryFields");
    const double function = reporter.Get("FunctionFieldsBaseline");
    constexpr double kGoal = 1.0; // a described field costs no more than the former accessor
    if (described > 0.0 && function > 0.0)
    {
        // For example, 12 ns against 16 ns gives 0.75x and "ok". A miss is only printed and
        // doesn't change the exit code.
        const double ratio = described / function;
        std::printf(
            "\n8 reads and 8 writes: described %.2f ns, std::function %.2f ns, ratio %.2fx %s (goal <= "
            "%.1fx)\n",
            described, function, ratio, ratio <= kGoal ? "ok" : "MISS", kGoal);
    }
    else
    {
        std::printf("\n(both benchmarks are needed for the ratio; run without a filter)\n");
    }

    // Field access through the registry allocates nothing.
    const std::vector<Platform::FieldInfo>& fields = Described().GetOwnFields();
    Gauge gauge;
    // The count starts after the type is registered and the gauge exists, so whatever those steps
    // allocate is left out.
    const std::size_t before = BenchSupport::AllocationCount();
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        sum += RegistryRound(fields, gauge);
    }
    const std::size_t allocations = BenchSupport::AllocationCount() - before;
    benchmark::DoNotOptimize(sum);
    std::printf("heap allocations over 1000 rounds through the registry: %zu\n", allocations);
    // A single allocation in any of the 1000 rounds is enough to fail the program.
    return allocations == 0 ? 0 : 1;
}
