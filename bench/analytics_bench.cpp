// Analytics hits: what building one costs, and what hits in flight cost a frame.
//
//   build hit          the URL of one hit with an action and a label that need escaping:
//                      heap allocations per hit (goal: 1, the URL itself)
//   idle lesson frame  one frame of the shipped lesson in the middle of the assessment, no hit
//                      in flight (the baseline)
//   50 hits in flight  the same frame while 50 hits wait on a loopback collector that holds
//                      every reply (goal: at most 2 times the baseline)
//
// Both frames are measured in the same run; the ratio and the allocations per frame are printed.

#include "support/CountingAllocator.h"
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "framework/analytics/GoogleAnalytics.h"
#include "support/LessonBenchScenes.h"
#include "support/TimesReporter.h"

namespace
{

using Corvane::GoogleAnalytics::GoogleAnalytics;

constexpr int kHitsInFlight = 50;

// A collector on loopback that accepts every hit and answers none until it is released.
class HoldingCollector
{
public:
    HoldingCollector()
    {
        m_Server.new_task_queue = [] { return new httplib::ThreadPool(kHitsInFlight + 8); };
        m_Server.Post("/collect",
                      [this](const httplib::Request&, httplib::Response& r)
                      {
                          std::unique_lock lock(m_Mutex);
                          ++m_Held;
                          m_Changed.notify_all();
                          m_Changed.wait(lock, [&] { return m_Released; });
                          r.status = 204;
                      });
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
    }
    ~HoldingCollector()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Released = true;
        }
        m_Changed.notify_all();
        m_Server.stop();
        m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/collect"; }
    // Waits until `count` hits are held; false after 10 s.
    bool WaitForHeld(int count)
    {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Held >= count; });
    }

private:
    httplib::Server m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Held = 0;
    bool m_Released = false;
};

void BM_BuildHit(benchmark::State& state)
{
    const std::string address = "https://localhost:8443/collect";
    const std::string tracking = "UA-TRUSS-1";
    const std::string category = "Section";
    const std::string action = "User Clicked Section";
    const std::string label = "Roof & Walls: Dachstuhl \xC3\xBC"
                              "ber 2";
    const std::string value = "-1234567";
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        const std::size_t before = BenchSupport::AllocationCount();
        std::string url =
            Corvane::GoogleAnalytics::detail::BuildHitUrl(address, tracking, category, action, label, value);
        allocations += BenchSupport::AllocationCount() - before;
        benchmark::DoNotOptimize(url.data());
    }
    state.counters["allocs/hit"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildHit);

// The lesson frame, with or without hits in flight; counts allocations per frame.
template <bool kInFlight>
void BM_LessonFrame(benchmark::State& state)
{
    GoogleAnalytics::SetCollectorOverride("", ""); // the lesson's own hits are not part of the measure
    std::unique_ptr<HoldingCollector> collector;
    BenchSupport::LessonScene lesson;
    Platform::World& world = lesson.runner.GetWorld();
    if constexpr (kInFlight)
    {
        collector = std::make_unique<HoldingCollector>();
        GoogleAnalytics::SetCollectorOverride(collector->Url(), "");
        // In batches: the server's listening queue is short, and every hit should be connected
        // and waiting for its reply before the frames are timed.
        constexpr int kBatch = 5;
        for (int i = 0; i < kHitsInFlight; ++i)
        {
            GoogleAnalytics::Event_CustomAppEvent("Bench", "Hit " + std::to_string(i), i);
            if ((i + 1) % kBatch == 0 && !collector->WaitForHeld(i + 1))
            {
                state.SkipWithError("the collector did not receive every hit");
                return;
            }
        }
    }
    world.Http().SetShutdownGrace(0.0f);
    for (int i = 0; i < 60; ++i)
    {
        lesson.Frame();
    }
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        const std::size_t before = BenchSupport::AllocationCount();
        lesson.Frame();
        allocations += BenchSupport::AllocationCount() - before;
    }
    state.counters["in flight"] = static_cast<double>(world.Http().GetInFlightCount());
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    GoogleAnalytics::ClearCollectorOverride();
}
BENCHMARK(BM_LessonFrame<false>)->Name("BM_IdleLessonFrame");
BENCHMARK(BM_LessonFrame<true>)->Name("BM_LessonFrameWith50HitsInFlight");

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double idle = reporter.Get("BM_IdleLessonFrame");
    const double busy = reporter.Get("BM_LessonFrameWith50HitsInFlight");
    if (idle <= 0.0 || busy <= 0.0)
    {
        std::printf("a frame benchmark did not run\n");
        return 1;
    }
    const double ratio = busy / idle;
    std::printf("frame with %d hits in flight / idle frame: %.3f (goal: at most 2)\n", kHitsInFlight, ratio);
    return ratio <= 2.0 ? 0 : 1;
}
