/*
 * Registers the text forms of the six log operations under one asset type, which makes them
 * reachable through the type registry.
 */
#include "framework/debug/DebugExtension.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void DebugExtension::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<DebugExtension>("Corvane::DebugExtension").Base<Platform::DataAsset>();
    // Each name also has a template overload, so the signature is spelled out to pick the string
    // form.
    REFLECT_OVERLOAD(type, TerseLog, void(const std::string&) const);
    REFLECT_OVERLOAD(type, TerseLogError, void(const std::string&) const);
    REFLECT_OVERLOAD(type, MediumLog, void(const std::string&) const);
    REFLECT_OVERLOAD(type, MediumLogError, void(const std::string&) const);
    REFLECT_OVERLOAD(type, VerboseLog, void(const std::string&) const);
    REFLECT_OVERLOAD(type, VerboseLogError, void(const std::string&) const);
}

} // namespace Corvane
