// The user-interface toolkit's per-frame cost, against an empty frame measured in the same run,
// and the heap allocations per frame once warmed up.
//
//   empty frame        a world with one empty scene: the frame's own bookkeeping (the baseline)
//   pointer, still     a screen-space canvas of 200 buttons under an event dispatcher and its
//                      input module; the mouse rests on a button (nothing changes)
//   pointer, moving    the same canvas; the pointer goes from one button to the next every
//                      frame (exit, enter and state changes each frame)
//   idle input field   the same canvas with a focused input field and a blinking caret; no
//                      keys are pressed
//
// It exits non-zero when a frame in which nothing changes allocates.

#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace
{

using namespace Platform;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kWarmUp = 120;

struct UiWorld
{
    explicit UiWorld(bool withUi)
    {
        TrussTrainer::RegisterAllTypes();
        Screen::SetSize(1280, 720);
        world = std::make_unique<World>();
        auto source = std::make_unique<ScriptedInput>();
        script = source.get();
        world->GetInput().SetSource(std::move(source));
        Scene* scene = world->Scenes().CreateScene("Bench");
        if (!withUi)
        {
            return;
        }
        SceneObject* canvas = world->CreateObject("Canvas", nullptr, scene);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        canvas->AddComponent<RectTransform>()->m_SizeDelta = {1280.0f, 720.0f};
        SceneObject* events = world->CreateObject("EventSystem", nullptr, scene);
        dispatcher = events->AddComponent<EventSystem>();
        events->AddComponent<StandaloneInputModule>();
        for (int r = 0; r < kRows; ++r)
        {
            for (int c = 0; c < kColumns; ++c)
            {
                SceneObject* o = world->CreateObject("Button", canvas);
                o->AddComponent<RectTransform>()->m_SizeDelta = {50.0f, 30.0f};
                auto* image = o->AddComponent<Image>();
                auto* button = o->AddComponent<Button>();
                button->m_TargetGraphic = image;
                o->SetLocalPosition(
                    {-600.0f + 60.0f * static_cast<float>(c), 300.0f - 40.0f * static_cast<float>(r), 0.0f});
                SceneObject* label = world->CreateObject("Label", o);
                label->AddComponent<RectTransform>()->m_SizeDelta = {40.0f, 20.0f};
                label->AddComponent<Text>()->m_Text = "<color=#FF0000>OK</color>";
            }
        }
        SceneObject* fieldObject = world->CreateObject("Field", canvas);
        fieldObject->AddComponent<RectTransform>()->m_SizeDelta = {400.0f, 40.0f};
        fieldObject->SetLocalPosition({0.0f, -300.0f, 0.0f});
        fieldObject->AddComponent<Image>();
        SceneObject* text = world->CreateObject("Text", fieldObject);
        text->AddComponent<RectTransform>()->m_SizeDelta = {380.0f, 30.0f};
        auto* label = text->AddComponent<Text>();
        field = fieldObject->AddComponent<InputField>();
        field->m_TextComponent = label;
        field->SetTextWithoutNotify("set dwell 1.5");
        // The mouse on the first button: window pixels from the top left.
        script->SetMousePosition(1, {640.0f - 600.0f, 360.0f - 300.0f});
    }
    ~UiWorld() { Screen::SetSize(1920, 1080); }

    std::unique_ptr<World> world;
    ScriptedInput* script = nullptr;
    EventSystem* dispatcher = nullptr;
    InputField* field = nullptr;
};

std::size_t g_StillAllocations = 0;
std::size_t g_IdleFieldAllocations = 0;

// Steps `frames` frames and returns the allocations they made.
template <class F>
std::size_t CountFrames(benchmark::State& state, World& world, F&& beforeFrame)
{
    std::size_t frames = 0;
    const std::size_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
    {
        beforeFrame(frames);
        world.Step(kFrame);
        ++frames;
    }
    const std::size_t made = BenchSupport::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(made) / static_cast<double>(frames) : 0.0;
    return made;
}

void BM_EmptyFrame(benchmark::State& state)
{
    UiWorld s(false);
    for (int i = 0; i < kWarmUp; ++i)
    {
        s.world->Step(kFrame);
    }
    CountFrames(state, *s.world, [](std::size_t) {});
}
BENCHMARK(BM_EmptyFrame);

void BM_PointerStill(benchmark::State& state)
{
    UiWorld s(true);
    for (int i = 0; i < kWarmUp; ++i)
    {
        s.world->Step(kFrame);
    }
    if (!s.dispatcher->IsPointerOverWidget(0))
    {
        state.SkipWithError("the pointer is not over a button");
        return;
    }
    g_StillAllocations += CountFrames(state, *s.world, [](std::size_t) {});
}
BENCHMARK(BM_PointerStill);

void BM_PointerMoving(benchmark::State& state)
{
    UiWorld s(true);
    s.world->GetInput().SetSource(nullptr); // the bench moves pointer 1 itself
    for (int i = 0; i < kWarmUp; ++i)
    {
        s.world->Step(kFrame);
    }
    CountFrames(
        state, *s.world,
        [&](std::size_t frame)
        {
            const auto c = static_cast<float>(frame % kColumns);
            s.dispatcher->ProcessScreenPointer(1, {640.0f - 600.0f + 60.0f * c, 360.0f + 300.0f}, false);
        });
}
BENCHMARK(BM_PointerMoving);

void BM_IdleInputField(benchmark::State& state)
{
    UiWorld s(true);
    s.world->Step(kFrame);
    s.field->ActivateInputField();
    s.field->MoveTextEnd(false);
    for (int i = 0; i < kWarmUp; ++i)
    {
        s.world->Step(kFrame);
    }
    g_IdleFieldAllocations += CountFrames(state, *s.world, [](std::size_t) {});
}
BENCHMARK(BM_IdleInputField);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double empty = reporter.Get("BM_EmptyFrame");
    if (empty > 0.0)
    {
        std::printf("per frame, as a ratio to an empty frame (%.0f ns):\n", empty);
        for (const char* name : {"BM_PointerStill", "BM_PointerMoving", "BM_IdleInputField"})
        {
            std::printf("  %-18s %8.0f ns  %6.1fx\n", name, reporter.Get(name), reporter.Get(name) / empty);
        }
    }
    std::printf("heap allocations in steady frames: pointer still %zu, idle input field %zu (goal: 0)\n",
                g_StillAllocations, g_IdleFieldAllocations);
    benchmark::Shutdown();
    return g_StillAllocations == 0 && g_IdleFieldAllocations == 0 ? 0 : 1;
}
