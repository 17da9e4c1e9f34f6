#pragma once
// An authored data object shared by reference: records, settings, forwarding assets.
// Assets belong to the world's asset database.

#include "platform/core/Object.h"

namespace Platform
{

class DataAsset : public Object
{
public:
    static void Describe(TypeRegistry& registry);

    // Called once after the asset's fields have been loaded and its references resolved.
    virtual void OnLoaded() {}
};

} // namespace Platform
