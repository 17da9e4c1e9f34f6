#pragma once
// Codecs: how a field's value is read from JSON, written to it and described in messages and in
// the schema. One codec object serves every field of its kind of value, and describing a field
// records a pointer to it. The codecs are plain classes compiled once (platform/reflect/Codec.cpp);
// what is made per C++ type here is a static codec object and, for containers and references, a
// few accessors without any JSON in them. This header needs the document type by name only.
//
// Supported out of the box: bool, 32-bit integers, float, double, std::string, Vec2/3/4, Quat,
// Colour, Rect, enumerations and bit flags (by member name), std::vector<T>, std::optional<T>
// (null for none), Ref<T> (by id), event hooks (lists of authored listeners) and registered
// records (a JSON object of their fields). Another value type specialises CodecOf (see
// platform/anim/AnimationCurve.h for an example).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/event/EventHook.h"
#include "platform/reflect/JsonFwd.h"

namespace Platform
{

class ReadContext;
class WriteContext;

// Reads and writes one kind of value as JSON. `value` points at the C++ value.
class FieldCodec
{
public:
    virtual void Read(void* value, const Json& json, ReadContext& ctx) const = 0;
    virtual void Write(const void* value, Json& json, WriteContext& ctx) const = 0;
    // What the JSON must look like, for messages: "a number", "an array of strings".
    virtual std::string Describe() const = 0;
    // A JSON Schema fragment for editors: the native program's `schema` command. The browser
    // build has no such command and is compiled without it (TRUSS_NO_SCHEMA).
#ifndef TRUSS_NO_SCHEMA
    virtual Json Schema() const = 0;
#endif

protected:
    // Codecs are static objects, never destroyed through this class. A trivial destructor lets
    // the compiler build them as constants: nothing to run at start-up or exit.
    ~FieldCodec() = default;
};

// The value kinds with one codec each, independent of any C++ template.
enum class BasicValue : std::uint8_t
{
    Bool,
    Int32,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Rotation,  // Quat: a quaternion [x, y, z, w] or {"euler": [x, y, z]} in degrees
    Colour,    // [r, g, b] or [r, g, b, a], each 0..1
    Rectangle, // Rect: [x, y, width, height]
};
const FieldCodec& BasicCodec(BasicValue value);

// How an enumeration's value is held: its size in bytes (1, 2, 4 or 8) and whether it is signed.
struct IntegerLayout
{
    std::size_t size;
    bool isSigned;
};

namespace detail
{
long long LoadInteger(const void* value, IntegerLayout layout);
void StoreInteger(void* value, IntegerLayout layout, long long number);
} // namespace detail

// An enumeration by member name, or a set of bit flags as an array of member names. The names
// are looked up in the registry when a value is read or written, so the field may be described
// before its enumeration.
class EnumCodec final : public FieldCodec
{
public:
    constexpr EnumCodec(const std::type_info& type, IntegerLayout layout) : m_Type(&type), m_Layout(layout) {}
    void Read(void* value, const Json& json, ReadContext& ctx) const override;
    void Write(const void* value, Json& json, WriteContext& ctx) const override;
    std::string Describe() const override;
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override;
#endif

private:
    const std::type_info* m_Type;
    IntegerLayout m_Layout;
};

// A registered record type (a class that is not an object), as a JSON object of its fields.
class RecordCodec final : public FieldCodec
{
public:
    constexpr explicit RecordCodec(const std::type_info& type) : m_Type(&type) {}
    void Read(void* value, const Json& json, ReadContext& ctx) const override;
    void Write(const void* value, Json& json, WriteContext& ctx) const override;
    std::string Describe() const override;
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override;
#endif

private:
    const std::type_info* m_Type;
};

// What a list codec needs of one C++ list type.
struct ListAccess
{
    std::size_t (*size)(const void* list);
    // Empties the list, then makes `count` default elements.
    void (*reset)(void* list, std::size_t count);
    void* (*element)(void* list, std::size_t index);
    const void* (*constElement)(const void* list, std::size_t index);
};

template <class L>
inline constexpr ListAccess kListAccess = {
    [](const void* list) { return static_cast<const L*>(list)->size(); },
    [](void* list, std::size_t count)
    {
        static_cast<L*>(list)->clear();
        static_cast<L*>(list)->resize(count);
    },
    [](void* list, std::size_t index) -> void* { return &(*static_cast<L*>(list))[index]; },
    [](const void* list, std::size_t index) -> const void* { return &(*static_cast<const L*>(list))[index]; },
};

// A JSON array of elements of one kind.
class ListCodec final : public FieldCodec
{
public:
    constexpr ListCodec(const FieldCodec& element, const ListAccess& access)
        : m_Element(&element), m_Access(&access)
    {
    }
    void Read(void* value, const Json& json, ReadContext& ctx) const override;
    void Write(const void* value, Json& json, WriteContext& ctx) const override;
    std::string Describe() const override;
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override;
#endif

private:
    const FieldCodec* m_Element;
    const ListAccess* m_Access;
};

// What the codec of a value that may be absent needs of its C++ type.
struct OptionalAccess
{
    bool (*has)(const void* optional);
    void (*reset)(void* optional);
    // Makes a default value and returns it.
    void* (*emplace)(void* optional);
    const void* (*value)(const void* optional);
};

template <class O>
inline constexpr OptionalAccess kOptionalAccess = {
    [](const void* optional) { return static_cast<bool>(*static_cast<const O*>(optional)); },
    [](void* optional) { static_cast<O*>(optional)->reset(); },
    [](void* optional) -> void* { return &static_cast<O*>(optional)->emplace(); },
    [](const void* optional) -> const void* { return &**static_cast<const O*>(optional); },
};

// A value that may be absent, as distinct from an empty one: JSON null for none, anything else
// read as the value.
class OptionalCodec final : public FieldCodec
{
public:
    constexpr OptionalCodec(const FieldCodec& value, const OptionalAccess& access)
        : m_Value(&value), m_Access(&access)
    {
    }
    void Read(void* value, const Json& json, ReadContext& ctx) const override;
    void Write(const void* value, Json& json, WriteContext& ctx) const override;
    std::string Describe() const override;
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override;
#endif

private:
    const FieldCodec* m_Value;
    const OptionalAccess* m_Access;
};

// What the reference codec needs of one Ref<T>.
struct RefAccess
{
    // Points the reference at `target`, an object already known to be a T.
    void (*assign)(void* ref, Object* target);
    void (*reset)(void* ref);
    // The id of the object referred to, or kNoInstance when there is none or it is gone.
    InstanceId (*liveId)(const void* ref);
};

template <class T>
inline constexpr RefAccess kRefAccess = {
    [](void* ref, Object* target) { *static_cast<Ref<T>*>(ref) = Ref<T>(static_cast<T*>(target)); },
    [](void* ref) { static_cast<Ref<T>*>(ref)->Reset(); },
    [](const void* ref)
    {
        const Ref<T>& r = *static_cast<const Ref<T>*>(ref);
        return r ? r.GetInstanceId() : kNoInstance;
    },
};

// A reference: the id of an object of the file or of a loaded asset, or null for none. Where a
// component is expected, the id of a scene object stands for its first component of the expected
// type. References are resolved once every object of the file exists.
class RefCodec final : public FieldCodec
{
public:
    constexpr RefCodec(const std::type_info& target, const RefAccess& access)
        : m_Target(&target), m_Access(&access)
    {
    }
    void Read(void* value, const Json& json, ReadContext& ctx) const override;
    void Write(const void* value, Json& json, WriteContext& ctx) const override;
    std::string Describe() const override;
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override;
#endif

private:
    const std::type_info* m_Target;
    const RefAccess* m_Access;
};

// What the hook codec needs of one hook type.
struct HookAccess
{
    HookBase* (*hook)(void* value);
    const HookBase* (*constHook)(const void* value);
    HookSignature (*signature)();
};

template <class H>
inline constexpr HookAccess kHookAccess = {
    [](void* value) -> HookBase* { return static_cast<H*>(value); },
    [](const void* value) -> const HookBase* { return static_cast<const H*>(value); },
    &H::Signature,
};

// An event hook: an array of authored listeners {"target": id, "operation": name}, resolved
// once every object of the file exists.
class HookCodec final : public FieldCodec
{
public:
    constexpr explicit HookCodec(const HookAccess& access) : m_Access(&access) {}
    void Read(void* value, const Json& json, ReadContext& ctx) const override;
    void Write(const void* value, Json& json, WriteContext& ctx) const override;
    std::string Describe() const override;
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override;
#endif

private:
    const HookAccess* m_Access;
};

// The codec of a C++ type. Specialise it for a value type of another kind, with a `Get` defined
// in the type's own source.
template <class T, class Enable = void>
struct CodecOf
{
    static const FieldCodec& Get()
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            return BasicCodec(BasicValue::Bool);
        }
        else if constexpr (std::is_same_v<T, std::int32_t>)
        {
            return BasicCodec(BasicValue::Int32);
        }
        else if constexpr (std::is_same_v<T, float>)
        {
            return BasicCodec(BasicValue::Float);
        }
        else if constexpr (std::is_same_v<T, double>)
        {
            return BasicCodec(BasicValue::Double);
        }
        else if constexpr (std::is_same_v<T, std::string>)
        {
            return BasicCodec(BasicValue::String);
        }
        else if constexpr (std::is_same_v<T, Vec2>)
        {
            return BasicCodec(BasicValue::Vector2);
        }
        else if constexpr (std::is_same_v<T, Vec3>)
        {
            return BasicCodec(BasicValue::Vector3);
        }
        else if constexpr (std::is_same_v<T, Vec4>)
        {
            return BasicCodec(BasicValue::Vector4);
        }
        else if constexpr (std::is_same_v<T, Quat>)
        {
            return BasicCodec(BasicValue::Rotation);
        }
        else if constexpr (std::is_same_v<T, Colour>)
        {
            return BasicCodec(BasicValue::Colour);
        }
        else if constexpr (std::is_same_v<T, Rect>)
        {
            return BasicCodec(BasicValue::Rectangle);
        }
        else if constexpr (std::is_enum_v<T>)
        {
            static constexpr EnumCodec codec(typeid(T),
                                             {sizeof(T), std::is_signed_v<std::underlying_type_t<T>>});
            return codec;
        }
        else if constexpr (std::is_base_of_v<HookBase, T>)
        {
            static constexpr HookCodec codec(kHookAccess<T>);
            return codec;
        }
        else
        {
            static_assert(!std::is_arithmetic_v<T>, "numbers are bool, 32-bit integers, float or double");
            static_assert(std::is_class_v<T> && !std::is_base_of_v<Object, T>,
                          "objects are referenced with Ref<T>, not held by value");
            static constexpr RecordCodec codec(typeid(T));
            return codec;
        }
    }
};

template <class T>
const FieldCodec& CodecFor()
{
    return CodecOf<T>::Get();
}

template <class E, class A>
struct CodecOf<std::vector<E, A>>
{
    static const FieldCodec& Get()
    {
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> holds no bools to read into");
        static const ListCodec codec(CodecFor<E>(), kListAccess<std::vector<E, A>>);
        return codec;
    }
};

template <class T>
struct CodecOf<std::optional<T>>
{
    static const FieldCodec& Get()
    {
        static const OptionalCodec codec(CodecFor<T>(), kOptionalAccess<std::optional<T>>);
        return codec;
    }
};

template <class T>
struct CodecOf<Ref<T>>
{
    static const FieldCodec& Get()
    {
        static constexpr RefCodec codec(typeid(T), kRefAccess<T>);
        return codec;
    }
};

// Reads or writes one value with its type's codec.
template <class T>
void ReadValue(T& value, const Json& json, ReadContext& ctx)
{
    CodecFor<T>().Read(&value, json, ctx);
}
template <class T>
void WriteValue(const T& value, Json& json, WriteContext& ctx)
{
    CodecFor<T>().Write(&value, json, ctx);
}

} // namespace Platform
