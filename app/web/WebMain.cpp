// The browser front end: the lesson in a phone's browser, in a head-mounted viewer.
//
// The page (web/index.html, start.js) mounts the browser's persistent storage at /persistent
// before this program starts and passes the page's options as arguments. The program then boots
// the application frame by frame on the browser's animation frames, holds the lesson at its
// first frame until the trainee's tap (the start page), and from then on steps one lesson frame
// per animation frame with the measured frame time, the head turned by the phone's orientation
// sensor (or by a WebXR viewer pose the page hands over). Each submission of the lesson's
// results posts the board to the server that served the page.
//
// Options (argv): --manual: lesson frames are stepped by the page (truss_web_step) with the
// fixed delta of a headless run, for tests that drive the head frame by frame.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/DeviceOrientation.h"
#include "app/LaunchCount.h"
#include "app/LessonRunner.h"
#include "platform/io/Files.h"

namespace
{

using TrussTrainer::LessonRunner;

constexpr float kFixedDelta = 1.0f / static_cast<float>(LessonRunner::kFramesPerSecond);
// A frame time above this (a tab in the background, a breakpoint) is cut to it, as one long
// frame would otherwise fill a dwell at once.
constexpr double kMaxFrameSeconds = 0.1;

// clang-format off
EM_JS(void, JsPostResults, (const char* json), { Module.trussPage.postResults(UTF8ToString(json)); });
EM_JS(void, JsShowState, (const char* state, const char* detail),
      { Module.trussPage.showState(UTF8ToString(state), UTF8ToString(detail)); });
EM_JS(void, JsSyncStorage, (), {
    // One write-back at a time; changes made meanwhile are written by one more.
    const sync = Module.trussSync || (Module.trussSync = {running: false, again: false, done: 0});
    const run = function() {
        sync.running = true;
        FS.syncfs(false, function(error) {
            sync.running = false;
            if (error) {
                console.warn('the saved data could not be stored: ' + error);
            }
            sync.done++;
            if (sync.again) {
                sync.again = false;
                run();
            }
        });
    };
    if (sync.running) {
        sync.again = true;
    } else {
        run();
    }
});
EM_JS(double, JsScreenAngle, (), {
    const o = screen.orientation;
    return o ? o.angle : (window.orientation || 0);
});
// clang-format on

class WebFrontEnd
{
public:
    enum class Phase
    {
        Booting,  // streaming the scenes in, the opening fade
        Ready,    // interactive; held until the trainee's tap
        Running,  // the lesson runs
        Finished, // the lesson asked to quit
        Failed,   // an error; the page shows it
    };

    explicit WebFrontEnd(bool manual) : m_Manual(manual), m_Runner(TRUSS_CONTENT_DIR) {}

    void Start()
    {
        Guard(
            [this]
            {
                m_Runner.BeginStart();
                m_SyncedWrites = Platform::Files::GetWriteCount();
                Show("booting", "");
            });
    }

    // One animation frame, `seconds` after the previous one.
    void OnAnimationFrame(double seconds)
    {
        const float delta = static_cast<float>(std::min(std::max(seconds, 0.0), kMaxFrameSeconds));
        Guard(
            [this, delta]
            {
                if (m_Phase == Phase::Booting)
                {
                    Boot(m_Manual ? kFixedDelta : delta);
                }
                else if (m_Phase == Phase::Running && !m_Manual)
                {
                    Step(delta);
                }
                SyncStorage();
            });
    }

    // The start page's tap: the lesson starts (at once, or as soon as it is interactive).
    void OnStartTap()
    {
        m_StartRequested = true;
        if (m_Phase == Phase::Ready)
        {
            Begin();
        }
    }

    // Manual stepping: `frames` lesson frames of the fixed delta. Returns the phase.
    Phase StepFrames(int frames)
    {
        Guard(
            [this, frames]
            {
                for (int i = 0; i < frames && m_Phase == Phase::Running; ++i)
                {
                    Step(kFixedDelta);
                }
                SyncStorage();
            });
        return m_Phase;
    }

    void OnDeviceOrientation(double alpha, double beta, double gamma)
    {
        m_Device = TrussTrainer::HeadFromDeviceOrientation(alpha, beta, gamma, JsScreenAngle());
        m_HaveDevice = true;
    }

    void OnViewerPose(const Platform::Quat& rotation)
    {
        m_Viewer = rotation;
        m_HaveViewer = true;
    }

    // The board now, as `truss-trainer --json` prints it; empty before the lesson runs.
    const std::string& CurrentResults()
    {
        m_ResultsText.clear();
        if (m_Phase == Phase::Running || m_Phase == Phase::Finished)
        {
            Guard([this] { m_ResultsText = TrussTrainer::FormatJson(m_Runner.GetResults(LessonTime())); });
        }
        return m_ResultsText;
    }

    Phase GetPhase() const { return m_Phase; }

private:
    template <typename F>
    void Guard(F&& work)
    {
        if (m_Phase == Phase::Failed)
        {
            return;
        }
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            m_Phase = Phase::Failed;
            Show("failed", e.what());
        }
    }

    void Show(const char* state, const std::string& detail) { JsShowState(state, detail.c_str()); }

    void Boot(float delta)
    {
        if (!m_Runner.StepStart(delta))
        {
            return;
        }
        TrussTrainer::RecordLaunch();
        m_Phase = Phase::Ready;
        Show("ready", "");
        if (m_StartRequested)
        {
            Begin();
        }
    }

    void Begin()
    {
        m_Phase = Phase::Running;
        m_Frames = 0;
        m_Time = 0.0;
        m_HeadingSet = false;
        m_StartHead = m_Runner.GetHead().GetRotation();
        m_Submissions = m_Runner.GetSubmissionCount();
        Show("running", "");
    }

