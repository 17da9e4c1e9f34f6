#include "framework/FrameworkTypes.h"

#include "framework/core/CoreTypes.h"
#include "framework/debug/DebugTypes.h"
#include "framework/fade/FadeTypes.h"
#include "framework/io/IOTypes.h"
#include "framework/io/SaveTypes.h"
#include "framework/library/LibraryTypes.h"
#include "framework/streaming/StreamingTypes.h"
#include "framework/ui/UITypes.h"

namespace Corvane
{

// One registration call per subsystem, in dependency order.
void RegisterFrameworkTypes()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    RegisterCoreTypes();
    RegisterDebugTypes();
    IO::RegisterIOTypes();
    IO::RegisterSaveTypes();
    UI::RegisterUITypes();
    RegisterLibraryTypes();
    RegisterStreamingTypes();
    RegisterFadeTypes();
}

} // namespace Corvane
