// Pictures of the shipped lesson, checked for what they show: the held piece in the lower middle
// of the view after its flight, a placed piece inside its slot's outline, the board's six rows
// with the right ticks and crosses; the render command and the desktop window end to end.
//
// Where a thing is in a picture is found by drawing the frame again without it and taking the
// pixels that changed, so that the checks do not depend on colours or shading.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/LessonRunner.h"
#include "app/Pictures.h"
#include "app/SceneSearch.h"
#include "app/Trainee.h"
#include "lesson/TrussPiece.h"
#include "lesson/TrussPlacementController.h"
#include "lesson/TrussPosition.h"
#include "lesson/UIResultRow.h"
#include "lesson/UIResultsController.h"
#include "platform/app/Screen.h"
#include "platform/io/Files.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Projection.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace fs = std::filesystem;
using namespace TrussTrainer;

namespace
{

// Builds a path and creates nothing. The process id keeps test processes that run at the same time
// apart; within one process the same name gives the same path, so tests have to clean up after
// themselves.
fs::path PictureScratch(const std::string& name)
{
    return fs::temp_directory_path() / ("truss-pictures-test-" + std::to_string(::getpid()) + "-" + name);
}

Platform::DecodedImage ReadPng(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return Platform::DecodeImage(bytes, file.string());
}

// A pixel box, from the top left: x0 <= x < x1, y0 <= y < y1; empty when nothing was found.
struct Box
{
    // The limits start out reversed, so the first Add sets all four: Add(5, 7) on a new box gives
    // x0 = 5, x1 = 6, y0 = 7, y1 = 8.
    int x0 = 1 << 30;
    int y0 = 1 << 30;
    int x1 = -1;
    int y1 = -1;
    long count = 0;
    // The sums divided by count give the centre of the pixels found, which a few stray pixels move
    // far less than they move the edges of the box.
    double sumX = 0.0;
    double sumY = 0.0;

    void Add(int x, int y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
        ++count;
        sumX += x;
        sumY += y;
    }
    // Allows each edge to stick out by up to `slack` pixels. An empty box passes this test against
    // any box, because its limits are reversed, so callers must check count first.
    bool Inside(const Box& outer, int slack) const
    {
        return x0 >= outer.x0 - slack && y0 >= outer.y0 - slack && x1 <= outer.x1 + slack &&
               y1 <= outer.y1 + slack;
    }
};

// The pixels that differ between two pictures of the same size (RGBA, top row first).
Box Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width)
{
    Box box;
    // Steps over four bytes per pixel and leaves alpha out. `b` must be at least as long as `a`,
    // since the loop is bounded by `a` alone.
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
    {
        const int d =
            std::max({std::abs(a[i] - b[i]), std::abs(a[i + 1] - b[i + 1]), std::abs(a[i + 2] - b[i + 2])});
        // The largest difference of the three channels decides, and one of 8 or less counts as
        // unchanged.
        if (d > 8)
        {
            const auto pixel = static_cast<int>(i / 4);
            // Turns the pixel's index into a column and a row: with a width of 480, byte offset
            // 1924 is pixel 481, which is x = 1, y = 1.
            box.Add(pixel % width, pixel / width);
        }
    }
    return box;
}

// Runs the shipped lesson with the built-in trainee in this process, with a renderer at hand.
class ShippedLessonPictures : public ::testing::Test
{
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 270;

