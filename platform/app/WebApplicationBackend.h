#pragma once
// The browser build's application services: the screen orientation lock, a screen wake lock,
// window.open for addresses, pointer lock and the canvas cursor.

#include <memory>

#include "platform/app/Application.h"

namespace Platform
{

#ifdef __EMSCRIPTEN__
std::unique_ptr<ApplicationBackend> MakeWebApplicationBackend();
#endif

} // namespace Platform
