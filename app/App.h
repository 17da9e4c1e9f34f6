#pragma once
// The truss-trainer command line.

#include <iosfwd>
#include <string>
#include <vector>

namespace TrussTrainer
{

// Runs the command line; returns the process exit code.
int RunApp(int argc, char** argv);

// `truss-trainer validate FILE...`: checks scene and asset files. Asset files among them are
// loaded first, so that scenes may reference them, together with the shipped content's assets.
// Prints one line per file; stops at, and returns 1 for, the first bad file.
int Validate(const std::vector<std::string>& files, const std::string& contentDir, std::ostream& out,
             std::ostream& err);

struct LessonOptions
{
    std::string contentDir;
    std::string gazeFile;   // replay this head track instead of the built-in trainee
    std::string recordFile; // write the head track of the run here
    bool json = false;      // results as JSON instead of the board
    std::string dataDir;    // the persistent data folder (save file); empty: the user's data folder
    bool progress = false;  // show the streaming progress line (on a terminal)
    bool bootStats = false; // report the start-up's frames and wall time on `err`
    std::string boardPng;   // write a picture of the results board here after the run
};

// The main job: boots the application headless, counts the launch in the save file, runs the
// lesson with the built-in trainee or a recorded head track and prints the results board and
// the scores. Returns 0, or 1 after one error line on `err` (a save file that cannot be written
// included). Warnings of the start-up (an unreadable save file) are lines on `err`; the run goes on.
int RunLesson(const LessonOptions& options, std::ostream& out, std::ostream& err);

// Registers every reflected type of the application.
void RegisterAllTypes();

} // namespace TrussTrainer
