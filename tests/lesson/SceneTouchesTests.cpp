// The lesson's scene touches: the screenshotter (drawing with the renderer on a headless
// context), the gallery it saves into, the material fade and the look-at component.

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "lesson/CorvaneScreenshotter.h"
#include "lesson/FadeMaterial.h"
#include "lesson/LookAtCamera.h"
#include "platform/app/Screen.h"
#include "platform/gallery/Gallery.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "support/Fixture.h"
#include "support/LeakCheck.h"

using namespace Platform;

namespace
{

// Names come back sorted because directory order is unspecified and the tests compare whole lists.
// The error_code overload turns a missing folder into an empty list instead of an exception, so a
// test can ask about an album that was never made.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode keeps the bytes exactly as saved. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The screenshotter with the real renderer on a headless context: a red square fills the middle
// of the camera's render texture unless it is hidden.
class ScreenshotterTest : public TestSupport::WorldFixture
{
protected:
    // The gallery clock is frozen at this value, which makes the file name predictable:
    // Screenshot_134100000000000000.png.
    static constexpr std::uint64_t kFileTime = 134100000000000000ULL;
    // Width and height differ so that swapping them would show up in the size checks.
    static constexpr std::int32_t kWidth = 64;
    static constexpr std::int32_t kHeight = 32;

    // One context serves the whole suite, while each test builds its own device on it.
    static void SetUpTestSuite()
    {
        s_Context = std::make_unique<HeadlessContext>();
        TestSupport::SkipLeakCheckAtExit(); // the context lives until the process ends
    }
    static void TearDownTestSuite() { s_Context.reset(); }

    // The context has to be current before the device is created on it. Everything the
    // screenshotter refers to is built first, and its own object is activated last.
    ScreenshotterTest()
    {
        s_Context->MakeCurrent();
        device = std::make_unique<RenderDevice>();
        device->SetViewSize(kWidth, kHeight);
        device->MakeActive();
        // The process id and the test name keep tests that run in parallel out of each other's
        // folders.
        pictures = std::filesystem::temp_directory_path() /
                   ("truss-pictures-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run under the same name would spoil the picture counts.
        std::filesystem::remove_all(pictures);
        Gallery::SetPicturesFolder(pictures.string());
        Gallery::SetFileTimeForTesting(kFileTime);

        target = world.Assets().Create<RenderTexture>("Screenshot Target");
        target->m_Width = kWidth;
        target->m_Height = kHeight;
        cameraObject = MakeMainCamera();
        camera = cameraObject->GetComponent<Camera>();
        // Blue behind a red square lets one centre pixel tell the two outcomes apart: (0, 0, 255)
        // when the square is hidden, (255, 0, 0) when it is drawn.
        camera->m_BackgroundColour = {0.0f, 0.0f, 1.0f, 1.0f};
        camera->m_TargetTexture = target;
        hidden = Make("Reticle");
        hidden->SetPosition({0.0f, 0.0f, 3.0f});
        auto* mesh = world.Assets().Create<Mesh>("Square");
        mesh->SetPrimitive(PrimitiveType::Quad);
        auto* material = world.Assets().Create<Material>("Red");
        material->m_Colour = {1.0f, 0.0f, 0.0f, 1.0f};
        // Unlit, so that the exact red reaches the picture without depending on any light.
        material->m_Lit = false;
        hidden->AddComponent<MeshFilter>()->m_Mesh = mesh;
        hidden->AddComponent<MeshRenderer>()->m_Material = material;
        // Created inactive so that the camera, the objects and the texture are set before the
        // component starts.
        SceneObject* o = MakeInactive("Screenshotter");
        shooter = o->AddComponent<CorvaneScreenshotter>();
        shooter->m_Camera = camera;
        shooter->m_ObjectsToToggle = {hidden};
        shooter->m_RenderTexture = target;
        o->SetActive(true);
    }
    // The device is deactivated before it is freed, so that no destroyed device stays the active
    // one. Screen size, pictures folder and gallery clock are set through static calls and outlive
    // the fixture, so they are put back for the tests that follow.
    ~ScreenshotterTest() override
    {
        RenderDevice::Deactivate();
        device.reset();
        Screen::SetSize(1920, 1080);
        Gallery::SetPicturesFolder("");
        Gallery::SetFileTimeForTesting(0);
        std::filesystem::remove_all(pictures);
    }

    std::filesystem::path Album() const { return pictures / "Truss"; }
    // Counts the log lines that equal the text exactly. Tests use it as a count of the renderings
    // the screenshotter reacted to.
    long PostRenderLines() const
    {
        const auto texts = log.Texts(LogLevel::Info);
        return std::count(texts.begin(), texts.end(), "On post render");
    }
    // The one picture of the album, decoded.
    DecodedImage OnlyPicture() const
    {
        // The size check is an EXPECT because ASSERT cannot be used in a function that returns a
        // value. With no file the result is an empty image, on which the bounds-checked reads in
        // Centre throw instead of reading past the end.
        const auto files = FilesIn(Album());
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
        {
            return {};
        }
        const std::string bytes = ReadAll(Album() / files.front());
        // The span only views `bytes`, which therefore has to stay alive until decoding returns.
        return DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                           "picture");
    }
    static std::array<int, 3> Centre(const DecodedImage& image)
    {
        // Pixels are stored row by row, four bytes each. For 64 x 32 the centre is row 16, column
        // 32: (16 * 64 + 32) * 4 = 4224. Alpha at offset 3 is left out of the result.
        const std::size_t at =
            (static_cast<std::size_t>(image.height / 2) * static_cast<std::size_t>(image.width) +
             static_cast<std::size_t>(image.width / 2)) *
            4;
        return {image.pixels.at(at), image.pixels.at(at + 1), image.pixels.at(at + 2)};
    }

