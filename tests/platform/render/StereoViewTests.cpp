#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/image/Texture.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

using namespace Platform;
using namespace RenderTests;

namespace
{

// Two 64 x 64 eyes side by side; the camera at the origin looks along +Z; red vertical bars
// stand in front of it.
class StereoViewTest : public RenderFixture
{
protected:
    static constexpr std::int32_t kEye = 64;

    void SetUp() override
    {
        RenderFixture::SetUp();
        MakeDevice(2 * kEye, kEye);
        device->View().m_Stereo = true;
        device->View().m_Viewer.m_FieldOfView = 80.0f;
        MakeCamera(Vec3(0.0f));
    }

    SceneObject* MakeBar(const Vec3& position, float width)
    {
        SceneObject* bar = MakeShape("bar" + std::to_string(++bars), PrimitiveType::Cube,
                                     {1.0f, 0.0f, 0.0f, 1.0f}, position);
        bar->SetLocalScale(Vec3(width, 4.0f, width));
        return bar;
    }

    // The red-weighted mean x (pixels from the eye's left edge, pixel centres at +0.5) of the
    // middle rows of one eye; -1 when that eye has no red.
    static float BarCentre(const Picture& picture, int eye)
    {
        double sum = 0.0;
        double weight = 0.0;
        for (std::int32_t y = kEye / 2 - 4; y < kEye / 2 + 4; ++y)
        {
            for (std::int32_t x = 0; x < kEye; ++x)
            {
                const double red = picture.At(eye * kEye + x, y).r / 255.0;
                sum += red * (x + 0.5);
                weight += red;
            }
        }
        return weight > 0.0 ? static_cast<float>(sum / weight) : -1.0f;
    }

    // Pixels per unit of tan-angle in an eye's picture.
    static float Focal() { return kEye * 0.5f / std::tan(glm::radians(40.0f)); }

