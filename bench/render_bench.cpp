// The cost of drawing a frame on Mesa's llvmpipe (a headless EGL context), at 1280 x 720.
// Three frames are measured in one run, each with the frame's logic and its rendering up to a
// glFinish:
//   - a clear-only frame: one camera clearing the mono view, nothing else (the baseline);
//   - the shipped lesson in the stereo view of a phone viewer (two eyes, the lens pass, the
//     reticle), in the middle of its assessment, the head resting on the next piece;
//   - a generated scene in the same stereo view: 600 meshes of 4 shapes in 6 materials, 40
//     selection rings filling and 20 text labels, to show what batching does with a crowd.
// Each is printed as a ratio to the baseline with its draw calls (in all and per eye),
// triangles and state changes; a counting allocator shows that a steady frame with rendering
// allocates nothing. Goals: at most 60 draw calls per eye for the lesson, and the lesson's
// frame within 16.7 ms.
//
// `render_bench --pictures=DIR` also writes the last frame of each scene to DIR/<benchmark>.png.

#include "support/CountingAllocator.h"
#include "support/TimesReporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "app/LessonRunner.h"
#include "app/Trainee.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace
{

constexpr float kDelta = 1.0f / 60.0f;
constexpr std::int32_t kWidth = 1280;
constexpr std::int32_t kHeight = 720;
constexpr int kWarmUpFrames = 300; // 5 s: the lesson's pending selection is made before counting
constexpr int kSteadyFrames = 120;
constexpr std::uint32_t kGoalDrawCallsPerEye = 60;
constexpr double kGoalFrameMilliseconds = 16.7;

struct Measured
{
    std::size_t allocations = 0;
    Platform::FrameStats stats;
};

std::string g_PictureFolder; // --pictures=DIR; empty: no pictures

std::map<std::string, Measured>& Results()
{
    static std::map<std::string, Measured> results;
    return results;
}

std::unique_ptr<Platform::RenderDevice> MakeDevice(bool stereo)
{
    auto device = std::make_unique<Platform::RenderDevice>();
    device->SetViewSize(kWidth, kHeight);
    device->View().m_Stereo = stereo;
    device->View().m_ShowReticle = stereo;
    device->MakeActive();
    return device;
}

// --- The scenes ----------------------------------------------------------------------------

struct ClearScene
{
    Platform::World world;
    std::unique_ptr<Platform::RenderDevice> device = MakeDevice(false);
    ClearScene()
    {
        TrussTrainer::RegisterAllTypes();
        world.Scenes().CreateScene("Clear");
        world.CreateObject("Camera")->AddComponent<Platform::Camera>();
    }
    Platform::World& World() { return world; }
};

// The shipped lesson, driven by the built-in trainee to the middle of the assessment; then the
// head rests on a piece it is about to select.
struct LessonScene
{
    TrussTrainer::LessonRunner runner{TRUSS_CONTENT_DIR};
    std::unique_ptr<TrussTrainer::Trainee> trainee;
    std::unique_ptr<Platform::RenderDevice> device;

    LessonScene()
    {
        runner.Start();
        std::vector<std::string> plan = TrussTrainer::Trainee::StandardPlan();
        plan.resize(10); // practice, then T1, T2 and T4 placed
        trainee = std::make_unique<TrussTrainer::Trainee>(runner.GetScene(), runner.GetHead(), plan);
        runner.Run(*trainee);
        if (Platform::SceneObject* next = runner.GetScene().FindObject("Piece T3"))
        {
            runner.GetHead().LookAt(next->GetPosition());
        }
        device = MakeDevice(true);
    }
    Platform::World& World() { return runner.GetWorld(); }
};

// A field of meshes in front of a slowly turning camera, rings filling and labels above them.
struct GeneratedScene
{
    static constexpr int kMeshes = 600;
    static constexpr int kMaterials = 6;
    static constexpr int kRings = 40;
    static constexpr int kLabels = 20;
    Platform::World world;
    std::unique_ptr<Platform::RenderDevice> device = MakeDevice(true);
    Platform::SceneObject* head = nullptr;
    std::vector<Platform::Image*> rings;
    float time = 0.0f;

    GeneratedScene()
    {
        using namespace Platform;
        TrussTrainer::RegisterAllTypes();
        world.Scenes().CreateScene("Generated");
        head = world.CreateObject("Head");
        head->SetTag("MainCamera");
        head->SetPosition(Vec3(0.0f, 1.6f, -2.0f));
        head->AddComponent<Camera>()->m_FieldOfView = 70.0f;
        world.CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEulerAngles(
            Vec3(50.0f, -30.0f, 0.0f));
        const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Cylinder, PrimitiveType::Sphere,
                                        PrimitiveType::Quad};
        Mesh* meshes[4];
        for (int i = 0; i < 4; ++i)
        {
            meshes[i] = world.Assets().Create<Mesh>("mesh" + std::to_string(i));
            meshes[i]->SetPrimitive(shapes[i]);
        }
        Material* materials[kMaterials];
        for (int i = 0; i < kMaterials; ++i)
        {
            materials[i] = world.Assets().Create<Material>("material" + std::to_string(i));
            materials[i]->m_Colour = {0.3f + 0.1f * static_cast<float>(i), 0.5f,
                                      0.8f - 0.1f * static_cast<float>(i), 1.0f};
        }
        for (int i = 0; i < kMeshes; ++i)
        {
            SceneObject* o = world.CreateObject("Mesh");
            const float x = static_cast<float>(i % 30) - 15.0f;
            const float z = static_cast<float>(i / 30) + 1.0f;
            o->SetPosition(Vec3(x, 0.5f, z));
            o->SetLocalScale(Vec3(0.6f));
            o->AddComponent<MeshFilter>()->m_Mesh = meshes[i % 4];
            o->AddComponent<MeshRenderer>()->m_Material = materials[(i / 4) % kMaterials];
        }
        auto* ring = world.Assets().Create<Sprite>("ring");
        ring->m_Texture = "builtin:ring";
        for (int i = 0; i < kRings; ++i)
        {
            SceneObject* o = world.CreateObject("Ring");
            o->SetPosition(
                Vec3(static_cast<float>(i % 10) - 4.5f, 1.2f + static_cast<float>(i / 10) * 0.6f, 3.0f));
            o->SetLocalScale(Vec3(0.4f));
            auto* image = o->AddComponent<Image>();
            image->m_Sprite = ring;
            image->m_Type = ImageType::Filled;
            image->m_Colour = {0.2f, 0.9f, 0.3f, 1.0f};
            rings.push_back(image);
        }
        for (int i = 0; i < kLabels; ++i)
        {
            SceneObject* o = world.CreateObject("Label");
            o->SetPosition(
                Vec3(static_cast<float>(i % 5) * 1.2f - 2.4f, 3.8f - static_cast<float>(i / 5) * 0.3f, 3.0f));
            o->SetLocalScale(Vec3(0.01f));
            o->AddComponent<RectTransform>()->m_SizeDelta = {110.0f, 25.0f};
            auto* text = o->AddComponent<Text>();
            text->m_Text = "Truss T" + std::to_string(i + 1);
            text->m_FontSize = 18.0f;
            text->m_Colour = {1.0f, 1.0f, 1.0f, 1.0f};
        }
    }
    Platform::World& World()
    {
        time += kDelta;
        head->SetEulerAngles(Platform::Vec3(10.0f, 20.0f * std::sin(time * 0.5f), 0.0f));
        for (std::size_t i = 0; i < rings.size(); ++i)
        {
            rings[i]->SetFillAmount(std::fmod(time * 0.5f + static_cast<float>(i) * 0.05f, 1.0f));
        }
        return world;
    }
};