    double LessonTime() const
    {
        // Fixed steps count frames, as a headless run does, so that times match it exactly.
        return m_Manual ? static_cast<double>(m_Frames) / LessonRunner::kFramesPerSecond : m_Time;
    }

    Platform::Quat HeadRotation()
    {
        if (m_HaveViewer)
        {
            return m_Viewer;
        }
        if (!m_HaveDevice)
        {
            return m_StartHead;
        }
        if (!m_HeadingSet)
        {
            // The lesson starts facing the way the scene's head faces, whichever way the trainee
            // is turned.
            m_Heading = TrussTrainer::HeadingOffset(m_Device, m_StartHead);
            m_HeadingSet = true;
        }
        return m_Heading * m_Device;
    }

    void Step(float delta)
    {
        const double time = LessonTime();
        const bool goOn = m_Runner.StepLesson(time, delta, HeadRotation());
        ++m_Frames;
        m_Time += static_cast<double>(delta);
        const std::string error = m_Runner.GetFirstError();
        if (!error.empty())
        {
            throw std::runtime_error("the lesson reported an error: " + error);
        }
        if (m_Runner.GetSubmissionCount() != m_Submissions)
        {
            m_Submissions = m_Runner.GetSubmissionCount();
            JsPostResults(TrussTrainer::FormatJson(m_Runner.GetResults(LessonTime())).c_str());
        }
        if (!goOn)
        {
            m_Phase = Phase::Finished;
            Show("finished", "");
        }
    }

    // The persistent folder lives in memory and is copied to the browser's storage on request.
    void SyncStorage()
    {
        const unsigned long writes = Platform::Files::GetWriteCount();
        if (writes != m_SyncedWrites)
        {
            m_SyncedWrites = writes;
            JsSyncStorage();
        }
    }

    bool m_Manual;
    LessonRunner m_Runner;
    Phase m_Phase = Phase::Booting;
    bool m_StartRequested = false;
    long long m_Frames = 0;
    double m_Time = 0.0;
    int m_Submissions = 0;
    unsigned long m_SyncedWrites = 0;
    Platform::Quat m_Device = Platform::IdentityRotation();
    bool m_HaveDevice = false;
    Platform::Quat m_Viewer = Platform::IdentityRotation();
    bool m_HaveViewer = false;
    Platform::Quat m_StartHead = Platform::IdentityRotation(); // the scene's head when the lesson began
    Platform::Quat m_Heading = Platform::IdentityRotation();
    bool m_HeadingSet = false;
    std::string m_ResultsText;
};

WebFrontEnd* g_FrontEnd = nullptr;
double g_LastFrame = -1.0;

EM_BOOL OnDeviceOrientation(int, const EmscriptenDeviceOrientationEvent* event, void*)
{
    g_FrontEnd->OnDeviceOrientation(event->alpha, event->beta, event->gamma);
    return EM_FALSE;
}

} // namespace

extern "C"
{
// One animation frame at the page's clock `now` (milliseconds).
EMSCRIPTEN_KEEPALIVE void truss_web_frame(double now)
{
    const double seconds = g_LastFrame < 0.0 ? 0.0 : (now - g_LastFrame) / 1000.0;
    g_LastFrame = now;
    g_FrontEnd->OnAnimationFrame(seconds);
}

// The persistent storage has been read into /persistent: the start-up begins.
EMSCRIPTEN_KEEPALIVE void truss_web_storage_ready()
{
    g_FrontEnd->Start();
    emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, OnDeviceOrientation);
    EM_ASM(Module.trussRun());
}
    // The start page's tap.
    EMSCRIPTEN_KEEPALIVE void truss_web_start()
    {
        g_FrontEnd->OnStartTap();
    }

    // Manual stepping (--manual): steps `frames` lesson frames; returns the phase (0 booting,
    // 1 ready, 2 running, 3 finished, 4 failed).
    EMSCRIPTEN_KEEPALIVE int truss_web_step(int frames)
    {
        return static_cast<int>(g_FrontEnd->StepFrames(frames));
    }

    EMSCRIPTEN_KEEPALIVE int truss_web_phase()
    {
        return static_cast<int>(g_FrontEnd->GetPhase());
    }

    // The board now as JSON (valid until the next call); empty before the lesson runs.
    EMSCRIPTEN_KEEPALIVE const char* truss_web_results()
    {
        return g_FrontEnd->CurrentResults().c_str();
    }

    // A WebXR viewer pose, converted by the page to the system's space; it takes the place of the
    // orientation sensor from then on.
    EMSCRIPTEN_KEEPALIVE void truss_web_viewer_pose(float x, float y, float z, float w)
    {
        g_FrontEnd->OnViewerPose(Platform::Quat(w, x, y, z));
    }
}

int main(int argc, char** argv)
{
    bool manual = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--manual") == 0)
        {
            manual = true;
        }
    }
    Platform::Files::SetStreamingAssetsPath("/StreamingAssets");
    Platform::Files::SetPersistentDataPath("/persistent");
    // Lives as long as the page.
    g_FrontEnd = new WebFrontEnd(manual);
    // The save file's folder is kept in the browser's IndexedDB; it is read in before the
    // start-up, and written back whenever a file in it has been replaced.
    // clang-format off
    EM_ASM({
        FS.mkdir('/persistent');
        FS.mount(IDBFS, {}, '/persistent');
        FS.syncfs(true, function(error) {
            if (error) {
                console.warn('the saved data could not be read: ' + error);
            }
            Module._truss_web_storage_ready();
        });
    });
    // clang-format on
    return 0;
}
