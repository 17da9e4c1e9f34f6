#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/image/Texture.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/ImageCodec.h"
#include "platform/scene/SceneObject.h"

using namespace Platform;
using namespace RenderTests;

// The file's own namespace rather than an anonymous one: in a unity batch GCC takes an included
// source for a header and refuses test classes deriving from a fixture of an anonymous namespace.
namespace CameraSettingsTests
{

class CameraSettingsTest : public RenderFixture
{
protected:
    static constexpr std::int32_t kWidth = 64;
    static constexpr std::int32_t kHeight = 48;
    const Rgba kRed{255, 0, 0, 255};
    const Rgba kGreen{0, 255, 0, 255};
    const Rgba kBlue{0, 0, 255, 255};
    const Rgba kBlack{0, 0, 0, 255};
};

// A camera draws only the layers of its culling mask; a deeper camera clearing only the depth
// draws over the picture of a shallower one, one clearing to its colour replaces it.
TEST_F(CameraSettingsTest, CullingMaskChoosesLayersAndDepthOrdersCamerasWithTheirClearFlags)
{
    struct Case
    {
        const char* name;
        std::int32_t frontMask; // of the camera at depth 1
        CameraClearFlags frontClear;
        Rgba left;  // where the layer-0 cube (drawn by the camera at depth 0) is
        Rgba right; // where the layer-3 cube is
    };
    const Case cases[] = {
        {"front draws layer 3 over the back camera", 1 << 3, CameraClearFlags::DepthOnly, kRed, kGreen},
        {"front clears to its colour", 1 << 3, CameraClearFlags::SolidColour, kBlack, kGreen},
        {"front's mask has no layer 3", 1 << 4, CameraClearFlags::DepthOnly, kRed, kBlue},
        {"front draws every layer", -1, CameraClearFlags::DepthOnly, kRed, kGreen},
    };
    MakeDevice(kWidth, kHeight);
    SceneObject* left = MakeShape("left", PrimitiveType::Cube, {1, 0, 0, 1}, Vec3(-1.0f, 0.0f, 0.0f));
    SceneObject* right = MakeShape("right", PrimitiveType::Cube, {0, 1, 0, 1}, Vec3(1.0f, 0.0f, 0.0f));
    right->SetLayer(3);
    Camera* back = MakeCamera(Vec3(0.0f, 0.0f, -5.0f));
    back->m_BackgroundColour = {0, 0, 1, 1};
    back->m_CullingMask = 1 << 0;
    back->m_Depth = 0;
    Camera* front = MakeCamera(Vec3(0.0f, 0.0f, -5.0f));
    front->m_Depth = 1;
    const Vec2 l = Project(*back, left->GetPosition(), kWidth, kHeight);
    const Vec2 r = Project(*back, right->GetPosition(), kWidth, kHeight);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        front->m_CullingMask = c.frontMask;
        front->m_ClearFlags = c.frontClear;
        const Picture picture = Render();
        EXPECT_EQ(
            Difference(picture.At(static_cast<std::int32_t>(l.x), static_cast<std::int32_t>(l.y)), c.left),
            0);
        EXPECT_EQ(
            Difference(picture.At(static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.y)), c.right),
            0);
    }
}

// A camera with a render texture draws into it and not into the view; what each camera drew
// is read back through the capture, at its own size.
TEST_F(CameraSettingsTest, RenderTextureTakesTheCamerasPictureAndTheCaptureReadsEachCamera)
{
    MakeDevice(kWidth, kHeight);
    MakeShape("cube", PrimitiveType::Cube, {1, 0, 0, 1}, Vec3(0.0f));
    Camera* view = MakeCamera(Vec3(0.0f, 0.0f, -5.0f));
    view->m_BackgroundColour = {0, 0, 1, 1};
    view->m_CullingMask = 0;
    Camera* offscreen = MakeCamera(Vec3(0.0f, 0.0f, -5.0f));
    auto* target = world.Assets().Create<RenderTexture>("target");
    target->m_Width = 20;
    target->m_Height = 10;
    offscreen->m_TargetTexture = target;
    Camera* never = MakeCamera(Vec3(0.0f));
    never->SetEnabled(false);

    const Picture picture = Render();
    EXPECT_EQ(Difference(picture.At(kWidth / 2, kHeight / 2), kBlue), 0) << "the view has no cube";

    ASSERT_EQ(FrameCapture::GetCurrent(), device.get());
    Texture shot;
    ASSERT_TRUE(FrameCapture::GetCurrent()->ReadPixels(*offscreen, 100, 100, shot));
    EXPECT_EQ(shot.m_Width, 20);
    EXPECT_EQ(shot.m_Height, 10);
    EXPECT_EQ(Difference(ToRgba(shot.GetPixel(10, 5)), kRed), 0);
    EXPECT_EQ(Difference(ToRgba(shot.GetPixel(0, 0)), kBlack), 0);
    ASSERT_TRUE(FrameCapture::GetCurrent()->ReadPixels(*view, kWidth, kHeight, shot));
    EXPECT_EQ(shot.m_Width, kWidth);
    EXPECT_EQ(Difference(ToRgba(shot.GetPixel(kWidth / 2, kHeight / 2)), kBlue), 0);
    EXPECT_FALSE(FrameCapture::GetCurrent()->ReadPixels(*never, 10, 10, shot)) << "never drawn";
    EXPECT_FALSE(FrameCapture::GetCurrent()->ReadPixels(*view, 0, 10, shot)) << "no size";

    // The PNG of a capture decodes to the same picture, top row first.
    const std::vector<std::uint8_t> png = FrameCapture::GetCurrent()->EncodePng(shot);
    const DecodedImage decoded = DecodeImage(png, "capture");
    ASSERT_EQ(decoded.width, shot.m_Width);
    ASSERT_EQ(decoded.height, shot.m_Height);
    for (std::int32_t y = 0; y < decoded.height; y += 7)
    {
        for (std::int32_t x = 0; x < decoded.width; x += 5)
        {
            const std::uint8_t* p =
                decoded.pixels.data() + (static_cast<std::size_t>(y * decoded.width + x)) * 4;
            EXPECT_EQ(Difference({p[0], p[1], p[2], p[3]}, ToRgba(shot.GetPixel(x, decoded.height - 1 - y))),
                      0);
        }
    }

    device.reset();
    EXPECT_EQ(FrameCapture::GetCurrent(), nullptr) << "a destroyed device is no longer the capture";
}

