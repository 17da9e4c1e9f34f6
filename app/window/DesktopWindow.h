#pragma once
// `truss-trainer window`: the lesson in a desktop window (SDL2 with a GL ES 3 context).
//
// Dragging with the left mouse button or the arrow keys turn the head; dwell selection is the
// viewer's (the gaze is the centre of the view). Escape is the viewer's back key and quits.
// F3 switches the debug fly camera on and off (the mouse turns it, W / A / S / D move it level;
// off again, the view returns to where it was), F5 toggles the stereo view, F12 takes a screenshot through
// the lesson's screenshotter (into the picture folder's album "Truss"). The back-quote key opens the debug
// console, which then takes the keyboard: typed text goes to its command line, Return runs it. The window
// can be resized; the title shows the frame rate. The start-up is shown as it runs; frames are paced to 60
// per second, and the lesson advances by the time each frame really took (at most 0.1 s).

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/Pictures.h"

namespace TrussTrainer
{

struct WindowOptions
{
    std::string contentDir;
    std::string dataDir; // the persistent data folder; empty: the user's data folder
    PictureSize size{1280, 720};
    bool stereo = false;
    std::int64_t frames = 0;             // quit after this many lesson frames; 0: when closed
    std::int64_t screenshotAt = -1;      // press the screenshot key on this lesson frame; -1: never
    std::int64_t flyCameraAt = -1;       // press the fly camera's key on this lesson frame; -1: never
    std::optional<PictureSize> resizeTo; // resize the window to this on lesson frame 10 (tests)
    std::string consoleLine;             // open the debug console on lesson frame 20 and type this (tests)
};

// Opens the window and runs the lesson until the window is closed, the back key quits or
// `frames` have run. Returns 0, or 1 after one error line on `err` (no display, no GL ES 3).
int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err);

} // namespace TrussTrainer
