// The lesson's scene touches: the screenshotter (its capture logic, behind a capture that hands
// out test pixels), the gallery it saves into, and the look-at component.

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
#include "lesson/LookAtCamera.h"
#include "platform/gallery/Gallery.h"
#include "platform/render/FrameCapture.h"
#include "platform/scene/SceneObject.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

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

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hands out a picture of the requested size and notes what was visible when it was read: the
// rendering the picture comes from.
class TestCapture final : public FrameCapture
{
public:
    bool ReadPixels(const Camera& camera, std::int32_t width, std::int32_t height, Texture& into) override
    {
        ++reads;
        readCamera = &camera;
        hiddenWasActive = hidden && hidden->IsActiveInHierarchy();
        into.m_Width = width;
        into.m_Height = height;
        into.m_Pixels.assign(static_cast<std::size_t>(width * height * 4), 7);
        return readSucceeds;
    }
    std::vector<std::uint8_t> EncodePng(const Texture& texture) override
    {
        const std::string text =
            "picture " + std::to_string(texture.m_Width) + "x" + std::to_string(texture.m_Height);
        return {text.begin(), text.end()};
    }

    int reads = 0;
    const Camera* readCamera = nullptr;
    SceneObject* hidden = nullptr;
    bool hiddenWasActive = true;
    bool readSucceeds = true;
};

class ScreenshotterTest : public TestSupport::WorldFixture
{
protected:
    static constexpr std::uint64_t kFileTime = 134100000000000000ULL;

    ScreenshotterTest()
    {
        pictures = std::filesystem::temp_directory_path() /
                   ("truss-pictures-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pictures);
        Gallery::SetPicturesFolder(pictures.string());
        Gallery::SetFileTimeForTesting(kFileTime);
        FrameCapture::SetCurrent(&capture);

        cameraObject = MakeMainCamera();
        camera = cameraObject->GetComponent<Camera>();
        hidden = Make("Reticle");
        capture.hidden = hidden;
        target = std::make_unique<Texture>();
        target->m_Width = 64;
        target->m_Height = 32;
        SceneObject* o = MakeInactive("Screenshotter");
        shooter = o->AddComponent<CorvaneScreenshotter>();
        shooter->m_Camera = camera;
        shooter->m_ObjectsToToggle = {hidden};
        shooter->m_RenderTexture = target.get();
        o->SetActive(true);
    }
    ~ScreenshotterTest() override
    {
        FrameCapture::SetCurrent(nullptr);
        Gallery::SetPicturesFolder("");
        Gallery::SetFileTimeForTesting(0);
        std::filesystem::remove_all(pictures);
    }

    std::filesystem::path Album() const { return pictures / "Truss"; }
    long PostRenderLines() const
    {
        const auto texts = log.Texts(LogLevel::Info);
        return std::count(texts.begin(), texts.end(), "On post render");
    }

    std::filesystem::path pictures;
    TestCapture capture;
    SceneObject* cameraObject;
    Camera* camera;
    SceneObject* hidden;
    std::unique_ptr<Texture> target;
    CorvaneScreenshotter* shooter;
};

TEST_F(ScreenshotterTest, RequestHidesObjectsAndTheNextRenderingSavesOnePictureWithoutThem)
{
    shooter->SaveImageAtRectTransform();
    EXPECT_TRUE(shooter->m_TakePicture);
    EXPECT_FALSE(hidden->IsActiveSelf()) << "hidden from the moment of the request";

    Step();
    EXPECT_EQ(capture.reads, 1);
    EXPECT_EQ(capture.readCamera, camera);
    EXPECT_FALSE(capture.hiddenWasActive) << "the captured rendering must be without the hidden objects";
    EXPECT_TRUE(hidden->IsActiveSelf());
    EXPECT_FALSE(shooter->m_TakePicture);

    const std::string name = "Screenshot_134100000000000000.png";
    ASSERT_EQ(FilesIn(Album()), std::vector<std::string>{name});
    EXPECT_EQ(ReadAll(Album() / name), "picture 64x32") << "the render texture gives the size";
    EXPECT_TRUE(log.Contains("Permission Granted"));
    EXPECT_EQ(PostRenderLines(), 1);

    Step(3);
    EXPECT_EQ(capture.reads, 1) << "no request, no picture";
    EXPECT_EQ(PostRenderLines(), 4) << "the line is written on every rendering of the camera";
}

TEST_F(ScreenshotterTest, TwoRequestsBeforeARenderingMakeOnePicture)
{
    shooter->SaveImageAtRectTransform();
    shooter->SaveImageAtRectTransform();
    Step();
    EXPECT_EQ(capture.reads, 1);
    EXPECT_EQ(FilesIn(Album()).size(), 1u);
    EXPECT_TRUE(hidden->IsActiveSelf());
}

TEST_F(ScreenshotterTest, ObjectsStayHiddenUntilTheCameraRendersAgain)
{
    camera->SetEnabled(false);
    shooter->SaveImageAtRectTransform();
    Step(5);
    EXPECT_EQ(capture.reads, 0);
    EXPECT_FALSE(hidden->IsActiveSelf());
    EXPECT_TRUE(shooter->m_TakePicture);
    EXPECT_FALSE(std::filesystem::exists(Album()));

    camera->SetEnabled(true);
    Step();
    EXPECT_EQ(capture.reads, 1);
    EXPECT_TRUE(hidden->IsActiveSelf());
    EXPECT_EQ(FilesIn(Album()).size(), 1u);
}

TEST_F(ScreenshotterTest, OtherCamerasAreIgnored)
{
    SceneObject* other = Make("Other Camera");
    other->AddComponent<Camera>()->m_Depth = -1.0f;
    shooter->SaveImageAtRectTransform();
    camera->SetEnabled(false);
    Step(2);
    EXPECT_EQ(capture.reads, 0);
    EXPECT_EQ(PostRenderLines(), 0);
    EXPECT_FALSE(hidden->IsActiveSelf());
}

// Whatever keeps the picture from being saved, the request is cleared and the objects come back,
// with one line that says why.
TEST_F(ScreenshotterTest, AFailedCaptureStillRestoresTheObjects)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        LogLevel level;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no capture installed", [] { FrameCapture::SetCurrent(nullptr); }, LogLevel::Warning,
         "<CorvaneScreenshotter> No picture: nothing renders pixels that can be read back"},
        {"read-back fails", [this] { capture.readSucceeds = false; }, LogLevel::Warning,
         "<CorvaneScreenshotter> No picture: the camera's pixels could not be read"},
        {"album cannot be written",
         [this]
         {
             std::filesystem::create_directories(pictures);
             std::ofstream(pictures / "Truss") << "a file where the album folder should be";
         },
         LogLevel::Error,
         "<CorvaneScreenshotter> The picture was not saved: gallery: cannot make the album folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameCapture::SetCurrent(&capture);
        capture.readSucceeds = true;
        std::filesystem::remove_all(pictures);
        log.Clear();
        c.arrange();

        shooter->SaveImageAtRectTransform();
        Step();
        EXPECT_TRUE(hidden->IsActiveSelf());
        EXPECT_FALSE(shooter->m_TakePicture);
        const auto lines = log.Texts(c.level);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.message, 0), 0u) << lines[0];
        EXPECT_FALSE(std::filesystem::is_directory(Album()) && !FilesIn(Album()).empty());
    }
}

