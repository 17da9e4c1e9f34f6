#pragma once
// Values that cross the reflection boundary: arguments of operations called by authored
// listeners, and the fixed arguments that authors attach to such listeners.

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Object.h"

namespace Platform
{

enum class ValueKind : std::uint8_t
{
    None, // no argument
    Bool,
    Int, // 32-bit signed integer
    Float,
    String,
    Object,      // a pointer to an object of a reflected type
    Unsupported, // a type that authored listeners cannot pass
};

const char* ValueKindName(ValueKind kind);

// A borrowed argument: `ptr` points to a bool, std::int32_t, float or std::string, or is the Object*.
struct ArgRef
{
    ValueKind kind = ValueKind::None;
    const void* ptr = nullptr;
};

template <class T>
struct ArgTraits
{
    using Decayed = std::remove_cvref_t<T>;
    static constexpr ValueKind kKind =
        std::is_same_v<Decayed, bool>           ? ValueKind::Bool
        : std::is_same_v<Decayed, std::int32_t> ? ValueKind::Int
        : std::is_same_v<Decayed, float>        ? ValueKind::Float
        : std::is_same_v<Decayed, std::string>  ? ValueKind::String
        : (std::is_pointer_v<Decayed> &&
           std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Decayed>>>)
            ? ValueKind::Object
            : ValueKind::Unsupported;
    // For object arguments, the C++ type of the pointee.
    static const std::type_info* ObjectType()
    {
        if constexpr (kKind == ValueKind::Object)
        {
            return &typeid(std::remove_cv_t<std::remove_pointer_t<Decayed>>);
        }
        else
        {
            return nullptr;
        }
    }

    static ArgRef Make(const T& value)
    {
        if constexpr (kKind == ValueKind::Object)
        {
            return {kKind, static_cast<const Object*>(value)};
        }
        else
        {
            return {kKind, &value};
        }
    }

    static Decayed From(ArgRef arg)
    {
        if constexpr (kKind == ValueKind::Object)
        {
            return static_cast<Decayed>(const_cast<Object*>(static_cast<const Object*>(arg.ptr)));
        }
        else
        {
            return *static_cast<const Decayed*>(arg.ptr);
        }
    }
};

// An owned value, for fixed authored arguments.
struct Value
{
    ValueKind kind = ValueKind::None;
    bool b = false;
    std::int32_t i = 0;
    float f = 0.0f;
    std::string s;
    Ref<Object> object;

    ArgRef AsArg() const
    {
        switch (kind)
        {
        case ValueKind::Bool:
            return {kind, &b};
        case ValueKind::Int:
            return {kind, &i};
        case ValueKind::Float:
            return {kind, &f};
        case ValueKind::String:
            return {kind, &s};
        case ValueKind::Object:
            return {kind, object.Get()};
        default:
            return {};
        }
    }
};

} // namespace Platform
