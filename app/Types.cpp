#include "app/App.h"
#include "framework/FrameworkTypes.h"
#include "lesson/LessonTypes.h"
#include "platform/PlatformTypes.h"

namespace TrussTrainer
{

// One registration call per layer, from the bottom up.
void RegisterAllTypes()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    Platform::RegisterPlatformTypes();
    Corvane::RegisterFrameworkTypes();
    RegisterLessonTypes();
}

} // namespace TrussTrainer
