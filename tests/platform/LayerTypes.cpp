/*
 * Has the fixtures' type registration cover the platform's own types.
 */
#include "platform/PlatformTypes.h"
#include "support/Fixture.h"

void TestSupport::RegisterLayerTypes()
{
    Platform::RegisterPlatformTypes();
}
