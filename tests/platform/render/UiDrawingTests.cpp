#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Camera.h"
#include "platform/image/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

using namespace Platform;
using namespace RenderTests;

namespace
{

// An orthographic camera one unit high over a square view: scene point (x, y) is at pixel
// ((x + 0.5) * kSize, (0.5 - y) * kSize) from the top left.
class UiDrawingTest : public RenderFixture
{
protected:
    static constexpr std::int32_t kSize = 64;

    void SetUp() override
    {
        RenderFixture::SetUp();
        MakeDevice(kSize, kSize);
        camera = MakeCamera(Vec3(0.0f, 0.0f, -1.0f));
        camera->m_Orthographic = true;
        camera->m_OrthographicSize = 0.5f;
    }

    // The scene point at the centre of a pixel.
    static Vec2 PointOf(std::int32_t x, std::int32_t y)
    {
        return {(static_cast<float>(x) + 0.5f) / kSize - 0.5f, 0.5f - (static_cast<float>(y) + 0.5f) / kSize};
    }

    Image* MakeImage(const std::string& name, const Colour& colour, SceneObject* parent = nullptr)
    {
        auto* image = Make(name, parent)->AddComponent<Image>();
        image->m_Colour = colour;
        return image;
    }

    Camera* camera = nullptr;
};

// The selection ring's radial fill: the share of the turn from the top, clockwise, that the
// fill amount says, and nothing of the ring beyond it.
TEST_F(UiDrawingTest, RingFillsClockwiseFromTheTopByItsFillAmount)
{
    auto* ring = world.Assets().Create<Sprite>("ring");
    ring->m_Texture = "builtin:ring";
    Image* image = MakeImage("Ring", {0.0f, 1.0f, 0.0f, 1.0f});
    image->m_Sprite = ring;
    image->m_Type = ImageType::Filled;
    for (const float fill : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        SCOPED_TRACE("fill " + std::to_string(fill));
        image->SetFillAmount(fill);
        const Picture picture = Render();
        int filledPixels = 0;
        EXPECT_TRUE(Matches(
            picture,
            [&](std::int32_t x, std::int32_t y)
            {
                const Vec2 p = PointOf(x, y);
                const float r = glm::length(p);
                if (r > 0.52f || r < 0.33f)
                {
                    return Expectation{true, {0, 0, 0, 255}};
                }
                if (r < 0.39f || r > 0.47f)
                {
                    return Expectation{}; // the ring's smoothed edges
                }
                // Degrees clockwise from the top.
                float angle = std::atan2(p.x, p.y) * 180.0f / std::numbers::pi_v<float>;
                angle = angle < 0.0f ? angle + 360.0f : angle;
                const float end = fill * 360.0f;
                if (std::abs(angle - end) < 6.0f || angle < 3.0f || angle > 357.0f)
                {
                    return Expectation{};
                }
                const bool inside = angle < end;
                filledPixels += inside ? 1 : 0;
                return Expectation{true, inside ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255}};
            },
            8, 0.0));
        if (fill > 0.0f)
        {
            EXPECT_GT(filledPixels, 10);
        }
    }
}

// A sprite shows its rectangle of the texture, tinted by the image's colour, over the
// element's rectangle.
TEST_F(UiDrawingTest, SpriteShowsItsRegionOfTheTextureTintedOverTheElementRectangle)
{
    auto* texture = world.Assets().Create<Texture>("two colours");
    texture->Resize(32, 16); // left half red, right half white
    for (std::int32_t y = 0; y < 16; ++y)
    {
        for (std::int32_t x = 0; x < 32; ++x)
        {
            std::uint8_t* p = texture->m_Pixels.data() + (y * 32 + x) * 4;
            p[0] = 255;
            p[1] = p[2] = x < 16 ? 0 : 255;
            p[3] = 255;
        }
    }
    auto* sprite = world.Assets().Create<Sprite>("right half");
    sprite->m_TextureAsset = texture;
    sprite->m_Rect = {16.0f, 0.0f, 16.0f, 16.0f};
    Image* image = MakeImage("Picture", {0.0f, 1.0f, 1.0f, 1.0f});
    image->m_Sprite = sprite;
    auto* rect = image->GetObject().AddComponent<RectTransform>();
    rect->m_SizeDelta = {0.5f, 0.25f};
    rect->m_Pivot = {0.0f, 0.0f}; // the rectangle grows right and up from the object

    const Picture picture = Render();
    // Scene [0, 0.5] x [0, 0.25]: pixels x 32..64, y 16..32.
    const PixelBox box{32, 16, 64, 32};
    EXPECT_TRUE(Matches(
        picture,
        [&](std::int32_t x, std::int32_t y)
        {
            // Smoothing takes in the red texels beside the region only at its very edge.
            if (box.Grown(-2).Contains(x, y))
            {
                return Expectation{true, {0, 255, 255, 255}}; // white texels tinted cyan; no red
            }
            return Expectation{!box.Grown(1).Contains(x, y), {0, 0, 0, 255}};
        },
        8, 0.0));
}

