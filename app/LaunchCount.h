#pragma once
// The save file keeps how often the application was started.

namespace TrussTrainer
{

// Counts one launch in the save file (LaunchCount + 1, FirstLaunch cleared); the shipped
// defaults start the count at 0 with FirstLaunch set. Call once the start-up has made the save
// controller. Throws std::runtime_error when the save file cannot be written.
void RecordLaunch();

} // namespace TrussTrainer
