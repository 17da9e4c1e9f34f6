#include "app/LaunchCount.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "framework/io/SaveController.h"

namespace TrussTrainer
{

void RecordLaunch()
{
    using Corvane::IO::SaveController;
    try
    {
        const std::int32_t count = SaveController::GetIntSetting(false, "LaunchCount");
        // The count stops at the largest 32-bit value instead of wrapping to a negative one.
        const std::int32_t next =
            count < 0 ? 1 : (count == std::numeric_limits<std::int32_t>::max() ? count : count + 1);
        SaveController::UpdateIntSetting(false, "LaunchCount", next);
        SaveController::UpdateBoolSetting(false, "FirstLaunch", false);
    }
    catch (const std::exception& e)
    {
        throw std::runtime_error(std::string("the save file cannot be written: ") + e.what());
    }
}

} // namespace TrussTrainer
