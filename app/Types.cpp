#include "app/App.h"
#include "framework/streaming/StreamingTypes.h"
#include "platform/PlatformTypes.h"

namespace TrussTrainer
{

// One registration call per subsystem, in dependency order.
void RegisterAllTypes()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    Platform::RegisterPlatformTypes();
    Corvane::RegisterStreamingTypes();
}

} // namespace TrussTrainer
