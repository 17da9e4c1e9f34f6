#pragma once
// Reading back what a camera rendered, for pictures taken by the running application. The front
// end that renders (with its GL context) installs its capture; without one, as in a headless run,
// nothing can be read back.

#include <cstdint>
#include <vector>

#include "platform/image/Texture.h"

namespace Platform
{

class Camera;

class FrameCapture
{
public:
    virtual ~FrameCapture() = default;

    // Copies the rectangle (0, 0, width, height) of the target `camera` rendered into at its last
    // rendering (its target texture, or the view) into `into`: m_Width, m_Height and m_Pixels
    // (RGBA, rows bottom up). False when there is nothing of that camera to read.
    virtual bool ReadPixels(const Camera& camera, std::int32_t width, std::int32_t height, Texture& into) = 0;
    // The texture encoded as a PNG file (top row first).
    virtual std::vector<std::uint8_t> EncodePng(const Texture& texture) = 0;

    // The installed capture; null when none is.
    static FrameCapture* GetCurrent() { return s_Current; }
    // Installs `capture` (null uninstalls). The caller keeps it alive while it is installed.
    static void SetCurrent(FrameCapture* capture) { s_Current = capture; }

private:
    static inline FrameCapture* s_Current = nullptr;
};

} // namespace Platform