// The viewport rectangle is the part of the view a camera draws to.
TEST_F(CameraSettingsTest, ViewportRectIsThePartOfTheViewDrawnTo)
{
    MakeDevice(kWidth, kHeight);
    Camera* camera = MakeCamera(Vec3(0.0f, 0.0f, -5.0f));
    camera->m_BackgroundColour = {0, 1, 0, 1};
    camera->m_ViewportRect = {0.5f, 0.0f, 0.5f, 0.5f}; // the lower right quarter
    const Picture picture = Render();
    EXPECT_TRUE(Matches(
        picture,
        [&](std::int32_t x, std::int32_t y) {
            return Expectation{true, x >= kWidth / 2 && y >= kHeight / 2 ? kGreen : kBlack};
        },
        0, 0.0));
}

// Reads the whole view into `shot` when `camera` has drawn, as a screenshot taken on the camera's
// rendered notification does.
struct ViewReader
{
    static inline Camera* camera = nullptr;
    static inline Texture* shot = nullptr;
    static inline int reads = 0;
    static void OnRendered(Camera* c)
    {
        if (c != camera)
        {
            return;
        }
        RenderTexture::SetActive(nullptr);
        const Rect all{0.0f, 0.0f, static_cast<float>(shot->m_Width), static_cast<float>(shot->m_Height)};
        reads += shot->ReadPixels(all, 0, 0) ? 1 : 0;
    }
};

// A picture read from the view when a camera has drawn shows what the camera drew, in the stereo
// view too, where the cameras draw into the eyes' target and the view is made from it only at the
// end of the frame.
TEST_F(CameraSettingsTest, ViewPixelsReadWhenTheCameraHasDrawnShowItsPictureInMonoAndStereo)
{
    for (const bool stereo : {false, true})
    {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        MakeDevice(kWidth, kHeight);
        device->View().m_Stereo = stereo;
        Camera* view = MakeCamera(Vec3(0.0f, 0.0f, -5.0f));
        view->m_BackgroundColour = {0, 0, 1, 1};
        Texture shot;
        shot.Resize(kWidth, kHeight);
        ViewReader::camera = view;
        ViewReader::shot = &shot;
        ViewReader::reads = 0;
        const auto listener = Delegate<Camera*>::Bind<&ViewReader::OnRendered>();
        Camera::OnRendered().AddListener(listener);
        Render();
        Camera::OnRendered().RemoveListener(listener);
        ASSERT_EQ(ViewReader::reads, 1);
        // The middle of each eye's half.
        EXPECT_EQ(Difference(ToRgba(shot.GetPixel(kWidth / 4, kHeight / 2)), kBlue), 0);
        EXPECT_EQ(Difference(ToRgba(shot.GetPixel(3 * kWidth / 4, kHeight / 2)), kBlue), 0);
        world.Destroy(&view->GetObject());
        Step(1);
    }
}

// Clearing the active render texture reaches its pixels on the GPU: read back through the
// active target, they are the clear colour; the view is not touched.
TEST_F(CameraSettingsTest, ClearingTheActiveRenderTextureFillsItsPixels)
{
    MakeDevice(kWidth, kHeight);
    Camera* view = MakeCamera(Vec3(0.0f, 0.0f, -5.0f));
    view->m_BackgroundColour = {0, 0, 1, 1};
    Render();
    auto* target = world.Assets().Create<RenderTexture>("target");
    target->m_Width = 8;
    target->m_Height = 4;
    RenderTexture::SetActive(target);
    RenderTexture::ClearActive(true, true, {0.0f, 1.0f, 0.0f, 1.0f});
    Texture read;
    read.m_Width = 8;
    read.m_Height = 4;
    ASSERT_TRUE(read.ReadPixels({0, 0, 8, 4}, 0, 0));
    EXPECT_EQ(Difference(ToRgba(read.GetPixel(0, 0)), kGreen), 0);
    EXPECT_EQ(Difference(ToRgba(read.GetPixel(7, 3)), kGreen), 0);
    RenderTexture::SetActive(nullptr);
    Texture shown;
    shown.m_Width = 4;
    shown.m_Height = 4;
    ASSERT_TRUE(shown.ReadPixels({0, 0, 4, 4}, 0, 0));
    EXPECT_EQ(Difference(ToRgba(shown.GetPixel(1, 1)), kBlue), 0);
}

} // namespace CameraSettingsTests