    // The old data path is read here, before the body replaces it, so that the destructor can put
    // it back.
    ShippedLessonPictures() : m_PreviousData(Platform::Files::GetPersistentDataPath())
    {
        // Starts from an empty data folder, so nothing left by an earlier run with the same
        // process id can influence the lesson. The path is set before the runner is made, so the
        // runner never works with the previous one.
        fs::remove_all(PictureScratch("data"));
        fs::create_directories(PictureScratch("data"));
        Platform::Files::SetPersistentDataPath(PictureScratch("data").string());
        // The context has to exist before the render device is made, and has to outlive it; the
        // destructor therefore takes things down in the reverse order.
        context = std::make_unique<Platform::HeadlessContext>();
        runner = std::make_unique<LessonRunner>(TRUSS_CONTENT_DIR);
        runner->Start();
        device =
            std::make_unique<Platform::RenderDevice>(Platform::RenderDeviceOptions{TRUSS_CONTENT_DIR, {}});
        device->SetViewSize(kWidth, kHeight);
        device->View().m_ShowReticle = false;
    }
    ~ShippedLessonPictures() override
    {
        // Everything is released by hand, although the members would go in the same order by
        // themselves, because the steps after it need the lesson and the renderer gone: the data
        // path is restored and the folder deleted last.
        Platform::RenderDevice::Deactivate();
        device.reset();
        runner.reset();
        context.reset();
        // The screen size and the data path belong to the whole process, not to this fixture, so
        // later tests would otherwise inherit the values used here.
        Platform::Screen::SetSize(1920, 1080);
        Platform::Files::SetPersistentDataPath(m_PreviousData);
        fs::remove_all(PictureScratch("data"));
    }

    // The view drawn again now, with `object` hidden while it is drawn.
    Box Without(Platform::SceneObject& object)
    {
        // The lesson is not stepped between the two drawings, so hiding the object is the one
        // change made to the scene. Parts of the object covered by something else do not change
        // the picture, so the result describes what can be seen of it. The caller must have made
        // the device active.
        std::vector<std::uint8_t> with;
        std::vector<std::uint8_t> without;
        Platform::Camera::RenderAll(runner->GetWorld());
        device->ReadViewPixels(with);
        object.SetActive(false);
        Platform::Camera::RenderAll(runner->GetWorld());
        device->ReadViewPixels(without);
        // Switches the object on whatever its state was before, so this is meant for objects that
        // are active when it is called.
        object.SetActive(true);
        return Changed(with, without, kWidth);
    }

    // Looks at direct children only and returns the first with that name. It returns a reference,
    // so a missing child is reported by an exception, which ends the test with the names of both
    // objects.
    Platform::SceneObject& Child(const Platform::SceneComponent& owner, const std::string& name)
    {
        Platform::SceneObject& o = owner.GetObject();
        for (std::size_t i = 0; i < o.GetChildCount(); ++i)
        {
            if (o.GetChild(i)->GetName() == name)
            {
                return *o.GetChild(i);
            }
        }
        throw std::logic_error(o.GetName() + " has no child " + name);
    }

    std::unique_ptr<Platform::HeadlessContext> context;
    std::unique_ptr<LessonRunner> runner;
    std::unique_ptr<Platform::RenderDevice> device;

private:
    std::string m_PreviousData;
};

// Calls `watch` before each frame of the trainee's run; the run ends when it returns false.
class Watcher final : public HeadDriver
{
public:
    // Holds a reference to the inner driver, which must therefore outlive the watcher.
    Watcher(HeadDriver& inner, std::function<bool()> watch) : m_Inner(inner), m_Watch(std::move(watch)) {}
    bool Pose(double time, Platform::Quat& rotation) override
    {
        // The order matters: `watch` sees the scene before the inner driver acts on this frame,
        // and once it returns false the inner driver is not asked again for that frame.
        return m_Watch() && m_Inner.Pose(time, rotation);
    }
    // Reports the inner driver's failure alone, so a run stopped by `watch` is not turned into a
    // failure here.
    const char* GetFailure() const override { return m_Inner.GetFailure(); }

private:
    HeadDriver& m_Inner;
    std::function<bool()> m_Watch;
};

