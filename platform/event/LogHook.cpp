// The log's hook: the platform log (platform/core) knows nothing of hooks; the hook connects
// itself to the log the first time anyone asks for it.

#include "platform/core/Log.h"
#include "platform/event/EventHook.h"

namespace Platform
{

EventHook<const LogLine&>& Log::OnLine()
{
    static EventHook<const LogLine&> hook;
    static const bool connected = []
    {
        s_Sink = [](const LogLine& line) { hook.Invoke(line); };
        return true;
    }();
    static_cast<void>(connected);
    return hook;
}

} // namespace Platform
