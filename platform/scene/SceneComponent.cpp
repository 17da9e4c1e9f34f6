/*
 * Registers the component base type with SetEnabled as an operation that can be reached through
 * reflection.
 */
#include "platform/scene/SceneComponent.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void SceneComponent::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<SceneComponent>("SceneComponent");
    REFLECT_OPERATION(type, SetEnabled);
}

} // namespace Platform
