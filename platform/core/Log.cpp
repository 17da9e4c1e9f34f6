/*
 * Names log levels and passes each written line synchronously to the sink, dropping it when none
 * is set.
 */
#include "platform/core/Log.h"

namespace Platform
{

const char* LogLevelName(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return "Info";
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    case LogLevel::Assert:
        return "Assert";
    case LogLevel::Exception:
        return "Exception";
    }
    // Reached only by values outside the enumerators.
    return "Info";
}

void Log::Write(LogLevel level, std::string_view text, Object* context)
{
    if (s_Sink != nullptr)
    {
        // The text is a view, not a copy.
        s_Sink(LogLine{level, text, context});
    }
}

} // namespace Platform