// Canvas groups multiply their alphas down the tree unless one ignores its parents, and
// transparent surfaces blend back to front whatever order they were made in.
TEST_F(UiDrawingTest, CanvasGroupAlphaMultipliesAndBlendingGoesBackToFront)
{
    camera->m_BackgroundColour = {0.0f, 0.0f, 1.0f, 1.0f};
    // Left column: white images under groups.
    SceneObject* outer = Make("Outer");
    outer->AddComponent<CanvasGroup>()->m_Alpha = 0.5f;
    SceneObject* half = Make("Half", outer);
    half->SetPosition(Vec3(-0.25f, 0.25f, 0.0f));
    half->SetLocalScale(Vec3(0.25f));
    half->AddComponent<Image>();
    SceneObject* inner = Make("Quarter", outer);
    inner->SetPosition(Vec3(-0.25f, -0.25f, 0.0f));
    inner->SetLocalScale(Vec3(0.25f));
    inner->AddComponent<CanvasGroup>()->m_Alpha = 0.5f;
    inner->AddComponent<Image>();
    SceneObject* own = Make("Own", outer);
    own->SetPosition(Vec3(-0.25f, 0.0f, 0.0f));
    own->SetLocalScale(Vec3(0.125f));
    auto* ownGroup = own->AddComponent<CanvasGroup>();
    ownGroup->m_Alpha = 0.75f;
    ownGroup->m_IgnoreParentGroups = true;
    own->AddComponent<Image>();
    // Right column: a green half-transparent quad made first but nearer than a red one.
    SceneObject* nearQuad =
        MakeShape("near", PrimitiveType::Quad, {0.0f, 1.0f, 0.0f, 0.5f}, Vec3(0.25f, 0.0f, 0.0f), true);
    nearQuad->SetLocalScale(Vec3(0.4f));
    SceneObject* farQuad =
        MakeShape("far", PrimitiveType::Quad, {1.0f, 0.0f, 0.0f, 0.5f}, Vec3(0.25f, 0.0f, 1.0f), true);
    farQuad->SetLocalScale(Vec3(0.4f));

    const Picture picture = Render();
    const auto at = [&](float x, float y)
    {
        return picture.At(static_cast<std::int32_t>((x + 0.5f) * kSize),
                          static_cast<std::int32_t>((0.5f - y) * kSize));
    };
    struct Case
    {
        const char* what;
        Vec2 point;
        Rgba expected;
    };
    const Case cases[] = {
        {"alpha 0.5 over blue", {-0.25f, 0.25f}, {128, 128, 255, 255}},
        {"alpha 0.5 x 0.5", {-0.25f, -0.25f}, {64, 64, 255, 255}},
        {"alpha 0.75 ignoring the parent", {-0.25f, 0.0f}, {191, 191, 255, 255}},
        // Red over blue, then green over that: (0.25, 0.5, 0.25); the other order gives (0.5, 0.25, 0.25).
        {"green over red over blue", {0.25f, 0.0f}, {64, 128, 64, 255}},
    };
    for (const Case& c : cases)
    {
        const Rgba got = at(c.point.x, c.point.y);
        EXPECT_LE(Difference(got, c.expected), 3)
            << c.what << ": " << got.r << " " << got.g << " " << got.b << " " << got.a;
    }
}