TEST_F(ScreenshotterTest, ADestroyedScreenshotterNoLongerListens)
{
    world.Destroy(&shooter->GetObject());
    Step();
    log.Clear();
    Step(2);
    EXPECT_EQ(PostRenderLines(), 0);
}

// --- Gallery -----------------------------------------------------------------------------------

class EnvironmentVariable
{
public:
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
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(Gallery, AlbumsLiveInTheUsersPicturesFolder)
{
    Gallery::SetPicturesFolder("");
    {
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
    for (const char* bad : {"", ".", "..", "../escape.png", "a/b.png"})
    {
        EXPECT_THROW(Gallery::SaveImage(bytes, "Truss", bad), std::invalid_argument) << bad;
        EXPECT_THROW(Gallery::SaveImage(bytes, bad, "ok.png"), std::invalid_argument) << bad;
    }
    Gallery::SaveImage(bytes, "Truss", "ok.png");
    Gallery::SaveImage({4, 5}, "Truss", "ok.png");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Truss"});
    EXPECT_EQ(FilesIn(folder / "Truss"), std::vector<std::string>{"ok.png"}) << "no partial file is left";
    EXPECT_EQ(ReadAll(folder / "Truss" / "ok.png"), std::string("\x04\x05"));
    Gallery::SetPicturesFolder("");
    std::filesystem::remove_all(folder);
}

TEST(Gallery, FileTimeCountsTenthsOfMicrosecondsSince1601)
{
    Gallery::SetFileTimeForTesting(0);
    const auto unixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::uint64_t fileTime = Gallery::GetFileTimeNow();
    // 11644473600 seconds lie between 1 January 1601 and 1 January 1970.
    const auto seconds = static_cast<long long>(fileTime / 10000000ULL) - 11644473600LL;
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
    const auto near = [](const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(sign->GetForward(), {0, 0, -1}));

    cam->SetPosition({4, 1.6f, 4});
    Step();
    EXPECT_TRUE(near(sign->GetForward(), {1, 0, 0}));
    EXPECT_GT((sign->GetRotation() * Vec3(0, 1, 0)).y, 0.999f);

    cam->SetPosition({0, 5.6f, 0}); // above and behind: tilted, still upright
    Step();
    EXPECT_TRUE(near(sign->GetForward(), glm::normalize(Vec3(0, 4, -4))));
    EXPECT_GT((sign->GetRotation() * Vec3(0, 1, 0)).y, 0.0f);

    cam->SetPosition(sign->GetPosition()); // at the camera: left as it was
    Step();
    EXPECT_TRUE(near(sign->GetForward(), glm::normalize(Vec3(0, 4, -4))));
}

} // namespace
