#include "app/window/DesktopWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/LessonRunner.h"
#include "app/SceneSearch.h"
#include "app/window/WindowServices.h"
#include "framework/debug/DebugConsole.h"
#include "framework/debug/DebugFirstPersonCamera.h"
#include "lesson/CorvaneScreenshotter.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/Input.h"
#include "platform/io/Files.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/World.h"

namespace TrussTrainer
{

namespace
{
constexpr float kDragDegreesPerPixel = 0.25f;
constexpr float kKeyTurnSpeed = 90.0f; // degrees per second while an arrow key is held
constexpr float kMaxPitch = 85.0f;
constexpr const char* kTitle = "Truss Trainer";
constexpr std::int64_t kResizeFrame = 10;
constexpr std::int64_t kConsoleOpenFrame = 20; // --type-console: the console key on this frame...
constexpr std::int64_t kConsoleTypeFrame = 25; // ...and the line with Return on this one

[[noreturn]] void FailSdl(const std::string& what)
{
    throw std::runtime_error("window: " + what + ": " + SDL_GetError());
}

Platform::KeyCode KeyOf(SDL_Keycode key)
{
    using Platform::KeyCode;
    switch (key)
    {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_BACKQUOTE:
        return KeyCode::BackQuote;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_F3:
        return KeyCode::F3;
    case SDLK_F5:
        return KeyCode::F5;
    case SDLK_F12:
        return KeyCode::F12;
    default:
        if (key >= SDLK_a && key <= SDLK_z)
        {
            return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
        }
        return KeyCode::None;
    }
}

// The debug console's panel is open: the keyboard is its command line's.
bool ConsoleIsOpen()
{
    const Corvane::DebugConsole::DebugConsole* console =
        Corvane::DebugConsole::DebugConsole::s_Instance.Get();
    return console && console->IsActiveAndEnabled() && console->m_IsPanelOpen;
}

// The window's keys and mouse, as the world's input reads them each frame.
class WindowInput final : public Platform::InputSource
{
public:
    void Poll(std::uint64_t, Platform::InputState& state) override
    {
        state.held = m_Held;
        state.pressed = m_Pressed;
        state.released = m_Released;
        state.mouseDelta = m_MouseDelta;
        state.mousePosition = m_MousePosition;
        state.mouseScroll = m_MouseScroll;
        state.text += m_Text;
        m_Pressed.reset();
        m_Released.reset();
        m_MouseDelta = Platform::Vec2(0.0f);
        m_MouseScroll = Platform::Vec2(0.0f);
        m_Text.clear();
    }
    void Scroll(float dx, float dy) { m_MouseScroll += Platform::Vec2(dx, dy); }
    void Type(const char* utf8) { m_Text += utf8; }

