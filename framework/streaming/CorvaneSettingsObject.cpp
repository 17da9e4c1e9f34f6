/*
 * Registers the four setting lists and the asset that holds them with the type registry.
 */
#include "framework/streaming/CorvaneSettingsObject.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

// The struct shares its name with the namespace around it; inside this member function the plain
// name means the struct.
void CorvaneSettings::CorvaneSettings::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<CorvaneSettings>("Corvane::CorvaneSettings");
    REFLECT_FIELD(type, m_StringSettings);
    REFLECT_FIELD(type, m_FloatSettings);
    REFLECT_FIELD(type, m_IntSettings);
    REFLECT_FIELD(type, m_BoolSettings);
}

void CorvaneSettingsObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<CorvaneSettingsObject>("Corvane::CorvaneSettingsObject").Base<DataAsset>();
    REFLECT_FIELD(type, m_CorvaneSettings);
}

} // namespace Corvane