// One frame: its logic and rendering, finished on the GPU.
template <class Scene>
void Frame(Scene& scene)
{
    scene.World().Step(kDelta);
    glFinish();
}

template <class Scene>
void MeasureFrame(benchmark::State& state, const char* name)
{
    Scene scene;
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        Frame(scene); // first frames, buffers grown, meshes and textures uploaded
    }
    const std::size_t before = BenchSupport::AllocationCount();
    for (int i = 0; i < kSteadyFrames; ++i)
    {
        Frame(scene);
    }
    const std::size_t allocations = BenchSupport::AllocationCount() - before;
    Measured& measured = Results()[name];
    measured.allocations = allocations;
    for (auto _ : state)
    {
        Frame(scene);
    }
    measured.stats = scene.device->GetStats();
    if (!g_PictureFolder.empty())
    {
        std::vector<std::uint8_t> rgba;
        scene.device->ReadViewPixels(rgba);
        Platform::WriteFileBytes(g_PictureFolder + "/" + name + ".png",
                                 Platform::EncodePng(kWidth, kHeight, rgba));
    }
    state.counters["draw_calls"] = measured.stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(measured.stats.triangles);
    state.counters["state_changes"] = measured.stats.stateChanges;
    Platform::RenderDevice::Deactivate();
}

