#pragma once
// JSON codecs for field values. `ValueCodec<T>` reads, writes and describes one C++ type;
// specialise it for a new value type (see platform/anim/AnimationCurve.h for an example).
//
// Supported out of the box: bool, 32-bit integers, float, double, std::string, Vec2/3/4, Quat,
// Colour, Rect, enumerations (by member name), std::vector<T>, Ref<T> (by id), event hooks
// (lists of authored listeners) and registered records (a JSON object of their fields).

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/event/EventHook.h"
#include "platform/reflect/CodecFwd.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

// A file that cannot be loaded. The message names the file, the JSON path and what was expected.
class LoadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "a string", "an array", ... for messages.
std::string DescribeJson(const Json& json);

class ReadContext
{
public:
    explicit ReadContext(std::string file) : m_File(std::move(file)) {}

    const std::string& File() const { return m_File; }
    // JSON pointer of the value being read, "/" at the top.
    std::string Path() const;

    // Pushes one path segment for the lifetime of the scope.
    class Scope
    {
    public:
        Scope(ReadContext& ctx, std::string segment) : m_Ctx(ctx)
        {
            ctx.m_Path.push_back(std::move(segment));
        }
        Scope(ReadContext& ctx, std::size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope() { m_Ctx.m_Path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& m_Ctx;
    };

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailAt(const std::string& path, const std::string& message) const;
    [[noreturn]] void Expected(const std::string& what, const Json& got) const;

    // A reference to resolve once every object of the file exists. `key` is an authored id
    // (string) or an instance id (number).
    struct RefRequest
    {
        std::string path;
        Json key;
        const std::type_info* type;
        std::function<void(Object*)> assign;
    };
    // An event hook whose authored listeners are resolved once every object exists.
    struct HookRequest
    {
        std::string path;
        HookBase* hook;
        HookSignature signature;
        Json listeners;
    };
    std::vector<RefRequest>& Refs() { return m_Refs; }
    std::vector<HookRequest>& Hooks() { return m_Hooks; }

private:
    std::string m_File;
    std::vector<std::string> m_Path;
    std::vector<RefRequest> m_Refs;
    std::vector<HookRequest> m_Hooks;
};

// Writing needs no state yet; references are written as instance ids.
class WriteContext
{
};

void ReadRecordFields(const TypeInfo& type, void* instance, const Json& json, ReadContext& ctx);
void WriteRecordFields(const TypeInfo& type, const void* instance, Json& json, WriteContext& ctx);

// Defined in platform/reflect/OptionalCodec.h, which a file describing such a field includes.
template <class T>
struct ValueCodec<std::optional<T>>;

namespace detail
{
template <class T>
struct IsVector : std::false_type
{
};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type
{
};
template <class T>
struct IsRef : std::false_type
{
};
template <class T>
struct IsRef<Ref<T>> : std::true_type
{
};

const EnumInfo& RequireEnum(const std::type_info& type);
// Flag enumerations: an array of member names combined with bitwise or, and back.
long long ReadFlags(const EnumInfo& info, const Json& j, ReadContext& ctx);
Json WriteFlags(const EnumInfo& info, long long value);
const TypeInfo& RequireRecord(const std::type_info& type);
float ReadNumber(const Json& json, ReadContext& ctx);
void ReadFloats(float* out, std::size_t count, const Json& json, ReadContext& ctx, const char* what);
Json FloatArraySchema(std::size_t count);
} // namespace detail

template <>
struct ValueCodec<bool>
{
    static void Read(bool& v, const Json& j, ReadContext& ctx)
    {
        if (!j.is_boolean())
        {
            ctx.Expected("true or false", j);
        }
        v = j.get<bool>();
    }
    static void Write(const bool& v, Json& j, WriteContext&) { j = v; }
    static std::string Describe() { return "true or false"; }
    static Json Schema() { return {{"type", "boolean"}}; }
};

template <>
struct ValueCodec<std::int32_t>
{
    static void Read(std::int32_t& v, const Json& j, ReadContext& ctx)
    {
        if (!j.is_number_integer() || j.get<long long>() < std::numeric_limits<std::int32_t>::min() ||
            (j.is_number_unsigned() ? j.get<unsigned long long>() > 2147483647ull
                                    : j.get<long long>() > 2147483647ll))
        {
            ctx.Expected("a 32-bit integer", j);
        }
        v = j.get<std::int32_t>();
    }
    static void Write(const std::int32_t& v, Json& j, WriteContext&) { j = v; }
    static std::string Describe() { return "a 32-bit integer"; }
    static Json Schema() { return {{"type", "integer"}}; }
};

template <>
struct ValueCodec<float>
{
    static void Read(float& v, const Json& j, ReadContext& ctx) { v = detail::ReadNumber(j, ctx); }
    static void Write(const float& v, Json& j, WriteContext&) { j = v; }
    static std::string Describe() { return "a number"; }
    static Json Schema() { return {{"type", "number"}}; }
};

template <>
struct ValueCodec<double>
{
    static void Read(double& v, const Json& j, ReadContext& ctx)
    {
        if (!j.is_number())
        {
            ctx.Expected("a number", j);
        }
        v = j.get<double>();
    }
    static void Write(const double& v, Json& j, WriteContext&) { j = v; }
    static std::string Describe() { return "a number"; }
    static Json Schema() { return {{"type", "number"}}; }
};

template <>
struct ValueCodec<std::string>
{
    static void Read(std::string& v, const Json& j, ReadContext& ctx)
    {
        if (!j.is_string())
        {
            ctx.Expected("a string", j);
        }
        v = j.get<std::string>();
    }
    static void Write(const std::string& v, Json& j, WriteContext&) { j = v; }
    static std::string Describe() { return "a string"; }
    static Json Schema() { return {{"type", "string"}}; }
};

template <>
struct ValueCodec<Vec2>
{
    static void Read(Vec2& v, const Json& j, ReadContext& ctx)
    {
        detail::ReadFloats(&v.x, 2, j, ctx, "[x, y]");
    }
    static void Write(const Vec2& v, Json& j, WriteContext&) { j = Json::array({v.x, v.y}); }
    static std::string Describe() { return "[x, y]"; }
    static Json Schema() { return detail::FloatArraySchema(2); }
};

template <>
struct ValueCodec<Vec3>
{
    static void Read(Vec3& v, const Json& j, ReadContext& ctx)
    {
        detail::ReadFloats(&v.x, 3, j, ctx, "[x, y, z]");
    }
    static void Write(const Vec3& v, Json& j, WriteContext&) { j = Json::array({v.x, v.y, v.z}); }
    static std::string Describe() { return "[x, y, z]"; }
    static Json Schema() { return detail::FloatArraySchema(3); }
};

template <>
struct ValueCodec<Vec4>
{
    static void Read(Vec4& v, const Json& j, ReadContext& ctx)
    {
        detail::ReadFloats(&v.x, 4, j, ctx, "[x, y, z, w]");
    }
    static void Write(const Vec4& v, Json& j, WriteContext&) { j = Json::array({v.x, v.y, v.z, v.w}); }
    static std::string Describe() { return "[x, y, z, w]"; }
    static Json Schema() { return detail::FloatArraySchema(4); }
};

// A rotation: a quaternion [x, y, z, w] or {"euler": [x, y, z]} in degrees.
template <>
struct ValueCodec<Quat>
{
    static void Read(Quat& v, const Json& j, ReadContext& ctx);
    static void Write(const Quat& v, Json& j, WriteContext&) { j = Json::array({v.x, v.y, v.z, v.w}); }
    static std::string Describe() { return "a quaternion [x, y, z, w] or {\"euler\": [x, y, z]}"; }
    static Json Schema();
};

// A colour: [r, g, b] or [r, g, b, a], each 0..1.
template <>
struct ValueCodec<Colour>
{
    static void Read(Colour& v, const Json& j, ReadContext& ctx);
    static void Write(const Colour& v, Json& j, WriteContext&) { j = Json::array({v.r, v.g, v.b, v.a}); }
    static std::string Describe() { return "a colour [r, g, b] or [r, g, b, a]"; }
    static Json Schema();
};

template <>
struct ValueCodec<Rect>
{
    static void Read(Rect& v, const Json& j, ReadContext& ctx)
    {
        detail::ReadFloats(&v.x, 4, j, ctx, "a rectangle [x, y, width, height]");
    }
    static void Write(const Rect& v, Json& j, WriteContext&)
    {
        j = Json::array({v.x, v.y, v.width, v.height});
    }
    static std::string Describe() { return "a rectangle [x, y, width, height]"; }
    static Json Schema() { return detail::FloatArraySchema(4); }
};

template <class T>
struct ValueCodec<std::vector<T>>
{
    static void Read(std::vector<T>& v, const Json& j, ReadContext& ctx)
    {
        if (!j.is_array())
        {
            ctx.Expected(Describe(), j);
        }
        // Sized once, so that references into the elements stay valid until they are resolved.
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
        {
            ReadContext::Scope scope(ctx, i);
            ValueCodec<T>::Read(v[i], j[i], ctx);
        }
    }
    static void Write(const std::vector<T>& v, Json& j, WriteContext& ctx)
    {
        j = Json::array();
        for (const T& item : v)
        {
            Json element;
            ValueCodec<T>::Write(item, element, ctx);
            j.push_back(std::move(element));
        }
    }
    static std::string Describe() { return "an array of " + ValueCodec<T>::Describe(); }
    static Json Schema() { return {{"type", "array"}, {"items", ValueCodec<T>::Schema()}}; }
};

// A reference: the id of an object of the file or of a loaded asset, or null for none.
// Where a component is expected, the id of a scene object stands for its first component of
// the expected type.
template <class T>
struct ValueCodec<Ref<T>>
{
    static void Read(Ref<T>& v, const Json& j, ReadContext& ctx)
    {
        v.Reset();
        if (j.is_null())
        {
            return;
        }
        if (!j.is_string() && !j.is_number_unsigned())
        {
            ctx.Expected(Describe(), j);
        }
        Ref<T>* where = &v;
        ctx.Refs().push_back(
            {ctx.Path(), j, &typeid(T), [where](Object* o) { *where = Ref<T>(static_cast<T*>(o)); }});
    }
    static void Write(const Ref<T>& v, Json& j, WriteContext&)
    {
        if (v)
        {
            j = v.GetInstanceId();
        }
        else
        {
            j = nullptr;
        }
    }
    static std::string Describe();
    static Json Schema() { return {{"type", {"string", "null"}}}; }
};

// Primary template: enumerations, event hooks and registered records.
template <class T, class Enable>
struct ValueCodec
{
    static void Read(T& v, const Json& j, ReadContext& ctx)
    {
        if constexpr (std::is_enum_v<T>)
        {
            const EnumInfo& info = detail::RequireEnum(typeid(T));
            if (info.flags && j.is_array())
            {
                v = static_cast<T>(detail::ReadFlags(info, j, ctx));
                return;
            }
            const long long* value = j.is_string() ? info.ValueOf(j.get<std::string>()) : nullptr;
            if (!value)
            {
                ctx.Expected(Describe(), j);
            }
            v = static_cast<T>(*value);
        }
        else if constexpr (std::is_base_of_v<HookBase, T>)
        {
            if (!j.is_array())
            {
                ctx.Expected(Describe(), j);
            }
            ctx.Hooks().push_back({ctx.Path(), &v, T::Signature(), j});
        }
        else
        {
            static_assert(std::is_class_v<T> && !std::is_base_of_v<Object, T>,
                          "objects are referenced with Ref<T>, not held by value");
            const TypeInfo& type = detail::RequireRecord(typeid(T));
            ReadRecordFields(type, &v, j, ctx);
        }
    }
    static void Write(const T& v, Json& j, WriteContext& ctx)
    {
        if constexpr (std::is_enum_v<T>)
        {
            const EnumInfo& info = detail::RequireEnum(typeid(T));
            if (info.flags)
            {
                j = detail::WriteFlags(info, static_cast<long long>(v));
                return;
            }
            const std::string* name = info.NameOf(static_cast<long long>(v));
            j = name ? Json(*name) : Json(static_cast<long long>(v));
        }
        else if constexpr (std::is_base_of_v<HookBase, T>)
        {
            WriteHook(v, j);
        }
        else
        {
            WriteRecordFields(detail::RequireRecord(typeid(T)), &v, j, ctx);
        }
    }
    static std::string Describe()
    {
        if constexpr (std::is_enum_v<T>)
        {
            const EnumInfo& info = detail::RequireEnum(typeid(T));
            std::string text = info.flags ? "an array of" : "one of";
            for (std::size_t i = 0; i < info.members.size(); ++i)
            {
                text += (i ? ", \"" : " \"") + info.members[i].first + "\"";
            }
            return text;
        }
        else if constexpr (std::is_base_of_v<HookBase, T>)
        {
            return "an array of listeners {\"target\": id, \"operation\": name}";
        }
        else
        {
            return "an object of the fields of " + detail::RequireRecord(typeid(T)).GetName();
        }
    }
    static Json Schema();
    static void WriteHook(const HookBase& hook, Json& j);
};

template <class T>
class AutoCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& json, ReadContext& ctx) const override
    {
        ValueCodec<T>::Read(*static_cast<T*>(value), json, ctx);
    }
    void Write(const void* value, Json& json, WriteContext& ctx) const override
    {
        ValueCodec<T>::Write(*static_cast<const T*>(value), json, ctx);
    }
    std::string Describe() const override { return ValueCodec<T>::Describe(); }
    Json Schema() const override { return ValueCodec<T>::Schema(); }
};

template <class T>
const FieldCodec& CodecFor()
{
    static const AutoCodec<T> codec;
    return codec;
}

namespace detail
{
std::string DescribeObjectType(const std::type_info& type);
Json RecordSchema(const TypeInfo& type);
Json HookSchema();
Json EnumSchema(const EnumInfo& info);
void WriteHookListeners(const HookBase& hook, Json& j);
} // namespace detail

template <class T>
std::string ValueCodec<Ref<T>>::Describe()
{
    return "the id of a " + detail::DescribeObjectType(typeid(T)) + " or null";
}

template <class T, class Enable>
Json ValueCodec<T, Enable>::Schema()
{
    if constexpr (std::is_enum_v<T>)
    {
        return detail::EnumSchema(detail::RequireEnum(typeid(T)));
    }
    else if constexpr (std::is_base_of_v<HookBase, T>)
    {
        return detail::HookSchema();
    }
    else
    {
        return detail::RecordSchema(detail::RequireRecord(typeid(T)));
    }
}

template <class T, class Enable>
void ValueCodec<T, Enable>::WriteHook(const HookBase& hook, Json& j)
{
    detail::WriteHookListeners(hook, j);
}

} // namespace Platform
