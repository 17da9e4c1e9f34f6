#pragma once
// The tiered log operations as operations of a data asset, so that authored hooks can log
// without code. Like DebugManager, every tier is switched off: each operation does nothing.

#include <string>
#include <string_view>

#include "platform/scene/DataAsset.h"

namespace Corvane
{

class DebugExtension final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // The text forms; these are the operations authored hooks call.
    void TerseLog(const std::string&) const {}
    void TerseLogError(const std::string&) const {}
    void MediumLog(const std::string&) const {}
    void MediumLogError(const std::string&) const {}
    void VerboseLog(const std::string&) const {}
    void VerboseLogError(const std::string&) const {}

    // Any other value (including a view of text or none).
    template <class T>
    void TerseLog(const T&) const
    {
    }
    template <class T>
    void TerseLogError(const T&) const
    {
    }
    template <class T>
    void MediumLog(const T&) const
    {
    }
    template <class T>
    void MediumLogError(const T&) const
    {
    }
    template <class T>
    void VerboseLog(const T&) const
    {
    }
    template <class T>
    void VerboseLogError(const T&) const
    {
    }
};

} // namespace Corvane
