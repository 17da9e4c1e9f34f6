#pragma once
// The project's settings asset for the authoring side: four typed setting lists. Nothing in
// the running application reads it.

#include <string>
#include <vector>

#include "framework/io/SettingsList.h"
#include "platform/scene/DataAsset.h"

namespace Corvane
{

// The record lives in the namespace of the typed settings store, whose name it shares; files know
// it as "Corvane::CorvaneSettings".
namespace CorvaneSettings
{
struct CorvaneSettings
{
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<IO::StringSetting> m_StringSettings;
    std::vector<IO::FloatSetting> m_FloatSettings;
    std::vector<IO::IntSetting> m_IntSettings;
    std::vector<IO::BoolSetting> m_BoolSettings;
};
} // namespace CorvaneSettings

class CorvaneSettingsObject : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    static inline const std::string s_ProjectSettingsPath =
        "Assets/Internal/Data/Editor/ProjectSettings.asset";

    CorvaneSettings::CorvaneSettings m_CorvaneSettings;
};

} // namespace Corvane
