#include "support/LeakCheck.h"

namespace
{
bool g_SkipLeakCheck = false;
} // namespace

void TestSupport::SkipLeakCheckAtExit()
{
    g_SkipLeakCheck = true;
}

// Asked by the leak checker when the process ends; nonzero turns the check off.
extern "C" int __lsan_is_turned_off()
{
    return g_SkipLeakCheck ? 1 : 0;
}
