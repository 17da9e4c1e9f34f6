#include "platform/reflect/Codec.h"

#include <cmath>
#include <set>

namespace Platform
{

std::string DescribeJson(const Json& json)
{
    switch (json.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return json.get<bool>() ? "true" : "false";
    case Json::value_t::string:
        return "the string " + json.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "the number " + json.dump();
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array of " + std::to_string(json.size());
    default:
        return "a value of another kind";
    }
}

std::string ReadContext::Path() const
{
    if (m_Path.empty())
    {
        return "/";
    }
    std::string path;
    for (const std::string& segment : m_Path)
    {
        path += '/';
        for (char c : segment)
        {
            if (c == '~')
            {
                path += "~0";
            }
            else if (c == '/')
            {
                path += "~1";
            }
            else
            {
                path += c;
            }
        }
    }
    return path;
}

void ReadContext::Fail(const std::string& message) const
{
    FailAt(Path(), message);
}

void ReadContext::FailAt(const std::string& path, const std::string& message) const
{
    throw LoadError(m_File + ": " + path + ": " + message);
}

void ReadContext::Expected(const std::string& what, const Json& got) const
{
    Fail("expected " + what + ", got " + DescribeJson(got));
}

void ReadRecordFields(const TypeInfo& type, void* instance, const Json& json, ReadContext& ctx)
{
    if (!json.is_object())
    {
        ctx.Expected("an object of the fields of " + type.GetName(), json);
    }
    for (auto it = json.begin(); it != json.end(); ++it)
    {
        ReadContext::Scope scope(ctx, it.key());
        const FieldInfo* field = type.FindField(it.key());
        if (!field)
        {
            std::string known;
            for (const FieldInfo* f : type.GetAllFields())
            {
                known += (known.empty() ? "" : ", ") + f->GetName();
            }
            ctx.Fail("unknown field \"" + it.key() + "\" of " + type.GetName() +
                     (known.empty() ? " (it has no fields)" : " (fields: " + known + ")"));
        }
        field->GetCodec().Read(field->Address(instance), it.value(), ctx);
    }
}

void WriteRecordFields(const TypeInfo& type, const void* instance, Json& json, WriteContext& ctx)
{
    json = Json::object();
    for (const FieldInfo* field : type.GetAllFields())
    {
        Json value;
        field->GetCodec().Write(field->Address(instance), value, ctx);
        json[field->GetName()] = std::move(value);
    }
}

void ValueCodec<Quat>::Read(Quat& v, const Json& j, ReadContext& ctx)
{
    if (j.is_object())
    {
        if (j.size() != 1 || !j.contains("euler"))
        {
            ctx.Expected(Describe(), j);
        }
        Vec3 euler{};
        ReadContext::Scope scope(ctx, "euler");
        detail::ReadFloats(&euler.x, 3, j["euler"], ctx, "Euler angles [x, y, z] in degrees");
        v = FromEuler(euler);
        return;
    }
    float q[4];
    detail::ReadFloats(q, 4, j, ctx, Describe().c_str());
    Quat read(q[3], q[0], q[1], q[2]);
    if (!TryNormalize(read))
    {
        ctx.Fail(std::isfinite(glm::length(read))
                     ? "expected a rotation, got a quaternion of length 0"
                     : "expected a rotation, got a quaternion too long to normalise");
    }
    v = read;
}

Json ValueCodec<Quat>::Schema()
{
    return {{"oneOf", Json::array({detail::FloatArraySchema(4),
                                   {{"type", "object"},
                                    {"properties", {{"euler", detail::FloatArraySchema(3)}}},
                                    {"required", Json::array({"euler"})}}})}};
}

void ValueCodec<Colour>::Read(Colour& v, const Json& j, ReadContext& ctx)
{
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    {
        ctx.Expected(Describe(), j);
    }
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i)
    {
        ReadContext::Scope scope(ctx, i);
        c[i] = detail::ReadNumber(j[i], ctx);
    }
    v = {c[0], c[1], c[2], c[3]};
}

Json ValueCodec<Colour>::Schema()
{
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}};
}

