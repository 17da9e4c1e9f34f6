#pragma once
// Tiered diagnostic logging from code: terse, medium and verbose, each as log, warning and
// error. Every tier is switched off in this build: each operation returns at once, formats
// nothing, stores nothing and writes nothing to the platform log. Callers may still compose
// their texts; the texts are simply not used.
//
// Each operation takes its output either as text or as any other value (which an enabled tier
// would log by its text form), and an optional context object the message concerns.

#include <string_view>

#include "platform/core/Object.h"

namespace Corvane
{

class DebugManager
{
public:
    DebugManager() = delete;

    // --- Terse -------------------------------------------------------------------------------
    static void TerseLog(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void TerseLog(const T&, const Platform::Object* = nullptr)
    {
    }
    static void TerseLogWarning(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void TerseLogWarning(const T&, const Platform::Object* = nullptr)
    {
    }
    static void TerseLogError(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void TerseLogError(const T&, const Platform::Object* = nullptr)
    {
    }

    // --- Medium ------------------------------------------------------------------------------
    static void MediumLog(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void MediumLog(const T&, const Platform::Object* = nullptr)
    {
    }
    static void MediumLogWarning(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void MediumLogWarning(const T&, const Platform::Object* = nullptr)
    {
    }
    static void MediumLogError(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void MediumLogError(const T&, const Platform::Object* = nullptr)
    {
    }

    // --- Verbose -----------------------------------------------------------------------------
    static void VerboseLog(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void VerboseLog(const T&, const Platform::Object* = nullptr)
    {
    }
    static void VerboseLogWarning(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void VerboseLogWarning(const T&, const Platform::Object* = nullptr)
    {
    }
    static void VerboseLogError(std::string_view, const Platform::Object* = nullptr) {}
    template <class T>
    static void VerboseLogError(const T&, const Platform::Object* = nullptr)
    {
    }
};

} // namespace Corvane
