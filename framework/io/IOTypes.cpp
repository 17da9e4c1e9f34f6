/*
 * Registers the setting records, the list that holds them and the asset that wraps that list with
 * the process-wide type registry. Each field pairs a name string with a member pointer.
 */
#include "framework/io/IOTypes.h"

#include "framework/io/SettingsList.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::IO
{

void RegisterIOTypes()
{
    using Platform::TypeRegistry;
    TypeRegistry& r = TypeRegistry::Get();

    // The strings are independent of the C++ identifiers: renaming a member breaks only the
    // pointer at compile time, and the registered name stays until its string is edited.
    r.Record<BoolSetting>("Corvane::IO::BoolSetting")
        .Field("m_SettingName", &BoolSetting::m_SettingName)
        .Field("m_Value", &BoolSetting::m_Value);
    r.Record<FloatSetting>("Corvane::IO::FloatSetting")
        .Field("m_SettingName", &FloatSetting::m_SettingName)
        .Field("m_Value", &FloatSetting::m_Value);
    r.Record<IntSetting>("Corvane::IO::IntSetting")
        .Field("m_SettingName", &IntSetting::m_SettingName)
        .Field("m_Value", &IntSetting::m_Value);
    r.Record<StringSetting>("Corvane::IO::StringSetting")
        .Field("m_SettingName", &StringSetting::m_SettingName)
        .Field("m_Value", &StringSetting::m_Value);
    r.Record<SettingsList>("Corvane::IO::SettingsList")
        .Field("m_BoolSettings", &SettingsList::m_BoolSettings)
        .Field("m_FloatSettings", &SettingsList::m_FloatSettings)
        .Field("m_IntSettings", &SettingsList::m_IntSettings)
        .Field("m_StringSettings", &SettingsList::m_StringSettings);
    // Registered through Asset with DataAsset as its base, unlike the plain records above.
    r.Asset<SettingsObject>("Corvane::IO::SettingsObject")
        .Base<Platform::DataAsset>()
        .Field("m_Settings", &SettingsObject::m_Settings);
}

} // namespace Corvane::IO
