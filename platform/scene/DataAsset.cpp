/*
 * Registers the base asset type, which has no fields of its own.
 */
#include "platform/scene/DataAsset.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void DataAsset::Describe(TypeRegistry& registry)
{
    registry.Asset<DataAsset>("DataAsset");
}

} // namespace Platform
