#pragma once
// Reflection: every component, data asset and record type describes itself once, in a static
// `Describe` beside the class (in the class's own .cpp): its name, its base, its fields in
// declaration order and the operations that authored listeners may call. The scene loader,
// copies of templates, the record serialiser, validation and the schema all read it. Each name
// is written once; member pointers are template arguments.
//
//   void SelectionController::Describe(Platform::TypeRegistry& registry)
//   {
//       auto type = registry.Component<SelectionController>("SelectionController")
//                       .Base<Platform::SceneComponent>();
//       REFLECT_FIELD(type, m_SelectionLength);
//       REFLECT_NOT_AUTHORED(type, m_Scratch); // public, but never read from or written to files
//       REFLECT_OPERATION(type, ResetSelection);
//   }
//
// Enumerations: REFLECT_ENUM(registry, "Corvane::LoopEventType", LoopEventType, Paused, Resumed).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/event/Value.h"
#include "platform/reflect/FieldCodec.h"

namespace Platform
{

class TypeInfo;

class FieldInfo
{
public:
    // `offset`: where the field lies inside an instance of the type that describes it.
    FieldInfo(std::string name, std::ptrdiff_t offset, const FieldCodec* codec)
        : m_Name(std::move(name)), m_Offset(offset), m_Codec(codec)
    {
    }
    const std::string& GetName() const { return m_Name; }
    const FieldCodec& GetCodec() const { return *m_Codec; }
    void* Address(void* owner) const { return static_cast<char*>(owner) + m_Offset; }
    const void* Address(const void* owner) const { return static_cast<const char*>(owner) + m_Offset; }

private:
    std::string m_Name;
    std::ptrdiff_t m_Offset;
    const FieldCodec* m_Codec;
};

// An operation that authored listeners may call: no argument or one of the ValueKinds.
class OperationInfo
{
public:
    using Invoker = void (*)(Object* target, ArgRef argument);
    OperationInfo(std::string name, ValueKind kind, const std::type_info* objectType, Invoker invoker)
        : m_Name(std::move(name)), m_Kind(kind), m_ObjectType(objectType), m_Invoker(invoker)
    {
    }
    const std::string& GetName() const { return m_Name; }
    ValueKind GetArgumentKind() const { return m_Kind; }
    // For object arguments, the C++ type it takes.
    const std::type_info* GetArgumentObjectType() const { return m_ObjectType; }
    void Invoke(Object* target, ArgRef argument) const { m_Invoker(target, argument); }
    // "float", "TrussPieceController", "nothing".
    std::string DescribeArgument() const;

private:
    std::string m_Name;
    ValueKind m_Kind;
    const std::type_info* m_ObjectType;
    Invoker m_Invoker;
};

class TypeInfo;

namespace detail
{
// The builders' work, out of line: describing a field or an operation is a call, not a copy of
// the string and vector code in every description. Each does nothing when `type` is null (a type
// registered before) and throws std::logic_error for a name described twice. Names come as a
// pointer and a length, which every target passes in registers (the browser's passes a
// std::string_view through memory).
void AddField(TypeInfo* type, const char* name, std::size_t nameLength, std::ptrdiff_t offset,
              const FieldCodec& codec);
void AddNotAuthored(TypeInfo* type, const char* name, std::size_t nameLength);
void AddOperation(TypeInfo* type, const char* name, std::size_t nameLength, ValueKind kind,
                  const std::type_info* objectType, OperationInfo::Invoker invoker);
// Throws std::logic_error when `base` is not registered.
void SetBase(TypeInfo* type, const std::type_info& base);
} // namespace detail

enum class TypeKind
{
    SceneObject,
    Component,
    Asset,
    Record,
};

class TypeInfo
{
public:
    TypeInfo(std::string name, TypeKind kind, std::type_index cppType)
        : m_Name(std::move(name)), m_Kind(kind), m_CppType(cppType)
    {
    }

    const std::string& GetName() const { return m_Name; }
    TypeKind GetKind() const { return m_Kind; }
    const TypeInfo* GetBase() const { return m_Base; }
    std::type_index GetCppType() const { return m_CppType; }
    bool IsA(const TypeInfo* other) const;

