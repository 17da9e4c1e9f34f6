#pragma once
// Pictures of a run without a display: `truss-trainer render` (frames at chosen lesson times)
// and the results board after a run (`--board-png`). Both draw with the renderer in a headless
// GL ES context; the lesson itself runs exactly as in a headless run, so its results do not
// depend on whether pictures are taken.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace TrussTrainer
{

class LessonRunner;

struct PictureSize
{
    std::int32_t width = 960;
    std::int32_t height = 540;
};

// "WxH" (for example "1280x720"), each side 16..8192. Throws std::invalid_argument naming the text.
PictureSize ParsePictureSize(const std::string& text);

struct RenderOptions
{
    std::string contentDir;
    std::string dataDir;  // the persistent data folder; empty: the user's data folder
    std::string gazeFile; // replay this head track instead of the built-in trainee
    double at = -1.0;     // one picture of the frame at this lesson time (seconds)...
    double every = 0.0;   // ...or one every this many seconds, from 0 to the end of the run
    std::string out;      // the PNG file (`at`) or the folder of numbered files (`every`)
    PictureSize size;
    bool stereo = false; // both eyes side by side, as the viewer shows them
};

// The file name of picture `index` of a sequence: "frame-0000.png", "frame-0001.png", ...
std::string SequenceFileName(std::size_t index);

// `truss-trainer render`: runs the lesson and writes the pictures. Returns 0, or 1 after one
// error line on `err`.
int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

// Draws the results board of the runner's lesson after its run, every page side by side, into a
// PNG file; the head is moved in front of the board and the board left on its last page. Needs
// a current GL ES 3 context (a HeadlessContext). Throws std::runtime_error naming the file or
// what failed.
void WriteBoardPicture(LessonRunner& runner, const std::string& contentDir, const std::string& file);

} // namespace TrussTrainer
