/*
 * Turns a headless lesson run into PNG pictures, either frames at chosen lesson times or the
 * results board. For frames, RunRender() puts a PictureTaker between the runner and the driver
 * that moves the head: a pose whose frame is due makes the render device active, and the next
 * pose, or the Finish() after the run, reads the pixels back and writes them. The count of
 * pictures taken links these steps, as it fixes both the next frame due and the file name.
 * WriteBoardPicture() works on a finished run and copies the board's pages into one wide image.
 */
#include "app/Pictures.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "app/HeadTrack.h"
#include "app/LessonRunner.h"
#include "app/SceneSearch.h"
#include "app/Trainee.h"
#include "lesson/UIResultsController.h"
#include "platform/io/Files.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace TrussTrainer
{

namespace
{
constexpr std::int32_t kMinSide = 16;
constexpr std::int32_t kMaxSide = 8192;
// Where the board picture is taken from: the middle of the board (in the board's own axes), the
// distance in front of it and the camera's vertical field of view there.
const Platform::Vec3 kBoardCentre{0.15f, 0.0f, 0.0f};
constexpr float kBoardDistance = 2.5f;
constexpr float kBoardFieldOfView = 55.0f;

// Rounds to the nearest frame, so that times can be compared as whole numbers: at a rate of 60,
// 1.01 s gives 60.6 and so frame 61.
long long FrameAt(double seconds)
{
    return std::llround(seconds * LessonRunner::kFramesPerSecond);
}

void WriteView(Platform::RenderDevice& device, const std::string& file)
{
    std::vector<std::uint8_t> rgba;
    device.ReadViewPixels(rgba);
    Platform::WriteFileBytes(file, Platform::EncodePng(device.GetViewWidth(), device.GetViewHeight(), rgba));
}

// Wraps the driver of a run and draws the frames that are asked for: the device is active only
// for those frames, and each is read back at the next pose, once it has been stepped.
class PictureTaker final : public HeadDriver
{
public:
    PictureTaker(HeadDriver& inner, Platform::RenderDevice& device, const RenderOptions& options)
        : m_Inner(inner), m_Device(device), m_Options(options)
    {
    }

    bool Pose(double time, Platform::Quat& rotation) override
    {
        // The earlier frame is saved before the inner driver is asked, so a picture due on the
        // last frame is written even if that driver ends the run here.
        Finish();
        if (!m_Inner.Pose(time, rotation))
        {
            return false;
        }
        const long long frame = FrameAt(time);
        if (frame == NextFrame())
        {
            m_Device.MakeActive();
            m_Armed = true;
        }
        return true;
    }
    const char* GetFailure() const override { return m_Inner.GetFailure(); }
    void OnLessonChanged(Platform::Scene* scene, Platform::SceneObject* head) override
    {
        m_Inner.OnLessonChanged(scene, head);
    }

    // Reads back the frame drawn last, when one was asked for.
    void Finish()
    {
        if (!m_Armed)
        {
            return;
        }
        // Cleared before the work, so a second call with no new frame in between, such as the one
        // after the run, writes nothing.
        m_Armed = false;
        Platform::RenderDevice::Deactivate();
        const std::string file =
            m_Options.every > 0.0
                ? (std::filesystem::path(m_Options.out) / SequenceFileName(m_Taken)).string()
                : m_Options.out;
        WriteView(m_Device, file);
        // Counted after the write: the first file gets index 0, and a write that throws is not
        // counted.
        ++m_Taken;
    }
    std::size_t GetTaken() const { return m_Taken; }

private:
    long long NextFrame() const
    {
        if (m_Options.every > 0.0)
        {
            // The due time is multiplied out from the count rather than summed up, so rounding
            // errors do not pile up: with a step of 0.5 s and three pictures taken, the next is
            // due at 1.5 s.
            return FrameAt(static_cast<double>(m_Taken) * m_Options.every);
        }
        // After the single picture, -1 means that none is due, since no lesson time from zero on
        // gives a negative frame.
        return m_Taken == 0 ? FrameAt(m_Options.at) : -1;
    }

    // Held by reference, so the driver, the device and the options must outlive the taker.
    HeadDriver& m_Inner;
    Platform::RenderDevice& m_Device;
    const RenderOptions& m_Options;
    bool m_Armed = false;
    std::size_t m_Taken = 0;
};

void CheckFolderOf(const std::string& file)
{
    // Made absolute first because a bare name such as "a.png" has an empty parent path; this way
    // it is checked against the current folder.
    const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(file)).parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
    {
        throw std::runtime_error(file + ": cannot write the picture: no folder " + folder.string());
    }
}

} // namespace

