#include "app/window/WindowServices.h"

#include <string>

#include "platform/core/Log.h"

namespace TrussTrainer
{

WindowServices::Installed::Installed(SDL_Window* window)
{
    Platform::Application::SetBackend(std::make_unique<WindowServices>(window));
}

WindowServices::Installed::~Installed()
{
    Platform::Application::SetBackend(nullptr);
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EnableScreenSaver();
}

bool WindowServices::OpenUrl(const std::string& url)
{
    // The address was checked to be http or https; SDL starts the desktop's opener directly
    // with the address as its one argument (no shell).
    if (SDL_OpenURL(url.c_str()) != 0)
    {
        Platform::Log::Warning(std::string("window: cannot open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

void WindowServices::SetSleepTimeout(std::int32_t timeout)
{
    // A desktop knows "never" and its own setting; a number of seconds leaves the setting alone.
    if (timeout == Platform::SleepTimeout::NeverSleep)
    {
        SDL_DisableScreenSaver();
    }
    else
    {
        SDL_EnableScreenSaver();
    }
}

void WindowServices::SetCursor(Platform::CursorLockMode lock, bool visible)
{
    SDL_SetRelativeMouseMode(lock == Platform::CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(m_Window, lock == Platform::CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible && lock != Platform::CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

std::int32_t WindowServices::GetDisplayCount()
{
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 1;
}

void WindowServices::ActivateDisplay(std::int32_t index)
{
    const char* name = SDL_GetDisplayName(index);
    Platform::Log::Info("window: display " + std::to_string(index) + " (" + (name ? name : "unnamed") +
                        ") activated; the lesson is drawn in this window only");
}

} // namespace TrussTrainer
