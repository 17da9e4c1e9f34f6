#pragma once
// The platform log. Every line goes to the listeners of `OnLine`; the front end decides where
// lines are printed (the headless runner prints them, the debug console shows them).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Object.h"

namespace Platform
{

template <class... Args>
class EventHook;

enum class LogLevel : std::uint8_t
{
    Info,
    Warning,
    Error,
    Assert,
    Exception,
};

const char* LogLevelName(LogLevel level);

struct LogLine
{
    LogLevel level = LogLevel::Info;
    std::string_view text;
    Object* context = nullptr; // the object the line is about, if any
};

class Log
{
public:
    static void Info(std::string_view text, Object* context = nullptr)
    {
        Write(LogLevel::Info, text, context);
    }
    static void Warning(std::string_view text, Object* context = nullptr)
    {
        Write(LogLevel::Warning, text, context);
    }
    static void Error(std::string_view text, Object* context = nullptr)
    {
        Write(LogLevel::Error, text, context);
    }
    static void Assert(std::string_view text, Object* context = nullptr)
    {
        Write(LogLevel::Assert, text, context);
    }
    static void Exception(std::string_view text, Object* context = nullptr)
    {
        Write(LogLevel::Exception, text, context);
    }
    static void Write(LogLevel level, std::string_view text, Object* context = nullptr);

    // Raised for every logged line, in the order written. The hook belongs to platform/event
    // (include "platform/event/EventHook.h" to listen); it connects itself to Write the first
    // time it is asked for, so the log works, unheard, without it.
    static EventHook<const LogLine&>& OnLine();

private:
    // Where Write hands each line: set by OnLine, null while nobody has asked for the hook.
    using Sink = void (*)(const LogLine& line);
    static constinit inline Sink s_Sink = nullptr;
};

} // namespace Platform