PictureSize ParsePictureSize(const std::string& text)
{
    const std::size_t x = text.find('x');
    auto side = [&](const std::string& part) -> std::int32_t
    {
        // Digits only, so signs and spaces are refused, and at most five of them, so std::stoi
        // cannot overflow (99999 is the largest value it sees).
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
        {
            return -1;
        }
        return static_cast<std::int32_t>(std::stoi(part));
    };
    const std::int32_t w = x == std::string::npos ? -1 : side(text.substr(0, x));
    const std::int32_t h = x == std::string::npos ? -1 : side(text.substr(x + 1));
    // The -1 of a malformed side falls below the minimum, so one check covers bad text and bad
    // range. "1280x720" gives 1280 and 720; in "1280x720x2" the second part is "720x2", which is
    // not all digits and fails here.
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
    {
        throw std::invalid_argument("--size " + text + ": expected WIDTHxHEIGHT in pixels, each " +
                                    std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                                    " (for example 1280x720)");
    }
    return {w, h};
}

std::string SequenceFileName(std::size_t index)
{
    std::string number = std::to_string(index);
    // Pads to four digits so that names sort in picture order: 7 becomes "0007". From 10000 on the
    // number is simply longer and nothing is cut.
    if (number.size() < 4)
    {
        number.insert(0, 4 - number.size(), '0');
    }
    return "frame-" + number + ".png";
}

int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err)
{
    try
    {
        // Equal answers mean that both times were given or neither was. The defaults, -1 and 0,
        // count as not given, while 0 is a valid time for a single picture.
        if ((options.at >= 0.0) == (options.every > 0.0))
        {
            throw std::invalid_argument("render: give either --at SECONDS or --every SECONDS");
        }
        if (options.every > 0.0)
        {
            std::error_code ec;
            // The error code is not looked at: the directory check that follows decides, and it
            // also accepts a folder that was already there.
            std::filesystem::create_directories(options.out, ec);
            if (!std::filesystem::is_directory(options.out, ec))
            {
                throw std::runtime_error(options.out + ": cannot make the folder for the pictures");
            }
        }
        else
        {
            // Checked before the lesson runs, so a wrong path fails at once and not after the
            // whole run.
            CheckFolderOf(options.out);
        }
        std::optional<HeadTrack> track;
        if (!options.gazeFile.empty())
        {
            track = HeadTrack::Load(options.gazeFile);
        }
        if (!options.dataDir.empty())
        {
            Platform::Files::SetPersistentDataPath(options.dataDir);
        }
        // The context comes before the device because the device draws in it, and being declared
        // first it is also destroyed last.
        Platform::HeadlessContext context;
        LessonRunner runner(options.contentDir);
        runner.SetDiagnosticOutput(LessonRunner::WriteTo(err));
        runner.Start();
        Platform::RenderDevice device({options.contentDir, {}});
        device.SetViewSize(options.size.width, options.size.height);
        device.View().m_Stereo = options.stereo;

        LessonResults results;
        // These optionals keep the chosen driver alive for the whole run; only one is filled, and
        // the plain pointer refers into it.
        std::optional<HeadTrackPlayer> player;
        std::optional<Trainee> trainee;
        HeadDriver* driver = nullptr;
        if (track)
        {
            driver = &player.emplace(*track);
        }
        else
        {
            driver = &trainee.emplace(runner.GetScene(), runner.GetHead(), Trainee::StandardPlan());
        }
        PictureTaker taker(*driver, device, options);
        results = runner.Run(taker);
        // A picture due on the final frame may have had no later pose to read it back, so it is
        // collected here, before the count is checked.
        taker.Finish();
        Platform::RenderDevice::Deactivate();
        // No picture means that the asked frame never came up, for example --at 500 in a run that
        // lasts 300 s.
        if (taker.GetTaken() == 0)
        {
            throw std::runtime_error("--at " + std::to_string(options.at) + ": the run ended at " +
                                     std::to_string(results.duration) + " s, before that time");
        }
        out << (options.every > 0.0 ? std::to_string(taker.GetTaken()) + " pictures in " + options.out
                                    : options.out)
            << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        // An exception can arrive between arming a frame and reading it back. The device object is
        // already gone through unwinding, but this static call needs none.
        Platform::RenderDevice::Deactivate();
        err << "truss-trainer: " << e.what() << "\n";
        return 1;
    }
}

