/*
 * Turns the command line into exactly one job and its exit code. RunApp binds every option to
 * local structs, parses, then tries the subcommands in a fixed order and falls through to the
 * lesson when none was named. RunLesson checks its inputs, boots a LessonRunner, lets either a
 * replayed track or the built-in trainee drive the head, and prints the results last. Validate
 * checks files against a World of its own and never starts the lesson. Failures that these
 * functions catch end as one line on the error stream and a non-zero code.
 */
#include "app/App.h"

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "app/CollectorOptions.h"
#include "app/ContentCheck.h"
#include "app/HeadTrack.h"
#include "app/InspectCommand.h"
#include "app/LaunchCount.h"
#include "app/LessonRunner.h"
#include "app/Pictures.h"
#include "app/ReportCommand.h"
#include "app/ServeCommand.h"
#include "app/Trainee.h"
#include "app/window/DesktopWindow.h"
#include "platform/io/Files.h"
#include "platform/reflect/JsonText.h"
#include "platform/reflect/Schema.h"
#include "platform/render/HeadlessContext.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace TrussTrainer
{

int RunLesson(const LessonOptions& options, std::ostream& out, std::ostream& err)
{
    try
    {
        // Everything that can be refused is read and checked before the lesson starts.
        if (!options.recordFile.empty())
        {
            // Made absolute first because a bare file name has an empty parent path: "run.txt"
            // started in /home/work becomes /home/work/run.txt, whose parent /home/work can be
            // tested.
            const std::filesystem::path folder =
                std::filesystem::absolute(std::filesystem::path(options.recordFile)).parent_path();
            // With the error_code overload a folder that cannot be queried counts as "not a
            // folder" and gets the message below, instead of a filesystem_error with different
            // wording.
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec))
            {
                throw std::runtime_error(options.recordFile + ": cannot write the head track: no folder " +
                                         folder.string());
            }
        }
        // Stays empty when no gaze file is given, which later selects the built-in trainee.
        // Loading here lets a malformed track fail before the start-up and before the launch is
        // counted.
        std::optional<HeadTrack> track;
        if (!options.gazeFile.empty())
        {
            track = HeadTrack::Load(options.gazeFile);
        }
        if (!options.dataDir.empty())
        {
            // Has to come before Start and RecordLaunch, because the save file lives in this
            // folder.
            Platform::Files::SetPersistentDataPath(options.dataDir);
        }
        LessonRunner runner(options.contentDir);
        // Both outputs are connected before Start, so that warnings and progress of the start-up
        // itself already reach them.
        runner.SetDiagnosticOutput(LessonRunner::WriteTo(err));
        if (options.progress)
        {
            runner.SetProgressOutput(LessonRunner::WriteTo(out));
        }
        runner.Start();
        // Reached only when Start returned without throwing, so a failed start-up is not counted
        // as a launch.
        RecordLaunch();
        if (options.bootStats)
        {
            const BootStats& stats = runner.GetBootStats();
            // The stats are in seconds: 0.01234 s is printed as 12.3 ms.
            err << "boot: " << stats.frames << " frames, " << std::fixed << std::setprecision(1)
                << stats.totalSeconds * 1000.0 << " ms to the lesson (content check "
                << stats.checkSeconds * 1000.0 << " ms)\n";
        }
        // Filled only if its address is passed to Run; a null pointer there means that no head
        // track is recorded.
        HeadTrack recorded;
        LessonResults results;
        if (track)
        {
            HeadTrackPlayer player(*track);
            results = runner.Run(player, options.recordFile.empty() ? nullptr : &recorded);
        }
        else
        {
            // Can only be built after Start, since it takes the scene and the head of the running
            // lesson.
            Trainee trainee(runner.GetScene(), runner.GetHead(), Trainee::StandardPlan());
            results = runner.Run(trainee, options.recordFile.empty() ? nullptr : &recorded);
        }
        if (!options.recordFile.empty())
        {
            // Saved before the results are printed: if writing fails, the exception leads to exit
            // code 1 and no results appear on `out`.
            recorded.Save(options.recordFile);
        }
        if (!options.boardPng.empty())
        {
            // The drawing below needs this context, so it is a named local that lives until the
            // picture has been written.
            Platform::HeadlessContext context;
            WriteBoardPicture(runner, options.contentDir, options.boardPng);
        }
        out << (options.json ? FormatJson(results) : FormatBoard(results));
        return 0;
    }
    catch (const std::exception& e)
    {
        err << "truss-trainer: " << e.what() << "\n";
        return 1;
    }
}

