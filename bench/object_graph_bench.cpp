// Writing and reading a typed settings file of 10,000 settings of each kind (an object graph), with
// the same values written and read as a JSON text with nlohmann-json as the baseline, measured in
// the same run. Prints the ratios, the speeds in MB/s and the heap allocations of one read beside
// the allocations that the result itself holds.

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "framework/io/TypedSettings.h"
#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"

namespace
{
using namespace Corvane::CorvaneSettings;
using nlohmann::json;

// The size of each of the seven arrays. main prints their total as the literal text "70,000
// settings", so that text has to change with this value.
constexpr int kCount = 10000;

const SettingValues& Values()
{
    // The lambda runs on the first call only and later calls return the same object, so both
    // formats are given identical input. The const covers the struct, not the vectors that its
    // pointers share, so callers must not write through them.
    static const SettingValues values = []
    {
        SettingValues v;
        v.m_IntSettings = std::make_shared<std::vector<IntSetting>>(kCount);
        v.m_FloatSettings = std::make_shared<std::vector<FloatSetting>>(kCount);
        v.m_BoolSettings = std::make_shared<std::vector<BoolSetting>>(kCount);
        v.m_StringSettings = std::make_shared<std::vector<StringSetting>>(kCount);
        v.m_Vector3Settings = std::make_shared<std::vector<Vector3Setting>>(kCount);
        v.m_Vector2Settings = std::make_shared<std::vector<Vector2Setting>>(kCount);
        v.m_ColourSettings = std::make_shared<std::vector<ColorSetting>>(kCount);
        for (int i = 0; i < kCount; ++i)
        {
            const std::string key = "setting." + std::to_string(i);
            // f ends at 9999 * 0.37, about 3699.6, which keeps the green channel, f / 4000, below
            // 1. For i = 100 the values are integer -4300, float 37, false (100 % 3 is 1) and
            // green 0.00925. The integers run from -5000 to 64993, so both signs occur.
            const float f = static_cast<float>(i) * 0.37f;
            (*v.m_IntSettings)[i] = {{key, i * 7 - 5000}};
            (*v.m_FloatSettings)[i] = {{key, f}};
            (*v.m_BoolSettings)[i] = {{key, i % 3 == 0}};
            (*v.m_StringSettings)[i] = {{key, "the value of setting number " + std::to_string(i)}};
            (*v.m_Vector3Settings)[i].m_Key = key;
            (*v.m_Vector3Settings)[i].m_Value = {f, -f, 1.0f};
            (*v.m_Vector2Settings)[i] = {{key, {f, 2.0f}}};
            (*v.m_ColourSettings)[i] = {{key, {0.25f, f / 4000.0f, 0.5f, 1.0f}}};
        }
        return v;
    }();
    return values;
}

// --- The baseline: the same values as JSON -------------------------------------------------------

template <class S, class F>
json JsonArray(const SettingArray<S>& array, F value)
{
    // A null array is written as JSON null and not as [], so that ReadJsonArray can tell a missing
    // array from an empty one.
    if (!array)
    {
        return nullptr;
    }
    json out = json::array();
    for (const S& s : *array)
    {
        // Each inner pair starts with a string, so the library builds an object from the list and
        // not an array. Both branches of the key are wrapped in json because the conditional needs
        // one common type; a key that isn't set becomes null.
        out.push_back({{"m_Key", s.m_Key ? json(*s.m_Key) : json(nullptr)}, {"m_Value", value(s.m_Value)}});
    }
    return out;
}

std::string WriteJson(const SettingValues& v)
{
    // The member names are the ones that ReadJson asks for; a name changed on one side only makes
    // the at() call there throw. dump() without an indent gives compact text, so the baseline pays
    // for no extra whitespace.
    json doc;
    doc["m_IntSettings"] = JsonArray(v.m_IntSettings, [](std::int32_t x) { return json(x); });
    doc["m_FloatSettings"] = JsonArray(v.m_FloatSettings, [](float x) { return json(x); });
    doc["m_BoolSettings"] = JsonArray(v.m_BoolSettings, [](bool x) { return json(x); });
    doc["m_StringSettings"] = JsonArray(v.m_StringSettings, [](const std::string& x) { return json(x); });
    doc["m_Vector3Settings"] = JsonArray(v.m_Vector3Settings,
                                         [](const Platform::Vec3& x) {
                                             return json{x.x, x.y, x.z};
                                         });
    doc["m_Vector2Settings"] = JsonArray(v.m_Vector2Settings,
                                         [](const Platform::Vec2& x) {
                                             return json{x.x, x.y};
                                         });
    doc["m_ColourSettings"] = JsonArray(v.m_ColourSettings,
                                        [](const Platform::Colour& x) {
                                            return json{x.r, x.g, x.b, x.a};
                                        });
    return doc.dump();
}

template <class S, class F>
void ReadJsonArray(const json& doc, const char* name, SettingArray<S>& out, F value)
{
    const json& array = doc.at(name);
    if (array.is_null())
    {
        out.reset();
        return;
    }
    // The elements exist before the loop fills them, so one with a null key keeps the m_Key that
    // its default constructor gave it.
    out = std::make_shared<std::vector<S>>(array.size());
    for (std::size_t i = 0; i < array.size(); ++i)
    {
        const json& key = array[i].at("m_Key");
        if (!key.is_null())
        {
            (*out)[i].m_Key = key.get<std::string>();
        }
        (*out)[i].m_Value = value(array[i].at("m_Value"));
    }
}

SettingValues ReadJson(const std::string& text)
{
    // The whole text is parsed into a tree first and the values are then copied out of it, so the
    // baseline's read time covers building the tree, converting the values and freeing the tree on
    // return. Malformed text makes parse throw.
    const json doc = json::parse(text);
    SettingValues v;
    ReadJsonArray(doc, "m_IntSettings", v.m_IntSettings, [](const json& j) { return j.get<std::int32_t>(); });
    ReadJsonArray(doc, "m_FloatSettings", v.m_FloatSettings, [](const json& j) { return j.get<float>(); });
    ReadJsonArray(doc, "m_BoolSettings", v.m_BoolSettings, [](const json& j) { return j.get<bool>(); });
    ReadJsonArray(doc, "m_StringSettings", v.m_StringSettings,
                  [](const json& j) { return j.get<std::string>(); });
    ReadJsonArray(doc, "m_Vector3Settings", v.m_Vector3Settings,
                  [](const json& j)
                  { return Platform::Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()); });
    ReadJsonArray(doc, "m_Vector2Settings", v.m_Vector2Settings,
                  [](const json& j) { return Platform::Vec2(j[0].get<float>(), j[1].get<float>()); });
    ReadJsonArray(doc, "m_ColourSettings", v.m_ColourSettings,
                  [](const json& j) {
                      return Platform::Colour{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                                              j[3].get<float>()};
                  });
    return v;
}

