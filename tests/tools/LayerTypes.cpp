/*
 * Registers the types of the whole application for the test support.
 */
#include "app/App.h"
#include "support/Fixture.h"

void TestSupport::RegisterLayerTypes()
{
    TrussTrainer::RegisterAllTypes();
}
