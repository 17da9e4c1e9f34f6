#pragma once
// The scenes of the lesson frame benchmarks, shared by the native benchmark (lesson_bench) and
// its WebAssembly twin (app/web/bench), so that both time the very same frames.

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/LessonRunner.h"
#include "app/Trainee.h"
#include "lesson/SelectionController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/World.h"
#include "platform/ui/Widgets.h"

namespace BenchSupport
{

constexpr float kDelta = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 300; // 5 s: first frames done, a dwell and a flight completed

struct EmptyScene
{
    Platform::World world;
    EmptyScene() { world.Scenes().CreateScene("Empty"); }
    void Frame() { world.Step(kDelta); }
};

// 200 selectables on a ring around a head that turns slowly, so that the gaze keeps passing
// from item to item: rings fill, fire, empty and are reset on completion.
struct GazeScene
{
    static constexpr int kItems = 200;
    Platform::World world;
    Platform::SceneObject* head = nullptr;
    float yaw = 0.0f;
    std::size_t fired = 0; // selections made, to show that the frames do the whole dwell cycle

    void OnFired() { ++fired; }

    GazeScene()
    {
        TrussTrainer::RegisterAllTypes();
        world.Scenes().CreateScene("Gaze");
        head = world.CreateObject("Head");
        head->SetTag("MainCamera");
        head->AddComponent<Platform::Camera>();
        for (int i = 0; i < kItems; ++i)
        {
            Platform::SceneObject* o = world.CreateObject("Item");
            o->SetActive(false);
            const float angle = 360.0f * static_cast<float>(i) / kItems;
            o->SetPosition(Platform::FromEuler({0, angle, 0}) * Platform::Vec3(0, 0, 10));
            auto* selector = o->AddComponent<SelectionController>();
            selector->m_Collider = o->AddComponent<Platform::BoxCollider>();
            selector->m_BaseImage = o->AddComponent<Platform::Image>();
            selector->m_SelectionCircleImage = world.CreateObject("Ring", o)->AddComponent<Platform::Image>();
            selector->m_SelectionLength = 0.2f; // shorter than the gaze rests on an item: they fire
            selector->m_ResetOnComplete = true;
            selector->m_ResetDelayed = (i % 2) == 0;
            selector->m_EventToTrigger.AddListener<&GazeScene::OnFired>(this);
            o->SetActive(true);
        }
    }
    void Frame()
    {
        yaw += 20.0f * kDelta; // degrees per second: the gaze rests about 0.29 s on each item
        if (yaw >= 360.0f)
        {
            yaw -= 360.0f;
        }
        head->SetRotation(Platform::FromEuler({0, yaw, 0}));
        world.Step(kDelta);
    }
};

// The shipped lesson, driven by the built-in trainee to the middle of the assessment; then the
// head rests on a piece it is about to select.
struct LessonScene
{
    TrussTrainer::LessonRunner runner{TRUSS_CONTENT_DIR};
    std::unique_ptr<TrussTrainer::Trainee> trainee;
    double time = 0.0;

    explicit LessonScene(bool everyComponent = false)
    {
        runner.Start();
        runner.GetWorld().SetWalkEveryComponent(everyComponent);
        std::vector<std::string> plan = TrussTrainer::Trainee::StandardPlan();
        plan.resize(10); // practice, then T1, T2 and T4 placed
        trainee = std::make_unique<TrussTrainer::Trainee>(runner.GetScene(), runner.GetHead(), plan);
        runner.Run(*trainee);
        Platform::SceneObject* next = runner.GetScene().FindObject("Piece T3");
        runner.GetHead().LookAt(next->GetPosition());
    }
    void Frame() { runner.GetWorld().Step(kDelta); }
};

// The same lesson with every component walked for each frame call.
struct LessonSceneEveryComponent : LessonScene
{
    LessonSceneEveryComponent() : LessonScene(true) {}
};

} // namespace BenchSupport