TEST_F(ShippedLessonPictures, HeldPieceSitsLowInTheMiddleAndAPlacedPieceInsideItsOutline)
{
    // Follows the first piece of the assessment through the run and takes three measurements on
    // the way: the piece in the holding pose, the piece in its slot, and that slot's outline. The
    // checks come after the run, because the watcher can do no more than measure and stop it.
    TrussPlacementController* roof = runner->GetAssessment();
    ASSERT_NE(roof, nullptr);
    TrussPiece* piece = roof->m_TrussPieceController.front()->m_TrussPiece.Get();
    ASSERT_NE(piece, nullptr);
    const TrussPosition* slot = nullptr;
    for (const auto& s : roof->m_TrussPositions)
    {
        // Keeps the current slot unless this one is set and carries the piece's id. With several
        // matches the last one wins; with none, slot stays null and the assertion below stops the
        // test.
        slot = s && s->m_TrussID == piece->m_TrussID ? s.Get() : slot;
    }
    ASSERT_NE(slot, nullptr);
    const Platform::SceneObject* hold = roof->m_SelectedLocation.Get();
    ASSERT_NE(hold, nullptr);
    // Positions count as equal when they are less than a thousandth of a unit apart, so rounding
    // at the end of a movement does not hide the arrival.
    const auto at = [](const Platform::SceneObject& o, const Platform::Vec3& p)
    { return glm::length(o.GetPosition() - p) < 1e-3f; };

    // An unset value means that the moment never came, which the checks tell apart from a moment
    // that came with no pixel changed.
    std::optional<Box> held;
    std::optional<Box> placed;
    std::optional<Box> outline;
    Trainee trainee(runner->GetScene(), runner->GetHead(), Trainee::StandardPlan());
    // 0 waits for the holding pose and 1 for the slot. The order makes sure that the placed piece
    // is measured only after it was seen being held.
    int phase = 0;
    Watcher watcher(trainee,
                    [&]
                    {
                        Platform::SceneObject& p = piece->GetObject();
                        if (phase == 0 && at(p, hold->GetPosition()))
                        {
                            // The flight has ended: the piece is in the holding pose, which is in
                            // front of the trainee. Seen with the head turned straight ahead (the
                            // trainee already looks up at the slots by then).
                            Platform::SceneObject& head = runner->GetHead();
                            // The head's rotation is borrowed for one picture and put back before
                            // the frame goes on, so the trainee's aim and the lesson are not
                            // disturbed.
                            const Platform::Quat turned = head.GetRotation();
                            head.SetRotation(Platform::IdentityRotation());
                            // Drawing needs the device to be active. It is deactivated again after
                            // the pictures, so the lesson steps that follow run without it.
                            device->MakeActive();
                            held = Without(Child(*piece, "Truss"));
                            head.SetRotation(turned);
                            Platform::RenderDevice::Deactivate();
                            phase = 1;
                        }
                        else if (phase == 1 && at(p, slot->GetObject().GetPosition()))
                        {
                            device->MakeActive();
                            // Both pictures are taken in the same frame with the same head
                            // rotation, so the two boxes can be compared directly.
                            placed = Without(Child(*piece, "Truss"));
                            outline = Without(Child(*slot, "Outline"));
                            Platform::RenderDevice::Deactivate();
                            // Ends the run early: all three measurements are in hand and the rest
                            // of the lesson is not needed.
                            return false;
                        }
                        return true;
                    });
    runner->Run(watcher);

    ASSERT_TRUE(held) << "the piece never reached the holding pose";
    // One hundredth of the view, which is 480 * 270 / 100 = 1296 pixels.
    EXPECT_GT(held->count, kWidth * kHeight / 100) << "the held piece is plainly visible";
    const double cx = held->sumX / static_cast<double>(held->count);
    const double cy = held->sumY / static_cast<double>(held->count);
    // The centre must lie between x = 168 and x = 312 of 480, and below y = 148.5 of 270; rows
    // count downwards from the top.
    EXPECT_GT(cx, 0.35 * kWidth) << "in the middle";
    EXPECT_LT(cx, 0.65 * kWidth) << "in the middle";
    EXPECT_GT(cy, 0.55 * kHeight) << "in the lower part of the view";

    ASSERT_TRUE(placed) << "the piece never reached its slot";
    // Must come before the comparison, because an empty box would pass it without anything having
    // been drawn.
    ASSERT_GT(placed->count, 0);
    ASSERT_GT(outline->count, 0);
    // One pixel of slack absorbs the rounding of edges to whole pixels.
    EXPECT_TRUE(placed->Inside(*outline, 1))
        << "piece " << placed->x0 << "," << placed->y0 << "-" << placed->x1 << "," << placed->y1
        << " outline " << outline->x0 << "," << outline->y0 << "-" << outline->x1 << "," << outline->y1;
}

