/*
 * Registers the asset type and its TriggerButton operation, so that it can be reached by name.
 */
#include "lesson/UIExtensions.h"

#include "platform/reflect/TypeRegistry.h"

void UIExtensions::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<UIExtensions>("UIExtensions").Base<Platform::DataAsset>();
    REFLECT_OPERATION(type, TriggerButton);
}
