/*
 * Enters the text logging calls of DebugExtension and the drawing settings of BasicGizmo in the
 * process-wide type registry, where they are listed by name.
 */
#include "framework/debug/DebugTypes.h"

#include <string>

#include "framework/debug/BasicGizmo.h"
#include "framework/debug/DebugExtension.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

namespace
{
using TextOperation = void (DebugExtension::*)(const std::string&) const;
} // namespace

void RegisterDebugTypes()
{
    using Platform::TypeRegistry;
    TypeRegistry& r = TypeRegistry::Get();

    // Each cast spells out the exact signature, a const member taking a std::string, so the
    // compiler binds that form even where a name has overloads. A change to that signature stops
    // this from compiling.
    r.Asset<DebugExtension>("Corvane::DebugExtension")
        .Base<Platform::DataAsset>()
        .Operation<static_cast<TextOperation>(&DebugExtension::TerseLog)>("TerseLog")
        .Operation<static_cast<TextOperation>(&DebugExtension::TerseLogError)>("TerseLogError")
        .Operation<static_cast<TextOperation>(&DebugExtension::MediumLog)>("MediumLog")
        .Operation<static_cast<TextOperation>(&DebugExtension::MediumLogError)>("MediumLogError")
        .Operation<static_cast<TextOperation>(&DebugExtension::VerboseLog)>("VerboseLog")
        .Operation<static_cast<TextOperation>(&DebugExtension::VerboseLogError)>("VerboseLogError");

    r.Component<BasicGizmo>("BasicGizmo")
        .Base<Platform::SceneComponent>()
        .Field("m_Colour", &BasicGizmo::m_Colour)
        .Field("m_Radius", &BasicGizmo::m_Radius)
        .Field("m_Show", &BasicGizmo::m_Show);
}

} // namespace Corvane