    // Own fields in declaration order.
    const std::vector<FieldInfo>& GetOwnFields() const { return m_Fields; }
    // Every field, those of the bases first.
    std::vector<const FieldInfo*> GetAllFields() const;
    const FieldInfo* FindField(std::string_view name) const;
    const OperationInfo* FindOperation(std::string_view name) const;
    // Every form of an operation that has several, each taking another argument, in the order
    // they were described (those of the nearest type that has the name).
    std::vector<const OperationInfo*> FindOperations(std::string_view name) const;
    std::vector<const OperationInfo*> GetAllOperations() const;
    // Public fields of this type (not of its bases) that are deliberately left out of files.
    const std::vector<std::string>& GetOwnNotAuthored() const { return m_NotAuthored; }

    // Makes a new, unattached instance (components and assets); null for abstract types.
    std::unique_ptr<Object> Create() const { return m_Create ? m_Create() : nullptr; }
    bool IsAbstract() const { return !m_Create; }
    // Checks the invariants of a loaded instance; throws std::invalid_argument with the reason.
    void Validate(const void* instance) const;

private:
    template <class T>
    friend class TypeBuilder;
    friend class TypeRegistry;
    friend void detail::AddField(TypeInfo*, const char*, std::size_t, std::ptrdiff_t, const FieldCodec&);
    friend void detail::AddNotAuthored(TypeInfo*, const char*, std::size_t);
    friend void detail::AddOperation(TypeInfo*, const char*, std::size_t, ValueKind, const std::type_info*,
                                     OperationInfo::Invoker);
    friend void detail::SetBase(TypeInfo*, const std::type_info&);
    std::string m_Name;
    TypeKind m_Kind;
    std::type_index m_CppType;
    const TypeInfo* m_Base = nullptr;
    std::vector<FieldInfo> m_Fields;
    std::vector<OperationInfo> m_Operations;
    std::vector<std::string> m_NotAuthored;
    std::unique_ptr<Object> (*m_Create)() = nullptr;
    std::vector<std::function<void(const void*)>> m_Validators;
};

// An enumeration: member names and values.
class EnumInfo
{
public:
    std::string name;
    std::vector<std::pair<std::string, long long>> members;
    // Bit flags: files hold an array of member names, combined with bitwise or.
    bool flags = false;
    const std::string* NameOf(long long value) const;
    const long long* ValueOf(std::string_view member) const;
};

namespace detail
{
template <auto Member>
struct FieldTraits;

template <class C, class M, M C::*Member>
struct FieldTraits<Member>
{
    using Owner = C;
    using Value = M;
    static_assert(!std::is_function_v<M>, "a field is a data member; describe functions as operations");
    // The byte offset of the member inside a `T`, the described type, which may be derived from
    // the owner of the member. In the Itanium C++ ABI (GCC, Clang, Emscripten) a pointer to a data
    // member is that offset; the conversion to `M T::*` adds the offset of the owner inside `T`.
    // Reading it once here saves every field access an indirect call.
    template <class T>
    static std::ptrdiff_t Offset()
    {
        M T::*member = Member;
        static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "a data member pointer is an offset");
        std::ptrdiff_t offset = 0; // std::bit_cast is missing from the browser build's library
        std::memcpy(&offset, &member, sizeof(offset));
        return offset;
    }
};

// The type of a pointer to a member function of `C` with the signature `F` ("void(float) const").
template <class C, class F>
using MemberFunction = F C::*;

// Member names of a stringised list "A, B, C".
std::vector<std::string> SplitMemberList(std::string_view list);

template <auto Op>
struct OperationTraits;

template <class C, class R, R (C::*Op)()>
struct OperationTraits<Op>
{
    using Owner = C;
    static constexpr ValueKind kKind = ValueKind::None;
    static const std::type_info* ObjectType() { return nullptr; }
    static void Invoke(Object* target, ArgRef) { (static_cast<C*>(target)->*Op)(); }
};

template <class C, class R, class A, R (C::*Op)(A)>
struct OperationTraits<Op>
{
    using Owner = C;
    static constexpr ValueKind kKind = ArgTraits<A>::kKind;
    static_assert(kKind != ValueKind::Unsupported,
                  "authored operations take a bool, int32, float, string or object");
    static const std::type_info* ObjectType() { return ArgTraits<A>::ObjectType(); }
    static void Invoke(Object* target, ArgRef arg)
    {
        (static_cast<C*>(target)->*Op)(ArgTraits<A>::From(arg));
    }
};
template <class C, class R, R (C::*Op)() const>
struct OperationTraits<Op>
{
    using Owner = C;
    static constexpr ValueKind kKind = ValueKind::None;
    static const std::type_info* ObjectType() { return nullptr; }
    static void Invoke(Object* target, ArgRef) { (static_cast<C*>(target)->*Op)(); }
};

template <class C, class R, class A, R (C::*Op)(A) const>
struct OperationTraits<Op>
{
    using Owner = C;
    static constexpr ValueKind kKind = ArgTraits<A>::kKind;
    static_assert(kKind != ValueKind::Unsupported,
                  "authored operations take a bool, int32, float, string or object");
    static const std::type_info* ObjectType() { return ArgTraits<A>::ObjectType(); }
    static void Invoke(Object* target, ArgRef arg)
    {
        (static_cast<C*>(target)->*Op)(ArgTraits<A>::From(arg));
    }
};
} // namespace detail

