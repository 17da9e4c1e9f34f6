#include "app/App.h"
#include "framework/core/CoreTypes.h"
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
    Corvane::RegisterCoreTypes();
}

} // namespace TrussTrainer
