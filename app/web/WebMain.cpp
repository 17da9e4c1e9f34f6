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
// It draws with the renderer on a WebGL2 context of the page's canvas: the stereo view of a
// viewer (--mono: one view, for a desktop browser), presented at the canvas's pixel size.
//
// Options (argv): --manual: lesson frames are stepped by the page (truss_web_step) with the
// fixed delta of a headless run, and the head is recorded (truss_web_head_track), for tests
// that drive the head frame by frame and replay the recording natively.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/DeviceOrientation.h"
#include "app/LaunchCount.h"
#include "app/LessonRunner.h"
#include "app/SceneSearch.h"
#include "framework/debug/DebugConsole.h"
#include "framework/io/SaveController.h"
#include "lesson/CorvaneScreenshotter.h"
#include "lesson/SelectionController.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/Input.h"
#include "platform/input/TouchScreenInput.h"
#include "platform/io/Files.h"
#include "platform/io/FilesWeb.h"
#include "platform/render/RenderDevice.h"

namespace
{

using TrussTrainer::LessonRunner;

constexpr float kFixedDelta = 1.0f / static_cast<float>(LessonRunner::kFramesPerSecond);
// A frame time above this (a tab in the background, a breakpoint) is cut to it, as one long
// frame would otherwise fill a dwell at once.
constexpr double kMaxFrameSeconds = 0.1;
// Reading the canvas's size makes the browser lay the page out: it is read when the window has
// been resized, and every this many frames besides (a change no resize event tells of).
constexpr int kFramesPerViewCheck = 30;

// clang-format off
EM_JS(void, JsPostResults, (const char* json), { Module.trussPage.postResults(UTF8ToString(json)); });
EM_JS(void, JsShowState, (const char* state, const char* detail),
      { Module.trussPage.showState(UTF8ToString(state), UTF8ToString(detail)); });
EM_JS(void, JsFrameRendered, (), { Module.trussPage.onFrameRendered(); });
// The page needs the WebGL context itself for a WebXR layer.
EM_JS(void, JsKeepContext, (int context), { Module.trussGl = GL.getContext(context).GLctx; });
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

    WebFrontEnd(bool manual, bool stereo) : m_Manual(manual), m_Stereo(stereo), m_Runner(TRUSS_CONTENT_DIR) {}

    void Start()
    {
        Guard(
            [this]
            {
                StartRenderer();
                m_Runner.BeginStart();
                auto input = std::make_unique<Platform::TouchScreenInput>();
                m_Input = input.get();
                m_Runner.GetWorld().GetInput().SetSource(std::move(input));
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
                Present();
                SyncStorage();
            });
    }

