#pragma once
// The desktop window's application services through SDL2: quitting, opening web addresses with
// the system's handler, the screen saver, the cursor (relative mouse mode when locked, a grab
// when confined) and the displays. Installed while the window is open.

#include <SDL2/SDL.h>

#include <memory>

#include "platform/app/Application.h"

namespace TrussTrainer
{

class WindowServices final : public Platform::ApplicationBackend
{
public:
    explicit WindowServices(SDL_Window* window) : m_Window(window) {}

    // Installs services for `window` until the returned guard goes.
    struct Installed
    {
        explicit Installed(SDL_Window* window);
        ~Installed();
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };

    bool OpenUrl(const std::string& url) override;
    void SetSleepTimeout(std::int32_t timeout) override;
    void SetCursor(Platform::CursorLockMode lock, bool visible) override;
    std::int32_t GetDisplayCount() override;
    void ActivateDisplay(std::int32_t index) override;

private:
    SDL_Window* m_Window;
};

} // namespace TrussTrainer