template <class T>
class TypeBuilder
{
public:
    using Type = T;
    explicit TypeBuilder(TypeInfo* type) : m_Type(type) {}

    template <class B>
    TypeBuilder& Base();

    // A field, in declaration order. Use REFLECT_FIELD, which writes the name once.
    // The names are passed as a pointer and a length, not as a std::string_view: a call site
    // compiled for size would otherwise call string_view's constructor (and strlen) for each.
    template <auto Member>
    TypeBuilder& Field(const char* name, std::size_t length)
    {
        using Traits = detail::FieldTraits<Member>;
        static_assert(std::is_base_of_v<typename Traits::Owner, T>,
                      "the field must belong to the type or a base");
        detail::AddField(m_Type, name, length, Traits::template Offset<T>(),
                         CodecFor<typename Traits::Value>());
        return *this;
    }

    // A public field that files never hold (run-time state, caches). Use REFLECT_NOT_AUTHORED.
    template <auto Member>
    TypeBuilder& NotAuthored(const char* name, std::size_t length)
    {
        static_assert(std::is_base_of_v<typename detail::FieldTraits<Member>::Owner, T>,
                      "the field must belong to the type or a base");
        detail::AddNotAuthored(m_Type, name, length);
        return *this;
    }

    template <auto Op>
    TypeBuilder& Operation(const char* name, std::size_t length)
    {
        using Traits = detail::OperationTraits<Op>;
        static_assert(std::is_base_of_v<typename Traits::Owner, T>, "the operation must belong to the type");
        detail::AddOperation(m_Type, name, length, Traits::kKind, Traits::ObjectType(), &Traits::Invoke);
        return *this;
    }

    // Adds an invariant check, run after an instance has been loaded and its references resolved.
    // The check throws std::invalid_argument with a message that says what is wrong.
    TypeBuilder& Validate(std::function<void(const T&)> check)
    {
        if (m_Type)
        {
            m_Type->m_Validators.push_back([check = std::move(check)](const void* instance)
                                           { check(*static_cast<const T*>(instance)); });
        }
        return *this;
    }

private:
    TypeInfo* m_Type; // null when the type was registered before: the builder then does nothing
};

class TypeRegistry
{
public:
    static TypeRegistry& Get();

    // Each kind of type is added under a name given as a string or as a string literal; the
    // literal's length is known where it is written, so that code compiled for size does not
    // measure it at run time.
    template <class T>
    TypeBuilder<T> Component(std::string_view name)
    {
        return Add<T>(name.data(), name.size(), TypeKind::Component);
    }
    template <class T, std::size_t N>
    TypeBuilder<T> Component(const char (&literal)[N])
    {
        return Add<T>(literal, N - 1, TypeKind::Component);
    }
    template <class T>
    TypeBuilder<T> Asset(std::string_view name)
    {
        return Add<T>(name.data(), name.size(), TypeKind::Asset);
    }
    template <class T, std::size_t N>
    TypeBuilder<T> Asset(const char (&literal)[N])
    {
        return Add<T>(literal, N - 1, TypeKind::Asset);
    }
    template <class T>
    TypeBuilder<T> Record(std::string_view name)
    {
        return Add<T>(name.data(), name.size(), TypeKind::Record);
    }
    template <class T, std::size_t N>
    TypeBuilder<T> Record(const char (&literal)[N])
    {
        return Add<T>(literal, N - 1, TypeKind::Record);
    }
    template <class T>
    TypeBuilder<T> SceneObjectType(std::string_view name)
    {
        return Add<T>(name.data(), name.size(), TypeKind::SceneObject);
    }
    template <class T, std::size_t N>
    TypeBuilder<T> SceneObjectType(const char (&literal)[N])
    {
        return Add<T>(literal, N - 1, TypeKind::SceneObject);
    }
    // An enumeration; `members` is the stringised list of `values` ("Paused, Resumed"). Use
    // REFLECT_ENUM, which writes each member once.
    template <class E>
    void Enum(std::string name, std::string_view members, std::initializer_list<E> values)
    {
        AddEnum<E>(std::move(name), members, values, false);
    }
    // An enumeration of bit flags: any combination of members, written as an array of names.
    // Use REFLECT_FLAGS.
    template <class E>
    void Flags(std::string name, std::string_view members, std::initializer_list<E> values)
    {
        AddEnum<E>(std::move(name), members, values, true);
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& type) const;
    template <class T>
    const TypeInfo* Find() const
    {
        return Find(typeid(T));
    }
    const EnumInfo* FindEnum(const std::type_info& type) const;
    std::vector<const TypeInfo*> All() const;

private:
    template <class E>
    void AddEnum(std::string name, std::string_view members, std::initializer_list<E> values, bool flags)
    {
        static_assert(std::is_enum_v<E>);
        AddEnumValues(std::move(name), members, typeid(E), values.begin(), values.size(),
                      {sizeof(E), std::is_signed_v<std::underlying_type_t<E>>}, flags);
    }
    // The work of AddEnum, the same for every enumeration: `values` are `count` values laid out
    // as `layout` says. Does nothing when `type` was registered before; throws std::logic_error
    // when the member list does not name every value.
    void AddEnumValues(std::string name, std::string_view members, const std::type_info& type,
                       const void* values, std::size_t count, IntegerLayout layout, bool flags);

