#pragma once
// Authored setting helpers: each writes one named setting of the save controller from an
// authored call. m_TransientSetting selects the transient list (true, the default) or the
// persistent list, whose every change rewrites the save file.

#include <cstdint>
#include <string>

#include "platform/scene/SceneComponent.h"

namespace Corvane::IO
{

class BoolSettingHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    bool m_TransientSetting = true;

    void UpdateBoolSetting(bool value);
};

class FloatSettingHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    bool m_TransientSetting = true;

    void UpdateFloatSetting(float value);
    // Stores the current value plus `valueToAdd` (single-precision addition), or `valueToAdd`
    // itself when the list has no float setting of that name.
    void AddToCurrentValue(float valueToAdd);
};

class IntSettingHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    bool m_TransientSetting = true;

    void UpdateIntSetting(std::int32_t value);
    // Stores the largest integer not greater than `value` (2.7 gives 2, -2.3 gives -3). A value
    // whose floor is not a 32-bit integer (NaN, infinities, beyond +-2^31) is refused with an
    // error line and nothing is stored.
    void UpdateIntSetting(float value);
    // Stores the current value plus `valueToAdd`, or `valueToAdd` itself when the list has no
    // integer setting of that name. A sum beyond the 32-bit range is refused with an error line
    // and the stored value stays as it was.
    void AddToCurrentValue(std::int32_t valueToAdd);
};

class StringSettingHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    bool m_TransientSetting = true;

    void UpdateStringSetting(const std::string& value);
};

} // namespace Corvane::IO