    void SetKey(Platform::KeyCode key, bool down)
    {
        const auto index = static_cast<std::size_t>(key);
        if (down && !m_Held.test(index))
        {
            m_Pressed.set(index);
        }
        if (!down && m_Held.test(index))
        {
            m_Released.set(index);
        }
        m_Held.set(index, down);
    }
    void MoveMouse(float x, float y, float dx, float dy)
    {
        m_MousePosition = {x, y};
        m_MouseDelta += Platform::Vec2(dx, dy);
    }

private:
    Platform::InputState::Keys m_Held;
    Platform::InputState::Keys m_Pressed;
    Platform::InputState::Keys m_Released;
    Platform::Vec2 m_MouseDelta{0.0f};
    Platform::Vec2 m_MousePosition{0.0f};
    Platform::Vec2 m_MouseScroll{0.0f};
    std::string m_Text; // typed since the last poll
};

struct SdlSession
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    explicit SdlSession(const WindowOptions& options)
    {
        // EGL on X11 too: the renderer calls GL ES through the same libraries as headless.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
        {
            FailSdl("no display");
        }
        // Without a display SDL falls back to drivers that show nothing; that is no window, unless
        // the user asked for such a driver.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
        {
            SDL_Quit();
            throw std::runtime_error(
                "window: no display to open a window on (DISPLAY or WAYLAND_DISPLAY is not set)");
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.width,
                                  options.size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!window)
        {
            Close();
            FailSdl("cannot open the window");
        }
        context = SDL_GL_CreateContext(window);
        if (!context)
        {
            Close();
            FailSdl("no GL ES 3.0 context");
        }
        // Synchronised with the display where it can be; the frame pacing holds 60 either way.
        SDL_GL_SetSwapInterval(1);
    }
    ~SdlSession() { Close(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    void Close()
    {
        if (context)
        {
            SDL_GL_DeleteContext(context);
            context = nullptr;
        }
        if (window)
        {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        SDL_Quit();
    }

    void DrawableSize(std::int32_t& width, std::int32_t& height) const
    {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        width = std::max(1, w);
        height = std::max(1, h);
    }
};

// Turns the head from the window's input, shows each finished frame and paces the frames.
class WindowFrontEnd
{
public:
    WindowFrontEnd(SdlSession& sdl, Platform::RenderDevice& device, WindowInput& input)
        : m_Sdl(sdl), m_Device(device), m_Input(input)
    {
        m_LastTitle = m_FrameStart = SDL_GetPerformanceCounter();
    }

    // The head's rotation after `dt` seconds of the arrow keys.
    Platform::Quat Turn(float dt)
    {
        m_Yaw += (m_Right - m_Left) * kKeyTurnSpeed * dt;
        m_Pitch += (m_Down - m_Up) * kKeyTurnSpeed * dt;
        m_Pitch = std::clamp(m_Pitch, -kMaxPitch, kMaxPitch);
        return Platform::FromEuler({m_Pitch, m_Yaw, 0.0f});
    }
    // The fly camera's key was pressed since the last call.
    bool TakeFlyCameraRequest()
    {
        const bool requested = m_FlyCameraRequested;
        m_FlyCameraRequested = false;
        return requested;
    }
    // The screenshot key was pressed since the last call.
    bool TakeScreenshotRequest()
    {
        const bool requested = m_ScreenshotRequested;
        m_ScreenshotRequested = false;
        return requested;
    }
    // Presents the frame that was just stepped, waits for the rest of its 1/60 s and updates the
    // title; returns the seconds since the previous frame was shown (at most 0.1).
    float Show()
    {
        std::int32_t w = 0;
        std::int32_t h = 0;
        m_Sdl.DrawableSize(w, h);
        m_Device.Present(0, w, h);
        SDL_GL_SwapWindow(m_Sdl.window);
        const std::uint64_t frequency = SDL_GetPerformanceFrequency();
        const std::int32_t target = Platform::Application::GetTargetFrameRate();
        const std::uint64_t frameTicks =
            frequency / static_cast<std::uint64_t>(target > 0 ? target : LessonRunner::kFramesPerSecond);
        const std::uint64_t shown = SDL_GetPerformanceCounter();
        if (shown - m_FrameStart < frameTicks)
        {
            SDL_Delay(static_cast<std::uint32_t>((frameTicks - (shown - m_FrameStart)) * 1000 / frequency));
        }
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const double elapsed = static_cast<double>(now - m_FrameStart) / static_cast<double>(frequency);
        m_FrameStart = now;
        ++m_FramesShown;
        if (now - m_LastTitle >= frequency)
        {
            const double fps = static_cast<double>(m_FramesShown) * static_cast<double>(frequency) /
                               static_cast<double>(now - m_LastTitle);
            const std::string title = std::string(kTitle) + " - " +
                                      std::to_string(static_cast<int>(fps + 0.5)) + " fps" +
                                      (m_Device.View().m_Stereo ? " - stereo" : "");
            SDL_SetWindowTitle(m_Sdl.window, title.c_str());
            m_LastTitle = now;
            m_FramesShown = 0;
        }
        return static_cast<float>(std::min(elapsed, 0.1));
    }
    // False when the window was closed.
    bool PumpEvents()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            switch (event.type)
            {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                {
                    std::int32_t w = 0;
                    std::int32_t h = 0;
                    m_Sdl.DrawableSize(w, h);
                    m_Device.SetViewSize(w, h);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                OnKey(event.key);
                break;
            case SDL_TEXTINPUT:
                // The focused input field takes it (the console's command line among them).
                m_Input.Type(event.text.text);
                break;
            case SDL_MOUSEWHEEL:
                m_Input.Scroll(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                {
                    m_Input.SetKey(Platform::KeyCode::Mouse0, event.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_MOUSEMOTION:
                m_Input.MoveMouse(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                                  static_cast<float>(event.motion.xrel),
                                  static_cast<float>(-event.motion.yrel));
                if ((event.motion.state & SDL_BUTTON_LMASK) != 0)
                {
                    // Moving the mouse up looks up (a smaller pitch).
                    m_Yaw += static_cast<float>(event.motion.xrel) * kDragDegreesPerPixel;
                    m_Pitch += static_cast<float>(event.motion.yrel) * kDragDegreesPerPixel;
                }
                break;
            default:
                break;
            }
        }
        return true;
    }

private:
    void OnKey(const SDL_KeyboardEvent& key)
    {
        const bool down = key.type == SDL_KEYDOWN;
        const Platform::KeyCode code = KeyOf(key.keysym.sym);
        if (code != Platform::KeyCode::None)
        {
            m_Input.SetKey(code, down);
        }
        if (ConsoleIsOpen())
        {
            // The console's command line has the keyboard (its text arrives as typed text): no
            // turning, no view keys.
            m_Up = m_Down = m_Left = m_Right = 0.0f;
            return;
        }
        switch (code)
        {
        case Platform::KeyCode::UpArrow:
            m_Up = down ? 1.0f : 0.0f;
            break;
        case Platform::KeyCode::DownArrow:
            m_Down = down ? 1.0f : 0.0f;
            break;
        case Platform::KeyCode::LeftArrow:
            m_Left = down ? 1.0f : 0.0f;
            break;
        case Platform::KeyCode::RightArrow:
            m_Right = down ? 1.0f : 0.0f;
            break;
        case Platform::KeyCode::F5:
            if (down && key.repeat == 0)
            {
                m_Device.View().m_Stereo = !m_Device.View().m_Stereo;
            }
            break;
        case Platform::KeyCode::F12:
            if (down && key.repeat == 0)
            {
                m_ScreenshotRequested = true;
            }
            break;
        case Platform::KeyCode::F3:
            if (down && key.repeat == 0)
            {
                m_FlyCameraRequested = true;
            }
            break;
        default:
            break;
        }
    }

    SdlSession& m_Sdl;
    Platform::RenderDevice& m_Device;
    WindowInput& m_Input;
    bool m_ScreenshotRequested = false;
    bool m_FlyCameraRequested = false;
    float m_Yaw = 0.0f;
    float m_Pitch = 0.0f;
    float m_Up = 0.0f;
    float m_Down = 0.0f;
    float m_Left = 0.0f;
    float m_Right = 0.0f;
    std::uint64_t m_FrameStart = 0;
    std::uint64_t m_LastTitle = 0;
    std::int64_t m_FramesShown = 0;
};

// Puts key and text events into the window's queue, as the keyboard would.
void PushKey(SDL_Keycode key)
{
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
}

void PushText(const std::string& text)
{
    // A text event holds at most 31 bytes; longer text comes in pieces, as from an input method.
    for (std::size_t at = 0; at < text.size(); at += 31)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        const std::string piece = text.substr(at, 31);
        std::copy(piece.begin(), piece.end(), event.text.text);
        SDL_PushEvent(&event);
    }
}

// Asks the lesson's screenshotter for a picture of the next rendering.
void TakeScreenshot(LessonRunner& runner)
{
    try
    {
        if (CorvaneScreenshotter* screenshotter = FindInScene<CorvaneScreenshotter>(runner.GetScene()))
        {
            screenshotter->SaveImageAtRectTransform();
        }
    }
    catch (const std::logic_error&)
    {
        // The lesson scene is being replaced: no picture.
    }
}

// Deactivates the device however the window's run ends.
struct ActiveDevice
{
    explicit ActiveDevice(Platform::RenderDevice& device) { device.MakeActive(); }
    ~ActiveDevice() { Platform::RenderDevice::Deactivate(); }
    ActiveDevice(const ActiveDevice&) = delete;
    ActiveDevice& operator=(const ActiveDevice&) = delete;
};
} // namespace

int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err)
{
    (void)out;
    try
    {
        if (!options.dataDir.empty())
        {
            Platform::Files::SetPersistentDataPath(options.dataDir);
        }
        SdlSession sdl(options);
        const WindowServices::Installed services(sdl.window);
        Platform::RenderDevice device({options.contentDir, {}});
        std::int32_t w = 0;
        std::int32_t h = 0;
        sdl.DrawableSize(w, h);
        device.SetViewSize(w, h);
        device.View().m_Stereo = options.stereo;
        const ActiveDevice active(device);
        // Sound when there is an output; the lesson runs the same without.
        std::string noSound;
        const auto sound = Platform::AudioDevice::TryOpen({options.contentDir, {}}, &noSound);
        if (!sound)
        {
            err << "truss-trainer: no sound: " << noSound << "\n";
        }
        LessonRunner runner(options.contentDir);
        runner.SetDiagnosticOutput(LessonRunner::WriteTo(err));
        auto input = std::make_unique<WindowInput>();
        WindowFrontEnd window(sdl, device, *input);

        // The start-up is shown as it runs: the opening fade included.
        runner.BeginStart();
        runner.GetWorld().GetInput().SetSource(std::move(input));
        float dt = 1.0f / static_cast<float>(LessonRunner::kFramesPerSecond);
        while (!runner.StepStart(dt))
        {
            dt = window.Show();
            if (!window.PumpEvents())
            {
                return 0;
            }
        }
        double time = 0.0;
        for (std::int64_t frame = 0; options.frames == 0 || frame < options.frames; ++frame)
        {
            if (!window.PumpEvents())
            {
                break;
            }
            if (options.resizeTo && frame == kResizeFrame)
            {
                SDL_SetWindowSize(sdl.window, options.resizeTo->width, options.resizeTo->height);
            }
            if (!options.consoleLine.empty() && frame == kConsoleOpenFrame)
            {
                PushKey(SDLK_BACKQUOTE);
            }
            if (!options.consoleLine.empty() && frame == kConsoleTypeFrame)
            {
                PushText(options.consoleLine);
                PushKey(SDLK_RETURN);
            }
            if (window.TakeFlyCameraRequest() || frame == options.flyCameraAt)
            {
                ::DebugCameraSwitch::Toggle(runner.GetWorld());
            }
            // While the fly camera flies the head, the head keeps the turn it gave it, so that
            // the gaze is where the view looks.
            Platform::Quat rotation = window.Turn(dt);
            if (const DebugFirstPersonCamera* fly = ::DebugCameraSwitch::GetFlyCamera(); fly && fly->m_Camera)
            {
                rotation = fly->m_Camera->GetObject().GetRotation();
            }
            if (window.TakeScreenshotRequest() || frame == options.screenshotAt)
            {
                TakeScreenshot(runner);
            }
            if (!runner.StepLesson(time, dt, rotation))
            {
                break;
            }
            time += dt;
            dt = window.Show();
        }
        if (const std::string error = runner.GetFirstError(); !error.empty())
        {
            throw std::runtime_error("the lesson reported an error: " + error);
        }
        return 0;
    }
    catch (const std::exception& e)
    {
        err << "truss-trainer: " << e.what() << "\n";
        return 1;
    }
}

} // namespace TrussTrainer
