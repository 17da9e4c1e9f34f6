#include "platform/render/HeadlessContext.h"

#ifndef __EMSCRIPTEN__

#include <cstdio>
#include <stdexcept>
#include <string>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/render/Gl.h"

namespace Platform
{

namespace
{
[[noreturn]] void Fail(const char* call)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    throw std::runtime_error(std::string("headless GL: ") + call + " failed (EGL error " + code + ")");
}
} // namespace

HeadlessContext::HeadlessContext()
{
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        Fail("eglGetPlatformDisplay(surfaceless)");
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        Fail("eglInitialize");
    }
    m_Display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        eglTerminate(display);
        Fail("eglBindAPI(GL ES)");
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        eglTerminate(display);
        Fail("eglCreateContext(GL ES 3.0)");
    }
    m_Context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        eglDestroyContext(display, context);
        eglTerminate(display);
        Fail("eglMakeCurrent");
    }
}

// The surfaceless display is one per process and shared by every context made on it:
// terminating it here would pull it from under the other contexts (EGL_BAD_DISPLAY on their
// next call). It stays initialised until the process ends.
HeadlessContext::~HeadlessContext()
{
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
}

void HeadlessContext::MakeCurrent()
{
    if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
    {
        Fail("eglMakeCurrent");
    }
}

const char* HeadlessContext::GetRendererName() const
{
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

} // namespace Platform

#endif