void BM_ClearOnlyFrame(benchmark::State& state)
{
    MeasureFrame<ClearScene>(state, "BM_ClearOnlyFrame");
}
void BM_LessonStereoFrame(benchmark::State& state)
{
    MeasureFrame<LessonScene>(state, "BM_LessonStereoFrame");
}
void BM_GeneratedStereoFrame(benchmark::State& state)
{
    MeasureFrame<GeneratedScene>(state, "BM_GeneratedStereoFrame");
}

BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LessonStereoFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedStereoFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::string pictures = "--pictures=";
    for (int i = 1; i < argc; ++i)
    {
        if (std::string(argv[i]).rfind(pictures, 0) == 0)
        {
            g_PictureFolder = argv[i] + pictures.size();
            for (int k = i; k + 1 < argc; ++k)
            {
                argv[k] = argv[k + 1];
            }
            --argc;
            break;
        }
    }
    Platform::HeadlessContext context;
    std::printf("GL renderer: %s, view %d x %d\n", context.GetRendererName(), kWidth, kHeight);
    benchmark::Initialize(&argc, argv);
    BenchSupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double base = reporter.Get("BM_ClearOnlyFrame");
    if (base <= 0.0)
    {
        std::printf("no baseline measured\n");
        return 1;
    }
    int failures = 0;
    for (const auto& [name, time] : reporter.times)
    {
        const Measured& m = Results()[name];
        std::printf("%-24s %6.1f x a clear-only frame (%.2f ms); %u draw calls (%u left eye, %u right eye), "
                    "%llu triangles, %u state changes; %zu allocations in %d steady frames\n",
                    name.c_str(), time / base, time, m.stats.drawCalls, m.stats.eyeDrawCalls[0],
                    m.stats.eyeDrawCalls[1], static_cast<unsigned long long>(m.stats.triangles),
                    m.stats.stateChanges, m.allocations, kSteadyFrames);
        failures += m.allocations != 0 ? 1 : 0;
    }
    if (const auto lesson = Results().find("BM_LessonStereoFrame"); lesson != Results().end())
    {
        const Platform::FrameStats& s = lesson->second.stats;
        const std::uint32_t perEye = std::max(s.eyeDrawCalls[0], s.eyeDrawCalls[1]);
        const double milliseconds = reporter.Get("BM_LessonStereoFrame"); // in the benchmarks' unit, ms
        std::printf("goal: at most %u draw calls per eye for the lesson: %u, %s\n", kGoalDrawCallsPerEye,
                    perEye, perEye <= kGoalDrawCallsPerEye ? "met" : "NOT met");
        std::printf("goal: the lesson's stereo frame within %.1f ms on this machine: %.2f ms, %s\n",
                    kGoalFrameMilliseconds, milliseconds,
                    milliseconds <= kGoalFrameMilliseconds ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}
