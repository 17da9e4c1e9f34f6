// The lesson benchmark's frames in WebAssembly: the same scenes as the native lesson_bench
// (bench/support/LessonBenchScenes.h), timed with the browser's clock. The browser benchmark
// (web/bench/browser-bench.mjs) calls truss_bench_frame_ms in headless Chromium and compares the
// figures with the native benchmark's, measured in the same run.

#include <emscripten.h>

#include "platform/io/Files.h"
#include "support/LessonBenchScenes.h"

namespace
{

template <class Scene>
double TimeFrames(int frames)
{
    Scene scene;
    for (int i = 0; i < BenchSupport::kWarmUpFrames; ++i)
    {
        scene.Frame();
    }
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i)
    {
        scene.Frame();
    }
    return (emscripten_get_now() - start) / frames;
}

} // namespace

extern "C"
{
    // Milliseconds per frame of scene 0 (a bare frame of an empty scene), 1 (200 gaze-selectable
    // items under a turning head) or 2 (the shipped lesson in its assessment), over `frames` frames
    // after the warm-up. Negative for another scene number.
    EMSCRIPTEN_KEEPALIVE double truss_bench_frame_ms(int scene, int frames)
    {
        switch (scene)
        {
        case 0:
            return TimeFrames<BenchSupport::EmptyScene>(frames);
        case 1:
            return TimeFrames<BenchSupport::GazeScene>(frames);
        case 2:
            return TimeFrames<BenchSupport::LessonScene>(frames);
        default:
            return -1.0;
        }
    }
}

int main()
{
    Platform::Files::SetStreamingAssetsPath("/StreamingAssets");
    Platform::Files::SetPersistentDataPath("/tmp/truss-bench");
    EM_ASM(Module.trussBenchReady = true);
    return 0;
}