void WriteBoardPicture(LessonRunner& runner, const std::string& contentDir, const std::string& file)
{
    CheckFolderOf(file);
    UIResultsController* board = FindInScene<UIResultsController>(runner.GetScene());
    if (!board)
    {
        throw std::runtime_error("--board-png: the lesson has no results board");
    }
    Platform::RenderDevice device({contentDir, {}});
    constexpr std::int32_t kPageWidth = 900;
    constexpr std::int32_t kPageHeight = 600;
    device.SetViewSize(kPageWidth, kPageHeight);
    device.View().m_ShowReticle = false;
    device.MakeActive();

    // The head steps back from the board and looks straight at it; each page is drawn in turn.
    Platform::SceneObject& head = runner.GetHead();
    Platform::Camera* camera = head.GetComponent<Platform::Camera>();
    const Platform::SceneObject& boardObject = board->GetObject();
    // The centre is given in the board's axes, so it is turned by the board's rotation before the
    // position is added.
    const Platform::Vec3 centre = boardObject.GetPosition() + boardObject.GetRotation() * kBoardCentre;
    // The head goes against the board's forward direction and then looks along it, so that
    // direction must point away from the reader.
    head.SetPosition(centre - boardObject.GetForward() * kBoardDistance);
    head.SetRotation(Platform::LookRotation(boardObject.GetForward()));
    if (camera)
    {
        camera->m_FieldOfView = kBoardFieldOfView;
    }
    // A board without pages still gives a picture one page wide.
    const std::int32_t pages = std::max<std::int32_t>(1, static_cast<std::int32_t>(board->m_UIPages.size()));
    // Four bytes per pixel for all pages together: two pages make 1800 x 600 x 4 = 4320000 bytes.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kPageWidth * pages) * kPageHeight * 4);
    std::vector<std::uint8_t> page;
    // The board's own paging: page one, then forward page by page (the board is left on the last).
    for (std::int32_t p = 0; p < pages; ++p)
    {
        if (p == 0)
        {
            board->DisplayPageOne();
        }
        else
        {
            board->PageForwardSelected();
        }
        Platform::Camera::RenderAll(runner.GetWorld());
        device.ReadViewPixels(page);
        for (std::int32_t y = 0; y < kPageHeight; ++y)
        {
            // Copies one pixel row of the page to its place in the wide image. With two pages, row
            // 1 of the second page starts at pixel 1 * 900 * 2 + 900 = 2700, which is byte 10800.
            std::copy_n(page.begin() + static_cast<std::ptrdiff_t>(y) * kPageWidth * 4, kPageWidth * 4,
                        picture.begin() +
                            (static_cast<std::ptrdiff_t>(y) * kPageWidth * pages + p * kPageWidth) * 4);
        }
    }
    Platform::RenderDevice::Deactivate();
    Platform::WriteFileBytes(file, Platform::EncodePng(kPageWidth * pages, kPageHeight, picture));
}

} // namespace TrussTrainer
