#pragma once
// Image tests of the renderer: a world drawn by a RenderDevice on a headless GL context
// (llvmpipe), read back and checked against what the projection says should be where.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderDevice.h"
#include "support/Fixture.h"

namespace Platform
{
class Camera;
class SceneObject;
} // namespace Platform

namespace RenderTests
{

// 8-bit RGBA of one pixel.
struct Rgba
{
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
};

// The colour as 8-bit channels, rounded.
Rgba ToRgba(const Platform::Colour& colour);
// The largest channel difference of two pixels (alpha included).
int Difference(const Rgba& a, const Rgba& b);

// A read-back picture, top row first, with pixel access from the top left corner.
struct Picture
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;

    Rgba At(std::int32_t x, std::int32_t y) const;
    // Writes the picture as a PNG beside the test program (for a look when a test fails).
    void Save(const std::string& name) const;
};

// A rectangle of pixels, from the top left corner: x0 <= x < x1, y0 <= y < y1.
struct PixelBox
{
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    bool Contains(std::int32_t x, std::int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    // The box grown (or shrunk, for a negative `by`) on every side.
    PixelBox Grown(std::int32_t by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

// What a pixel should be: a colour, or "don't care" (edges where rounding decides).
struct Expectation
{
    bool check = false;
    Rgba colour;
};
using ExpectFn = std::function<Expectation(std::int32_t x, std::int32_t y)>;

// Every checked pixel within `threshold` of what `expect` says, but for at most `share` of
// them (0..1). The failure names how many differ and the first that does.
::testing::AssertionResult Matches(const Picture& picture, const ExpectFn& expect, int threshold,
                                   double share);

// A world fixture with a renderer on a shared headless context; the view is `width` x
// `height` pixels.
class RenderFixture : public TestSupport::WorldFixture
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Makes the device (view of width x height) and makes it active.
    void MakeDevice(std::int32_t width, std::int32_t height);
    // A camera at `position`, looking along +Z, with a black background.
    Platform::Camera* MakeCamera(const Platform::Vec3& position, float fieldOfView = 60.0f);
    // An object drawing `primitive` with a new material of `colour`.
    Platform::SceneObject* MakeShape(const std::string& name, Platform::PrimitiveType primitive,
                                     const Platform::Colour& colour, const Platform::Vec3& position,
                                     bool transparent = false, bool lit = false);
    // Steps one frame and reads the view back.
    Picture Render();

    // The pixel (from the top left) where a world point appears to a camera at the origin of
    // its view looking along +Z, for a view of the device's size.
    static Platform::Vec2 Project(const Platform::Camera& camera, const Platform::Vec3& world,
                                  std::int32_t width, std::int32_t height);

    static inline std::unique_ptr<Platform::HeadlessContext> s_Context;
    std::unique_ptr<Platform::RenderDevice> device;
};

} // namespace RenderTests
