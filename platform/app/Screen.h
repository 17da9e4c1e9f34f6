#pragma once
// The device screen: its size in pixels and its orientation. The front end reports them; tests
// set them. Process-wide, main thread only.

#include <cstdint>

namespace Platform
{

enum class ScreenOrientation : std::int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

class Screen
{
public:
    Screen() = delete;

    // Landscape-left at 1920 x 1080 until the front end says otherwise.
    static ScreenOrientation GetOrientation() { return s_Orientation; }
    static void SetOrientation(ScreenOrientation orientation) { s_Orientation = orientation; }
    static std::int32_t GetWidth() { return s_Width; }
    static std::int32_t GetHeight() { return s_Height; }
    // Sizes below one pixel are taken as one.
    static void SetSize(std::int32_t width, std::int32_t height)
    {
        s_Width = width < 1 ? 1 : width;
        s_Height = height < 1 ? 1 : height;
    }

private:
    static inline ScreenOrientation s_Orientation = ScreenOrientation::LandscapeLeft;
    static inline std::int32_t s_Width = 1920;
    static inline std::int32_t s_Height = 1080;
};

} // namespace Platform
