#include "app/App.h"
#include "framework/debug/DebugTypes.h"
#include "framework/io/IOTypes.h"
#include "framework/library/LibraryTypes.h"
#include "framework/ui/UITypes.h"
#include "lesson/LessonTypes.h"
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
    Corvane::RegisterDebugTypes();
    Corvane::IO::RegisterIOTypes();
    Corvane::UI::RegisterUITypes();
    Corvane::RegisterLibraryTypes();
    RegisterLessonTypes();
}

} // namespace TrussTrainer
