// Reading and writing JSON text with the system's own reader and writer against the document
// library's parse and dump, on every shipped scene and asset file. Both are measured in the same
// run; the ratios are printed (goal: at most 1, the own reader and writer no slower).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "support/TimesReporter.h"

#include "platform/io/Files.h"
#include "platform/reflect/JsonText.h"

namespace
{

using Platform::Json;

// The text of every scene and asset file of the content folder.
const std::vector<std::string>& Texts()
{
    // The files are read once, on the first call, and later calls return the same vector, so the
    // reader and the library parse identical text in the same order. The directory iterator throws
    // when a folder is missing.
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> all;
        for (const char* folder : {"scenes", "assets"})
        {
            // Subfolders are not descended into, and the order of entries is unspecified.
            for (const auto& entry :
                 std::filesystem::directory_iterator(std::string(TRUSS_CONTENT_DIR) + "/" + folder))
            {
                if (entry.path().extension() == ".json")
                {
                    all.push_back(Platform::Files::ReadAllText(entry.path().string()));
                }
            }
        }
        return all;
    }();
    return texts;
}

// Parsed once by the library, so both writers get the same documents and the write benchmarks do
// not depend on ParseJsonText.
const std::vector<Json>& Documents()
{
    static const std::vector<Json> documents = []
    {
        std::vector<Json> all;
        for (const std::string& text : Texts())
        {
            all.push_back(Json::parse(text));
        }
        return all;
    }();
    return documents;
}

// Bytes in one pass over the texts; the parse benchmarks multiply this by their iteration count to
// report throughput.
std::int64_t TextBytes()
{
    std::int64_t bytes = 0;
    for (const std::string& text : Texts())
    {
        bytes += static_cast<std::int64_t>(text.size());
    }
    return bytes;
}

void BM_LibraryParse(benchmark::State& state)
{
    for (auto _ : state)
    {
        // One iteration is a pass over the whole set, so larger files weigh more in the time.
        // Destroying each document is timed too, here and in BM_ParseJsonText alike.
        for (const std::string& text : Texts())
        {
            Json document = Json::parse(text);
            benchmark::DoNotOptimize(document);
        }
    }
    state.SetBytesProcessed(state.iterations() * TextBytes());
}
BENCHMARK(BM_LibraryParse);

void BM_ParseJsonText(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const std::string& text : Texts())
        {
            Json document = Platform::ParseJsonText(text);
            benchmark::DoNotOptimize(document);
        }
    }
    state.SetBytesProcessed(state.iterations() * TextBytes());
}
BENCHMARK(BM_ParseJsonText);

// Compact (the save file) and indented by 2 (the board, the schema).
void BM_LibraryDump(benchmark::State& state)
{
    // The library's dump takes a negative indent as compact output on one line, while 2 puts each
    // element on its own line.
    const int indent = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        for (const Json& document : Documents())
        {
            std::string text = document.dump(indent);
            benchmark::DoNotOptimize(text.data());
        }
    }
}
// Each argument becomes part of the reported name, as in BM_LibraryDump/-1, and main looks the
// times up by those names.
BENCHMARK(BM_LibraryDump)->Arg(-1)->Arg(2);

void BM_WriteJsonText(benchmark::State& state)
{
    const int indent = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        for (const Json& document : Documents())
        {
            std::string text = Platform::WriteJsonText(document, indent);
            benchmark::DoNotOptimize(text.data());
        }
    }
}
BENCHMARK(BM_WriteJsonText)->Arg(-1)->Arg(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // These strings must match the registered benchmark names, argument suffix included.
    const struct
    {
        const char* own;
        const char* library;
    } pairs[] = {
        {"BM_ParseJsonText", "BM_LibraryParse"},
        {"BM_WriteJsonText/-1", "BM_LibraryDump/-1"},
        {"BM_WriteJsonText/2", "BM_LibraryDump/2"},
    };
    bool withinGoal = true;
    for (const auto& pair : pairs)
    {
        const double baseline = reporter.Get(pair.library);
        // Guards the division below; the remaining pairs are then not compared.
        if (baseline <= 0.0)
        {
            std::printf("%s did not run\n", pair.library);
            return 1;
        }
        const double ratio = reporter.Get(pair.own) / baseline;
        // One ratio above 1 settles the exit code, but the loop goes on to print the other pairs.
        // Times of 110 against 100 give 1.100 and exit code 1; 90 against 100 give 0.900 and pass.
        withinGoal = withinGoal && ratio <= 1.0;
        std::printf("%s / %s: %.3f (goal: at most 1)\n", pair.own, pair.library, ratio);
    }
    return withinGoal ? 0 : 1;
}
