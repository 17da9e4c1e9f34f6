/*
 * Edits the debug console's command line from outside: each edit reads the whole text, changes its
 * end and writes it back. Nothing is kept between calls, so each one looks the console up again.
 */
#include "app/window/ConsoleTyping.h"

#include <string>

#include "framework/debug/DebugConsole.h"

namespace TrussTrainer
{

namespace
{

// Null unless the console exists, is active and enabled, and has its panel open.
Corvane::DebugConsole::DebugConsole* OpenConsole()
{
    Corvane::DebugConsole::DebugConsole* console = Corvane::DebugConsole::DebugConsole::s_Instance.Get();
    return console && console->IsActiveAndEnabled() && console->m_IsPanelOpen ? console : nullptr;
}

} // namespace

bool ConsoleTyping::IsConsoleOpen()
{
    return OpenConsole() != nullptr;
}

bool ConsoleTyping::Type(std::string_view text)
{
    Corvane::DebugConsole::DebugConsole* console = OpenConsole();
    if (!console)
    {
        return false;
    }
    std::string line = console->GetInputText();
    for (const char c : text)
    {
        // The key that opens and closes the console is not part of a command.
        if (c != '`')
        {
            line.push_back(c);
        }
    }
    console->SetInputText(line);
    // Text of back-quotes alone leaves the line as it was but still counts as taken.
    return true;
}

bool ConsoleTyping::Submit()
{
    Corvane::DebugConsole::DebugConsole* console = OpenConsole();
    if (!console)
    {
        return false;
    }
    console->OnInputSubmitted(console->GetInputText());
    return true;
}

bool ConsoleTyping::Backspace()
{
    Corvane::DebugConsole::DebugConsole* console = OpenConsole();
    if (!console)
    {
        return false;
    }
    std::string line = console->GetInputText();
    // Back over continuation bytes to the start of the last character.
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xc0) == 0x80)
    {
        line.pop_back();
    }
    if (!line.empty())
    {
        // The lead or single byte: for "é" (C3 A9) the loop took A9 and this takes C3.
        line.pop_back();
    }
    console->SetInputText(line);
    return true;
}

} // namespace TrussTrainer