    template <class T>
    TypeBuilder<T> Add(const char* name, std::size_t length, TypeKind kind)
    {
        std::unique_ptr<Object> (*create)() = nullptr;
        if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> &&
                      std::is_default_constructible_v<T>)
        {
            create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
        }
        return TypeBuilder<T>(AddType(name, length, kind, typeid(T), create));
    }
    // Null when `cppType` was registered before; throws std::logic_error for a name taken by
    // another type.
    TypeInfo* AddType(const char* name, std::size_t nameLength, TypeKind kind, const std::type_info& cppType,
                      std::unique_ptr<Object> (*create)());

    std::vector<std::unique_ptr<TypeInfo>> m_Types;
    std::map<std::string, TypeInfo*, std::less<>> m_ByName;
    std::unordered_map<std::type_index, TypeInfo*> m_ByCpp;
    std::unordered_map<std::type_index, EnumInfo> m_Enums;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base()
{
    static_assert(std::is_base_of_v<B, T>);
    detail::SetBase(m_Type, typeid(B));
    return *this;
}

} // namespace Platform

// Describes the field `member` of the builder's type under its own name.
#define REFLECT_FIELD(builder, member)                                                                       \
    (builder).template Field<&std::remove_reference_t<decltype(builder)>::Type::member>(#member,             \
                                                                                        sizeof(#member) - 1)

// Marks the public field `member` as one that files never hold.
#define REFLECT_NOT_AUTHORED(builder, member)                                                                \
    (builder).template NotAuthored<&std::remove_reference_t<decltype(builder)>::Type::member>(               \
        #member, sizeof(#member) - 1)

// Describes the operation `operation` of the builder's type under its own name.
#define REFLECT_OPERATION(builder, operation)                                                                \
    (builder).template Operation<&std::remove_reference_t<decltype(builder)>::Type::operation>(              \
        #operation, sizeof(#operation) - 1)

// Describes one overload of `operation`, picked by its signature: void(float), void() const.
#define REFLECT_OVERLOAD(builder, operation, ...)                                                            \
    (builder)                                                                                                \
        .template Operation<static_cast<::Platform::detail::MemberFunction<                                  \
            std::remove_reference_t<decltype(builder)>::Type, __VA_ARGS__>>(                                 \
            &std::remove_reference_t<decltype(builder)>::Type::operation)>(#operation,                       \
                                                                           sizeof(#operation) - 1)

// Describes the enumeration `E` as `name` with the listed members, each written once.
#define REFLECT_ENUM(registry, name, E, ...)                                                                 \
    [&]                                                                                                      \
    {                                                                                                        \
        using enum E;                                                                                        \
        (registry).Enum<E>(name, #__VA_ARGS__, {__VA_ARGS__});                                               \
    }()

// Describes the bit-flag enumeration `E` as `name` with the listed members, each written once.
#define REFLECT_FLAGS(registry, name, E, ...)                                                                \
    [&]                                                                                                      \
    {                                                                                                        \
        using enum E;                                                                                        \
        (registry).Flags<E>(name, #__VA_ARGS__, {__VA_ARGS__});                                              \
    }()