TEST_F(ShippedLessonPictures, BoardPictureShowsSixRowsWithTheirTicksAndCrosses)
{
    Trainee trainee(runner->GetScene(), runner->GetHead(), Trainee::StandardPlan());
    // The lesson has to run to its end first, since the picture is made from the state in which
    // the runner is left. The returned results are the reference for the marks read from the
    // picture.
    const LessonResults results = runner->Run(trainee);
    const fs::path file = PictureScratch("board.png");
    WriteBoardPicture(*runner, TRUSS_CONTENT_DIR, file.string());
    const Platform::DecodedImage picture = ReadPng(file);
    // The picture is already in memory, so the file can go before any check has a chance to end
    // the test.
    fs::remove(file);

    const UIResultsController* board = FindInScene<UIResultsController>(runner->GetScene());
    ASSERT_NE(board, nullptr);
    const auto pages = static_cast<int>(board->m_UIPages.size());
    ASSERT_EQ(pages, 2);
    // The pages lie side by side in one picture, each with an equal share of the width.
    const int pageWidth = picture.width / pages;
    const Platform::Camera* camera = runner->GetHead().GetComponent<Platform::Camera>();
    // Uses the aspect ratio of a single page, not of the whole picture; with the full width the
    // computed columns would miss the marks.
    const glm::mat4 viewProjection =
        Platform::ProjectionMatrix(*camera,
                                   static_cast<float>(pageWidth) / static_cast<float>(picture.height)) *
        Platform::ViewMatrix(*camera);
    // Counts the pixels around where `object` appears on `page` that pass `test`.
    const auto around = [&](const Platform::SceneObject& object, int page, auto test)
    {
        // Projects the object's position and maps it from the range -1 to 1 onto the page's
        // pixels, with y turned over because row 0 is at the top. On a 900 by 600 page, (0.5, 0.5)
        // lands at x = 675, y = 150; on the second page 900 is added, giving x = 1575.
        const Platform::Vec4 clip = viewProjection * Platform::Vec4(object.GetPosition(), 1.0f);
        const int px = page * pageWidth +
                       static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(pageWidth));
        const int py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(picture.height));
        int count = 0;
        // Looks at a square of 21 by 21 pixels, 441 at most; those beyond the picture's edge are
        // skipped.
        for (int y = py - 10; y <= py + 10; ++y)
        {
            for (int x = px - 10; x <= px + 10; ++x)
            {
                if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
                {
                    const std::uint8_t* p =
                        &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4];
                    count += test(p[0], p[1], p[2]) ? 1 : 0;
                }
            }
        }
        return count;
    };
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    // Compares channels with each other rather than with fixed colours, so shading matters less.
    // No pixel can be both green and red, and the white of the text is neither: with red above
    // 200, green would have to exceed 280.
    const auto green = [](int r, int g, int b) { return g > r + 80 && g > b + 60; };
    const auto red = [](int r, int g, int b) { return r > g + 80 && r > b + 80; };

    ASSERT_EQ(results.rows.size(), 6u);
    // Runs on across the pages, because the results are one flat list while the board splits its
    // rows between pages.
    std::size_t row = 0;
    for (int page = 0; page < pages; ++page)
    {
        for (const auto& rowRef : board->m_UIPages[static_cast<std::size_t>(page)].m_UIResultRow)
        {
            SCOPED_TRACE("row " + std::to_string(row + 1));
            // Guards the index used below: a board with more rows than results must stop here.
            ASSERT_LT(row, results.rows.size());
            const UIResultRow& r = *rowRef;
            EXPECT_GT(around(r.m_ExpectedTrussText->GetObject(), page, white), 10)
                << "the row's text is shown";
            const BoardRow& expected = results.rows[row];
            // Both marks are optional values and are dereferenced below, so a row that was never
            // judged fails here instead.
            ASSERT_TRUE(expected.location && expected.order);
            const Platform::SceneObject& location = r.m_TrussPlaceImage->GetObject();
            const Platform::SceneObject& order = r.m_TrussOrderImage->GetObject();
            // The expected colour must be present and the other one entirely absent, so a row
            // showing both marks at once fails.
            EXPECT_GT(around(location, page, *expected.location ? green : red), 20) << "location mark";
            EXPECT_EQ(around(location, page, *expected.location ? red : green), 0) << "location mark";
            EXPECT_GT(around(order, page, *expected.order ? green : red), 20) << "order mark";
            EXPECT_EQ(around(order, page, *expected.order ? red : green), 0) << "order mark";
            ++row;
        }
    }
    // Catches a board with too few rows, which the loop alone would pass over.
    EXPECT_EQ(row, 6u) << "six rows over the pages";
}

