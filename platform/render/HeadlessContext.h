#pragma once
// A GL ES 3 context without any window: EGL on Mesa's surfaceless platform (llvmpipe when there
// is no GPU). The renderer draws into its own framebuffers, so the context needs no surface.
// For tests, pictures and benchmarks; a windowed front end makes its own context instead.

#include <cstdint>

namespace Platform
{

class HeadlessContext
{
public:
    // Makes the context and makes it current on this thread. Throws std::runtime_error naming
    // the EGL call that failed when no GL ES 3 context can be had.
    HeadlessContext();
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // Makes this context current again (after another one was).
    void MakeCurrent();
    // The GL renderer's name ("llvmpipe (LLVM ...)").
    const char* GetRendererName() const;

private:
    void* m_Display = nullptr;
    void* m_Context = nullptr;
};

} // namespace Platform