// Works in passes whose order matters: read all files and sort them by kind, load the shipped
// assets, check and add the listed assets, then check the scenes. Scenes may therefore come before
// their assets on the command line. A file that cannot be read ends the run before any "ok" is
// printed.
int Validate(const std::vector<std::string>& files, const std::string& contentDir, std::ostream& out,
             std::ostream& err)
{
    RegisterAllTypes();
    Platform::World world;
    std::vector<std::pair<std::string, Platform::Json>> scenes;
    std::vector<std::pair<std::string, Platform::Json>> assets;
    for (const std::string& file : files)
    {
        try
        {
            Platform::Json document = Platform::SceneLoader::ReadJsonFile(file);
            // The kind is taken from the parsed document, so asset and scene files can be mixed
            // freely in the list.
            if (Platform::SceneLoader::KindOf(document, file) == Platform::SceneLoader::FileKind::Assets)
            {
                assets.emplace_back(file, std::move(document));
            }
            else
            {
                scenes.emplace_back(file, std::move(document));
            }
        }
        catch (const Platform::LoadError& e)
        {
            err << e.what() << "\n";
            return 1;
        }
    }
    // The shipped assets that are not being checked themselves, so that scenes can name them.
    for (const std::string& file : ContentAssetFiles(contentDir))
    {
        // Compares the files themselves, not their spelling: "assets/a.json" and "./assets/a.json"
        // are the same file. A path that cannot be compared counts as different. Without this test
        // a listed shipped file would be loaded here and then added a second time below.
        const bool checked = std::any_of(assets.begin(), assets.end(),
                                         [&](const auto& a)
                                         {
                                             std::error_code ec;
                                             return std::filesystem::equivalent(a.first, file, ec);
                                         });
        if (!checked)
        {
            try
            {
                world.Assets().LoadFile(file);
            }
            catch (const Platform::LoadError&)
            {
                // A broken shipped asset file is reported when it is checked itself.
            }
        }
    }
    for (const auto& [file, document] : assets)
    {
        try
        {
            // Prepared against the shipped assets and those of the files listed earlier, because
            // each file's assets are added before the next file is looked at. Among asset files
            // the order on the command line therefore counts.
            Platform::PreparedAssets prepared =
                Platform::SceneLoader::PrepareAssets(world.Assets(), document, file);
            for (auto& [id, asset] : prepared.assets)
            {
                world.Assets().Add(id, std::move(asset));
            }
            out << file << ": ok\n";
        }
        catch (const std::exception& e)
        {
            err << e.what() << "\n";
            return 1;
        }
    }
    for (const auto& [file, document] : scenes)
    {
        try
        {
            // Only the check is wanted: the prepared scene is dropped at the end of the block.
            Platform::PreparedScene prepared = Platform::SceneLoader::Prepare(world, document, file);
            out << file << ": ok\n";
        }
        catch (const std::exception& e)
        {
            err << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}

// The options are bound by reference to locals of this function, so each of those locals must be
// declared before parse and stay alive through it. After parsing, the first matching subcommand
// returns its own exit code.
int RunApp(int argc, char** argv)
{
    CLI::App app{"truss-trainer: roof truss placement training, run headless"};
    // At most one subcommand; with none, control reaches RunLesson at the end.
    app.require_subcommand(0, 1);
    // One line per error: what was wrong with the command line.
    app.failure_message([](const CLI::App*, const CLI::Error& e)
                        { return "truss-trainer: " + std::string(e.what()) + "\n"; });
    // The built-in folder stays in place unless --content overwrites it during parsing.
    std::string contentDir = TRUSS_CONTENT_DIR;
    app.add_option("--content", contentDir, "Folder of the application's content")
        ->check(CLI::ExistingDirectory);

    LessonOptions lesson;
    app.add_option("--gaze", lesson.gazeFile, "Replay a recorded head track (docs/head-track.md)");
    app.add_option("--record-gaze", lesson.recordFile, "Write the head track of this run to FILE");
    app.add_flag("--json", lesson.json, "Print the results as JSON");
    app.add_option("--data-dir", lesson.dataDir,
                   "Folder of the save file (default: " + Platform::Files::GetPersistentDataPath() + ")");
    CollectorOptions collector;
    AddCollectorOptions(app, collector);
    // Diagnostics: the start-up's frames and wall time, on stderr.
    app.add_flag("--boot-stats", lesson.bootStats)->group("");

    std::vector<std::string> files;
    CLI::App* validate = app.add_subcommand("validate", "Check scene and asset files");
    validate->add_option("files", files, "Scene and asset files")->required();
    app.add_option("--board-png", lesson.boardPng,
                   "Write a picture of the results board to FILE after the run");

    RenderOptions render;
    // Kept as text during parsing and converted afterwards, so that an absent --size leaves the
    // default in RenderOptions untouched.
    std::string renderSize;
    CLI::App* renderCommand = app.add_subcommand(
        "render", "Write pictures of the run (the built-in trainee or --gaze) without a display");
    renderCommand->add_option("--at", render.at, "Lesson time of the picture, in seconds")
        ->check(CLI::NonNegativeNumber);
    renderCommand
        ->add_option("--every", render.every, "A numbered picture every SECONDS, into the folder --out")
        ->check(CLI::PositiveNumber);
    renderCommand->add_option("--out", render.out, "The PNG file (--at) or folder (--every)")->required();
    renderCommand->add_option("--size", renderSize, "Picture size WxH (default 960x540)");
    renderCommand->add_flag("--stereo", render.stereo, "Both eyes side by side, as in the viewer");
    renderCommand->add_option("--gaze", render.gazeFile, "Replay a recorded head track");
    renderCommand->add_option("--data-dir", render.dataDir, "Folder of the save file");

    WindowOptions window;
    std::string windowSize;
    CLI::App* windowCommand = app.add_subcommand("window", "Run the lesson in a desktop window");
    windowCommand->add_option("--size", windowSize, "Window size WxH (default 1280x720)");
    windowCommand->add_flag("--stereo", window.stereo, "Start in the stereo view (F5 toggles it)");
    windowCommand->add_option("--data-dir", window.dataDir, "Folder of the save file");
    // For tests: quit after N frames, press the screenshot key (or the fly camera's) on frame K,
    // resize on frame 10, type a console line.
    windowCommand->add_option("--frames", window.frames)->group("")->check(CLI::PositiveNumber);
    windowCommand->add_option("--screenshot-at", window.screenshotAt)
        ->group("")
        ->check(CLI::NonNegativeNumber);
    windowCommand->add_option("--fly-camera-at", window.flyCameraAt)
        ->group("")
        ->check(CLI::NonNegativeNumber);
    std::string windowResize;
    windowCommand->add_option("--resize", windowResize)->group("");
    windowCommand->add_option("--type-console", window.consoleLine)->group("");

    CLI::App* schema =
        app.add_subcommand("schema", "Print a JSON Schema of scene and asset files, for editors");
    // These three receive `app` before parse, so that it knows their subcommands, and are asked
    // after it whether theirs was chosen.
    const ServeCommand serve(app);
    const InspectCommand inspect(app);
    const ReportCommand report(app);

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        // Asking for help also arrives here as a ParseError; exit prints the fitting text and
        // returns the code, which is 0 for help.
        return app.exit(e);
    }
    if (validate->parsed())
    {
        return Validate(files, contentDir, std::cout, std::cerr);
    }
    if (report.Parsed())
    {
        return report.Run(std::cout, std::cerr);
    }
    if (serve.Parsed())
    {
        return serve.Run(std::cout, std::cerr);
    }
    if (inspect.Parsed())
    {
        return inspect.Run(std::cout, std::cerr);
    }
    // A named object, since its destructor takes the collector override back: it has to last until
    // this function returns. Validate, report, serve and inspect have returned by now, so
    // --collector does not affect them.
    const CollectorRun collectorRun(collector, std::cerr);
    // A std::invalid_argument thrown while a size is converted or while the command runs is
    // reported in the same one-line form as a parse error.
    try
    {
        if (renderCommand->parsed())
        {
            render.contentDir = contentDir;
            // The subcommand's own --data-dir wins over the general one: `--data-dir a render
            // --data-dir b` uses b, `--data-dir a render` uses a. With neither, it stays empty.
            render.dataDir = render.dataDir.empty() ? lesson.dataDir : render.dataDir;
            render.size = renderSize.empty() ? render.size : ParsePictureSize(renderSize);
            return RunRender(render, std::cout, std::cerr);
        }
        if (windowCommand->parsed())
        {
            window.contentDir = contentDir;
            window.dataDir = window.dataDir.empty() ? lesson.dataDir : window.dataDir;
            window.size = windowSize.empty() ? window.size : ParsePictureSize(windowSize);
            if (!windowResize.empty())
            {
                window.resizeTo = ParsePictureSize(windowResize);
            }
            return RunWindow(window, std::cout, std::cerr);
        }
    }
    catch (const std::invalid_argument& e)
    {
        std::cerr << "truss-trainer: " << e.what() << "\n";
        return 1;
    }
    if (schema->parsed())
    {
        // MakeFileSchema takes no arguments, so the application's types have to be registered
        // before it is called.
        RegisterAllTypes();
        std::cout << Platform::WriteJsonText(Platform::MakeFileSchema(), 2) << "\n";
        return 0;
    }
    lesson.contentDir = contentDir;
    // Progress is shown only when standard output is a terminal, so results piped into a file or
    // another program, such as those of --json, are not mixed with it.
    lesson.progress = ::isatty(STDOUT_FILENO) == 1;
    return RunLesson(lesson, std::cout, std::cerr);
}

} // namespace TrussTrainer
