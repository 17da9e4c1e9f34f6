/*
 * Sends lines to the debug console and checks three results: the calls that reach the receivers,
 * the entries written to the console log, and the history of typed lines. A line is split into a
 * name and a value, the form of the value picks a channel, and matching records of the enabled
 * receivers on that channel fire. The command names, the history and its cursor are static members
 * of the console class and can outlive a test, so several checks compare with a count taken
 * beforehand. Two tests run receivers without making a console, since registering and dispatching
 * use only that static state.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "framework/debug/CommandLine.h"

using namespace ConsoleTest;
using Corvane::DebugConsole::CommandNamesMatch;
using Corvane::DebugConsole::ParseConsoleFloat;
using Corvane::DebugConsole::ParseConsoleInt;
using Platform::KeyCode;

namespace
{

// The console class by its full name: other sources of a unity batch may bring the namespace of
// the same name into scope.
using Console = Corvane::DebugConsole::DebugConsole;

using Type = DebugConsoleCommandType;
// One name is declared on all five channels, so whichever channel a line picks has a listener, and
// the recorded call shows which one it was.
const std::vector<std::pair<std::string, Type>> kEveryChannel = {{"cmd", Type::Int},
                                                                 {"cmd", Type::Float},
                                                                 {"cmd", Type::Bool},
                                                                 {"cmd", Type::String},
                                                                 {"cmd", Type::Command}};

class DebugConsoleCommandTest : public ConsoleFixture
{
};

// The value is tried as an int, then a float, then a bool, and is otherwise passed on as a string;
// a line with no separator goes to the command channel. So 5 is an int, 5.0 a float, and
// 99999999999 is too large for 32 bits and becomes the float 1e+11.
TEST_F(DebugConsoleCommandTest, TypedLinesReachTheirChannelWithTheirValue)
{
    MakeConsole();
    Start();
    Delivered delivered;
    MakeReceiver(kEveryChannel, delivered);

    struct Case
    {
        std::string line;
        std::vector<std::string> calls;
        // Written as kind, colon, text; the text repeats the value as typed ('5.0'), while the
        // call carries the parsed one (5).
        std::string logged;
    };
    const std::string unknown = "error:Command not recognised or unavailable in current scene ";
    // Only the first separator splits the line, so cmd=a=b has the value a=b. A trailing space or
    // equals sign gives an empty string value, which is not the same as the bare command. A
    // leading space ends the name at once, hence the empty name in the error for ' cmd'. CMD fails
    // because the lookup of registered names is case-sensitive and only cmd is registered.
    const Case cases[] = {
        {"cmd 5", {"int:5"}, "command:(int) Executing Command 'cmd' with a value of '5'"},
        {"cmd=5", {"int:5"}, "command:(int) Executing Command 'cmd' with a value of '5'"},
        {"cmd = 5", {"int:5"}, "command:(int) Executing Command 'cmd' with a value of '5'"},
        {"cmd -12", {"int:-12"}, "command:(int) Executing Command 'cmd' with a value of '-12'"},
        {"cmd 5.0", {"float:5"}, "command:(float) Executing Command 'cmd' with a value of '5.0'"},
        {"cmd 99999999999",
         {"float:1e+11"},
         "command:(float) Executing Command 'cmd' with a value of '99999999999'"},
        {"cmd 1,000.5",
         {"float:1000.5"},
         "command:(float) Executing Command 'cmd' with a value of '1,000.5'"},
        {"cmd TRUE", {"bool:true"}, "command:(bool) Executing Command 'cmd' with a value of 'TRUE'"},
        {"cmd yes", {"string:yes"}, "command:(string) Executing Command 'cmd' with a value of 'yes'"},
        {"cmd two words",
         {"string:two words"},
         "command:(string) Executing Command 'cmd' with a value of 'two words'"},
        {"cmd=a=b", {"string:a=b"}, "command:(string) Executing Command 'cmd' with a value of 'a=b'"},
        {"cmd ", {"string:"}, "command:(string) Executing Command 'cmd' with a value of ''"},
        {"cmd=", {"string:"}, "command:(string) Executing Command 'cmd' with a value of ''"},
        {"cmd", {"command"}, "command:(command) Executing Command 'cmd'"},
        {" cmd", {}, unknown + "''"},
        {"CMD", {}, unknown + "'CMD'"},
        {"nope 3", {}, unknown + "'nope'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("line '" + c.line + "'");
        // The receiver lives through the whole table, so calls from the previous line must be
        // dropped first.
        delivered.calls.clear();
        const std::size_t before = NewLogEntries().size();
        Console::CheckCommand(c.line);
        EXPECT_EQ(delivered.calls, c.calls);
        const auto entries = NewLogEntries();
        // Exactly one entry is due for each line, recognised or not; the assertion also guards the
        // call to back() below.
        ASSERT_EQ(entries.size(), before + 1);
        EXPECT_EQ(entries.back(), c.logged);
        // Every line goes into the history as typed, and the cursor stands past it.
        const auto& history = Console::s_PreviouslyExecutedCommands;
        EXPECT_EQ(history[history.Size() - 1], c.line);
        EXPECT_EQ(Console::s_CommandIndex, static_cast<std::int32_t>(history.Size()));
    }
}

TEST_F(DebugConsoleCommandTest, ValueParsingEdges)
{
    // Surrounding spaces and a plus sign are accepted.
    EXPECT_EQ(ParseConsoleInt(" +7 "), 7);
    EXPECT_EQ(ParseConsoleInt("2147483647"), 2147483647);
    EXPECT_EQ(ParseConsoleInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
    // One above the largest 32-bit value is refused rather than wrapped, which is what lets such
    // numbers fall through to the float channel.
    EXPECT_FALSE(ParseConsoleInt("2147483648"));
    EXPECT_FALSE(ParseConsoleInt("5.0"));
    EXPECT_FALSE(ParseConsoleInt(""));
    EXPECT_FALSE(ParseConsoleInt("-"));
    EXPECT_EQ(ParseConsoleFloat("1e3"), 1000.0f);
    EXPECT_EQ(ParseConsoleFloat(".5"), 0.5f);
    EXPECT_EQ(ParseConsoleFloat("-Infinity"), -std::numeric_limits<float>::infinity());
    // Unlike integers, floats out of range still parse: too large gives infinity, too small gives
    // zero.
    EXPECT_EQ(ParseConsoleFloat("1e999"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ParseConsoleFloat("1e-999"), 0.0f);
    EXPECT_FALSE(ParseConsoleFloat("e5"));
    EXPECT_FALSE(ParseConsoleFloat("1e"));
    // A comma is accepted inside a number, as in 1,000.5 above, but not ahead of its first digit.
    EXPECT_FALSE(ParseConsoleFloat(",5"));
    EXPECT_FALSE(ParseConsoleFloat("1.2.3"));
    EXPECT_FALSE(ParseConsoleFloat("0x10"));
    EXPECT_TRUE(CommandNamesMatch("Stereo", "sTEREO"));
    // These are the UTF-8 bytes of accented letters, so ignoring case has to work beyond ASCII.
    EXPECT_TRUE(CommandNamesMatch("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89")); // Été, éTÉ
    EXPECT_FALSE(CommandNamesMatch("cmd", "cmd2"));
}

TEST_F(DebugConsoleCommandTest, RecordsFireOnlyOnTheirDeclaredChannelAndCompareWithoutCase)
{
    MakeConsole();
    Start();
    Delivered floats;
    MakeReceiver({{"cmd", Type::Float}}, floats, "Floats");
    Console::CheckCommand("cmd 5");
    EXPECT_TRUE(floats.calls.empty()); // 5 is an integer: the int channel, where no record listens
    // The name is registered, so the line is logged as executed even though no record took the
    // value.
    EXPECT_EQ(NewLogEntries().back(), "command:(int) Executing Command 'cmd' with a value of '5'");
    Console::CheckCommand("cmd 5.0");
    EXPECT_EQ(floats.calls, std::vector<std::string>{"float:5"});

    // One receiver registers CMD and another cmd: the line CMD fires both, in enabling order.
    Delivered upper;
    Delivered lower;
    MakeReceiver({{"CMD", Type::Command}}, upper, "Upper");
    MakeReceiver({{"cmd", Type::Command}, {"Cmd", Type::Command}}, lower, "Lower");
    // The exact name CMD is registered by the first receiver, so the lookup succeeds; the records
    // are then compared without case, which is how the second receiver's two records fire as well.
    Console::CheckCommand("CMD");
    EXPECT_EQ(upper.calls, std::vector<std::string>{"command"});
    EXPECT_EQ(lower.calls, (std::vector<std::string>{"command", "command"}));
}

TEST_F(DebugConsoleCommandTest, ReceiversRegisterAndWithdrawOneEntryEach)
{
    // Counts equal names, because the list keeps one entry for each registration instead of
    // merging duplicates.
    const auto count = []
    {
        return std::count(Console::s_AvailableCommands.begin(), Console::s_AvailableCommands.end(),
                          std::string("dup"));
    };
    const auto before = count();
    Delivered a;
    Delivered b;
    DebugCommandReceiver* first = MakeReceiver({{"dup", Type::Command}}, a, "A");
    MakeReceiver({{"dup", Type::Command}}, b, "B");
    EXPECT_EQ(count(), before + 2);
    // Only one of the two equal entries may go; removing both would make the command unknown while
    // B still listens for it.
    first->SetEnabled(false);
    EXPECT_EQ(count(), before + 1);
    Console::CheckCommand("dup");
    EXPECT_TRUE(a.calls.empty()); // its handlers were withdrawn with its names
    EXPECT_EQ(b.calls, std::vector<std::string>{"command"});

    // Empty names are never registered, and withdrawing an absent name changes nothing.
    const auto size = Console::s_AvailableCommands.size();
    Console::RegisterCommand("");
    Console::UnRegisterCommand("never registered");
    EXPECT_EQ(Console::s_AvailableCommands.size(), size);
}

TEST_F(DebugConsoleCommandTest, AReceiverDisabledByItsOwnCommandStillFinishesThatLine)
{
    Delivered delivered;
    DebugCommandReceiver* receiver =
        MakeReceiver({{"off", Type::Command}, {"off", Type::Command}}, delivered);
    std::function<void()> disable = [&] { receiver->SetEnabled(false); };
    // Hooked to the first of two records, so the receiver is switched off before the second has
    // fired. The dispatch must still reach the second, giving two calls for the one line. The
    // delegate is given the address of the local function object, which has to stay alive while
    // the line is handled.
    receiver->m_Commands[0].m_CommandEvent.AddListener(Platform::Delegate<>::Functor(&disable));
    Console::CheckCommand("off");
    EXPECT_EQ(delivered.calls, (std::vector<std::string>{"command", "command"}));
    // By now the name is withdrawn, so the call count stays at two and the line is reported as
    // unknown.
    Console::CheckCommand("off");
    EXPECT_EQ(delivered.calls.size(), 2u);
    EXPECT_EQ(NewLogEntries().back(), "error:Command not recognised or unavailable in current scene 'off'");
}

TEST_F(DebugConsoleCommandTest, HistoryWalksWithTheArrowsAndIsBounded)
{
    MakeConsole();
    Start();
    Tap(KeyCode::BackQuote);
    ASSERT_TRUE(console->m_IsPanelOpen);
    ASSERT_TRUE(panel->IsActiveSelf());
    EXPECT_TRUE(console->m_IsInputFieldSelected); // opening focuses the command line

    // Lines from earlier tests may already be here, so the expected size is relative and capped at
    // the limit.
    const std::size_t first = Console::s_PreviouslyExecutedCommands.Size();
    console->OnInputSubmitted("alpha");
    console->OnInputSubmitted("beta");
    console->OnInputSubmitted(""); // ignored, not recorded
    EXPECT_EQ(Console::s_PreviouslyExecutedCommands.Size(), std::min(first + 2, Console::kHistoryLimit));

    // The cursor starts one past the newest line. Up moves it to beta, then alpha; Down returns to
    // beta, then to the empty position past the end, where a further Down leaves it.
    Tap(KeyCode::UpArrow);
    EXPECT_EQ(console->GetInputText(), "beta");
    Tap(KeyCode::UpArrow);
    EXPECT_EQ(console->GetInputText(), "alpha");
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(console->GetInputText(), "beta");
    Tap(KeyCode::DownArrow); // past the newest: empty
    EXPECT_EQ(console->GetInputText(), "");
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(Console::s_CommandIndex,
              static_cast<std::int32_t>(Console::s_PreviouslyExecutedCommands.Size()));

    // Up past the oldest keeps showing the oldest; the history keeps only its newest lines.
    for (std::size_t i = 0; i < Console::kHistoryLimit + 5; ++i)
    {
        Console::CheckCommand("line " + std::to_string(i));
    }
    EXPECT_EQ(Console::s_PreviouslyExecutedCommands.Size(), Console::kHistoryLimit);
    EXPECT_EQ(Console::s_PreviouslyExecutedCommands[0], "line 5");
    // Placing the cursor by hand saves walking the whole history: the first Up reaches index 0 and
    // the second must stay there.
    Console::s_CommandIndex = 1;
    Tap(KeyCode::UpArrow);
    Tap(KeyCode::UpArrow);
    EXPECT_EQ(Console::s_CommandIndex, 0);
    EXPECT_EQ(console->GetInputText(), "line 5");

    // Escape empties the line; closing discards a half-typed line.
    console->SetInputText("half typed");
    Tap(KeyCode::Escape);
    EXPECT_EQ(console->GetInputText(), "");
    console->SetInputText("half typed");
    Tap(KeyCode::BackQuote);
    EXPECT_FALSE(panel->IsActiveSelf());
    EXPECT_EQ(console->GetInputText(), "");
    // Closed, the arrows do nothing.
    Tap(KeyCode::UpArrow);
    EXPECT_EQ(console->GetInputText(), "");
}

} // namespace
