// The debug console's cost: capturing 10,000 platform log lines a second (167 lines in each
// 60 Hz frame) with the console's panel closed and open, as a ratio to the same lines and
// frames with no console; then its memory at and after its caps (rows, message log, history),
// and the on-screen keyboard's idle frames and key presses.

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"

#include "framework/FrameworkTypes.h"
#include "framework/debug/DebugConsole.h"
#include "framework/ui/KeyboardPopup.h"
#include "platform/PlatformTypes.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace
{

using Corvane::DebugConsole::DebugConsole;
using Corvane::DebugConsole::DebugOutputElement;

// 10,000 / 60 is 166.7, rounded up, so the real rate is 167 * 60 = 10,020 lines a second.
constexpr int kLinesPerFrame = 167; // 10,000 lines a second at 60 frames a second
constexpr float kDelta = 1.0f / 60.0f;
const std::string kLine = "<Bench> a log line of a typical length, with a number 12345 in it";

enum class Panel
{
    NoConsole,
    Closed,
    Open,
};

// A world with, unless NoConsole, a console like the core scene's: panel, output, row template.
struct ConsoleWorld
{
    // Builds the object tree by hand and ends with one stepped frame. The root stays inactive
    // until the console has all its references, so it is not switched on half wired. With
    // NoConsole only the empty scene exists and `console` stays null.
    explicit ConsoleWorld(Panel panelState)
    {
        // Runs again for each ConsoleWorld the program builds, so both registrations have to
        // tolerate being repeated.
        Platform::RegisterPlatformTypes();
        Corvane::RegisterFrameworkTypes();
        scene = world.Scenes().CreateScene("Bench");
        if (panelState == Panel::NoConsole)
        {
            return;
        }
        Platform::SceneObject* root = world.CreateObject("Debug Console", nullptr, scene);
        root->SetActive(false);
        Platform::SceneObject* panel = world.CreateObject("Panel", root, nullptr);
        Platform::SceneObject* view = world.CreateObject("Output", panel, nullptr);
        view->AddComponent<Platform::RectTransform>()->m_SizeDelta = {880.0f, 200.0f};
        Platform::SceneObject* output = world.CreateObject("Content", view, nullptr);
        auto* contentRect = output->AddComponent<Platform::RectTransform>();
        contentRect->m_Pivot = {0.5f, 1.0f};
        output->AddComponent<Platform::VerticalLayoutGroup>();
        auto* scroll = view->AddComponent<Platform::ScrollRect>();
        scroll->m_Content = contentRect;
        Platform::SceneObject* line = world.CreateObject("Command Line", panel, nullptr);
        line->AddComponent<Platform::RectTransform>()->m_SizeDelta = {880.0f, 24.0f};
        auto* field = line->AddComponent<Platform::InputField>();
        field->m_TextComponent = world.CreateObject("Text", line, nullptr)->AddComponent<Platform::Text>();
        // The template hangs under the root and not under Content, which keeps it out of the
        // layout group that arranges the output. It is inactive itself, so it stays hidden when
        // the root is switched on.
        Platform::SceneObject* row = world.CreateObject("Row", root, nullptr);
        row->SetActive(false);
        row->AddComponent<Platform::RectTransform>()->m_SizeDelta = {880.0f, 20.0f};
        auto* background = row->AddComponent<Platform::Image>();
        auto* text = world.CreateObject("Text", row, nullptr)->AddComponent<Platform::Text>();
        auto* count = world.CreateObject("Count", row, nullptr)->AddComponent<Platform::Text>();
        auto* element = row->AddComponent<DebugOutputElement>();
        element->m_BackgroundPanel = background;
        element->m_OutputText = text;
        element->m_MessageCountText = count;
        console = root->AddComponent<DebugConsole>();
        console->m_Components.m_MainPanel = panel;
        console->m_Components.m_ScrollRect = scroll;
        console->m_Components.m_InputField = field;
        console->m_Components.m_OutputElementTemplate = row;
        console->m_Colours.m_BackgroundColours = {{0.1f, 0.1f, 0.1f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}};
        root->SetActive(true);
        world.Step(kDelta); // the first frame closes the panel
        // Opening has to come after the step above, which would close the panel again. The flag
        // and the panel object are set together so that they agree.
        if (panelState == Panel::Open)
        {
            console->m_IsPanelOpen = true;
            panel->SetActive(true);
        }
    }
    // A destructor's body runs before the members are destroyed, so the scenes are closed while
    // `world` is still whole.
    ~ConsoleWorld() { world.Scenes().CloseAll(); }

    // The lines are logged before the step, so the step's cost includes whatever the console does
    // with that frame's lines.
    void Frame()
    {
        for (int i = 0; i < kLinesPerFrame; ++i)
        {
            Platform::Log::Info(kLine);
        }
        world.Step(kDelta);
    }

    Platform::World world;
    Platform::Scene* scene = nullptr;
    DebugConsole* console = nullptr;
};

void RunFrames(benchmark::State& state, Panel panel)
{
    ConsoleWorld w(panel);
    // 120 frames of 167 lines are 20,040 lines, so the timed loop sees the steady state and not
    // the filling of the rows and the log.
    for (int i = 0; i < 120; ++i)
    {
        w.Frame(); // past every cap
    }
    const std::size_t allocationsBefore = BenchSupport::AllocationCount();
    std::size_t frames = 0;
    for (auto _ : state)
    {
        w.Frame();
        ++frames;
    }
    // An average over the timed frames: 1,670 allocations in 10 frames come to 1.0 a line. What
    // World::Step allocates is included, so the run without a console shows how much of the figure
    // belongs to the frame itself.
    state.counters["allocs/line"] = static_cast<double>(BenchSupport::AllocationCount() - allocationsBefore) /
                                    static_cast<double>(frames * kLinesPerFrame);
}

void BM_LinesWithoutConsole(benchmark::State& state)
{
    RunFrames(state, Panel::NoConsole);
}
// All three line benchmarks share this unit, since main divides their times by each other and by
// the length of a frame in microseconds.
BENCHMARK(BM_LinesWithoutConsole)->Unit(benchmark::kMicrosecond);

void BM_LinesConsoleClosed(benchmark::State& state)
{
    RunFrames(state, Panel::Closed);
}
BENCHMARK(BM_LinesConsoleClosed)->Unit(benchmark::kMicrosecond);

void BM_LinesConsoleOpen(benchmark::State& state)
{
    RunFrames(state, Panel::Open);
}
BENCHMARK(BM_LinesConsoleOpen)->Unit(benchmark::kMicrosecond);

std::size_t HeapInUse()
{
    // Bytes handed out and not yet freed. Memory that the allocator merely keeps for reuse after a
    // free does not count as growth.
    return mallinfo2().uordblks;
}

// Heap in use and allocations after 1,000, 10,000 and 100,000 more of `step`.
template <class F>
bool ShowFlat(const char* what, F&& step)
{
    std::printf("%s:\n", what);
    std::size_t previousBytes = 0;
    bool flat = true;
    long long done = 0;
    // The marks are running totals, not separate runs: `done` carries on, so the stretches are
    // 1,000, 9,000 and 90,000 steps long and `step` receives each index from 0 to 99,999 once.
    for (const long long upTo : {1000LL, 10000LL, 100000LL})
    {
        const std::size_t allocations = BenchSupport::AllocationCount();
        for (; done < upTo; ++done)
        {
            step(done);
        }
        // Read before printing, so the figure is taken at the end of the steps themselves.
        const std::size_t bytes = HeapInUse();
        std::printf("  after %6lld: heap in use %8zu bytes, %zu allocations in the last stretch\n", done,
                    bytes, BenchSupport::AllocationCount() - allocations);
        // Past the caps the heap must not grow with the count (a little slack for the allocator).
        if (upTo > 1000 && bytes > previousBytes + 4096)
        {
            // Each mark is compared with the one before it, and the first only sets the reference.
            // After 1,000,000 bytes, 1,004,096 still passes and 1,004,097 does not. The allocation
            // count is printed for information and does not affect the result.
            flat = false;
        }
        previousBytes = bytes;
    }
    return flat;
}

// Runs both measurements in one world with the panel open, so the rows are exercised as well as
// the message log. The result is true only if both stay flat.
bool MemoryIsBounded()
{
    ConsoleWorld w(Panel::Open);
    // Past every cap first.
    for (std::size_t i = 0; i < DebugConsole::kMessageLogLimit * 2; ++i)
    {
        Platform::Log::Info(kLine);
    }
    bool flat = ShowFlat("log lines (rows capped at 10, message log at 1000)",
                         [&](long long i)
                         {
                             Platform::Log::Info(kLine);
                             // Steps once per 167 lines, the same rhythm as the timed frames. The
                             // first 1,000 lines bring six steps, at 0, 167, 334, 501, 668 and
                             // 835.
                             if (i % kLinesPerFrame == 0)
                             {
                                 w.world.Step(kDelta);
                             }
                         });
    std::string line;
    // The call stands to the left of `&& flat` on purpose: the other way round, a failure with the
    // log lines would short-circuit and the command history would never be measured.
    flat = ShowFlat("typed command lines (history capped at 100)",
                    [&](long long i)
                    {
                        // The names repeat only after 1,000 commands, ten times the history's cap,
                        // so any hundred commands in a row are all different and the history has
                        // to keep dropping old entries.
                        line = "unknown-command-" + std::to_string(i % 1000);
                        DebugConsole::CheckCommand(line);
                    }) &&
           flat;
    std::printf("rows %zu, message log %zu, history %zu\n", DebugConsole::s_MessageElements.size(),
                DebugConsole::s_MessageLog.Size(), DebugConsole::s_PreviouslyExecutedCommands.Size());
    return flat;
}

// Counts allocations over two stretches of 600 frames, first idle and then typing. The world has
// no console, so none of its work enters the counts.
bool KeyboardAllocatesNothing()
{
    ConsoleWorld w(Panel::NoConsole);
    Platform::SceneObject* o = w.world.CreateObject("Keyboard", nullptr, w.scene);
    auto* keyboard = o->AddComponent<Corvane::UI::KeyboardPopup>();
    for (const char* layout : {"Upper", "Lower", "Numbers"})
    {
        w.world.CreateObject(layout, o, nullptr);
    }
    // The indices follow the order of creation in the loop above: Upper, Lower, Numbers.
    // Reordering that list would hand the keyboard the wrong layouts.
    keyboard->m_UppercaseKeyboardParent = o->GetChild(0);
    keyboard->m_LowercaseKeyboardParent = o->GetChild(1);
    keyboard->m_NumericalKeyboardParent = o->GetChild(2);
    for (int i = 0; i < 3; ++i)
    {
        Platform::SceneObject* slot = w.world.CreateObject("Slot", o, nullptr);
        keyboard->m_AutoCompleteObjects.push_back(
            {slot, w.world.CreateObject("Label", slot, nullptr)->AddComponent<Platform::Text>()});
    }
    // Three of the five candidates begin with "s", as many as there are slots, and two begin with
    // "st", so the keys pressed below change which candidates fit.
    const std::vector<std::string> candidates = {"assess", "dwell 1.5", "stereo", "stereo false", "submit"};
    keyboard->ShowAlphanumericKeyboard(nullptr, &candidates);
    const std::string s = "s";
    const std::string t = "t";
    // One key and one frame before counting starts, so that first-time set-up is not charged to
    // the idle stretch.
    keyboard->InputKeyClicked(s);
    w.world.Step(kDelta);

    std::size_t before = BenchSupport::AllocationCount();
    for (int i = 0; i < 600; ++i)
    {
        w.world.Step(kDelta);
    }
    const std::size_t idle = BenchSupport::AllocationCount() - before;
    before = BenchSupport::AllocationCount();
    for (int i = 0; i < 600; ++i)
    {
        keyboard->InputKeyClicked(t);
        // Each key is paired with a delete, so that the text does not get longer over the 600
        // frames and growing storage cannot be mistaken for a cost per key press.
        keyboard->DeleteClicked();
        w.world.Step(kDelta);
    }
    const std::size_t typing = BenchSupport::AllocationCount() - before;
    std::printf(
        "keyboard: %zu allocations in 600 idle frames, %zu in 600 frames of a key and a delete each\n", idle,
        typing);
    // No slack here, unlike the heap check: a single allocation in either stretch fails.
    return idle == 0 && typing == 0;
}

} // namespace

// The time ratios are only printed. The exit code depends on the baseline having run and on the
// memory and keyboard checks, which come after the benchmarks so that their work does not disturb
// the timings.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double baseline = reporter.Get("BM_LinesWithoutConsole");
    if (baseline <= 0.0)
    {
        std::printf("baseline did not run\n");
        return 1;
    }
    for (const char* name : {"BM_LinesConsoleClosed", "BM_LinesConsoleOpen"})
    {
        const double time = reporter.Get(name);
        // 16,666.7 is one sixtieth of a second in microseconds, so a time of 500 prints as 3.0%.
        // The time covers the whole frame, the world's step included.
        std::printf("%s / no console: %.2f (%.1f%% of a 60 Hz frame for 167 lines)\n", name, time / baseline,
                    100.0 * time / 16666.7);
    }
    // Both results are stored before they are combined, so the keyboard check runs and reports
    // even when memory has grown.
    const bool bounded = MemoryIsBounded();
    const bool quiet = KeyboardAllocatesNothing();
    std::printf("memory bounded: %s; keyboard allocation-free: %s\n", bounded ? "yes" : "no",
                quiet ? "yes" : "no");
    return bounded && quiet ? 0 : 1;
}
