/*
 * Builds small scenes, draws them offscreen and compares the pixels read back with expected ones.
 * A test calls MakeDevice first, fills the world with MakeCamera and MakeShape, then gets a
 * Picture from Render and passes it to Matches. The GL context is static and shared by the suites
 * built on this fixture, while the device belongs to one test.
 */
#include "RenderFixture.h"

#include <cmath>
#include <sstream>

#include "platform/app/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "support/LeakCheck.h"

using namespace Platform;

namespace RenderTests
{

Rgba ToRgba(const Colour& colour)
{
    // Clamping comes first, so a component outside 0..1 still lands in 0..255; 0.5 gives 127.5,
    // which rounds to 128.
    const auto channel = [](float v)
    { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a)};
}

int Difference(const Rgba& a, const Rgba& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

Rgba Picture::At(std::int32_t x, std::int32_t y) const
{
    // Rows are packed without padding, four bytes a pixel: in a picture 128 wide, (64, 2) starts
    // at byte (2 * 128 + 64) * 4 = 1280. The caller keeps x and y inside the picture.
    const std::uint8_t* p =
        rgba.data() +
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Picture::Save(const std::string& name) const
{
    WriteFileBytes(name + ".png", EncodePng(width, height, rgba));
}

::testing::AssertionResult Matches(const Picture& picture, const ExpectFn& expect, int threshold,
                                   double share)
{
    std::size_t checked = 0;
    std::size_t differing = 0;
    std::ostringstream first;
    for (std::int32_t y = 0; y < picture.height; ++y)
    {
        for (std::int32_t x = 0; x < picture.width; ++x)
        {
            const Expectation e = expect(x, y);
            // Skipped pixels count neither as checked nor as differing, so they don't dilute the
            // share.
            if (!e.check)
            {
                continue;
            }
            ++checked;
            const Rgba got = picture.At(x, y);
            if (Difference(got, e.colour) > threshold)
            {
                if (differing == 0)
                {
                    first << " first at (" << x << ", " << y << "): " << got.r << " " << got.g << " " << got.b
                          << " " << got.a << " instead of " << e.colour.r << " " << e.colour.g << " "
                          << e.colour.b << " " << e.colour.a;
                }
                ++differing;
            }
        }
    }
    // Without this, an expectation that skips every pixel would pass, since 0 > 0 is false below.
    if (checked == 0)
    {
        return ::testing::AssertionFailure() << "no pixel was checked";
    }
    // With a share of 0 a single differing pixel fails; with 0.01 of 4096 checked pixels, 40 may
    // differ and 41 fail.
    if (static_cast<double>(differing) > share * static_cast<double>(checked))
    {
        return ::testing::AssertionFailure()
               << differing << " of " << checked << " pixels differ by more than " << threshold << ";"
               << first.str();
    }
    return ::testing::AssertionSuccess();
}

void RenderFixture::SetUpTestSuite()
{
    // Runs once per suite, but the static pointer is already set after the first, so later suites
    // reuse that context.
    if (!s_Context)
    {
        s_Context = std::make_unique<HeadlessContext>();
        TestSupport::SkipLeakCheckAtExit(); // the context lives until the process ends
    }
}

void RenderFixture::TearDownTestSuite() {}

void RenderFixture::SetUp()
{
    s_Context->MakeCurrent();
}

void RenderFixture::TearDown()
{
    device.reset();
    // Other tests expect the default screen.
    Screen::SetSize(1920, 1080);
}

void RenderFixture::MakeDevice(std::int32_t width, std::int32_t height)
{
    device = std::make_unique<RenderDevice>();
    device->SetViewSize(width, height);
    // Keeps the reticle out of the pixels under test; a test that wants it turns it on after this
    // call.
    device->View().m_ShowReticle = false;
    device->MakeActive();
}

Camera* RenderFixture::MakeCamera(const Vec3& position, float fieldOfView)
{
    SceneObject* o = Make("Camera");
    o->SetPosition(position);
    auto* camera = o->AddComponent<Camera>();
    camera->m_FieldOfView = fieldOfView;
    camera->m_BackgroundColour = {0.0f, 0.0f, 0.0f, 1.0f};
    return camera;
}

SceneObject* RenderFixture::MakeShape(const std::string& name, PrimitiveType primitive, const Colour& colour,
                                      const Vec3& position, bool transparent, bool lit)
{
    auto* mesh = world.Assets().Create<Mesh>(name + ".mesh");
    mesh->SetPrimitive(primitive);
    auto* material = world.Assets().Create<Material>(name + ".material");
    material->m_Colour = colour;
    // The blend mode follows the flag alone, so a colour with alpha 0.5 still needs `transparent`
    // set to get the transparent mode.
    material->m_Blend = transparent ? MaterialBlend::Transparent : MaterialBlend::Opaque;
    material->m_Lit = lit;
    SceneObject* o = Make(name);
    o->SetPosition(position);
    o->AddComponent<MeshFilter>()->m_Mesh = mesh;
    o->AddComponent<MeshRenderer>()->m_Material = material;
    return o;
}

Picture RenderFixture::Render()
{
    // The step comes before the read-back, so changes made since the last picture are in this one.
    Step(1);
    Picture p;
    p.width = device->GetViewWidth();
    p.height = device->GetViewHeight();
    device->ReadViewPixels(p.rgba);
    return p;
}

Vec2 RenderFixture::Project(const Camera& camera, const Vec3& world, std::int32_t width, std::int32_t height)
{
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Vec4 clip = ProjectionMatrix(camera, aspect) * ViewMatrix(camera) * Vec4(world, 1.0f);
    // The perspective divide needs a nonzero w, so the point must not lie in the camera's own
    // plane.
    const Vec2 ndc = Vec2(clip) / clip.w;
    // NDC y points up and pixel rows go down, hence the flipped sign: NDC (0.5, 0.5) in a 64 x 64
    // view is pixel (48, 16).
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(height)};
}

} // namespace RenderTests