namespace detail
{

const EnumInfo& RequireEnum(const std::type_info& type)
{
    const EnumInfo* info = TypeRegistry::Get().FindEnum(type);
    if (!info)
    {
        throw std::logic_error(std::string("enumeration not registered: ") + type.name());
    }
    return *info;
}

const TypeInfo& RequireRecord(const std::type_info& type)
{
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info)
    {
        throw std::logic_error(std::string("record type not registered: ") + type.name());
    }
    return *info;
}

float ReadNumber(const Json& json, ReadContext& ctx)
{
    if (!json.is_number())
    {
        ctx.Expected("a number", json);
    }
    const double d = json.get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
    {
        ctx.Expected("a number in the range of a float", json);
    }
    return static_cast<float>(d);
}

void ReadFloats(float* out, std::size_t count, const Json& json, ReadContext& ctx, const char* what)
{
    if (!json.is_array() || json.size() != count)
    {
        ctx.Expected(what, json);
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        ReadContext::Scope scope(ctx, i);
        out[i] = ReadNumber(json[i], ctx);
    }
}

Json FloatArraySchema(std::size_t count)
{
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", count}, {"maxItems", count}};
}

std::string DescribeObjectType(const std::type_info& type)
{
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    return info ? info->GetName() : std::string("object");
}

Json RecordSchema(const TypeInfo& type)
{
    Json properties = Json::object();
    for (const FieldInfo* field : type.GetAllFields())
    {
        properties[field->GetName()] = field->GetCodec().Schema();
    }
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

Json HookSchema()
{
    return {{"type", "array"},
            {"items",
             {{"type", "object"},
              {"properties",
               {{"target", {{"type", "string"}}},
                {"operation", {{"type", "string"}}},
                {"argument", Json::object()}}},
              {"required", Json::array({"target", "operation"})},
              {"additionalProperties", false}}}};
}

Json EnumSchema(const EnumInfo& info)
{
    Json names = Json::array();
    for (const auto& member : info.members)
    {
        names.push_back(member.first);
    }
    if (info.flags)
    {
        return {{"type", "array"}, {"items", {{"enum", names}}}};
    }
    return {{"enum", names}};
}

long long ReadFlags(const EnumInfo& info, const Json& j, ReadContext& ctx)
{
    long long value = 0;
    for (std::size_t i = 0; i < j.size(); ++i)
    {
        ReadContext::Scope scope(ctx, i);
        const long long* member = j[i].is_string() ? info.ValueOf(j[i].get<std::string>()) : nullptr;
        if (!member)
        {
            std::string names;
            for (const auto& m : info.members)
            {
                names += (names.empty() ? "\"" : ", \"") + m.first + "\"";
            }
            ctx.Expected("one of " + names, j[i]);
        }
        value |= *member;
    }
    return value;
}

Json WriteFlags(const EnumInfo& info, long long value)
{
    Json names = Json::array();
    for (const auto& [member, bits] : info.members)
    {
        if (bits != 0 && (value & bits) == bits)
        {
            names.push_back(member);
        }
    }
    return names;
}

void WriteHookListeners(const HookBase& hook, Json& j)
{
    j = Json::array();
    for (const AuthoredListener& listener : hook.GetAuthoredListeners())
    {
        if (!listener.target)
        {
            continue; // its target is gone: the listener does nothing, and so does its copy
        }
        Json entry = Json::object();
        entry["target"] = listener.target.GetInstanceId();
        entry["operation"] = listener.operation ? listener.operation->GetName() : std::string();
        if (listener.hasFixedArgument)
        {
            const Value& v = listener.fixedArgument;
            switch (v.kind)
            {
            case ValueKind::Bool:
                entry["argument"] = v.b;
                break;
            case ValueKind::Int:
                entry["argument"] = v.i;
                break;
            case ValueKind::Float:
                entry["argument"] = v.f;
                break;
            case ValueKind::String:
                entry["argument"] = v.s;
                break;
            case ValueKind::Object:
                entry["argument"] = v.object ? Json(v.object.GetInstanceId()) : Json(nullptr);
                break;
            default:
                break;
            }
        }
        j.push_back(std::move(entry));
    }
}

} // namespace detail

} // namespace Platform