    int bars = 0;
};

// Without lens distortion each eye is the camera moved half the separation along its right
// axis: a bar at depth z sits separation * focal / z further left in the right eye.
TEST_F(StereoViewTest, EyesSeeTheSceneFromHalfTheEyeSeparationEitherSide)
{
    device->View().m_Viewer.m_K1 = 0.0f;
    device->View().m_Viewer.m_K2 = 0.0f;
    const float depth = 0.4f;
    MakeBar(Vec3(0.0f, 0.0f, depth), 0.05f);
    for (const float separation : {0.064f, 0.2f})
    {
        SCOPED_TRACE("separation " + std::to_string(separation));
        device->View().m_EyeSeparation = separation;
        const Picture picture = Render();
        const float left = BarCentre(picture, 0);
        const float right = BarCentre(picture, 1);
        const float shift = separation * 0.5f * Focal() / depth;
        // Half a pixel: the bar's edges fall on whole pixels.
        EXPECT_NEAR(left, kEye * 0.5f + shift, 0.6f);
        EXPECT_NEAR(right, kEye * 0.5f - shift, 0.6f);
    }
}

// World-space images are made into quads for each eye, and a batch the other eye has just sent
// is drawn from where it lies: after each change, both eyes show what the frame holds. The two
// images have different textures, so each eye draws two batches.
TEST_F(StereoViewTest, BothEyesShowTheImagesOfEachFrame)
{
    device->View().m_Viewer.m_K1 = 0.0f;
    device->View().m_Viewer.m_K2 = 0.0f;
    auto* texture = world.Assets().Create<Texture>("white");
    texture->Resize(4, 4);
    std::fill(texture->m_Pixels.begin(), texture->m_Pixels.end(), std::uint8_t{255});
    auto* sprite = world.Assets().Create<Sprite>("whole");
    sprite->m_TextureAsset = texture;
    sprite->m_Rect = {0.0f, 0.0f, 4.0f, 4.0f};
    const auto makeImage = [&](const char* name, float x, const Colour& colour)
    {
        SceneObject* o = Make(name);
        o->SetPosition({x, 0.0f, 1.0f});
        auto* image = o->AddComponent<Image>();
        image->m_Colour = colour;
        auto* rect = o->AddComponent<RectTransform>();
        rect->m_SizeDelta = {0.2f, 0.2f};
        rect->m_Pivot = {0.5f, 0.5f};
        return image;
    };
    Image* left = makeImage("Left", -0.25f, {0.0f, 1.0f, 0.0f, 1.0f});
    Image* right = makeImage("Right", 0.25f, {0.0f, 0.0f, 1.0f, 1.0f});
    right->m_Sprite = sprite;
    // The middle of an image in each eye: a quarter unit at depth 1 is about 9.5 pixels off the
    // eye's centre, the eyes' own offsets about a pixel.
    const auto at = [](const Picture& picture, int eye, float x) {
        return picture.At(eye * kEye + kEye / 2 + static_cast<std::int32_t>(std::lround(x * Focal())),
                          kEye / 2);
    };
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    const Rgba red{255, 0, 0, 255};
    const Rgba black{0, 0, 0, 255};
    struct Step
    {
        const char* what;
        std::function<void()> change;
        Rgba left;
        Rgba right;
    };
    const Step steps[] = {
        {"first frame", [] {}, green, blue},
        {"same again", [] {}, green, blue},
        {"right image turns red",
         [&] {
             right->m_Colour = {1.0f, 0.0f, 0.0f, 1.0f};
         },
         green, red},
        {"left image hidden", [&] { left->GetObject().SetActive(false); }, black, red},
        {"left image back", [&] { left->GetObject().SetActive(true); }, green, red},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        const Picture picture = Render();
        for (int eye = 0; eye < 2; ++eye)
        {
            SCOPED_TRACE("eye " + std::to_string(eye));
            EXPECT_LE(Difference(at(picture, eye, -0.25f), step.left), 8);
            EXPECT_LE(Difference(at(picture, eye, 0.25f), step.right), 8);
        }
    }
}

// The lens pass: the screen point at tan-angle r shows the picture at r (1 + k1 r^2 + k2 r^4),
// scaled so that the middle of the eye's top and bottom edges show the picture's edges. The
// centre stays where it is; the middle of the picture is magnified, so a point between the
// centre and the edge is drawn further out.
TEST_F(StereoViewTest, LensPassPullsThePictureTowardsTheCentreByTheViewerProfile)
{
    const float k1 = 0.34f;
    const float k2 = 0.55f;
    device->View().m_Viewer.m_K1 = k1;
    device->View().m_Viewer.m_K2 = k2;
    device->View().m_EyeSeparation = 0.0f;
    const float depth = 2.0f;
    const float pictureTan = 0.45f; // the bar's tan-angle in the eye's picture
    MakeBar(Vec3(pictureTan * depth, 0.0f, depth), 0.08f);
    const Picture picture = Render();

    const auto distort = [&](float t) { return t * (1.0f + k1 * t * t + k2 * t * t * t * t); };
    const auto solve = [&](float target)
    {
        float lo = 0.0f;
        float hi = target;
        for (int i = 0; i < 50; ++i)
        {
            const float mid = (lo + hi) * 0.5f;
            (distort(mid) < target ? lo : hi) = mid;
        }
        return (lo + hi) * 0.5f;
    };
    const float imageTan = std::tan(glm::radians(40.0f));
    const float screenTan = solve(imageTan);
    const float expected = (solve(pictureTan) / screenTan * 0.5f + 0.5f) * kEye;
    const float undistorted = (pictureTan / imageTan * 0.5f + 0.5f) * kEye;
    ASSERT_GT(expected - undistorted, 2.0f) << "the profile should move the bar visibly";
    for (int eye = 0; eye < 2; ++eye)
    {
        EXPECT_NEAR(BarCentre(picture, eye), expected, 0.5f) << "eye " << eye;
    }
    // The corners of an eye lie beyond the picture's edge: black.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kEye - 1, kEye - 1}, std::pair{kEye, 0}})
    {
        EXPECT_EQ(Difference(picture.At(x, y), {0, 0, 0, 255}), 0) << x << ", " << y;
    }
}

} // namespace
