/*
 * Draws small canvases into a 128 x 64 picture and judges the pixels that come back. The fixture
 * prepares a device, a camera and an empty canvas; a test hangs objects under that canvas, calls
 * Render and reads the picture. Shape edges and rounding get some slack. The text test renders
 * three times with the same scene, so its steps depend on their order.
 */
#include <string>

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

using namespace Platform;
using namespace RenderTests;

namespace
{

// A black 128 x 64 view with a screen-space canvas: canvas point (x, y) is pixel
// (64 + x, 32 - y) from the top left.
class WidgetDrawingTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        MakeDevice(128, 64);
        device->View().m_ShowReticle = false;
        MakeCamera(Vec3(0.0f, 0.0f, -1.0f));
        canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // The position is relative to the parent and gives the centre of the box, so a 40 x 20 box at
    // the canvas origin covers pixels 44..84 across and 22..42 down.
    SceneObject* Box(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size, const Colour& colour)
    {
        SceneObject* o = Make(name, parent);
        o->AddComponent<RectTransform>()->m_SizeDelta = size;
        o->AddComponent<Image>()->m_Colour = colour;
        o->SetLocalPosition({at.x, at.y, 0.0f});
        return o;
    }
    SceneObject* canvas = nullptr;
};

TEST_F(WidgetDrawingTest, AMaskClipsWhatIsBelowIt)
{
    // A 40 x 20 viewport (pixels 44..84 across, 22..42 down) over a white content twice as big.
    SceneObject* viewport = Make("Viewport", canvas);
    viewport->AddComponent<RectTransform>()->m_SizeDelta = {40.0f, 20.0f};
    viewport->AddComponent<RectMask2D>();
    // Unclipped, the content would cover pixels 34..114 across and 12..52 down. It sticks out of
    // the viewport on all four sides, so a mask that fails on one side leaves white where black is
    // expected.
    Box("Content", viewport, {10.0f, 0.0f}, {80.0f, 40.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    const PixelBox inside{44, 22, 84, 42};
    const Picture picture = Render();
    EXPECT_TRUE(Matches(
        picture,
        [&](std::int32_t x, std::int32_t y)
        {
            if (inside.Grown(-1).Contains(x, y))
            {
                return Expectation{true, {255, 255, 255, 255}};
            }
            if (!inside.Grown(1).Contains(x, y))
            {
                return Expectation{true, {0, 0, 0, 255}};
            }
            // The default expectation asks nothing of the pixel. It covers a band of one pixel on
            // either side of the mask's edge, where rounding may decide the colour.
            return Expectation{};
        },
        2, 0.0));
}

TEST_F(WidgetDrawingTest, ColourTagsColourTheirTextAndStateTintsMultiply)
{
    SceneObject* label = Make("Label", canvas);
    label->AddComponent<RectTransform>()->m_SizeDelta = {120.0f, 30.0f};
    auto* text = label->AddComponent<Text>();
    text->m_Text = "<color=#FF0000>MMMM</color><color=#00FF00>MMMM</color>";
    text->m_FontSize = 24.0f;
    // Blue appears in neither tag, so ink that escapes the tags can be told from tagged ink.
    text->m_Colour = {0.0f, 0.0f, 1.0f, 1.0f};
    text->m_Alignment = TextAnchor::MiddleCenter;
    const Picture picture = Render();
    int red = 0;
    int green = 0;
    int other = 0;
    for (std::int32_t y = 0; y < 64; ++y)
    {
        for (std::int32_t x = 0; x < 128; ++x)
        {
            const Rgba p = picture.At(x, y);
            if (p.r > 128 && p.g < 40 && p.b < 40)
            {
                // A stray pixel costs far more than a good one earns: 300 red pixels on the left
                // and one on the right give 300 - 1000 = -700, which fails the check for more than
                // 50.
                red += x < 64 ? 1 : -1000; // red ink only on the left half
            }
            else if (p.g > 128 && p.r < 40 && p.b < 40)
            {
                green += x >= 64 ? 1 : -1000;
            }
            else if (p.b > 128)
            {
                ++other; // the label's own colour shows nowhere: every letter is tagged
            }
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    EXPECT_EQ(other, 0);
    text->m_RichText = false;
    const Picture plain = Render();
    int blue = 0;
    for (std::int32_t y = 0; y < 64; ++y)
    {
        for (std::int32_t x = 0; x < 128; ++x)
        {
            blue += plain.At(x, y).b > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 50) << "without rich text the tags are drawn as text, in the label's colour";

    // A button's colour tint multiplies the image's colour.
    label->SetActive(false);
    SceneObject* o = Box("Button", canvas, {0.0f, 0.0f}, {40.0f, 20.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    auto* button = o->AddComponent<Button>();
    button->m_TargetGraphic = o->GetComponent<Image>();
    // Over a white image the tint shows unchanged: 0.5 x 255 = 127.5 for red, hence the 128
    // expected below, with a tolerance of 2.
    button->m_Colours.m_HighlightedColour = {0.5f, 1.0f, 1.0f, 1.0f};
    // The handler is called directly, so no event system or pointer position is involved in the
    // highlight.
    button->OnPointerEnter(PointerEventData{});
    const Picture tinted = Render();
    EXPECT_LE(Difference(tinted.At(64, 32), {128, 255, 255, 255}), 2);
}

} // namespace
