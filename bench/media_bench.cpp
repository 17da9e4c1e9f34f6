// The per-frame cost of sound and video, each as a ratio to an idle frame measured in the same
// run, with the heap allocations of the steady frames.
//
//   idle frame      a world with the loop manager (one running loop) and 64 empty objects
//   64 sources      the same world where each object plays a looping tone through an audio
//                   source and a loop-following CorvaneAudioSource on a channel, through
//                   OpenAL Soft's null output (real OpenAL calls, no sound card)
//   idle picture    a headless GL frame (llvmpipe, 640x360) of a camera and a quad showing a
//                   paused video: logic and rendering up to glFinish
//   video picture   the same frame with the 640x360 introduction clip playing at 24 frames a
//                   second, each frame one step of 1/24 s: a new picture decoded by FFmpeg,
//                   converted to RGBA and uploaded into the quad's texture
//
// Both the wall-clock and the main thread's processor time are compared: the machines this runs
// on are shared, and the wall clock follows their load. Exits non-zero when a steady frame of the
// sound world allocates.

#include "support/CountingAllocator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/App.h"
#include "framework/core/LoopManager.h"
#include "framework/media/CorvaneAudioSource.h"
#include "platform/audio/AudioDevice.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/video/VideoPlayer.h"

namespace
{

constexpr int kSources = 64;
constexpr float kFrame = 1.0f / 60.0f;

// A world with a loop manager of one running loop and 64 objects; with sources when asked.
struct SoundWorld
{
    explicit SoundWorld(bool withSources)
    {
        world = std::make_unique<Platform::World>();
        Platform::Scene* scene = world->Scenes().CreateScene("Bench");
        world->SetFixedDeltaTime(1000.0f);
        loop = world->Assets().Create<Corvane::CorvaneLoop>(withSources ? "loop.sound" : "loop.idle");
        loop->m_Identifier = "Media";
        Platform::SceneObject* o = world->CreateObject("Loops", nullptr, scene);
        o->SetActive(false);
        auto* manager = o->AddComponent<Corvane::LoopManager>();
        manager->m_TheLoops.resize(1);
        manager->m_TheLoops[0].m_TheLoop = loop;
        manager->m_TheLoops[0].m_IsRunning = true;
        manager->m_TheLoops[0].m_LoopTimeModifier = 1.0f;
        o->SetActive(true);

        auto* channel = world->Assets().Create<Corvane::AudioChannelObject>("Effects");
        auto* tone = world->Assets().Create<Platform::AudioClip>("tone");
        Platform::AudioData data;
        data.m_Channels = 1;
        data.m_SampleRate = 44100;
        for (int i = 0; i < 44100; ++i)
        {
            data.m_Samples.push_back(
                static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * 441.0 * i / 44100.0)));
        }
        tone->SetData(std::move(data));
        auto* clip = world->Assets().Create<Corvane::CorvaneAudioClip>("Tone");
        clip->m_AudioClip = tone;
        clip->m_AudioChannel = channel;
        for (int i = 0; i < kSources; ++i)
        {
            Platform::SceneObject* speaker =
                world->CreateObject("Speaker " + std::to_string(i), nullptr, scene);
            speaker->SetPosition(Platform::Vec3(static_cast<float>(i % 8), 0.0f, static_cast<float>(i / 8)));
            if (withSources)
            {
                speaker->SetActive(false);
                auto* source = speaker->AddComponent<Platform::AudioSource>();
                source->m_Loop = true;
                source->m_Spatial = i % 2 == 0;
                auto* player = speaker->AddComponent<Corvane::CorvaneAudioSource>();
                player->m_CorvaneAudioClip = clip;
                player->m_UpdateLoop = loop;
                player->m_PlayOnAwake = true;
                speaker->SetActive(true);
            }
        }
        for (int i = 0; i < 10; ++i)
        {
            world->Step(kFrame); // first frames, first uploads
        }
    }

    std::unique_ptr<Platform::World> world;
    Corvane::CorvaneLoop* loop = nullptr;
};

// A headless picture of a quad showing the introduction clip.
struct VideoWorld
{
    explicit VideoWorld(bool playing)
    {
        world = std::make_unique<Platform::World>();
        Platform::Scene* scene = world->Scenes().CreateScene("Bench");
        Platform::SceneObject* camera = world->CreateObject("Camera", nullptr, scene);
        camera->AddComponent<Platform::Camera>();
        auto* quadMesh = world->Assets().Create<Platform::Mesh>(playing ? "quad.playing" : "quad.idle");
        quadMesh->m_Primitive = Platform::PrimitiveType::Quad;
        auto* material =
            world->Assets().Create<Platform::Material>(playing ? "screen.playing" : "screen.idle");
        material->m_Lit = false;
        auto* clip = world->Assets().Create<Platform::VideoClip>("Introduction");
        clip->m_File = "video/introduction.webm";
        Platform::SceneObject* screen = world->CreateObject("Screen", nullptr, scene);
        screen->SetActive(false);
        screen->SetPosition(Platform::Vec3(0.0f, 0.0f, 1.2f));
        screen->SetLocalScale(Platform::Vec3(1.6f, 0.9f, 1.0f));
        screen->AddComponent<Platform::MeshFilter>()->m_Mesh = quadMesh;
        screen->AddComponent<Platform::MeshRenderer>()->m_Material = material;
        player = screen->AddComponent<Platform::VideoPlayer>();
        player->m_Clip = clip;
        player->m_IsLooping = true;
        screen->SetActive(true);
        for (int i = 0; i < 5; ++i)
        {
            Step();
        }
        if (!playing)
        {
            player->Pause();
        }
        Step();
    }