// --- The commands -----------------------------------------------------------------------------

struct ShellOutcome
{
    // Stays at -1 when the shell did not exit normally, so it cannot be taken for success.
    int exitCode = -1;
    std::string err;
};

// Runs `command` in the shell, its output into `outFile`.
ShellOutcome RunShell(const std::string& command, const std::string& outFile = "/dev/null")
{
    // Every call uses the same file for the error text, so calls within a process have to follow
    // one another.
    const fs::path errFile = PictureScratch("stderr");
    // The redirections are appended to the end of the command, so `command` should be a single
    // command, with variable settings in front if needed. Its output is dropped unless the caller
    // names a file.
    const int status = std::system((command + " >'" + outFile + "' 2>'" + errFile.string() + "'").c_str());
    std::ifstream in(errFile);
    ShellOutcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
    fs::remove(errFile);
    return o;
}

std::string Trainer(const std::string& args)
{
    // Gives the program a data folder of its own, shared by the command tests of this process,
    // instead of the user's. `args` reaches the shell as it is, so callers quote their own paths.
    return "'" + std::string(TRUSS_TRAINER_EXE) + "' --data-dir '" + PictureScratch("cli-data").string() +
           "' " + args;
}

// Whether a picture has more than a few colours: a rendered scene, not a cleared target.
bool LooksRendered(const Platform::DecodedImage& image)
{
    std::vector<std::uint32_t> colours;
    // Samples every seventh pixel and ignores alpha: a picture of 320 by 180 gives 8229 samples.
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4 * 7)
    {
        colours.push_back(static_cast<std::uint32_t>(image.pixels[i]) << 16 |
                          static_cast<std::uint32_t>(image.pixels[i + 1]) << 8 | image.pixels[i + 2]);
    }
    // std::unique drops only neighbouring duplicates, so the colours must be sorted before they
    // are counted. At least 11 different ones are needed to pass.
    std::sort(colours.begin(), colours.end());
    return std::unique(colours.begin(), colours.end()) - colours.begin() > 10;
}