    // Shared by the suite and released only after its last test, so it outlives every `device`.
    static inline std::unique_ptr<HeadlessContext> s_Context;
    // Held by pointer so that the destructor can free it at a chosen point, after Deactivate and
    // before the rest of the clean-up.
    std::unique_ptr<RenderDevice> device;
    std::filesystem::path pictures;
    RenderTexture* target;
    SceneObject* cameraObject;
    Camera* camera;
    SceneObject* hidden;
    CorvaneScreenshotter* shooter;
};

// The request itself only hides the objects and raises the flag. The picture is taken during the
// next Step, which also restores the objects and lowers the flag.
TEST_F(ScreenshotterTest, RequestHidesObjectsAndTheNextRenderingSavesOnePictureWithoutThem)
{
    shooter->SaveImageAtRectTransform();
    EXPECT_TRUE(shooter->m_TakePicture);
    EXPECT_FALSE(hidden->IsActiveSelf()) << "hidden from the moment of the request";

    Step();
    EXPECT_TRUE(hidden->IsActiveSelf());
    EXPECT_FALSE(shooter->m_TakePicture);
    const std::string name = "Screenshot_134100000000000000.png";
    ASSERT_EQ(FilesIn(Album()), std::vector<std::string>{name});
    const DecodedImage picture = OnlyPicture();
    EXPECT_EQ(picture.width, kWidth) << "the render texture gives the size";
    EXPECT_EQ(picture.height, kHeight);
    EXPECT_EQ(Centre(picture), (std::array<int, 3>{0, 0, 255})) << "the hidden square is not in the picture";
    EXPECT_TRUE(log.Contains("Permission Granted"));
    EXPECT_EQ(PostRenderLines(), 1);

    // The same capture without hiding anything shows the square.
    std::filesystem::remove_all(pictures);
    // With an empty list the square stays visible. The clock is still frozen, so this picture gets
    // the same name as the first, which is why the folder was removed beforehand.
    shooter->m_ObjectsToToggle.clear();
    shooter->SaveImageAtRectTransform();
    Step();
    EXPECT_EQ(Centre(OnlyPicture()), (std::array<int, 3>{255, 0, 0}));

    Step(3);
    EXPECT_EQ(FilesIn(Album()).size(), 1u) << "no request, no picture";
    // One line from each of the two captures plus three from the idle frames: 1 + 1 + 3 = 5.
    EXPECT_EQ(PostRenderLines(), 5) << "the line is written on every rendering of the camera";
}

// The second request arrives while the square is already hidden, and the square must still come
// back afterwards.
TEST_F(ScreenshotterTest, TwoRequestsBeforeARenderingMakeOnePicture)
{
    shooter->SaveImageAtRectTransform();
    // The clock moves on between requests and again before the last frame. A surplus picture would
    // then get a name of its own and be counted, instead of silently replacing the first.
    Gallery::SetFileTimeForTesting(kFileTime + 1);
    shooter->SaveImageAtRectTransform();
    Step();
    Gallery::SetFileTimeForTesting(kFileTime + 2);
    Step();
    EXPECT_EQ(FilesIn(Album()).size(), 1u);
    EXPECT_TRUE(hidden->IsActiveSelf());
}

TEST_F(ScreenshotterTest, ObjectsStayHiddenUntilTheCameraRendersAgain)
{
    // A disabled camera is not rendered, so the request stays pending however many frames pass:
    // the flag stays up, the square stays hidden and no album is made.
    camera->SetEnabled(false);
    shooter->SaveImageAtRectTransform();
    Step(5);
    EXPECT_FALSE(hidden->IsActiveSelf());
    EXPECT_TRUE(shooter->m_TakePicture);
    EXPECT_FALSE(std::filesystem::exists(Album()));

    camera->SetEnabled(true);
    Step();
    EXPECT_TRUE(hidden->IsActiveSelf());
    EXPECT_EQ(Centre(OnlyPicture()), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(ScreenshotterTest, OtherCamerasAreIgnored)
{
    // Once the main camera is disabled, this is the only camera left to render. Its renderings
    // must neither write the log line nor use up the pending request.
    SceneObject* other = Make("Other Camera");
    other->AddComponent<Camera>()->m_Depth = -1.0f;
    shooter->SaveImageAtRectTransform();
    camera->SetEnabled(false);
    Step(2);
    EXPECT_FALSE(std::filesystem::exists(Album()));
    EXPECT_EQ(PostRenderLines(), 0);
    EXPECT_FALSE(hidden->IsActiveSelf());
}

// Whatever keeps the picture from being saved, the request is cleared and the objects come back,
// with one line that says why.
TEST_F(ScreenshotterTest, AFailedCaptureStillRestoresTheObjects)
{
    // Each case breaks one thing in `arrange`, which runs after the loop has repaired the previous
    // case and before the request is made.
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        LogLevel level;
        // Only the start of the expected line, since the logged text may continue with details of
        // the failure.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"nothing draws (headless)", [] { RenderDevice::Deactivate(); }, LogLevel::Warning,
         "<CorvaneScreenshotter> No picture: nothing is drawn that can be read back"},
        {"render texture without a size", [this] { target->m_Width = 0; }, LogLevel::Warning,
         "<CorvaneScreenshotter> No picture: the render texture has no size"},
        {"album cannot be written",
         [this]
         {
             // A plain file takes the path of the album, so the folder cannot be created there.
             // The temporary stream is closed at the end of the statement, so the file exists
             // before the capture begins.
             std::filesystem::create_directories(pictures);
             std::ofstream(pictures / "Truss") << "a file where the album folder should be";
         },
         LogLevel::Error,
         "<CorvaneScreenshotter> The picture was not saved: gallery: cannot make the album folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes what earlier cases changed: the inactive device, the zero width and the file in
        // place of the album. The log is cleared too, so that only this case's lines are counted.
        device->MakeActive();
        target->m_Width = kWidth;
        std::filesystem::remove_all(pictures);
        log.Clear();
        c.arrange();

        shooter->SaveImageAtRectTransform();
        Step();
        EXPECT_TRUE(hidden->IsActiveSelf());
        EXPECT_FALSE(shooter->m_TakePicture);
        const auto lines = log.Texts(c.level);
        // Fatal on a mismatch because the next check reads lines[0].
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can only match at the start, which makes this a prefix test.
        EXPECT_EQ(lines[0].rfind(c.message, 0), 0u) << lines[0];
        // The album may be absent or empty. In the last case it is a plain file, so is_directory
        // is false and the folder is not listed.
        EXPECT_FALSE(std::filesystem::is_directory(Album()) && !FilesIn(Album()).empty());
    }
}

TEST_F(ScreenshotterTest, ADestroyedScreenshotterNoLongerListens)
{
    // One frame is allowed for the destruction to take effect, and its lines are dropped. The
    // camera stays enabled for the two frames after that, so silence means the listener is gone.
    world.Destroy(&shooter->GetObject());
    Step();
    log.Clear();
    Step(2);
    EXPECT_EQ(PostRenderLines(), 0);
}

// --- FadeMaterial ------------------------------------------------------------------------------

class FadeMaterialTest : public TestSupport::WorldFixture
{
protected:
    // Two renderers start from the same material, which lets the tests check that fading leaves
    // the shared one alone. The component is configured while inactive, and the closing Step runs
    // one frame before any test triggers the fade.
    FadeMaterialTest()
    {
        shared = world.Assets().Create<Material>("Timber");
        shared->m_Colour = {0.8f, 0.6f, 0.3f, 1.0f};
        SceneObject* o = MakeInactive("Fader");
        fade = o->AddComponent<FadeMaterial>();
        for (const char* name : {"A", "B"})
        {
            SceneObject* mesh = Make(name);
            auto* r = mesh->AddComponent<MeshRenderer>();
            r->m_Material = shared;
            renderers.push_back(r);
            fade->m_MeshRenderer.push_back(r);
        }
        fade->m_FadeDuration = 2.0f;
        fade->m_StartAlpha = 1.0f;
        fade->m_EndAlpha = 0.0f;
        // The listener is bound to this fixture, which therefore has to outlive the last firing of
        // the event.
        fade->m_FadeCompleteEvent.AddListener<&FadeMaterialTest::OnComplete>(this);
        o->SetActive(true);
        Step();
    }
    void OnComplete()
    {
        ++completions;
        // The hook runs before the final colour is applied.
        alphaAtCompletion = renderers[0]->GetMaterial()->GetColour("_Color").a;
    }
    // Reads through GetMaterial because the fade shows there, while `shared` keeps its alpha of 1.
    Colour ColourOf(std::size_t i) { return renderers[i]->GetMaterial()->GetColour("_Color"); }

    Material* shared;
    FadeMaterial* fade;
    std::vector<MeshRenderer*> renderers;
    int completions = 0;
    // Not a possible alpha, so a hook that never ran cannot pass for one that did.
    float alphaAtCompletion = -1.0f;
};

TEST_F(FadeMaterialTest, TwoSecondFadeIsHalfWayAtOneSecondAndFiresOnce)
{
    // Red, green and blue of both end colours come from the renderers' material. Only the alpha is
    // taken from m_StartAlpha and m_EndAlpha.
    EXPECT_EQ(fade->m_InitialColor, (Colour{0.8f, 0.6f, 0.3f, 1.0f}));
    EXPECT_EQ(fade->m_FadedColor, (Colour{0.8f, 0.6f, 0.3f, 0.0f}));
    Step(10);
    EXPECT_EQ(ColourOf(0).a, 1.0f) << "nothing fades before the trigger";

    fade->Trigger();
    // 50 frames of 0.02 s make 1 s of the 2 s fade, so alpha has gone from 1 to 0.5 and the other
    // channels have not moved.
    Step(50, 0.02f); // 1 s
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(ColourOf(i).a, 0.5f, 1e-4f);
        EXPECT_NEAR(ColourOf(i).r, 0.8f, 1e-6f);
        EXPECT_NEAR(ColourOf(i).g, 0.6f, 1e-6f);
        EXPECT_NEAR(ColourOf(i).b, 0.3f, 1e-6f);
    }
    EXPECT_EQ(completions, 0);
    // The time would reach 1 + 1.5 = 2.5 s but is held at the duration, 2. The 30 frames that
    // follow show that completion is not reported again.
    Step(1, 1.5f); // past the end in one frame
    Step(30, 0.02f);
    EXPECT_EQ(completions, 1);
    // The hook still sees 0.5, the colour left by the frame before the long one.
    EXPECT_NEAR(alphaAtCompletion, 0.5f, 1e-4f) << "the hook runs before the last colour is applied";
    EXPECT_EQ(ColourOf(1).a, 0.0f);
    EXPECT_FALSE(fade->m_FadeStarted);
    EXPECT_EQ(fade->m_FadeTime, 2.0f);
    EXPECT_EQ(shared->m_Colour.a, 1.0f) << "each renderer fades its own copy of the material";

    // The fade time is never reset: a second trigger completes at once.
    fade->Trigger();
    // m_FadeTime is still 2, so the first frame after the trigger is already at the end and fires
    // the event again.
    Step();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(ColourOf(0).a, 0.0f);
}

class FadeMaterialWithoutMeshes : public TestSupport::WorldFixture
{
};

// The missing colour is reported once, on activation and before any frame runs. The timer works
// without renderers, so whoever waits for the event is not left hanging.
TEST_F(FadeMaterialWithoutMeshes, SaysThereIsNoColourAndStillCompletes)
{
    SceneObject* o = MakeInactive("Fader");
    auto* fade = o->AddComponent<FadeMaterial>();
    fade->m_FadeDuration = 0.5f;
    int completions = 0;
    // The event binds a member function, so the count is wrapped in a small object that lives
    // until the end of the test.
    struct Counter
    {
        int* count;
        void Count() { ++*count; }
    } counter{&completions};
    fade->m_FadeCompleteEvent.AddListener<&Counter::Count>(&counter);
    o->SetActive(true);
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "<FadeMaterial> No colour to fade from: the first entry of m_MeshRenderer is missing");
    fade->Trigger();
    // 40 frames of 1/60 s are about 0.67 s, past the 0.5 s duration.
    Step(40);
    EXPECT_EQ(completions, 1);
}

