/*
 * Looks up and overwrites named values in four separate vectors, one per value type, through three
 * shared templates. A getter returns the value of the last record with the name or a fixed
 * fallback, a Has call tells whether a record exists, and an update writes to all matching records
 * or appends one. Because the vectors are separate, one name can hold an integer and a string at
 * once, and updating one leaves the other alone. The Describe functions register the records, the
 * list and the asset type with the reflection registry.
 */
#include "framework/io/SettingsList.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane::IO
{

namespace
{

// Walks the whole list and keeps the value of the last record of that name.
template <class Record, class Value>
Value GetLast(const std::vector<Record>& records, std::string_view name, Value fallback)
{
    const Record* last = nullptr;
    for (const Record& record : records)
    {
        if (record.m_SettingName == name)
        {
            last = &record;
        }
    }
    // With records a=1, b=2, a=3, asking for a gives 3 and asking for c gives the fallback. The
    // value is returned as a copy, so later updates do not reach it.
    return last ? last->m_Value : fallback;
}

template <class Record>
bool HasAny(const std::vector<Record>& records, std::string_view name)
{
    bool found = false;
    for (const Record& record : records)
    {
        // Once found is true the comparison is skipped, but the loop still runs to the end.
        found = found || record.m_SettingName == name;
    }
    return found;
}

// Since all duplicates get the same value, GetLast then reads back what was written, whichever
// record comes last. Setting a to 5 in a=1, b=2, a=3 gives a=5, b=2, a=5.
template <class Record, class Value>
void UpdateAll(std::vector<Record>& records, std::string_view name, const Value& value)
{
    bool matched = false;
    for (Record& record : records)
    {
        if (record.m_SettingName == name)
        {
            record.m_Value = value;
            matched = true;
        }
    }
    if (!matched)
    {
        // The name is copied into an owned string, so the caller's buffer need not outlive the
        // call. Appending may reallocate the vector, which invalidates references to its records.
        records.emplace_back(std::string(name), value);
    }
}

} // namespace

bool SettingsList::GetBoolSetting(std::string_view settingName) const
{
    return GetLast(m_BoolSettings, settingName, false);
}

float SettingsList::GetFloatSetting(std::string_view settingName) const
{
    return GetLast(m_FloatSettings, settingName, -1.0f);
}

std::int32_t SettingsList::GetIntSetting(std::string_view settingName) const
{
    return GetLast(m_IntSettings, settingName, std::int32_t{-1});
}

std::string SettingsList::GetStringSetting(std::string_view settingName) const
{
    return GetLast(m_StringSettings, settingName, std::string());
}

bool SettingsList::HasBoolSetting(std::string_view settingName) const
{
    return HasAny(m_BoolSettings, settingName);
}

bool SettingsList::HasFloatSetting(std::string_view settingName) const
{
    return HasAny(m_FloatSettings, settingName);
}

bool SettingsList::HasIntSetting(std::string_view settingName) const
{
    return HasAny(m_IntSettings, settingName);
}

bool SettingsList::HasStringSetting(std::string_view settingName) const
{
    return HasAny(m_StringSettings, settingName);
}

void SettingsList::UpdateBoolSetting(std::string_view settingName, bool value)
{
    UpdateAll(m_BoolSettings, settingName, value);
}

void SettingsList::UpdateFloatSetting(std::string_view settingName, float value)
{
    UpdateAll(m_FloatSettings, settingName, value);
}

void SettingsList::UpdateIntSetting(std::string_view settingName, std::int32_t value)
{
    UpdateAll(m_IntSettings, settingName, value);
}

void SettingsList::UpdateStringSetting(std::string_view settingName, const std::string& value)
{
    UpdateAll(m_StringSettings, settingName, value);
}

void BoolSetting::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<BoolSetting>("Corvane::IO::BoolSetting");
    REFLECT_FIELD(type, m_SettingName);
    REFLECT_FIELD(type, m_Value);
}

void FloatSetting::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<FloatSetting>("Corvane::IO::FloatSetting");
    REFLECT_FIELD(type, m_SettingName);
    REFLECT_FIELD(type, m_Value);
}

void IntSetting::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<IntSetting>("Corvane::IO::IntSetting");
    REFLECT_FIELD(type, m_SettingName);
    REFLECT_FIELD(type, m_Value);
}

void StringSetting::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<StringSetting>("Corvane::IO::StringSetting");
    REFLECT_FIELD(type, m_SettingName);
    REFLECT_FIELD(type, m_Value);
}

void SettingsList::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<SettingsList>("Corvane::IO::SettingsList");
    REFLECT_FIELD(type, m_BoolSettings);
    REFLECT_FIELD(type, m_FloatSettings);
    REFLECT_FIELD(type, m_IntSettings);
    REFLECT_FIELD(type, m_StringSettings);
}

void SettingsObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<SettingsObject>("Corvane::IO::SettingsObject").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_Settings);
}

} // namespace Corvane::IO
