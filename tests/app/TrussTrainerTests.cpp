// The truss-trainer command end to end, and the head track format it replays.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/HeadTrack.h"
#include "platform/reflect/Json.h"

namespace
{

// What one run of the command left behind. RunTrainer fills it, and the tests pass err along as
// the failure message, so a run that broke explains itself.
struct Outcome
{
    // Stays -1 unless the process ended by exiting. A real exit code lies in 0 to 255, so the two
    // cannot be confused.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps every byte, so callers can compare whole files exactly. A file that cannot be
// opened reads as empty text rather than as an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only builds the path and creates nothing. The process id keeps test programs running side by
// side apart. Within one program the same name gives the same path, so each use needs its own
// name.
std::filesystem::path Scratch(const std::string& name)
{
    return std::filesystem::temp_directory_path() /
           ("truss-trainer-test-" + std::to_string(::getpid()) + "-" + name);
}

// The save file of the test runs goes here unless a test names its own folder.
const std::string kDataDir = Scratch("data").string();

// Removes the shared data folder when the test program ends.
struct DataDirCleanup : ::testing::Environment
{
    void TearDown() override { std::filesystem::remove_all(kDataDir); }
};
// Registering from a namespace-scope initialiser puts the environment in place before the tests
// are started. GoogleTest takes ownership of the object and deletes it, hence the bare new.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new DataDirCleanup);

// Runs truss-trainer with `args` (already quoted for the shell), output redirected to files.
Outcome RunTrainer(const std::string& args)
{
    // Both output files have fixed names that every call overwrites, so calls within one process
    // must follow one another.
    const std::string outFile = Scratch("stdout").string();
    const std::string errFile = Scratch("stderr").string();
    // The shared folder is added only when the caller names none. It goes in front of args, so a
    // subcommand such as validate keeps its own arguments directly after it.
    const std::string dataDir =
        args.find("--data-dir") == std::string::npos ? "--data-dir '" + kDataDir + "' " : "";
    // The single quotes let paths contain spaces. They hold only for paths that contain no single
    // quote themselves.
    const std::string command = std::string("'") + TRUSS_TRAINER_EXE + "' " + dataDir + args + " >'" +
                                outFile + "' 2>'" + errFile + "'";
    // The result is a wait status, not an exit code: on Linux an exit code of 3 arrives here as
    // 768, so it must be decoded first.
    const int status = std::system(command.c_str());
    Outcome o;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = ReadAll(outFile);
    o.err = ReadAll(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return o;
}

// TRUSS_TEST_DATA_DIR comes from the build, so the tests find the track whatever folder they are
// started from.
const std::string kTrack = std::string(TRUSS_TEST_DATA_DIR) + "/trainee.headtrack";

// The board of the built-in trainee's walk-through: T4 first went into T3's slot and was taken
// back, T5 went into T6's slot too early, T4 then came fifth and T6 went into T5's slot.
const char* const kBoard = "Results board\n"
                           "Row Expected truss You placed Placed order Expected order Location Order\n"
                           "1   Truss: T1      T1         1st          1st            \u2713        \u2713\n"
                           "2   Truss: T2      T2         2nd          2nd            \u2713        \u2713\n"
                           "3   Truss: T3      T3         3rd          3rd            \u2713        \u2713\n"
                           "4   Truss: T4      T4         5th          4th            \u2713        \u2717\n"
                           "5   Truss: T5      T6         6th          6th            \u2717        \u2713\n"
                           "6   Truss: T6      T5         4th          5th            \u2717        \u2717\n"
                           "Location score: 4\n"
                           "Order score: 4\n";

TEST(TrussTrainer, ReplayingTheRecordedTrackGivesTheWholeBoardEveryTime)
{
    const Outcome first = RunTrainer("--gaze '" + kTrack + "'");
    // A failed run ends the test here, with the command's own error text, instead of adding a
    // confusing board mismatch.
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, kBoard);
    EXPECT_EQ(first.err, "");
    const Outcome second = RunTrainer("--gaze '" + kTrack + "'");
    // Both runs use the shared data folder, so the second starts from the save file the first one
    // left. The board must not depend on it.
    EXPECT_EQ(second.out, first.out);
}

TEST(TrussTrainer, TheBuiltInTraineeGivesTheSameBoardAsItsRecording)
{
    const std::string recording = Scratch("recorded.headtrack").string();
    // Without --gaze the built-in trainee does the looking, and the option writes its head
    // movement out as a track.
    const Outcome run = RunTrainer("--record-gaze '" + recording + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kBoard);
    // The comparison is byte for byte, so a change to the trainee's movement or to the way numbers
    // are written also needs the shipped track recorded again.
    EXPECT_EQ(ReadAll(recording), ReadAll(kTrack)); // the shipped track is this recording
    std::filesystem::remove(recording);
}

TEST(TrussTrainer, JsonHasTheRowsTheScoresAndThePlacementsInOrderWithTheirTimes)
{
    const Outcome run = RunTrainer("--gaze '" + kTrack + "' --json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Platform::Json doc = Platform::Json::parse(run.out);
    // Rows are indexed up to 5 below, so a wrong count has to stop the test first.
    ASSERT_EQ(doc["rows"].size(), 6u);
    // Indexes start at 0 where the board counts from 1: rows[5] is the board's row 6, where T5 was
    // placed instead of T6.
    EXPECT_EQ(doc["rows"][5]["expectedTruss"], "Truss: T6");
    EXPECT_EQ(doc["rows"][5]["youPlaced"], "T5");
    EXPECT_EQ(doc["rows"][5]["location"], false);
    EXPECT_EQ(doc["rows"][3]["order"], false);
    EXPECT_EQ(doc["rows"][0]["order"], true);
    // The scores are JSON strings, so they are compared with text and not with the number 4.
    EXPECT_EQ(doc["scores"]["location"], "4");
    EXPECT_EQ(doc["scores"]["order"], "4");
    // Pairs of piece and slot in the order they were finally placed. T5 in T6's slot is fourth and
    // T4 is fifth; T4's first try in T3's slot was taken back and so has no entry.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"T1", "T1"}, {"T2", "T2"}, {"T3", "T3"}, {"T5", "T6"}, {"T4", "T4"}, {"T6", "T5"}};
    ASSERT_EQ(doc["placements"].size(), expected.size());
    // Starting at 0 with a strict comparison means the first placement must come after time 0 and
    // each later one after its predecessor.
    double previous = 0.0;
    for (std::size_t j = 0; j < expected.size(); ++j)
    {
        const auto& p = doc["placements"][j];
        // The order counts from 0 here, so the board's 4th placement has order 3.
        EXPECT_EQ(p["order"], j);
        EXPECT_EQ(p["piece"], expected[j].first);
        EXPECT_EQ(p["slot"], expected[j].second);
        EXPECT_GT(p["time"].get<double>(), previous);
        previous = p["time"].get<double>();
    }
}

TEST(TrussTrainer, BadFilesAndOptionsGetOneErrorLineAndNothingRuns)
{
    const std::string bad = Scratch("bad.headtrack").string();
    struct Case
    {
        const char* what;
        std::string args;
        std::string message;
    };
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // command starts. The comment line counts as a line, which is why the bad third line is
        // reported as ":3:".
        std::ofstream(bad) << "# a track\n0 0 0 0 1\n0.5 0 0 zero 1\n";
    }
    // Each message is only a part of the expected error line, since the rest may hold paths. The
    // two /nonexistent cases rely on that folder being absent, so the file can be neither opened
    // nor created.
    const std::vector<Case> cases = {
        {"missing file", "--gaze '/nonexistent/track.headtrack'", "cannot open the head track"},
        {"malformed line", "--gaze '" + bad + "'", ":3: expected a finite number, got \"zero\""},
        {"no file named", "--gaze", "--gaze: 1 required"},
        {"nowhere to record", "--record-gaze '/nonexistent/track.headtrack'", "cannot write the head track"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Outcome run = RunTrainer(c.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        // Exactly one newline means one complete line: neither a silent failure nor a second
        // message after the first.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    std::filesystem::remove(bad);
}

TEST(TrussTrainer, RedirectedOutputIsExactlyTheBoardWithoutAProgressLine)
{
    const Outcome run = RunTrainer("");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kBoard);
    // The progress line begins with a carriage return, so finding one here would mean that
    // progress leaked into a redirected file.
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(run.err, "");
}

// On a terminal the streaming progress is one line rewritten in place and cleared before the board.
TEST(TrussTrainer, OnATerminalTheStreamingProgressIsShownAndCleared)
{
    int master = -1;
    // The child gets a pseudo-terminal as its input, output and error stream, so the command sees
    // a terminal. Files, as RunTrainer uses, would not show the progress line.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // The child must never return into the test code. If the exec fails, _exit leaves at once,
    // without flushing buffers copied from the parent or running its cleanup, and 127 fails the
    // status check below.
    if (child == 0)
    {
        ::execl(TRUSS_TRAINER_EXE, TRUSS_TRAINER_EXE, "--data-dir", kDataDir.c_str(), "--gaze",
                kTrack.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string screen;
    char buffer[4096];
    // On Linux, reading the master side fails once the child has closed its end, so a negative
    // result is the normal end here, just like 0.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
    {
        screen.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    // Waiting comes after the reading. The other way round, a child blocked on a full terminal
    // buffer would never exit and the test would hang.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    // The test looks for pieces of the screen text instead of comparing it with kBoard, because a
    // terminal turns each newline into a carriage return and a newline.
    const std::size_t first = screen.find("\rLoading scenes: ");
    ASSERT_NE(first, std::string::npos) << screen;
    const std::size_t full = screen.find("\rLoading scenes: 100%");
    ASSERT_NE(full, std::string::npos) << screen;
    const std::size_t board = screen.find("Results board");
    ASSERT_NE(board, std::string::npos);
    EXPECT_LT(full, board);
    // Cleared: spaces over the line, then back to its start, before the board.
    const std::string clear = "\r" + std::string(std::string("Loading scenes: 100%").size(), ' ') + "\r";
    // The search starts at the 100% text, so only a clearing after the finished progress counts.
    // The blanks must cover its full width of 20 characters.
    const std::size_t cleared = screen.find(clear, full);
    EXPECT_NE(cleared, std::string::npos);
    EXPECT_LT(cleared, board);
}

// A scratch data folder of its own.
struct DataDir
{
    explicit DataDir(const std::string& name) : path(Scratch(name))
    {
        // A folder left by an earlier run with the same process id would bring its save file
        // along. Removing a path that does not exist is not an error.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // Runs also when a failed ASSERT returns from the test early, so no folder is left behind.
    ~DataDir() { std::filesystem::remove_all(path); }
    std::string SaveFile() const { return (path / "save.dat").string(); }
    // Contains --data-dir, which keeps RunTrainer from adding the shared folder as well.
    std::string Option() const { return "--data-dir '" + path.string() + "'"; }
    std::filesystem::path path;
};

TEST(TrussTrainer, TheSaveFileInTheDataFolderCountsTheLaunches)
{
    const DataDir data("save");
    // The first launch finds no save file and the second finds the one the first wrote, so the
    // count goes from 1 to 2.
    for (int launch = 1; launch <= 2; ++launch)
    {
        const Outcome run = RunTrainer(data.Option());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, kBoard);
    }
    // The exact text is compared, so the order of the keys, the absence of spaces and the setting
    // names are all part of the format being held.
    EXPECT_EQ(ReadAll(data.SaveFile()),
              R"({"m_BoolSettings":[{"m_SettingName":"FirstLaunch","m_Value":false}],"m_FloatSettings":[],)"
              R"("m_IntSettings":[{"m_SettingName":"LaunchCount","m_Value":2}],)"
              R"("m_StringSettings":[{"m_SettingName":"LastMode","m_Value":"Practice"}]})");
}

// The save file text of a stored launch count.
std::string LaunchCountFile(const std::string& count)
{
    // The count is pasted in as it stands and becomes a JSON number, not a string.
    return R"({"m_BoolSettings":[],"m_FloatSettings":[],"m_IntSettings":[{"m_SettingName":"LaunchCount","m_Value":)" +
           count + R"(}],"m_StringSettings":[]})";
}

TEST(TrussTrainer, TheLaunchCountGoesOnFromTheStoredValueAndStopsAtTheLargest32BitValue)
{
    // 41 goes on to 42 and 2147483646 reaches the 32-bit limit. 2147483647 stays where it is
    // instead of wrapping to a negative number, and a stored -7 starts again at 1.
    const struct
    {
        const char* stored;
        // Wider than 32 bits, so a count that ran past the limit would show as 2147483648 and fail
        // the comparison.
        std::int64_t expected;
    } cases[] = {{"41", 42}, {"2147483646", 2147483647}, {"2147483647", 2147483647}, {"-7", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        const DataDir data("count");
        std::ofstream(data.SaveFile()) << LaunchCountFile(c.stored);
        const Outcome run = RunTrainer(data.Option() + " --gaze '" + kTrack + "'");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Platform::Json saved = Platform::Json::parse(ReadAll(data.SaveFile()));
        EXPECT_EQ(saved["m_IntSettings"][0]["m_Value"].get<std::int64_t>(), c.expected);
    }
}

TEST(TrussTrainer, AnEmptyOrCorruptSaveFileIsReportedAndTheRunGoesOnFromTheDefaults)
{
    // Three kinds of damage: a file with no content, JSON that breaks off and has a number for a
    // name, and bytes that are not JSON at all.
    for (const char* text : {"", "{\"m_BoolSettings\": [{\"m_SettingName\": 3}", "\x01\x02 not json"})
    {
        SCOPED_TRACE(text);
        const DataDir data("corrupt");
        std::ofstream(data.SaveFile()) << text;
        const Outcome run = RunTrainer(data.Option() + " --gaze '" + kTrack + "'");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, kBoard);
        // Only a present but unreadable file gives this message. A missing one is silent, as the
        // launches in a fresh folder show. The exit code stays 0, so this is a warning.
        EXPECT_EQ(run.err,
                  "truss-trainer: SaveController: Save file exists, but failed to load from file!\n");
        // The launch counted from the defaults replaced the bad file.
        const Platform::Json saved = Platform::Json::parse(ReadAll(data.SaveFile()));
        EXPECT_EQ(saved["m_IntSettings"][0]["m_Value"], 1);
    }
}

TEST(TrussTrainer, ASaveFileThatCannotBeWrittenIsOneErrorLine)
{
    const DataDir data("unwritable");
    // A regular file stands where a parent folder is needed, so the data folder cannot be created
    // even by root. Taking away write permission would not stop root.
    std::ofstream((data.path / "blocker").string()) << "a file where the data folder should be";
    const Outcome run = RunTrainer("--data-dir '" + (data.path / "blocker" / "data").string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // rfind with position 0 tests only the start of the text, so the reason that follows the
    // prefix is left open.
    EXPECT_EQ(run.err.rfind("truss-trainer: the save file cannot be written: ", 0), 0u) << run.err;
}

TEST(TrussTrainer, BadContentIsOneErrorLineBeforeAnythingRuns)
{
    const DataDir data("content");
    const std::filesystem::path content = data.path / "content";
    // The whole content tree is copied so that one scene can be broken without touching the
    // shipped files. The copy lies inside the data folder and is removed with it.
    std::filesystem::copy(TRUSS_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    // Overwrites the scene with JSON that breaks off inside an array, which cannot be parsed.
    std::ofstream((content / "scenes" / "Lesson.scene.json").string()) << "{\"objects\": [";
    const Outcome run = RunTrainer("--content '" + content.string() + "' " + data.Option());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("Lesson.scene.json"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(data.SaveFile())); // nothing ran, nothing was saved
}

TEST(TrussTrainer, ValidateStillChecksTheShippedLesson)
{
    // validate is a subcommand, and RunTrainer still puts its --data-dir option in front of it.
    const Outcome run =
        RunTrainer(std::string("validate '") + TRUSS_CONTENT_DIR + "/scenes/Lesson.scene.json'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Lesson.scene.json: ok"), std::string::npos);
}

TEST(HeadTrack, MalformedTextIsRefusedNamingTheLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The "t" in each message is the source name handed to Parse. Faults of a single line add its
    // number, while a track without samples has no line to name. 1e999 is well formed but
    // overflows a double, so it is refused as not finite.
    const std::vector<Case> cases = {
        {"", "t: the head track has no samples"},
        {"# only a comment\n\n", "t: the head track has no samples"},
        {"0 0 0 0\n", "t:1: expected five numbers"},
        {"0 0 0 0 1 7\n", "t:1: expected five numbers \"time qx qy qz qw\", got more"},
        {"0 0 0 0 1\n0 0 0 0 1\n", "t:2: times must increase"},
        {"-1 0 0 0 1\n", "t:1: the time must not be negative"},
        {"0 0 0 0 0\n", "t:1: the rotation must be a quaternion of non-zero length"},
        {"0 nan 0 0 1\n", "t:1: expected a finite number, got \"nan\""},
        {"0 1e999 0 0 1\n", "t:1: expected a finite number"},
        {"0 0.5x 0 0 1\n", "t:1: expected a finite number, got \"0.5x\""},
        // Decimal only: what a C library would read as hexadecimal is refused.
        {"0x1 0 0 0 1\n", "t:1: expected a finite number, got \"0x1\""},
        {"0 0 0 0 0x1p0\n", "t:1: expected a finite number, got \"0x1p0\""},
        {"0 0 0 0 1\n0X2 0 0 0 1\n", "t:2: expected a finite number, got \"0X2\""},
        // Control bytes are escaped and a long token is cut.
        {"0 \x1b[2J\x07 0 0 1\n", "t:1: expected a finite number, got \"\\x1B[2J\\x07\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        try
        {
            TrussTrainer::HeadTrack::Parse(c.text, "t");
            // Reached only when Parse did not throw. Without it, accepted bad text would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(HeadTrack, ALongBadTokenIsQuotedAsAShortExcerpt)
{
    // 10 * 1024 * 1024 is the 10485760 bytes named in the message. Quoting the token whole would
    // make the error line just as long.
    const std::string token = std::string(10 * 1024 * 1024, 'z');
    try
    {
        TrussTrainer::HeadTrack::Parse("0 0 0 0 " + token + "\n", "t");
        ADD_FAILURE() << "accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "t:1: expected a finite number, got \"" + std::string(40, 'z') + "...\" (10485760 bytes)");
    }
}

TEST(HeadTrack, AByteOrderMarkAndASignedNumberAreRead)
{
    // One text covers several variants: a byte order mark before the comment, Windows line ends, a
    // tab as separator, a leading plus sign, minus zero and an exponent.
    const TrussTrainer::HeadTrack track =
        TrussTrainer::HeadTrack::Parse("\xEF\xBB\xBF# track\r\n0 0 0 0 1\r\n+0.5\t-0 0 0 1e0\n", "t");
    ASSERT_EQ(track.GetSamples().size(), 2u);
    EXPECT_EQ(track.GetSamples()[1].time, 0.5);
    EXPECT_EQ(track.GetSamples()[1].rotation, Platform::IdentityRotation());
}

TEST(HeadTrack, SamplesInterpolateAlongTheShorterArcAndHoldAtTheEnds)
{
    // 0.707106781 is both the sine and the cosine of 45 degrees, so the second sample is a turn of
    // 90 degrees about the y axis. Half way in time must therefore give 45 degrees.
    const TrussTrainer::HeadTrack track =
        TrussTrainer::HeadTrack::Parse("0 0 0 0 1\n1 0 0.707106781 0 0.707106781\n", "t");
    EXPECT_LT(Platform::AngleBetween(track.Sample(0.5), Platform::FromEuler({0, 45, 0})), 0.01f);
    EXPECT_LT(Platform::AngleBetween(track.Sample(2.0), Platform::FromEuler({0, 90, 0})), 0.01f);
    // Equality without a tolerance: at a sample's own time no rounding from the interpolation may
    // show.
    EXPECT_EQ(track.Sample(1.0), track.GetSamples()[1].rotation); // exactly the sample at its time
    EXPECT_EQ(track.Sample(0.0), Platform::IdentityRotation());
}

TEST(HeadTrack, WrittenTextReadsBackExactly)
{
    TrussTrainer::HeadTrack track;
    track.Add(0.0, Platform::IdentityRotation());
    // 1/60 has no finite decimal form and the angles are uneven, so they come back equal only if
    // the text carries enough digits for each number.
    track.Add(1.0 / 60.0, Platform::FromEuler({-12.345f, 67.891f, 0.5f}));
    const TrussTrainer::HeadTrack back = TrussTrainer::HeadTrack::Parse(track.ToText(), "t");
    ASSERT_EQ(back.GetSamples().size(), 2u);
    EXPECT_EQ(back.GetSamples()[1].time, 1.0 / 60.0);
    EXPECT_EQ(back.GetSamples()[1].rotation, track.GetSamples()[1].rotation);
}

} // namespace

namespace
{

TEST(HeadTrack, TheRecordedTraineeTurnsAtAHumanSpeedAndEasesIn)
{
    const TrussTrainer::HeadTrack track = TrussTrainer::HeadTrack::Load(kTrack);
    const auto& samples = track.GetSamples();
    // A track that is too short could pass the speed checks without showing much movement. At 60
    // samples a second, 600 of them last ten seconds.
    ASSERT_GT(samples.size(), 600u);
    float fastest = 0.0f;
    for (std::size_t i = 1; i < samples.size(); ++i)
    {
        const double dt = samples[i].time - samples[i - 1].time;
        // Angle divided by time between neighbours: a turn of 2 within 1/60 second is a speed of
        // 120. dt cannot be 0, because loading refuses times that do not increase.
        fastest = std::max(fastest, Platform::AngleBetween(samples[i - 1].rotation, samples[i].rotation) /
                                        static_cast<float>(dt));
    }
    EXPECT_LE(fastest, 120.5f);
    EXPECT_GT(fastest, 60.0f); // it does turn briskly between targets
    // Starting from rest: the first turn's first frame is slow.
    std::size_t first = 1;
    // Skips the frames where the head is still, leaving first at the frame that ends the first
    // movement.
    while (first < samples.size() &&
           Platform::AngleBetween(samples[first - 1].rotation, samples[first].rotation) == 0.0f)
    {
        ++first;
    }
    // Without any turn the loop runs to the end, and the line below would read past the last
    // sample.
    ASSERT_LT(first, samples.size());
    // Multiplying by 60 turns the angle of one frame into a speed per second, taking frames of
    // 1/60 second. The limit of 10 allows about 0.17 in that first frame.
    EXPECT_LT(Platform::AngleBetween(samples[first - 1].rotation, samples[first].rotation) * 60.0f, 10.0f);
}

} // namespace
