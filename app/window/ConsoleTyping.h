#pragma once
// The desktop window's physical keyboard and the debug console: while the console's panel is
// open, typed text goes to its command line, Backspace takes the last character off, Return
// submits the line, and the arrow keys belong to the history instead of turning the head.

#include <string_view>

namespace TrussTrainer
{

class ConsoleTyping
{
public:
    // The current console is open.
    static bool IsConsoleOpen();
    // Text the window's keyboard produced (UTF-8); false when no open console took it.
    static bool Type(std::string_view text);
    // Return and Backspace; false when no open console took the key.
    static bool Submit();
    static bool Backspace();
};

} // namespace TrussTrainer
