/*
 * Components that each tie one setting key and a choice of list to operations that authored hooks
 * can call. They hold no copy of the value: reads and writes go straight to SaveController, so a
 * controller must exist, and each successful change to a persistent setting rewrites the save
 * file. The integer helper screens out results that do not fit 32 bits, logging them and keeping
 * the stored value; exceptions from the controller pass through to the caller.
 */
#include "framework/io/SettingHelpers.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/io/SaveController.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Corvane::IO
{

namespace
{

// Nine significant digits are enough to tell any two floats apart, and the longest such text,
// about 16 characters, fits the buffer easily.
std::string NumberText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

} // namespace

void BoolSettingHelper::UpdateBoolSetting(bool value)
{
    SaveController::UpdateBoolSetting(m_TransientSetting, m_Key, value);
}

void FloatSettingHelper::UpdateFloatSetting(float value)
{
    SaveController::UpdateFloatSetting(m_TransientSetting, m_Key, value);
}

void FloatSettingHelper::AddToCurrentValue(float valueToAdd)
{
    // Presence is tested separately because a missing setting reads as -1.0: adding 5 to it would
    // store 4, whereas a missing setting should count as zero and give 5.
    const bool present = SaveController::HasFloatSetting(m_TransientSetting, m_Key);
    const float value =
        present ? SaveController::GetFloatSetting(m_TransientSetting, m_Key) + valueToAdd : valueToAdd;
    // A sum that overflows to infinity is refused with an exception for a persistent setting but
    // passed on for a transient one.
    SaveController::UpdateFloatSetting(m_TransientSetting, m_Key, value);
}

void IntSettingHelper::UpdateIntSetting(std::int32_t value)
{
    SaveController::UpdateIntSetting(m_TransientSetting, m_Key, value);
}

// Rounds down rather than toward zero: 2.7 stores 2 and -2.7 stores -3, where a plain cast would
// give -2.
void IntSettingHelper::UpdateIntSetting(float value)
{
    // Every float in [-2^31, 2^31) has its floor in range; converting one outside it is undefined.
    const double floor = std::floor(static_cast<double>(value));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too. The upper bound is exclusive, as 2147483648 is one past the largest 32-bit
    // integer.
    if (!(floor >= -2147483648.0 && floor < 2147483648.0))
    {
        Platform::Log::Error("<IntSettingHelper> " + GetObject().GetName() + ": " + NumberText(value) +
                                 " cannot be stored in the integer setting \"" + m_Key +
                                 "\": its floor is not a 32-bit integer",
                             this);
        return;
    }
    SaveController::UpdateIntSetting(m_TransientSetting, m_Key, static_cast<std::int32_t>(floor));
}

void IntSettingHelper::AddToCurrentValue(std::int32_t valueToAdd)
{
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 gives
    // 2147483648, which the range test below catches.
    std::int64_t value = valueToAdd;
    // A missing setting would read as -1, so it is left out of the sum and counts as zero.
    if (SaveController::HasIntSetting(m_TransientSetting, m_Key))
    {
        value += SaveController::GetIntSetting(m_TransientSetting, m_Key);
    }
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    {
        Platform::Log::Error("<IntSettingHelper> " + GetObject().GetName() + ": adding " +
                                 std::to_string(valueToAdd) + " to the integer setting \"" + m_Key +
                                 "\" leaves the 32-bit range; the value stays as it was",
                             this);
        return;
    }
    // The range test above makes this narrowing exact.
    SaveController::UpdateIntSetting(m_TransientSetting, m_Key, static_cast<std::int32_t>(value));
}

void StringSettingHelper::UpdateStringSetting(const std::string& value)
{
    SaveController::UpdateStringSetting(m_TransientSetting, m_Key, value);
}

// --- Descriptions --------------------------------------------------------------------------------

void BoolSettingHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<BoolSettingHelper>("Corvane::IO::BoolSettingHelper")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Key);
    REFLECT_FIELD(type, m_TransientSetting);
    REFLECT_OPERATION(type, UpdateBoolSetting);
}

void FloatSettingHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<FloatSettingHelper>("Corvane::IO::FloatSettingHelper")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Key);
    REFLECT_FIELD(type, m_TransientSetting);
    REFLECT_OPERATION(type, UpdateFloatSetting);
    REFLECT_OPERATION(type, AddToCurrentValue);
}

void IntSettingHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<IntSettingHelper>("Corvane::IO::IntSettingHelper")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Key);
    REFLECT_FIELD(type, m_TransientSetting);
    // The integer form first: a listener's whole-number argument picks it, any other number the
    // float form.
    REFLECT_OVERLOAD(type, UpdateIntSetting, void(std::int32_t));
    // An argument of 2.7 arrives here and stores 2, while 3 takes the integer form. The signature
    // is spelled out because the method name alone is ambiguous.
    REFLECT_OVERLOAD(type, UpdateIntSetting, void(float));
    REFLECT_OPERATION(type, AddToCurrentValue);
}

void StringSettingHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<StringSettingHelper>("Corvane::IO::StringSettingHelper")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Key);
    REFLECT_FIELD(type, m_TransientSetting);
    REFLECT_OPERATION(type, UpdateStringSetting);
}

} // namespace Corvane::IO
