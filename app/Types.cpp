#include "app/App.h"
#include "framework/core/CoreTypes.h"
#include "framework/debug/DebugTypes.h"
#include "framework/fade/FadeTypes.h"
#include "framework/io/IOTypes.h"
#include "framework/io/SaveTypes.h"
#include "framework/library/LibraryTypes.h"
#include "framework/streaming/StreamingTypes.h"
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
    Corvane::RegisterCoreTypes();
    Corvane::RegisterDebugTypes();
    Corvane::IO::RegisterIOTypes();
    Corvane::IO::RegisterSaveTypes();
    Corvane::UI::RegisterUITypes();
    Corvane::RegisterLibraryTypes();
    Corvane::RegisterStreamingTypes();
    Corvane::RegisterFadeTypes();
    RegisterLessonTypes();
}

} // namespace TrussTrainer