TEST(RenderCommand, WritesAPictureAtATimeAndANumberedSequence)
{
    const fs::path folder = PictureScratch("render");
    fs::remove_all(folder);
    // The folder is made here because a single picture is refused when its folder does not exist.
    // The "seq" folder for the sequence below is left to the command to create.
    fs::create_directories(folder);
    ASSERT_EQ(
        RunShell(Trainer("render --at 2.5 --size 320x180 --out '" + (folder / "one.png").string() + "'"))
            .exitCode,
        0);
    const Platform::DecodedImage one = ReadPng(folder / "one.png");
    EXPECT_EQ(one.width, 320);
    EXPECT_EQ(one.height, 180);
    EXPECT_TRUE(LooksRendered(one));

    ASSERT_EQ(
        RunShell(Trainer("render --every 20 --size 64x36 --stereo --out '" + (folder / "seq").string() + "'"))
            .exitCode,
        0);
    ASSERT_EQ(RunShell(Trainer("render --at 30 --size 64x36 --gaze '" + std::string(TRUSS_TEST_DATA_DIR) +
                               "/trainee.headtrack' --out '" + (folder / "replayed.png").string() + "'"))
                  .exitCode,
              0);
    EXPECT_EQ(ReadPng(folder / "replayed.png").width, 64) << "a replayed track is pictured too";

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "seq"))
    {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order. The padded numbers make the order of the names
    // the order of the frames.
    std::sort(names.begin(), names.end());
    // The run lasts a little over 60 lesson seconds: frames at 0, 20, 40 and 60 s.
    EXPECT_EQ(names, (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png",
                                               "frame-0003.png"}));
    fs::remove_all(folder);
}

TEST(RenderCommand, RefusesBadRequestsWithOneLine)
{
    // All the cases name a file to write, and those that use this path must leave nothing there: a
    // refusal may not create the picture.
    const std::string out = PictureScratch("refused.png").string();
    const struct
    {
        std::string args;
        std::string message;
    } cases[] = {
        {"render --out '" + out + "'",
         "truss-trainer: render: give either --at SECONDS or --every SECONDS\n"},
        {"render --at 1 --every 2 --out '" + out + "'",
         "truss-trainer: render: give either --at SECONDS or --every SECONDS\n"},
        {"render --at 1 --size 10x10 --out '" + out + "'",
         "truss-trainer: --size 10x10: expected WIDTHxHEIGHT in pixels, each 16 to 8192 (for example "
         "1280x720)\n"},
        {"render --at 1 --size wide --out '" + out + "'",
         "truss-trainer: --size wide: expected WIDTHxHEIGHT in pixels, each 16 to 8192 (for example "
         "1280x720)\n"},
        {"render --at 1 --out /nonexistent/folder/x.png",
         "truss-trainer: /nonexistent/folder/x.png: cannot write the picture: no folder "
         "/nonexistent/folder\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args);
        const ShellOutcome o = RunShell(Trainer(c.args));
        EXPECT_EQ(o.exitCode, 1);
        // The whole error text is compared, line end included, so an extra warning fails the case
        // as well.
        EXPECT_EQ(o.err, c.message);
        EXPECT_FALSE(fs::exists(out));
    }
    // This request is well formed, so it passes the argument checks and fails only when the run, a
    // little over 60 lesson seconds, ends long before second 5000.
    const ShellOutcome late = RunShell(Trainer("render --at 5000 --out '" + out + "'"));
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.err.find("the run ended at"), std::string::npos) << late.err;
}