// --- Gallery -----------------------------------------------------------------------------------

class EnvironmentVariable
{
public:
    // Sets the variable for the lifetime of the object, or removes it when `value` is null. The
    // old value is copied into a string first, because the pointer from getenv may stop being
    // valid once the environment changes.
    EnvironmentVariable(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
        {
            m_Old = old;
        }
        if (value)
        {
            ::setenv(name, value, 1);
        }
        else
        {
            ::unsetenv(name);
        }
    }
    // The optional tells a variable that was unset from one that was set to an empty text, so each
    // is restored as it was.
    ~EnvironmentVariable()
    {
        if (m_Old)
        {
            ::setenv(m_Name, m_Old->c_str(), 1);
        }
        else
        {
            ::unsetenv(m_Name);
        }
    }

private:
    // The name is not copied, so the caller's string has to outlive this object. The tests pass
    // literals.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(Gallery, AlbumsLiveInTheUsersPicturesFolder)
{
    // With no folder set, the gallery works it out from the environment.
    Gallery::SetPicturesFolder("");
    {
        // XDG_PICTURES_DIR wins over HOME when both are set. The inner scopes restore the
        // environment before the next case changes it.
        EnvironmentVariable xdg("XDG_PICTURES_DIR", "/srv/pictures");
        EnvironmentVariable home("HOME", "/home/trainee");
        EXPECT_EQ(Gallery::GetAlbumFolder("Truss"), "/srv/pictures/Truss");
    }
    {
        EnvironmentVariable xdg("XDG_PICTURES_DIR", nullptr);
        EnvironmentVariable home("HOME", "/home/trainee");
        EXPECT_EQ(Gallery::GetAlbumFolder("Truss"), "/home/trainee/Pictures/Truss");
    }
    EXPECT_EQ(Gallery::CheckPermission(), GalleryPermission::Granted);
    EXPECT_STREQ(GalleryPermissionName(GalleryPermission::ShouldAsk), "ShouldAsk");
}

TEST(Gallery, SavesOnlyPlainNamesInsideTheAlbum)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("truss-gallery-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Gallery::SetPicturesFolder(folder.string());
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    // Each bad name is tried both as file and as album: empty, the two dot entries, and names with
    // a separator, which could lead out of the album.
    for (const char* bad : {"", ".", "..", "../escape.png", "a/b.png"})
    {
        EXPECT_THROW(Gallery::SaveImage(bytes, "Truss", bad), std::invalid_argument) << bad;
        EXPECT_THROW(Gallery::SaveImage(bytes, bad, "ok.png"), std::invalid_argument) << bad;
    }
    Gallery::SaveImage(bytes, "Truss", "ok.png");
    // Saving under an existing name replaces the file, so the bytes read back below are 4 and 5,
    // not 1, 2 and 3.
    Gallery::SaveImage({4, 5}, "Truss", "ok.png");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Truss"});
    EXPECT_EQ(FilesIn(folder / "Truss"), std::vector<std::string>{"ok.png"}) << "no partial file is left";
    EXPECT_EQ(ReadAll(folder / "Truss" / "ok.png"), std::string("\x04\x05"));
    Gallery::SetPicturesFolder("");
    std::filesystem::remove_all(folder);
}

TEST(Gallery, FileTimeCountsTenthsOfMicrosecondsSince1601)
{
    // Zero hands the clock back to the system, so the value below is the real time.
    Gallery::SetFileTimeForTesting(0);
    const auto unixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::uint64_t fileTime = Gallery::GetFileTimeNow();
    // 11644473600 seconds lie between 1 January 1601 and 1 January 1970.
    const auto seconds = static_cast<long long>(fileTime / 10000000ULL) - 11644473600LL;
    // File time runs at 10,000,000 units per second: 134100000000000000 would give 13410000000 -
    // 11644473600 = 1765526400 Unix seconds. The tolerance covers the two clock reads falling in
    // different seconds.
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(unixSeconds), 2.0);
}

