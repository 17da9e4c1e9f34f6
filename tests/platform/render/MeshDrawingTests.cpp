/*
 * Renders a cube through the fixture and compares the picture, pixel by pixel, with values worked
 * out on the CPU. The tests make a device and a camera, place a cube, call Render and pass Matches
 * a function that says which pixels count and what colour they should have. Project turns world
 * points into pixel positions, so both tests depend on it agreeing with the renderer's own
 * projection. The first test checks where an unlit cube lands, the second how brightly its lit
 * faces are shaded.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

using namespace Platform;
using namespace RenderTests;

namespace
{

class MeshDrawingTest : public RenderFixture
{
};

// The front face of a unit cube four units ahead fills the square that the projection puts its
// corners at, at any aspect ratio; outside it is the camera's background.
TEST_F(MeshDrawingTest, UnitCubeSilhouetteIsWhereTheProjectionPutsItsFrontFace)
{
    struct Case
    {
        std::int32_t width;
        std::int32_t height;
        float fieldOfView;
    };
    // Wide, tall and square pictures, so that a mix-up of width and height shows. For 80x80 at 90
    // degrees the front face is 3.5 units away, half its side is 0.5 / 3.5 * 40 = 5.7 pixels, and
    // the box runs from about 34 to 46.
    const Case cases[] = {{96, 64, 60.0f}, {64, 96, 40.0f}, {80, 80, 90.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.fieldOfView));
        MakeDevice(c.width, c.height);
        Camera* camera = MakeCamera(Vec3(0.0f, 0.0f, -4.0f), c.fieldOfView);
        camera->m_BackgroundColour = {0.0f, 0.2f, 0.4f, 1.0f};
        SceneObject* cube = MakeShape("cube" + std::to_string(c.width), PrimitiveType::Cube,
                                      {1.0f, 0.0f, 0.0f, 1.0f}, Vec3(0.0f));
        // Upper left and lower right corner of the front face: y grows upwards in the world and
        // downwards in the picture.
        const Vec2 a = Project(*camera, Vec3(-0.5f, 0.5f, -0.5f), c.width, c.height);
        const Vec2 b = Project(*camera, Vec3(0.5f, -0.5f, -0.5f), c.width, c.height);
        const PixelBox box{
            static_cast<std::int32_t>(std::lround(a.x)), static_cast<std::int32_t>(std::lround(a.y)),
            static_cast<std::int32_t>(std::lround(b.x)), static_cast<std::int32_t>(std::lround(b.y))};
        // A tiny box would have next to no interior after shrinking, and the check of the cube's
        // colour would pass without testing anything.
        ASSERT_GT(box.x1 - box.x0, 8);
        const Picture picture = Render();
        // The ring between the two boxes is left unjudged, since rounding may put an edge pixel on
        // either side.
        const PixelBox inside = box.Grown(-1);
        const PixelBox outside = box.Grown(1);
        EXPECT_TRUE(Matches(
            picture,
            [&](std::int32_t x, std::int32_t y)
            {
                if (inside.Contains(x, y))
                {
                    return Expectation{true, {255, 0, 0, 255}};
                }
                if (!outside.Contains(x, y))
                {
                    return Expectation{true, {0, 51, 102, 255}};
                }
                return Expectation{};
            },
            4, 0.0));
        // Both objects outlive the loop's turn; left active, they would take part in the next
        // case's picture.
        cube->SetActive(false);
        camera->GetObject().SetActive(false);
    }
}

// A lit cube turned to show three faces: each face has the albedo times the ambient plus the
// directional light by the cosine to its normal.
TEST_F(MeshDrawingTest, LitCubeFacesAreShadedByTheDirectionalLightAndAmbient)
{
    constexpr std::int32_t kSize = 128;
    MakeDevice(kSize, kSize);
    const Camera* camera = MakeCamera(Vec3(0.0f, 0.0f, -3.0f), 60.0f);
    const Colour albedo{0.8f, 0.6f, 0.4f, 1.0f};
    SceneObject* cube = MakeShape("cube", PrimitiveType::Cube, albedo, Vec3(0.0f), false, true);
    cube->SetEulerAngles(Vec3(-25.0f, 40.0f, 0.0f));
    SceneObject* sun = Make("Sun");
    sun->SetEulerAngles(Vec3(50.0f, -30.0f, 0.0f));
    auto* light = sun->AddComponent<Light>();
    light->m_Colour = {1.0f, 1.0f, 1.0f, 1.0f};
    light->m_Intensity = 0.7f;
    light->m_AmbientColour = {0.2f, 0.2f, 0.2f, 1.0f};
    // The light shines along its object's forward axis, so the direction towards it is the
    // opposite one.
    const Vec3 toLight = -sun->GetForward();

    const Picture picture = Render();
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int seen = 0;
    float brightest = 0.0f;
    float darkest = 1.0f;
    for (const Vec3& local : normals)
    {
        const Vec3 n = cube->GetRotation() * local;
        // Holds because the cube has unit size and sits at the origin.
        const Vec3 centre = n * 0.5f;
        // Skips faces turned away from the camera or seen almost edge-on, measured from the face's
        // own centre because the view is in perspective.
        if (glm::dot(n, glm::normalize(camera->GetObject().GetPosition() - centre)) < 0.1f)
        {
            continue;
        }
        ++seen;
        // Same numbers as the light's ambient and intensity above. A face turned away from the
        // light keeps 0.2, so its red is 0.8 * 0.2 = 0.16.
        const float light01 = 0.2f + 0.7f * std::max(glm::dot(n, toLight), 0.0f);
        brightest = std::max(brightest, light01);
        darkest = std::min(darkest, light01);
        const Rgba expected = ToRgba({albedo.r * light01, albedo.g * light01, albedo.b * light01, 1.0f});
        const Vec2 at = Project(*camera, centre, kSize, kSize);
        // A small patch about the face's centre, well clear of the edges to its neighbours.
        const PixelBox around =
            PixelBox{static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y),
                     static_cast<std::int32_t>(at.x) + 1, static_cast<std::int32_t>(at.y) + 1}
                .Grown(2);
        EXPECT_TRUE(Matches(
            picture,
            [&](std::int32_t x, std::int32_t y) {
                return Expectation{around.Contains(x, y), expected};
            },
            4, 0.0))
            << "face with normal (" << local.x << ", " << local.y << ", " << local.z << ")";
    }
    // Without this count the loop could skip faces and still pass.
    EXPECT_EQ(seen, 3);
    EXPECT_GT(brightest - darkest, 0.2f) << "the light should tell the faces apart";
}

} // namespace
