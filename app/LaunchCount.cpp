#include "app/LaunchCount.h"

#include <cstdint>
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
        SaveController::UpdateIntSetting(false, "LaunchCount", count < 0 ? 1 : count + 1);
        SaveController::UpdateBoolSetting(false, "FirstLaunch", false);
    }
    catch (const std::exception& e)
    {
        throw std::runtime_error(std::string("the save file cannot be written: ") + e.what());
    }
}

} // namespace TrussTrainer
