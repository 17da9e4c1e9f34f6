#pragma once
// The leak check at the end of a test process (builds with the address sanitizer).

namespace TestSupport
{

// Skips the leak check when this process ends. For tests that keep a headless GL context until
// the process exits: the software driver's worker threads are still winding down then, and the
// leak checker's stop-the-world tracer crashes on them (signal 11 after the test has passed),
// which would report a passed test as failed. Every other test process keeps the check.
void SkipLeakCheckAtExit();

} // namespace TestSupport
