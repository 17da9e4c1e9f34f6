#pragma once
// Named values of four types (booleans, floats, 32-bit integers and strings), each type in its
// own ordered list. Names are not unique: a list may hold several records of one name, and the
// operations say which one counts (the last for reading, every one for updating).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/DataAsset.h"

namespace Corvane::IO
{

// --- Name/value records ----------------------------------------------------------------------
// The framework changes a record only by overwriting its m_Value.

class BoolSetting
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    BoolSetting() = default;
    BoolSetting(std::string settingName, bool value) : m_SettingName(std::move(settingName)), m_Value(value)
    {
    }
    std::string m_SettingName;
    bool m_Value = false;
};

class FloatSetting
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    FloatSetting() = default;
    FloatSetting(std::string settingName, float value) : m_SettingName(std::move(settingName)), m_Value(value)
    {
    }
    std::string m_SettingName;
    float m_Value = 0.0f;
};

class IntSetting
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    IntSetting() = default;
    IntSetting(std::string settingName, std::int32_t value)
        : m_SettingName(std::move(settingName)), m_Value(value)
    {
    }
    std::string m_SettingName;
    std::int32_t m_Value = 0;
};

class StringSetting
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    StringSetting() = default;
    StringSetting(std::string settingName, std::string value)
        : m_SettingName(std::move(settingName)), m_Value(std::move(value))
    {
    }
    std::string m_SettingName;
    std::string m_Value;
};

// --- The list ----------------------------------------------------------------------------------
// Names compare by exact, case-sensitive equality. A copy holds copies of the records: updating
// one list never changes the other.
class SettingsList
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    SettingsList() = default;
    SettingsList(const SettingsList& oldList) = default;
    SettingsList& operator=(const SettingsList&) = default;

    std::vector<BoolSetting> m_BoolSettings;
    std::vector<FloatSetting> m_FloatSettings;
    std::vector<IntSetting> m_IntSettings;
    std::vector<StringSetting> m_StringSettings;

    // The value of the last record of that name; false, -1.0, -1 or "" when there is none.
    bool GetBoolSetting(std::string_view settingName) const;
    float GetFloatSetting(std::string_view settingName) const;
    std::int32_t GetIntSetting(std::string_view settingName) const;
    std::string GetStringSetting(std::string_view settingName) const;

    // True when at least one record has that name (tells a stored default from a missing name).
    bool HasBoolSetting(std::string_view settingName) const;
    bool HasFloatSetting(std::string_view settingName) const;
    bool HasIntSetting(std::string_view settingName) const;
    bool HasStringSetting(std::string_view settingName) const;

    // Overwrites the value of every record of that name; appends (settingName, value) when none
    // has it. Records never move.
    void UpdateBoolSetting(std::string_view settingName, bool value);
    void UpdateFloatSetting(std::string_view settingName, float value);
    void UpdateIntSetting(std::string_view settingName, std::int32_t value);
    void UpdateStringSetting(std::string_view settingName, const std::string& value);
};

// Authored defaults: one settings list held by an asset; a new asset holds an empty list.
class SettingsObject final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    SettingsList m_Settings;
};

} // namespace Corvane::IO
