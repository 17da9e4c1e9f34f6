/*
 * Registers the platform's and then the framework's types for tests.
 */
#include "framework/FrameworkTypes.h"
#include "platform/PlatformTypes.h"
#include "support/Fixture.h"

void TestSupport::RegisterLayerTypes()
{
    Platform::RegisterPlatformTypes();
    Corvane::RegisterFrameworkTypes();
}