    void Step()
    {
        world->Step(1.0f / 24.0f);
        glFinish();
    }

    std::unique_ptr<Platform::World> world;
    Platform::VideoPlayer* player = nullptr;
};

std::map<std::string, double> g_AllocationsPerFrame;

template <class F>
void Measure(benchmark::State& state, const char* name, F&& frame)
{
    const std::size_t before = BenchSupport::AllocationCount();
    std::size_t frames = 0;
    for (auto _ : state)
    {
        frame();
        ++frames;
    }
    const double perFrame =
        static_cast<double>(BenchSupport::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = perFrame;
    g_AllocationsPerFrame[name] = perFrame;
}

SoundWorld* g_Idle = nullptr;
SoundWorld* g_Sound = nullptr;
VideoWorld* g_IdlePicture = nullptr;
VideoWorld* g_VideoPicture = nullptr;

void BM_IdleFrame(benchmark::State& state)
{
    Measure(state, "idle", [] { g_Idle->world->Step(kFrame); });
}

void BM_SixtyFourSources(benchmark::State& state)
{
    Measure(state, "sound", [] { g_Sound->world->Step(kFrame); });
}

void BM_IdlePicture(benchmark::State& state)
{
    Measure(state, "idle picture", [] { g_IdlePicture->Step(); });
}

void BM_VideoPicture(benchmark::State& state)
{
    Measure(state, "video", [] { g_VideoPicture->Step(); });
}

BENCHMARK(BM_IdleFrame)->Repetitions(5);
BENCHMARK(BM_SixtyFourSources)->Repetitions(5);
BENCHMARK(BM_IdlePicture)->Repetitions(3);
BENCHMARK(BM_VideoPicture)->Repetitions(3);

// Keeps each benchmark's fastest repetition for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration)
            {
                Keep(m_Times, run.run_name.function_name, run.GetAdjustedRealTime());
                Keep(m_CpuTimes, run.run_name.function_name, run.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Wall-clock time of the fastest repetition.
    double Time(const std::string& name) const { return Find(m_Times, name); }
    // This thread's processor time (without OpenAL Soft's mixer and llvmpipe's rasteriser threads).
    double CpuTime(const std::string& name) const { return Find(m_CpuTimes, name); }

private:
    static void Keep(std::map<std::string, double>& times, const std::string& name, double time)
    {
        auto [it, added] = times.emplace(name, time);
        if (!added && time < it->second)
        {
            it->second = time;
        }
    }
    static double Find(const std::map<std::string, double>& times, const std::string& name)
    {
        const auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_CpuTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // OpenAL Soft's null output: the library mixes as for a sound card, and nothing is heard.
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    TrussTrainer::RegisterAllTypes();
    Platform::AudioDevice sound({TRUSS_CONTENT_DIR, {}});
    Platform::HeadlessContext context;
    Platform::RenderDevice device({TRUSS_CONTENT_DIR, {}});
    device.SetViewSize(640, 360);
    device.MakeActive();
    Platform::VideoPlayer::SetContentFolder(TRUSS_CONTENT_DIR);

    SoundWorld idle(false);
    SoundWorld withSources(true);
    g_Idle = &idle;
    g_Sound = &withSources;
    VideoWorld idlePicture(false);
    VideoWorld videoPicture(true);
    g_IdlePicture = &idlePicture;
    g_VideoPicture = &videoPicture;
    std::printf("sound output: %s, %zu voices\n", sound.GetDeviceName().c_str(), sound.GetVoiceCount());

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int status = 0;
    const double idleTime = reporter.Time("BM_IdleFrame");
    const double soundTime = reporter.Time("BM_SixtyFourSources");
    const double pictureTime = reporter.Time("BM_IdlePicture");
    const double videoTime = reporter.Time("BM_VideoPicture");
    if (idleTime > 0.0 && soundTime > 0.0)
    {
        const double idleCpu = reporter.CpuTime("BM_IdleFrame");
        const double soundCpu = reporter.CpuTime("BM_SixtyFourSources");
        std::printf("64 playing loop-following sources / idle frame: %.2fx wall (%.0f ns / %.0f ns), %.2fx "
                    "main-thread "
                    "processor time (%.0f ns / %.0f ns; %.0f ns per source)\n",
                    soundTime / idleTime, soundTime, idleTime, soundCpu / idleCpu, soundCpu, idleCpu,
                    (soundCpu - idleCpu) / kSources);
        const double allocations = g_AllocationsPerFrame["sound"];
        std::printf("allocations per steady frame with 64 sources: %.3f (goal: 0)\n", allocations);
        status = allocations > 0.0 ? 1 : 0;
    }
    if (pictureTime > 0.0 && videoTime > 0.0)
    {
        const double pictureCpu = reporter.CpuTime("BM_IdlePicture");
        const double videoCpu = reporter.CpuTime("BM_VideoPicture");
        std::printf(
            "640x360 video picture decoded and uploaded / idle picture: %.2fx wall (%.2f ms / %.2f ms), "
            "%.2fx main-thread processor time (%.2f ms / %.2f ms)\n",
            videoTime / pictureTime, videoTime / 1e6, pictureTime / 1e6, videoCpu / pictureCpu,
            videoCpu / 1e6, pictureCpu / 1e6);
    }
    benchmark::Shutdown();
    return status;
}
