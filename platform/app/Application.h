#pragma once
// Application-wide services: the version text, quitting, opening a web address, the target frame
// rate, the screen's sleep time-out and orientation lock, the cursor, and extra displays.
//
// The state lives here, so a headless run (and a test) reads back what was asked for; a front
// end that can carry the requests out installs an ApplicationBackend (the desktop window through
// SDL2, the browser build through its web calls) and hears of every change. Process-wide, main
// thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/Screen.h"

namespace Platform
{

// How the cursor is held (the values authored data uses).
enum class CursorLockMode : std::int32_t
{
    None = 0,     // free
    Locked = 1,   // held in the window's centre and hidden; the mouse reports motion only
    Confined = 2, // kept inside the window
};

// Screen sleep time-out values besides a number of seconds.
struct SleepTimeout
{
    static constexpr std::int32_t NeverSleep = -1;
    static constexpr std::int32_t SystemSetting = -2;
};

// What a front end does with the requests. Every call comes after the state was recorded.
class ApplicationBackend
{
public:
    virtual ~ApplicationBackend() = default;
    virtual void Quit() {}
    // Hands a checked http or https address to the system's handler; false when that failed.
    virtual bool OpenUrl(const std::string& url)
    {
        (void)url;
        return false;
    }
    virtual void SetTargetFrameRate(std::int32_t framesPerSecond) { (void)framesPerSecond; }
    virtual void SetSleepTimeout(std::int32_t timeout) { (void)timeout; }
    virtual void SetOrientation(ScreenOrientation orientation) { (void)orientation; }
    virtual void SetCursor(CursorLockMode lock, bool visible)
    {
        (void)lock;
        (void)visible;
    }
    // The number of displays connected; 1 when the front end cannot tell.
    virtual std::int32_t GetDisplayCount() { return 1; }
    virtual void ActivateDisplay(std::int32_t index) { (void)index; }
};

class Application
{
public:
    Application() = delete;

    // The backend that carries requests out; null restores the built-in one (recording only,
    // or the web calls in the browser build). Returns the one it replaced.
    static std::unique_ptr<ApplicationBackend> SetBackend(std::unique_ptr<ApplicationBackend> backend);

    // --- Version ---------------------------------------------------------------------------
    // The application's version text (the build's, unless set).
    static const std::string& GetVersion();
    static void SetVersion(std::string version);

    // --- Quit ------------------------------------------------------------------------------
    // Asks the front end to stop after the current frame.
    static void Quit();
    static bool IsQuitRequested() { return s_QuitRequested; }

    // --- Web addresses ---------------------------------------------------------------------
    // Opens `url` with the system's handler when it is an http or https address (scheme, "://",
    // a host, no spaces or control characters); anything else is refused with a warning that
    // names it, and nothing is started. Never goes through a shell. True when handed over.
    static bool OpenUrl(const std::string& url);
    // Whether OpenUrl would hand `url` over.
    static bool IsOpenableUrl(std::string_view url);
    // Every address handed over so far, oldest first.
    static const std::vector<std::string>& GetOpenedUrls() { return s_OpenedUrls; }

    // --- Frame rate, sleep, orientation ----------------------------------------------------
    // Frames per second the front end aims for; -1 (the default): its own pace.
    static std::int32_t GetTargetFrameRate() { return s_TargetFrameRate; }
    static void SetTargetFrameRate(std::int32_t framesPerSecond);
    // Seconds, or SleepTimeout::NeverSleep / SystemSetting (the default).
    static std::int32_t GetSleepTimeout() { return s_SleepTimeout; }
    static void SetSleepTimeout(std::int32_t timeout);
    // Locks the screen in `orientation` (recorded in Screen as well).
    static void SetOrientation(ScreenOrientation orientation);

    // --- Cursor ----------------------------------------------------------------------------
    static CursorLockMode GetCursorLockMode() { return s_CursorLock; }
    static void SetCursorLockMode(CursorLockMode mode);
    static bool IsCursorVisible() { return s_CursorVisible; }
    static void SetCursorVisible(bool visible);

    // --- Displays --------------------------------------------------------------------------
    static std::int32_t GetDisplayCount();
    // Activates display `index` (1 or more; display 0, the primary one, is always active).
    // Out-of-range indices throw std::out_of_range.
    static void ActivateDisplay(std::int32_t index);
    static bool IsDisplayActive(std::int32_t index);

    // Back to the state of a fresh start (tests); the backend stays.
    static void Reset();

private:
    static ApplicationBackend& Backend();

    static inline bool s_QuitRequested = false;
    static inline std::vector<std::string> s_OpenedUrls;
    static inline std::int32_t s_TargetFrameRate = -1;
    static inline std::int32_t s_SleepTimeout = SleepTimeout::SystemSetting;
    static inline CursorLockMode s_CursorLock = CursorLockMode::None;
    static inline bool s_CursorVisible = true;
    static inline std::vector<std::int32_t> s_ActiveDisplays;
    static inline std::string s_Version;
};

} // namespace Platform