// The ink of a label lies in its rectangle, placed by its alignment.
TEST_F(UiDrawingTest, TextIsDrawnInsideItsRectangleWhereItsAlignmentPutsIt)
{
    auto* text = Make("Label")->AddComponent<Text>();
    text->m_Text = "Hello";
    text->m_Colour = {1.0f, 1.0f, 1.0f, 1.0f};
    text->m_FontSize = 0.2f; // 12.8 pixels per em
    auto* rect = text->GetObject().AddComponent<RectTransform>();
    rect->m_SizeDelta = {0.8f, 0.6f}; // pixels 6.4..57.6 across, 12.8..51.2 down
    const PixelBox box{6, 13, 58, 51};
    struct Case
    {
        TextAnchor alignment;
        const char* name;
    };
    const Case cases[] = {{TextAnchor::UpperLeft, "upper left"},
                          {TextAnchor::MiddleCenter, "middle centre"},
                          {TextAnchor::LowerRight, "lower right"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        text->m_Alignment = c.alignment;
        const Picture picture = Render();
        PixelBox ink{kSize, kSize, 0, 0};
        int inked = 0;
        for (std::int32_t y = 0; y < kSize; ++y)
        {
            for (std::int32_t x = 0; x < kSize; ++x)
            {
                if (picture.At(x, y).r > 96)
                {
                    ++inked;
                    ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1),
                           std::max(ink.y1, y + 1)};
                }
            }
        }
        ASSERT_GT(inked, 40) << "the label has ink";
        EXPECT_GE(ink.x0, box.x0 - 1);
        EXPECT_LE(ink.x1, box.x1 + 1);
        EXPECT_GE(ink.y0, box.y0 - 1);
        EXPECT_LE(ink.y1, box.y1 + 1);
        // "Hello" is about 2.4 ems wide and its capitals 0.73 em high.
        EXPECT_NEAR(ink.x1 - ink.x0, 2.4 * 12.8, 4.0)
            << ink.x0 << " " << ink.x1 << " " << ink.y0 << " " << ink.y1;
        EXPECT_NEAR(ink.y1 - ink.y0, 0.76 * 12.8, 2.0);
        switch (c.alignment)
        {
        case TextAnchor::UpperLeft:
            EXPECT_LE(ink.x0 - box.x0, 2);
            EXPECT_LE(ink.y0 - box.y0, 6);
            break;
        case TextAnchor::MiddleCenter:
            EXPECT_NEAR((ink.x0 + ink.x1) * 0.5, 32.0, 2.0);
            EXPECT_NEAR((ink.y0 + ink.y1) * 0.5, 32.0, 3.0);
            break;
        default:
            EXPECT_LE(box.x1 - ink.x1, 2);
            EXPECT_LE(box.y1 - ink.y1, 6);
            break;
        }
    }
}

// The global fade: a full-view image on an overlay canvas, its group's alpha the fade, over
// everything the cameras drew, the gaze reticle at the centre included.
TEST_F(UiDrawingTest, FadeOverlayCoversTheWholeViewAtItsOpacityAndTheReticleIsAtTheCentre)
{
    camera->m_BackgroundColour = {1.0f, 1.0f, 1.0f, 1.0f};
    SceneObject* fade = Make("Fade Canvas");
    fade->AddComponent<Canvas>()->m_SortingOrder = 100;
    SceneObject* overlay = Make("Fade Overlay", fade);
    overlay->AddComponent<CanvasGroup>()->m_Alpha = 0.5f;
    overlay->AddComponent<Image>()->m_Colour = {0.0f, 0.0f, 0.0f, 1.0f};

    const Picture faded = Render();
    EXPECT_TRUE(Matches(
        faded,
        [](std::int32_t, std::int32_t) {
            return Expectation{true, {128, 128, 128, 255}};
        },
        2, 0.0));

    device->View().m_ShowReticle = true;
    device->View().m_ReticleColour = {1.0f, 0.0f, 0.0f, 1.0f};
    device->View().m_ReticleSize = 0.25f; // 16 pixels across
    const Picture withReticle = Render();
    EXPECT_TRUE(Matches(
        withReticle,
        [](std::int32_t x, std::int32_t y)
        {
            const float r =
                glm::length(Vec2(static_cast<float>(x) + 0.5f - 32.0f, static_cast<float>(y) + 0.5f - 32.0f));
            if (r > 9.0f)
            {
                return Expectation{true, {128, 128, 128, 255}};
            }
            if (r > 6.5f && r < 7.5f)
            {
                return Expectation{true, {128, 0, 0, 255}}; // on the ring, under the fade
            }
            if (r < 4.5f)
            {
                return Expectation{true, {128, 128, 128, 255}}; // the ring's hole
            }
            return Expectation{};
        },
        8, 0.0));
}

} // namespace