TEST(RenderCommand, BoardPictureBesideTheUnchangedBoard)
{
    const fs::path file = PictureScratch("board-cli.png");
    // Without a subcommand the program runs the lesson and prints the board. That output is kept
    // as the reference for the second run, which differs only in the option for the picture.
    const ShellOutcome plain = RunShell(Trainer(""), PictureScratch("plain.txt").string());
    ASSERT_EQ(
        RunShell(Trainer("--board-png '" + file.string() + "'"), PictureScratch("pictured.txt").string())
            .exitCode,
        0);
    std::ifstream a(PictureScratch("plain.txt"));
    std::ifstream b(PictureScratch("pictured.txt"));
    const std::string plainBoard((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string picturedBoard((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_EQ(plain.exitCode, 0);
    // Without this check two empty outputs would compare as equal and the test would prove
    // nothing.
    EXPECT_FALSE(plainBoard.empty());
    EXPECT_EQ(picturedBoard, plainBoard) << "taking the picture does not change the run";
    const Platform::DecodedImage picture = ReadPng(file);
    // Each of the two pages is 900 by 600 pixels.
    EXPECT_EQ(picture.width, 1800) << "two pages side by side";
    EXPECT_EQ(picture.height, 600);
    fs::remove(file);
    fs::remove(PictureScratch("plain.txt"));
    fs::remove(PictureScratch("pictured.txt"));
}

// The desktop window on a virtual X display: it opens, draws, is resized, its screenshot key
// saves a picture of the new size into the album, and it closes with exit 0.
TEST(DesktopWindow, OpensRendersTakesAScreenshotAndClosesUnderXvfb)
{
    const fs::path pictures = PictureScratch("window-pictures");
    // The folder must start out empty, because the test later expects exactly one file in the
    // album.
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    // In the sanitizer build the leak check is off for the window alone: the window system's
    // libraries (D-Bus, and the GL driver that SDL unloads before the check runs) keep memory
    // to the end of the process. Other builds ignore the setting.
    const ShellOutcome o =
        RunShell("XDG_PICTURES_DIR='" + pictures.string() +
                 "' ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' " +
                 Trainer("window --size 640x360 --resize 720x400 --frames 90 --screenshot-at 45"));
    // xvfb-run passes on the exit code of the command it runs, so this is the trainer's own.
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::vector<fs::path> files;
    // Throws if the album folder was never created, which fails the test too.
    for (const auto& entry : fs::directory_iterator(pictures / "Truss"))
    {
        files.push_back(entry.path());
    }
    // Has to stop the test, since files[0] is used from here on.
    ASSERT_EQ(files.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with the prefix.
    EXPECT_EQ(files[0].filename().string().rfind("Screenshot_", 0), 0u);
    EXPECT_EQ(files[0].extension(), ".png");
    const Platform::DecodedImage shot = ReadPng(files[0]);
    // The window opens at 640 by 360, so this size shows that the resize had reached the view by
    // the time of the screenshot at frame 45.
    EXPECT_EQ(shot.width, 720) << "the view follows the window's new size";
    EXPECT_EQ(shot.height, 400);
    EXPECT_TRUE(LooksRendered(shot));
    fs::remove_all(pictures);
}

// The fly camera's key in the real window: on at frame 5 (the cursor is locked in relative mouse
// mode), the view still drawn and saved, off again at 60, and the window closes cleanly.
TEST(DesktopWindow, FlyCameraKeyWorksInTheWindowUnderXvfb)
{
    const fs::path pictures = PictureScratch("fly-pictures");
    fs::remove_all(pictures);
    // A separate folder from the previous test's, so the single screenshot counted below can only
    // come from this run.
    fs::create_directories(pictures);
    const ShellOutcome o =
        RunShell("XDG_PICTURES_DIR='" + pictures.string() +
                 "' ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' " +
                 Trainer("window --size 320x180 --frames 40 --fly-camera-at 5 --screenshot-at 30"));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(pictures / "Truss"))
    {
        files.push_back(entry.path());
    }
    // The screenshot is requested at frame 30, which is 25 frames after the key at frame 5, so the
    // picture shows what is drawn once the fly camera has been switched on.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(LooksRendered(ReadPng(files[0])));
    fs::remove_all(pictures);
}

TEST(DesktopWindow, WithoutADisplayItSaysSo)
{
    // Both display variables are removed for the child process alone. SDL_VIDEODRIVER goes as
    // well, because it could select a driver that needs no display, and the window would then open
    // after all.
    const ShellOutcome o =
        RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Trainer("window --frames 5"));
    EXPECT_EQ(o.exitCode, 1);
    // Looks for the start of the message only, so any detail after it may vary.
    EXPECT_NE(o.err.find("truss-trainer: window: no display to open a window on"), std::string::npos)
        << o.err;
}

} // namespace
