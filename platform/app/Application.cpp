/*
 * Records application-wide requests in static members and passes them on to one replaceable
 * backend. Setters check or normalise their argument first, then store it, then call the backend,
 * so a rejected value changes nothing. Opening an address is the exception: it is recorded only
 * once the backend has accepted it. The backend is created on first use, and Reset clears the
 * record without calling it.
 */
#include "platform/app/Application.h"

#include <algorithm>
#include <stdexcept>

#include "platform/app/Version.h"
#include "platform/app/WebApplicationBackend.h"
#include "platform/core/Log.h"

namespace Platform
{

namespace
{
// A function-local static is built on first call, so the slot is ready even when another static
// initialiser asks for it. The reference lets callers fill or empty the slot in place.
std::unique_ptr<ApplicationBackend>& InstalledBackend()
{
    static std::unique_ptr<ApplicationBackend> backend;
    return backend;
}

// The built-in backend: the web calls in the browser build, nothing beyond the record elsewhere.
std::unique_ptr<ApplicationBackend> MakeBuiltInBackend()
{
#ifdef __EMSCRIPTEN__
    return MakeWebApplicationBackend();
#else
    return std::make_unique<ApplicationBackend>();
#endif
}

bool IsUrlCharacter(char c)
{
    // Where char is signed, a byte such as 0xC3 would be -61 and fail the test against 0x20; as
    // unsigned it is 195, so non-ASCII bytes pass.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' &&
           c != '{' && c != '|' && c != '}';
}
} // namespace

ApplicationBackend& Application::Backend()
{
    std::unique_ptr<ApplicationBackend>& backend = InstalledBackend();
    // An empty slot means "use the built-in one", which is how SetBackend(nullptr) restores it:
    // the next request creates it here.
    if (!backend)
    {
        backend = MakeBuiltInBackend();
    }
    return *backend;
}

std::unique_ptr<ApplicationBackend> Application::SetBackend(std::unique_ptr<ApplicationBackend> backend)
{
    // The old backend is moved out before the slot is overwritten, otherwise the assignment would
    // destroy it. The result is null when no backend had been installed or created yet.
    std::unique_ptr<ApplicationBackend> previous = std::move(InstalledBackend());
    InstalledBackend() = std::move(backend);
    return previous;
}

const std::string& Application::GetVersion()
{
    // Empty stands for "not set", so setting an empty text brings the build's version back on the
    // next read.
    if (s_Version.empty())
    {
        s_Version = kApplicationVersion;
    }
    return s_Version;
}

void Application::SetVersion(std::string version)
{
    s_Version = std::move(version);
}

void Application::Quit()
{
    s_QuitRequested = true;
    Backend().Quit();
}

bool Application::IsOpenableUrl(std::string_view url)
{
    std::size_t schemeLength = 0;
    // The size test demands at least one character after the scheme, so rest is never empty below.
    if (url.size() > 7 && url.substr(0, 7) == "http://")
    {
        schemeLength = 7;
    }
    else if (url.size() > 8 && url.substr(0, 8) == "https://")
    {
        schemeLength = 8;
    }
    else
    {
        return false; // other schemes (file:, javascript:, a program's own) and plain paths
    }
    const std::string_view rest = url.substr(schemeLength);
    const std::size_t hostEnd = std::min(rest.find_first_of("/?#"), rest.size());
    if (hostEnd == 0 || rest.front() == '@' || rest.front() == ':' || rest.front() == '-')
    {
        return false; // no host
    }
    return std::all_of(url.begin(), url.end(), IsUrlCharacter);
}

bool Application::OpenUrl(const std::string& url)
{
    if (!IsOpenableUrl(url))
    {
        Log::Warning("Application: not opening \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    if (!Backend().OpenUrl(url))
    {
        Log::Warning("Application: the system could not open \"" + url + "\"");
        return false;
    }
    s_OpenedUrls.push_back(url);
    return true;
}

void Application::SetTargetFrameRate(std::int32_t framesPerSecond)
{
    // Zero and all negative rates become -1, so the backend sees a single value for "own pace".
    s_TargetFrameRate = framesPerSecond <= 0 ? -1 : framesPerSecond;
    Backend().SetTargetFrameRate(s_TargetFrameRate);
}

void Application::SetSleepTimeout(std::int32_t timeout)
{
    if (timeout < SleepTimeout::SystemSetting)
    {
        throw std::out_of_range("sleep time-out " + std::to_string(timeout) +
                                ": expected seconds, -1 (never sleep) or -2 (system setting)");
    }
    s_SleepTimeout = timeout;
    Backend().SetSleepTimeout(timeout);
}

void Application::SetOrientation(ScreenOrientation orientation)
{
    Screen::SetOrientation(orientation);
    Backend().SetOrientation(orientation);
}

void Application::SetCursorLockMode(CursorLockMode mode)
{
    // A cast from an integer can produce a value outside the enumerators, so it is stopped before
    // it is recorded.
    if (mode != CursorLockMode::None && mode != CursorLockMode::Locked && mode != CursorLockMode::Confined)
    {
        throw std::out_of_range("cursor lock mode " + std::to_string(static_cast<std::int32_t>(mode)) +
                                ": expected 0 (none), 1 (locked) or 2 (confined)");
    }
    s_CursorLock = mode;
    // Lock and visibility travel together, so the backend gets the full cursor state whichever of
    // them changed.
    Backend().SetCursor(s_CursorLock, s_CursorVisible);
}

void Application::SetCursorVisible(bool visible)
{
    s_CursorVisible = visible;
    Backend().SetCursor(s_CursorLock, s_CursorVisible);
}

std::int32_t Application::GetDisplayCount()
{
    // Display 0 counts as present even if a backend reports none.
    return std::max(Backend().GetDisplayCount(), 1);
}

void Application::ActivateDisplay(std::int32_t index)
{
    const std::int32_t count = GetDisplayCount();
    // With two displays only index 1 passes; index 0 throws as well, since it needs no activation.
    if (index < 1 || index >= count)
    {
        throw std::out_of_range("display " + std::to_string(index) + ": there are " + std::to_string(count) +
                                " displays and display 0 is always active");
    }
    // Repeating an activation is harmless: the index is stored, and the backend called, once until
    // Reset.
    if (IsDisplayActive(index))
    {
        return;
    }
    s_ActiveDisplays.push_back(index);
    Backend().ActivateDisplay(index);
}

bool Application::IsDisplayActive(std::int32_t index)
{
    return index == 0 ||
           std::find(s_ActiveDisplays.begin(), s_ActiveDisplays.end(), index) != s_ActiveDisplays.end();
}

void Application::Reset()
{
    s_QuitRequested = false;
    s_OpenedUrls.clear();
    s_TargetFrameRate = -1;
    s_SleepTimeout = SleepTimeout::SystemSetting;
    s_CursorLock = CursorLockMode::None;
    s_CursorVisible = true;
    s_ActiveDisplays.clear();
    s_Version.clear();
}

} // namespace Platform
