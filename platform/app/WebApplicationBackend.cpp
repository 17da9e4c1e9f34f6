#include "platform/app/WebApplicationBackend.h"

#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace Platform
{

namespace
{

// The page's answers come later (promises); a refusal is logged by the page, not here.
EM_JS(void, truss_lock_orientation, (int landscape), {
    if (screen.orientation && screen.orientation.lock)
    {
        screen.orientation.lock(landscape ? "landscape-primary" : "portrait-primary").catch(function(e) {
            console.warn("orientation lock refused: " + e);
        });
    }
});

EM_JS(void, truss_wake_lock, (int keepAwake), {
    if (!keepAwake)
    {
        if (Module.trussWakeLock)
        {
            Module.trussWakeLock.release();
            Module.trussWakeLock = null;
        }
        return;
    }
    if (navigator.wakeLock && !Module.trussWakeLock)
    {
        navigator.wakeLock.request("screen")
            .then(function(lock) { Module.trussWakeLock = lock; })
            .catch(function(e) { console.warn("wake lock refused: " + e); });
    }
});

// The address was checked to be http or https; the new page gets no handle on this one.
// (With noopener, window.open gives no handle back, so a blocked pop-up cannot be told apart.)
EM_JS(void, truss_open_url, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });

EM_JS(void, truss_cursor_visible, (int visible), {
    var canvas = Module.canvas || document.querySelector("canvas");
    if (canvas)
    {
        canvas.style.cursor = visible ? "auto" : "none";
    }
});

class WebApplicationBackend final : public ApplicationBackend
{
public:
    bool OpenUrl(const std::string& url) override
    {
        truss_open_url(url.c_str());
        return true;
    }
    void SetSleepTimeout(std::int32_t timeout) override
    {
        truss_wake_lock(timeout == SleepTimeout::NeverSleep);
    }
    void SetOrientation(ScreenOrientation orientation) override
    {
        if (orientation == ScreenOrientation::LandscapeLeft ||
            orientation == ScreenOrientation::LandscapeRight)
        {
            truss_lock_orientation(1);
        }
        else if (orientation == ScreenOrientation::Portrait ||
                 orientation == ScreenOrientation::PortraitUpsideDown)
        {
            truss_lock_orientation(0);
        }
    }
    void SetCursor(CursorLockMode lock, bool visible) override
    {
        if (lock == CursorLockMode::Locked)
        {
            emscripten_request_pointerlock("#canvas", 1);
        }
        else
        {
            emscripten_exit_pointerlock();
        }
        truss_cursor_visible(visible ? 1 : 0);
    }
};

} // namespace

std::unique_ptr<ApplicationBackend> MakeWebApplicationBackend()
{
    return std::make_unique<WebApplicationBackend>();
}

} // namespace Platform

#endif