// --- Benchmarks ------------------------------------------------------------------------------------

void GraphWrite(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const std::string file = Settings::Write(Values());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    // The library expects the total over all iterations and divides it by the time itself. The
    // size of the last file stands for each of them, because the input never changes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
// main looks the result up by this function's name as a string and treats it as milliseconds, so
// the name and the unit must stay in step with the ratio calls there.
BENCHMARK(GraphWrite)->Unit(benchmark::kMillisecond);

void JsonWriteBaseline(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const std::string file = WriteJson(Values());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(JsonWriteBaseline)->Unit(benchmark::kMillisecond);

void GraphRead(benchmark::State& state)
{
    // The file is made outside the loop, so writing it isn't timed. It is const and never moved
    // from, so each iteration reads the same bytes.
    const std::string file = Settings::Write(Values());
    for (auto _ : state)
    {
        SettingValues read = Settings::Read(file);
        benchmark::DoNotOptimize(read.m_IntSettings.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(GraphRead)->Unit(benchmark::kMillisecond);

void JsonReadBaseline(benchmark::State& state)
{
    const std::string file = WriteJson(Values());
    for (auto _ : state)
    {
        SettingValues read = ReadJson(file);
        benchmark::DoNotOptimize(read.m_IntSettings.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(JsonReadBaseline)->Unit(benchmark::kMillisecond);

// A copy of every array and string the settings hold: the blocks a result of this size needs.
SettingValues DeepCopy(const SettingValues& v)
{
    // The vectors themselves are copied, because assigning the struct would only share them and
    // count none of their blocks. Every array must be non-null here, which holds for a read of the
    // file made from Values(), where all seven are filled.
    SettingValues copy;
    copy.m_IntSettings = std::make_shared<std::vector<IntSetting>>(*v.m_IntSettings);
    copy.m_FloatSettings = std::make_shared<std::vector<FloatSetting>>(*v.m_FloatSettings);
    copy.m_BoolSettings = std::make_shared<std::vector<BoolSetting>>(*v.m_BoolSettings);
    copy.m_StringSettings = std::make_shared<std::vector<StringSetting>>(*v.m_StringSettings);
    copy.m_Vector3Settings = std::make_shared<std::vector<Vector3Setting>>(*v.m_Vector3Settings);
    copy.m_Vector2Settings = std::make_shared<std::vector<Vector2Setting>>(*v.m_Vector2Settings);
    copy.m_ColourSettings = std::make_shared<std::vector<ColorSetting>>(*v.m_ColourSettings);
    return copy;
}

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

    const std::string graphFile = Settings::Write(Values());
    const std::string jsonFile = WriteJson(Values());
    std::printf("\n70,000 settings: object-graph file %zu bytes, JSON text %zu bytes\n", graphFile.size(),
                jsonFile.size());
    bool ok = true;
    const auto ratio = [&](const char* what, const char* graph, const char* baseline, std::size_t bytes)
    {
        const double g = reporter.Get(graph);
        const double j = reporter.Get(baseline);
        // A time of zero or less is taken to mean that the benchmark didn't run. The early return
        // leaves ok unchanged, so a pair that was filtered out doesn't fail the program.
        if (g <= 0.0 || j <= 0.0)
        {
            std::printf("%s: (both benchmarks are needed for the ratio; run without a filter)\n", what);
            return;
        }
        // Times are in milliseconds per iteration.
        const double mbs = static_cast<double>(bytes) / (g / 1000.0) / 1e6;
        // For instance, 3,000,000 bytes in 2 ms give 1500 MB/s, and times of 4 ms and 5 ms give a
        // ratio of 0.80x and "ok". Equal times pass too.
        std::printf("%s: object graph %.2f ms (%.0f MB/s), JSON %.2f ms, ratio %.2fx %s (goal <= 1.0x)\n",
                    what, g, mbs, j, g / j, g <= j ? "ok" : "MISS");
        ok = ok && g <= j;
    };
    ratio("write", "GraphWrite", "JsonWriteBaseline", graphFile.size());
    ratio("read", "GraphRead", "JsonReadBaseline", graphFile.size());

    // The allocations of one read against those of the result alone.
    std::string input = graphFile;
    // The copy of the file is made before the counter is read and is then moved into Read, so
    // making that copy isn't counted as part of the read.
    std::size_t before = BenchSupport::AllocationCount();
    const SettingValues read = Settings::Read(std::move(input));
    const std::size_t readAllocations = BenchSupport::AllocationCount() - before;
    // The counter is read afresh so that the second figure holds DeepCopy's blocks alone. The
    // first figure includes the result's own blocks, so the difference is what the reader used
    // besides: 100 and 90 would print 10.
    before = BenchSupport::AllocationCount();
    const SettingValues copy = DeepCopy(read);
    const std::size_t resultAllocations = BenchSupport::AllocationCount() - before;
    benchmark::DoNotOptimize(copy.m_IntSettings.get());
    std::printf("heap allocations of one read: %zu; of its result alone: %zu; the reader's own: %zu\n",
                readAllocations, resultAllocations, readAllocations - resultAllocations);
    // Only the two time ratios decide the exit code; the allocation figures are printed for
    // information.
    return ok ? 0 : 1;
}