// --- LookAtCamera ------------------------------------------------------------------------------

class LookAtCameraTest : public TestSupport::WorldFixture
{
};

TEST_F(LookAtCameraTest, ForwardFollowsTheMainCameraWithWorldUp)
{
    SceneObject* cam = MakeMainCamera({0, 1.6f, 0});
    SceneObject* sign = Make("Sign");
    sign->SetPosition({0, 1.6f, 4});
    sign->AddComponent<LookAtCamera>();
    Step();
    // Compares by distance, since normalised directions carry rounding errors.
    const auto near = [](const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; };
    // From the sign to the camera is (0, 0, -4), which normalises to (0, 0, -1).
    EXPECT_TRUE(near(sign->GetForward(), {0, 0, -1}));

    cam->SetPosition({4, 1.6f, 4});
    Step();
    EXPECT_TRUE(near(sign->GetForward(), {1, 0, 0}));
    // The sign's own up axis still points along world up, so turning has added no roll.
    EXPECT_GT((sign->GetRotation() * Vec3(0, 1, 0)).y, 0.999f);

    cam->SetPosition({0, 5.6f, 0}); // above and behind: tilted, still upright
    Step();
    // The camera is now at (0, 4, -4) from the sign. The up axis leans with the tilt, so only its
    // sign is checked.
    EXPECT_TRUE(near(sign->GetForward(), glm::normalize(Vec3(0, 4, -4))));
    EXPECT_GT((sign->GetRotation() * Vec3(0, 1, 0)).y, 0.0f);

    // With both at one point there is no direction to normalise, so the previous rotation has to
    // be kept.
    cam->SetPosition(sign->GetPosition()); // at the camera: left as it was
    Step();
    EXPECT_TRUE(near(sign->GetForward(), glm::normalize(Vec3(0, 4, -4))));
}

} // namespace