    // A WebXR session draws into its layer's framebuffer (0: the canvas again); the browser's
    // compositor corrects for the lenses then.
    void SetTarget(std::uint32_t framebuffer, std::int32_t width, std::int32_t height)
    {
        m_TargetFramebuffer = framebuffer;
        m_TargetWidth = width;
        m_TargetHeight = height;
        if (m_Renderer)
        {
            m_Renderer->View().m_Viewer.m_K1 = framebuffer ? 0.0f : m_LensK1;
            m_Renderer->View().m_Viewer.m_K2 = framebuffer ? 0.0f : m_LensK2;
        }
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

    // A touch on the view (the viewer's button taps the screen too), in CSS pixels of the canvas.
    // A gesture that ends is counted: two fingers take a picture, three open or close the
    // console.
    void OnTouch(int kind, std::int64_t identifier, double cssX, double cssY)
    {
        if (!m_Input)
        {
            return;
        }
        const double ratio = emscripten_get_device_pixel_ratio();
        const Platform::Vec2 position{static_cast<float>(cssX * ratio), static_cast<float>(cssY * ratio)};
        Platform::TouchTracker& touches = m_Input->Touches();
        switch (kind)
        {
        case kTouchStart:
            touches.Begin(identifier, position);
            break;
        case kTouchMove:
            touches.Move(identifier, position);
            break;
        case kTouchEnd:
            touches.End(identifier, position);
            break;
        default:
            touches.Cancel(identifier);
            break;
        }
        const int fingers = touches.TakeFinishedGesture();
        if (m_Phase != Phase::Running)
        {
            return;
        }
        if (fingers == 2)
        {
            RequestPicture();
        }
        else if (fingers == 3)
        {
            m_Input->TapKey(Platform::KeyCode::BackQuote); // the console's key
        }
    }

    void OnMouse(bool move, bool down, double cssX, double cssY)
    {
        if (!m_Input)
        {
            return;
        }
        const double ratio = emscripten_get_device_pixel_ratio();
        m_Input->MoveMouse({static_cast<float>(cssX * ratio), static_cast<float>(cssY * ratio)});
        if (!move)
        {
            m_Input->SetMouseButton(down);
        }
    }

    static constexpr int kTouchStart = 0;
    static constexpr int kTouchMove = 1;
    static constexpr int kTouchEnd = 2;
    static constexpr int kTouchCancel = 3;

    // Whether the debug console is open.
    bool IsConsoleOpen() const
    {
        const Corvane::DebugConsole::DebugConsole* console =
            Corvane::DebugConsole::DebugConsole::s_Instance.Get();
        return console && console->m_IsPanelOpen;
    }

    // Asks for a picture of the next view drawn (the lesson's screenshotter saves it, and the
    // page offers the file to the user). False when the lesson is not running.
    bool RequestPicture()
    {
        if (m_Phase != Phase::Running)
        {
            return false;
        }
        bool requested = false;
        Guard(
            [this, &requested]
            {
                try
                {
                    if (CorvaneScreenshotter* shooter =
                            TrussTrainer::FindInScene<CorvaneScreenshotter>(m_Runner.GetScene()))
                    {
                        shooter->SaveImageAtRectTransform();
                        requested = true;
                    }
                }
                catch (const std::logic_error&)
                {
                    // The lesson scene is being replaced: no picture.
                }
            });
        return requested;
    }

    // The persistent setting that lets a tap select; false before the save controller exists.
    bool GetTapSelect() const
    {
        using Corvane::IO::SaveController;
        return SaveController::s_SaveController.Get() &&
               SaveController::GetBoolSetting(false, SelectionController::kTapToSelectSetting);
    }
    void SetTapSelect(bool on)
    {
        Guard(
            [on]
            {
                using Corvane::IO::SaveController;
                if (SaveController::s_SaveController.Get())
                {
                    SaveController::UpdateBoolSetting(false, SelectionController::kTapToSelectSetting, on);
                }
            });
        SyncStorage();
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

    // The head track of the lesson so far (recorded in --manual mode only).
    const std::string& RecordedTrack()
    {
        m_TrackText = m_Track.ToText();
        return m_TrackText;
    }

private:
    void StartRenderer()
    {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.alpha = EM_FALSE;
        attributes.antialias = EM_FALSE; // the device draws into its own framebuffer
        attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
            emscripten_webgl_create_context("#canvas", &attributes);
        if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
        {
            throw std::runtime_error("this browser gives no WebGL2 context for the canvas");
        }
        JsKeepContext(context);
        m_Renderer =
            std::make_unique<Platform::RenderDevice>(Platform::RenderDeviceOptions{TRUSS_CONTENT_DIR, ""});
        m_Renderer->View().m_Stereo = m_Stereo;
        m_LensK1 = m_Renderer->View().m_Viewer.m_K1;
        m_LensK2 = m_Renderer->View().m_Viewer.m_K2;
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnWindowResize);
        FitView();
        m_Renderer->MakeActive();
        // The page's Web Audio context (app/web/audio.js); the first touch, click or key resumes it.
        m_Sound = Platform::AudioDevice::TryOpen({TRUSS_CONTENT_DIR, {}});
    }

    static EM_BOOL OnWindowResize(int, const EmscriptenUiEvent*, void* frontEnd)
    {
        static_cast<WebFrontEnd*>(frontEnd)->m_ViewCheckDue = true;
        return EM_FALSE;
    }

    // The view follows the canvas's size in device pixels.
    void FitView()
    {
        if (!m_ViewCheckDue && --m_FramesToViewCheck > 0)
        {
            return;
        }
        m_ViewCheckDue = false;
        m_FramesToViewCheck = kFramesPerViewCheck;
        double cssWidth = 0.0, cssHeight = 0.0;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        const double ratio = emscripten_get_device_pixel_ratio();
        const auto width = static_cast<std::int32_t>(std::lround(cssWidth * ratio));
        const auto height = static_cast<std::int32_t>(std::lround(cssHeight * ratio));
        if (width != m_CanvasWidth || height != m_CanvasHeight)
        {
            m_CanvasWidth = width;
            m_CanvasHeight = height;
            emscripten_set_canvas_element_size("#canvas", std::max(width, 1), std::max(height, 1));
            m_Renderer->SetViewSize(width, height);
        }
    }

    // Shows a newly finished view. A frame that is not stepped draws nothing: the canvas keeps
    // showing the last view (a WebXR layer wants every frame drawn, so it gets the last again).
    void Present()
    {
        if (!m_Renderer || !(m_Rendered || (m_TargetFramebuffer && m_Presented)))
        {
            return;
        }
        m_Rendered = false;
        if (m_TargetFramebuffer)
        {
            m_Renderer->Present(m_TargetFramebuffer, m_TargetWidth, m_TargetHeight);
        }
        else
        {
            m_Renderer->Present(0, m_CanvasWidth, m_CanvasHeight);
        }
        if (!m_Presented)
        {
            m_Presented = true;
            JsFrameRendered();
        }
    }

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
        FitView();
        const bool interactive = m_Runner.StepStart(delta);
        m_Rendered = true;
        if (!interactive)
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
        FitView();
        const double time = LessonTime();
        // The stereo view draws the overlays in each eye, through the lens: the screen's touches
        // are no pointer there (the gaze is; a tap still selects).
        m_Input->SetPointerTouches(!m_Renderer->View().m_Stereo);
        const bool goOn = m_Runner.StepLesson(time, delta, HeadRotation(), m_Manual ? &m_Track : nullptr);
        m_Rendered = true;
        FollowConsole();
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

    // The console is laid out for the whole screen, where it can be read and typed on: when it
    // opens the view turns mono, and when it closes the view's stereo comes back. A command that
    // switches to stereo while it is open is kept: the console is then fitted into each eye
    // (StereoCanvasFit), to be read in the viewer.
    void FollowConsole()
    {
        Platform::ViewSettings& view = m_Renderer->View();
        const bool open = IsConsoleOpen();
        if (open && !m_ConsoleOpen)
        {
            m_ConsoleOpen = true;
            m_ConsoleMono = true;
            m_StereoUnderConsole = view.m_Stereo;
            view.m_Stereo = false;
        }
        else if (open && m_ConsoleMono && view.m_Stereo)
        {
            m_ConsoleMono = false; // a command chose stereo: the console is fitted into each eye
        }
        else if (!open && m_ConsoleOpen)
        {
            m_ConsoleOpen = false;
            if (m_ConsoleMono)
            {
                m_ConsoleMono = false;
                view.m_Stereo = view.m_Stereo || m_StereoUnderConsole;
            }
        }
    }

    // The persistent folder lives in memory; what has changed in it is copied to the browser's
    // storage.
    void SyncStorage()
    {
        if (Platform::WebFiles::HasUnsavedChanges())
        {
            Platform::WebFiles::SaveChanges();
        }
    }

    bool m_Manual;
    bool m_Stereo;
    Platform::TouchScreenInput* m_Input = nullptr;      // owned by the world's input
    std::unique_ptr<Platform::RenderDevice> m_Renderer; // made before the world, so it outlives it
    std::unique_ptr<Platform::AudioDevice> m_Sound;     // likewise; null when the page has no sound
    LessonRunner m_Runner;
    std::int32_t m_CanvasWidth = 0;
    std::int32_t m_CanvasHeight = 0;
    bool m_ViewCheckDue = true;
    int m_FramesToViewCheck = 0;
    std::uint32_t m_TargetFramebuffer = 0;
    std::int32_t m_TargetWidth = 0;
    std::int32_t m_TargetHeight = 0;
    float m_LensK1 = 0.0f;
    float m_LensK2 = 0.0f;
    bool m_ConsoleOpen = false;        // the console was open at the last frame
    bool m_ConsoleMono = false;        // the view was made mono for the open console
    bool m_StereoUnderConsole = false; // the view's stereo when the console opened
    bool m_Rendered = false;
    bool m_Presented = false;
    Phase m_Phase = Phase::Booting;
    bool m_StartRequested = false;
    long long m_Frames = 0;
    double m_Time = 0.0;
    int m_Submissions = 0;
    Platform::Quat m_Device = Platform::IdentityRotation();
    bool m_HaveDevice = false;
    Platform::Quat m_Viewer = Platform::IdentityRotation();
    bool m_HaveViewer = false;
    Platform::Quat m_StartHead = Platform::IdentityRotation(); // the scene's head when the lesson began
    Platform::Quat m_Heading = Platform::IdentityRotation();
    bool m_HeadingSet = false;
    std::string m_ResultsText;
    TrussTrainer::HeadTrack m_Track; // the head as it was turned, frame by frame (--manual)
    std::string m_TrackText;
};

WebFrontEnd* g_FrontEnd = nullptr;
double g_LastFrame = -1.0;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void*)
{
    int kind = WebFrontEnd::kTouchCancel;
    switch (type)
    {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
        kind = WebFrontEnd::kTouchStart;
        break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
        kind = WebFrontEnd::kTouchMove;
        break;
    case EMSCRIPTEN_EVENT_TOUCHEND:
        kind = WebFrontEnd::kTouchEnd;
        break;
    default:
        break;
    }
    for (int i = 0; i < event->numTouches; ++i)
    {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (touch.isChanged)
        {
            g_FrontEnd->OnTouch(kind, touch.identifier, static_cast<double>(touch.targetX),
                                static_cast<double>(touch.targetY));
        }
    }
    return EM_TRUE; // no mouse events follow, and the page does not scroll
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*)
{
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
    {
        g_FrontEnd->OnMouse(true, false, static_cast<double>(event->targetX),
                            static_cast<double>(event->targetY));
    }
    else if (event->button == 0)
    {
        g_FrontEnd->OnMouse(false, type == EMSCRIPTEN_EVENT_MOUSEDOWN, static_cast<double>(event->targetX),
                            static_cast<double>(event->targetY));
    }
    return EM_FALSE;
}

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

    // The start-up begins (the content and the saved files are in the program's files: FilesWeb.h).
    EMSCRIPTEN_KEEPALIVE void truss_web_storage_ready()
    {
        g_FrontEnd->Start();
        emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, OnDeviceOrientation);
        emscripten_set_touchstart_callback("#canvas", nullptr, EM_FALSE, OnTouch);
        emscripten_set_touchmove_callback("#canvas", nullptr, EM_FALSE, OnTouch);
        emscripten_set_touchend_callback("#canvas", nullptr, EM_FALSE, OnTouch);
        emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, OnTouch);
        emscripten_set_mousedown_callback("#canvas", nullptr, EM_FALSE, OnMouse);
        emscripten_set_mouseup_callback("#canvas", nullptr, EM_FALSE, OnMouse);
        emscripten_set_mousemove_callback("#canvas", nullptr, EM_FALSE, OnMouse);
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

    // A picture of the next view drawn, offered to the user as a download (or the share sheet);
    // 1 when asked for, 0 when the lesson is not running.
    EMSCRIPTEN_KEEPALIVE int truss_web_picture()
    {
        return g_FrontEnd->RequestPicture() ? 1 : 0;
    }

    // The TapToSelect setting (0 or 1; 0 before the save controller exists), and setting it.
    EMSCRIPTEN_KEEPALIVE int truss_web_tap_select()
    {
        return g_FrontEnd->GetTapSelect() ? 1 : 0;
    }
    EMSCRIPTEN_KEEPALIVE void truss_web_set_tap_select(int on)
    {
        g_FrontEnd->SetTapSelect(on != 0);
    }

    // The head track of the manual run so far (docs/head-track.md; valid until the next call).
    EMSCRIPTEN_KEEPALIVE const char* truss_web_head_track()
    {
        return g_FrontEnd->RecordedTrack().c_str();
    }

    // A WebXR session's layer to draw into (framebuffer 0: the canvas again).
    EMSCRIPTEN_KEEPALIVE void truss_web_xr_target(std::uint32_t framebuffer, std::int32_t width,
                                                  std::int32_t height)
    {
        g_FrontEnd->SetTarget(framebuffer, width, height);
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
    bool stereo = true;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--manual") == 0)
        {
            manual = true;
        }
        else if (std::strcmp(argv[i], "--mono") == 0)
        {
            stereo = false;
        }
    }
    Platform::Files::SetStreamingAssetsPath("/StreamingAssets");
    Platform::Files::SetPersistentDataPath("/persistent");
    // Lives as long as the page.
    g_FrontEnd = new WebFrontEnd(manual, stereo);
    // The save file's folder is kept in the browser's IndexedDB: the page's storage script has
    // read it before the program started (app/web/files.js), and it is written back whenever a
    // file in it has changed (SyncStorage). Called through the page, which marks the moment.
    EM_ASM(Module._truss_web_storage_ready());
    return 0;
}
