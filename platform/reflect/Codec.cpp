/*
 * Converts values between memory and JSON through codecs that work on untyped addresses. The basic
 * codecs are shared constants handed out by BasicCodec; those for enumerations, records, lists,
 * optionals, references and hooks build on a registered type or another codec, and so can nest.
 * Reading carries a ReadContext whose path says where in the document a mismatch lies, and a
 * mismatch ends in a LoadError. References and hooks are not connected while reading: they are
 * queued in the context for later, so the values concerned must not move before then.
 */
#include "platform/reflect/Codec.h"
#include "platform/reflect/JsonText.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Platform
{

// Names what was found, for error messages. Scalars are shown with their value, but an object only
// by its kind and an array by its length, so that a large one does not flood the message.
std::string DescribeJson(const Json& json)
{
    switch (json.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return json.get<bool>() ? "true" : "false";
    case Json::value_t::string:
        return "the string " + WriteJsonText(json);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "the number " + WriteJsonText(json);
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array of " + std::to_string(json.size());
    default:
        return "a value of another kind";
    }
}

// Joins the segments as a JSON Pointer: "~" becomes "~0" and "/" becomes "~1", so a key containing
// a slash cannot be taken for two levels. The segments "a/b" and "0" give "/a~1b/0".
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

// Fail and Expected both end in this throw. Callers rely on it not returning: the code after a
// failed check uses the value as if the check had passed.
void ReadContext::FailAt(const std::string& path, const std::string& message) const
{
    throw LoadError(m_File + ": " + path + ": " + message);
}

void ReadContext::Expected(const std::string& what, const Json& got) const
{
    Fail("expected " + what + ", got " + DescribeJson(got));
}

// Reads only the keys present in the JSON, so a field that is not mentioned keeps the value it
// had. Fields are stored as they are met: when a later one fails, the earlier ones have already
// been written.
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

namespace detail
{

float ReadNumber(const Json& json, ReadContext& ctx)
{
    if (!json.is_number())
    {
        ctx.Expected("a number", json);
    }
    const double d = json.get<double>();
    // Checked as a double before narrowing, because converting a double outside float's range is
    // undefined. 1e39 is refused here, since the largest float is about 3.4e38.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
    {
        ctx.Expected("a number in the range of a float", json);
    }
    return static_cast<float>(d);
}

// `what` describes the whole array for the message about a wrong kind or length; a bad element is
// reported by ReadNumber under its own index. Elements before a bad one have already been stored
// in `out`.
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

#ifndef TRUSS_NO_SCHEMA
Json FloatArraySchema(std::size_t count)
{
    // The doubled braces matter: a list of two-element lists that start with a string becomes an
    // object, while a single {"type", "number"} would become an array of two strings.
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", count}, {"maxItems", count}};
}
#endif

// Falls back to a plain word for an unregistered type, so that building a description does not
// raise an error of its own.
std::string DescribeObjectType(const std::type_info& type)
{
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    return info ? info->GetName() : std::string("object");
}

} // namespace detail

namespace
{

Json FloatArray(const float* values, std::size_t count)
{
    Json j = Json::array();
    for (std::size_t i = 0; i < count; ++i)
    {
        j.push_back(values[i]);
    }
    return j;
}

// --- The basic values ----------------------------------------------------------------------------

class BoolCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        if (!j.is_boolean())
        {
            ctx.Expected("true or false", j);
        }
        *static_cast<bool*>(value) = j.get<bool>();
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        j = *static_cast<const bool*>(value);
    }
    std::string Describe() const override { return "true or false"; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {{"type", "boolean"}};
    }
#endif
};

class Int32Codec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        // A value above the range of long long can wrap to a small negative number in the first
        // test: 18446744073709551615 becomes -1 and passes it. The unsigned comparison is what
        // refuses it.
        if (!j.is_number_integer() || j.get<long long>() < std::numeric_limits<std::int32_t>::min() ||
            (j.is_number_unsigned() ? j.get<unsigned long long>() > 2147483647ull
                                    : j.get<long long>() > 2147483647ll))
        {
            ctx.Expected("a 32-bit integer", j);
        }
        *static_cast<std::int32_t*>(value) = j.get<std::int32_t>();
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        j = *static_cast<const std::int32_t*>(value);
    }
    std::string Describe() const override { return "a 32-bit integer"; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {{"type", "integer"}};
    }
#endif
};

class FloatCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        *static_cast<float*>(value) = detail::ReadNumber(j, ctx);
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        j = *static_cast<const float*>(value);
    }
    std::string Describe() const override { return "a number"; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {{"type", "number"}};
    }
#endif
};

class DoubleCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        if (!j.is_number())
        {
            ctx.Expected("a number", j);
        }
        *static_cast<double*>(value) = j.get<double>();
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        j = *static_cast<const double*>(value);
    }
    std::string Describe() const override { return "a number"; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {{"type", "number"}};
    }
#endif
};

class StringCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        if (!j.is_string())
        {
            ctx.Expected("a string", j);
        }
        *static_cast<std::string*>(value) = j.get_ref<const std::string&>();
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        j = *static_cast<const std::string*>(value);
    }
    std::string Describe() const override { return "a string"; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {{"type", "string"}};
    }
#endif
};

// Vectors and rectangles: a fixed number of floats, laid out one after another.
class FloatArrayCodec final : public FieldCodec
{
public:
    // `what` is kept as a pointer, so the text must outlive the codec; the constants below pass
    // literals.
    constexpr FloatArrayCodec(std::size_t count, const char* what) : m_Count(count), m_What(what) {}
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        // Treats the target as m_Count consecutive floats, so it suits only types laid out that
        // way.
        detail::ReadFloats(static_cast<float*>(value), m_Count, j, ctx, m_What);
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        j = FloatArray(static_cast<const float*>(value), m_Count);
    }
    std::string Describe() const override { return m_What; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return detail::FloatArraySchema(m_Count);
    }
#endif

private:
    std::size_t m_Count;
    const char* m_What;
};

// A rotation: a quaternion [x, y, z, w] or {"euler": [x, y, z]} in degrees.
class QuatCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        Quat& v = *static_cast<Quat*>(value);
        if (j.is_object())
        {
            // Exactly the one key: this refuses extra members, and it also makes the lookup of
            // "euler" below valid, since indexing a const object with a missing key is undefined.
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
        // The constructor takes w first while the file puts it last: [0, 0, 0, 1] becomes Quat(1,
        // 0, 0, 0), no rotation.
        Quat read(q[3], q[0], q[1], q[2]);
        if (!TryNormalize(read))
        {
            // An infinite length comes from squares that overflow a float: a component of 1e20
            // gives 1e40, above the limit of about 3.4e38, although ReadNumber accepted the
            // component itself.
            ctx.Fail(std::isfinite(glm::length(read))
                         ? "expected a rotation, got a quaternion of length 0"
                         : "expected a rotation, got a quaternion too long to normalise");
        }
        // Stored only now, so a quaternion that cannot be normalised leaves the target as it was.
        v = read;
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        const Quat& v = *static_cast<const Quat*>(value);
        const float q[4] = {v.x, v.y, v.z, v.w};
        j = FloatArray(q, 4);
    }
    std::string Describe() const override { return "a quaternion [x, y, z, w] or {\"euler\": [x, y, z]}"; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {{"oneOf", Json::array({detail::FloatArraySchema(4),
                                       {{"type", "object"},
                                        {"properties", {{"euler", detail::FloatArraySchema(3)}}},
                                        {"required", Json::array({"euler"})}}})}};
    }
#endif
};

// A colour: [r, g, b] or [r, g, b, a], each 0..1.
class ColourCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override
    {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        {
            ctx.Expected(Describe(), j);
        }
        // Alpha starts at 1, so [r, g, b] reads as opaque. Write emits four numbers in either
        // case.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i)
        {
            ReadContext::Scope scope(ctx, i);
            c[i] = detail::ReadNumber(j[i], ctx);
        }
        *static_cast<Colour*>(value) = {c[0], c[1], c[2], c[3]};
    }
    void Write(const void* value, Json& j, WriteContext&) const override
    {
        const Colour& v = *static_cast<const Colour*>(value);
        const float c[4] = {v.r, v.g, v.b, v.a};
        j = FloatArray(c, 4);
    }
    std::string Describe() const override { return "a colour [r, g, b] or [r, g, b, a]"; }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}};
    }
#endif
};

// BasicCodec hands out references to these; they never change and live as long as the program, so
// callers need not own them.
constexpr BoolCodec kBool;
constexpr Int32Codec kInt32;
constexpr FloatCodec kFloat;
constexpr DoubleCodec kDouble;
constexpr StringCodec kString;
constexpr FloatArrayCodec kVec2(2, "[x, y]");
constexpr FloatArrayCodec kVec3(3, "[x, y, z]");
constexpr FloatArrayCodec kVec4(4, "[x, y, z, w]");
constexpr QuatCodec kQuat;
constexpr ColourCodec kColour;
constexpr FloatArrayCodec kRect(4, "a rectangle [x, y, width, height]");

// --- What the codecs of enumerations, records, references and hooks look up --------------------

const EnumInfo& RequireEnum(const std::type_info& type)
{
    // Looked up on each use rather than stored, so a codec may be created before its enumeration
    // is registered. One still missing is a programming error, hence logic_error and not the
    // LoadError of a bad file.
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

#ifndef TRUSS_NO_SCHEMA
// Nested records are written out in place through their own codecs, so the recursion ends only if
// no record contains itself, even through a list.
Json RecordSchema(const TypeInfo& type)
{
    Json properties = Json::object();
    for (const FieldInfo* field : type.GetAllFields())
    {
        properties[field->GetName()] = field->GetCodec().Schema();
    }
    // additionalProperties is false because ReadRecordFields refuses unknown keys; nothing is
    // listed as required, since it accepts missing ones.
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}
#endif

// Flag enumerations: an array of member names combined with bitwise or, and back.
long long ReadFlags(const EnumInfo& info, const Json& j, ReadContext& ctx)
{
    // An empty array gives 0. Repeated names change nothing, because their bits are already set.
    long long value = 0;
    for (std::size_t i = 0; i < j.size(); ++i)
    {
        ReadContext::Scope scope(ctx, i);
        // A non-string element takes the same path as an unknown name, so both are answered with
        // the list of valid ones.
        const long long* member =
            j[i].is_string() ? info.ValueOf(j[i].get_ref<const std::string&>()) : nullptr;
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
        // A member is listed when all of its bits are set, so combined members appear next to
        // their parts: with A = 1, B = 2 and AB = 3, the value 3 gives all three names, and
        // reading them back still gives 3. A member of 0 would match every value and is left out.
        if (bits != 0 && (value & bits) == bits)
        {
            names.push_back(member);
        }
    }
    return names;
}

template <class I>
long long LoadAs(const void* value)
{
    I i;
    // Copied as bytes because the object there is an enumeration, and reading it through an
    // integer pointer could break the aliasing rules.
    std::memcpy(&i, value, sizeof(i));
    return static_cast<long long>(i);
}

template <class I>
void StoreAs(void* value, long long number)
{
    // Narrowing keeps the low bits, which undoes the widening in LoadAs: a 64-bit unsigned value
    // of all ones loads as -1 and is stored as all ones again.
    const I i = static_cast<I>(number);
    std::memcpy(value, &i, sizeof(i));
}

} // namespace

const FieldCodec& BasicCodec(BasicValue value)
{
    switch (value)
    {
    case BasicValue::Bool:
        return kBool;
    case BasicValue::Int32:
        return kInt32;
    case BasicValue::Float:
        return kFloat;
    case BasicValue::Double:
        return kDouble;
    case BasicValue::String:
        return kString;
    case BasicValue::Vector2:
        return kVec2;
    case BasicValue::Vector3:
        return kVec3;
    case BasicValue::Vector4:
        return kVec4;
    case BasicValue::Rotation:
        return kQuat;
    case BasicValue::Colour:
        return kColour;
    case BasicValue::Rectangle:
        return kRect;
    }
    throw std::logic_error("no codec for basic value " + std::to_string(static_cast<int>(value)));
}

// --- Enumerations ------------------------------------------------------------------------------

long long detail::LoadInteger(const void* value, IntegerLayout layout)
{
    // Picks the integer type with the layout's size and sign. The sign matters when widening: the
    // byte 0xFF is -1 as signed and 255 as unsigned, and the result is compared with the
    // registered member values.
    switch (layout.size)
    {
    case 1:
        return layout.isSigned ? LoadAs<std::int8_t>(value) : LoadAs<std::uint8_t>(value);
    case 2:
        return layout.isSigned ? LoadAs<std::int16_t>(value) : LoadAs<std::uint16_t>(value);
    case 4:
        return layout.isSigned ? LoadAs<std::int32_t>(value) : LoadAs<std::uint32_t>(value);
    case 8:
        return layout.isSigned ? LoadAs<std::int64_t>(value) : LoadAs<std::uint64_t>(value);
    }
    throw std::logic_error("no integer of " + std::to_string(layout.size) + " bytes");
}

// The reverse of LoadInteger. `number` must fit the layout, as higher bits are lost without an
// error.
void detail::StoreInteger(void* value, IntegerLayout layout, long long number)
{
    switch (layout.size)
    {
    case 1:
        return layout.isSigned ? StoreAs<std::int8_t>(value, number) : StoreAs<std::uint8_t>(value, number);
    case 2:
        return layout.isSigned ? StoreAs<std::int16_t>(value, number) : StoreAs<std::uint16_t>(value, number);
    case 4:
        return layout.isSigned ? StoreAs<std::int32_t>(value, number) : StoreAs<std::uint32_t>(value, number);
    case 8:
        return layout.isSigned ? StoreAs<std::int64_t>(value, number) : StoreAs<std::uint64_t>(value, number);
    }
    throw std::logic_error("no integer of " + std::to_string(layout.size) + " bytes");
}

void EnumCodec::Read(void* value, const Json& j, ReadContext& ctx) const
{
    const EnumInfo& info = RequireEnum(*m_Type);
    // Only a flag enumeration takes an array. It may also be given as a single name, which goes on
    // to the ordinary path below.
    if (info.flags && j.is_array())
    {
        detail::StoreInteger(value, m_Layout, ReadFlags(info, j, ctx));
        return;
    }
    const long long* number = j.is_string() ? info.ValueOf(j.get_ref<const std::string&>()) : nullptr;
    if (!number)
    {
        ctx.Expected(Describe(), j);
    }
    detail::StoreInteger(value, m_Layout, *number);
}

void EnumCodec::Write(const void* value, Json& j, WriteContext&) const
{
    const EnumInfo& info = RequireEnum(*m_Type);
    const long long number = detail::LoadInteger(value, m_Layout);
    if (info.flags)
    {
        j = WriteFlags(info, number);
        return;
    }
    const std::string* name = info.NameOf(number);
    // A value that matches no member has no name to write, so its number is written instead.
    j = name ? Json(*name) : Json(number);
}

std::string EnumCodec::Describe() const
{
    const EnumInfo& info = RequireEnum(*m_Type);
    std::string text = info.flags ? "an array of" : "one of";
    for (std::size_t i = 0; i < info.members.size(); ++i)
    {
        text += (i ? ", \"" : " \"") + info.members[i].first + "\"";
    }
    return text;
}

#ifndef TRUSS_NO_SCHEMA
Json EnumCodec::Schema() const
{
    const EnumInfo& info = RequireEnum(*m_Type);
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
#endif

// --- Records -----------------------------------------------------------------------------------

void RecordCodec::Read(void* value, const Json& j, ReadContext& ctx) const
{
    ReadRecordFields(RequireRecord(*m_Type), value, j, ctx);
}

void RecordCodec::Write(const void* value, Json& j, WriteContext& ctx) const
{
    WriteRecordFields(RequireRecord(*m_Type), value, j, ctx);
}

std::string RecordCodec::Describe() const
{
    return "an object of the fields of " + RequireRecord(*m_Type).GetName();
}

#ifndef TRUSS_NO_SCHEMA
Json RecordCodec::Schema() const
{
    return RecordSchema(RequireRecord(*m_Type));
}
#endif

// --- Lists -------------------------------------------------------------------------------------

void ListCodec::Read(void* value, const Json& j, ReadContext& ctx) const
{
    // Checked before the list is resized, so that a wrong kind of value leaves the old elements
    // alone.
    if (!j.is_array())
    {
        ctx.Expected(Describe(), j);
    }
    // Sized once, so that references into the elements stay valid until they are resolved.
    m_Access->reset(value, j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
    {
        ReadContext::Scope scope(ctx, i);
        // Read in place, never into a temporary: a reference inside the element queues its own
        // address.
        m_Element->Read(m_Access->element(value, i), j[i], ctx);
    }
}

void ListCodec::Write(const void* value, Json& j, WriteContext& ctx) const
{
    j = Json::array();
    const std::size_t count = m_Access->size(value);
    for (std::size_t i = 0; i < count; ++i)
    {
        Json element;
        m_Element->Write(m_Access->constElement(value, i), element, ctx);
        j.push_back(std::move(element));
    }
}

std::string ListCodec::Describe() const
{
    return "an array of " + m_Element->Describe();
}

#ifndef TRUSS_NO_SCHEMA
Json ListCodec::Schema() const
{
    return {{"type", "array"}, {"items", m_Element->Schema()}};
}
#endif

// --- Values that may be absent -----------------------------------------------------------------

void OptionalCodec::Read(void* value, const Json& j, ReadContext& ctx) const
{
    // null is taken here as absence and never reaches the inner codec, even one that accepts null
    // itself, such as RefCodec.
    if (j.is_null())
    {
        m_Access->reset(value);
        return;
    }
    // The value has to exist before it can be read into, so when the inner read fails the optional
    // may already hold one.
    m_Value->Read(m_Access->emplace(value), j, ctx);
}

void OptionalCodec::Write(const void* value, Json& j, WriteContext& ctx) const
{
    if (m_Access->has(value))
    {
        m_Value->Write(m_Access->value(value), j, ctx);
    }
    else
    {
        j = nullptr;
    }
}

std::string OptionalCodec::Describe() const
{
    return m_Value->Describe() + " or null";
}

#ifndef TRUSS_NO_SCHEMA
Json OptionalCodec::Schema() const
{
    return {{"oneOf", Json::array({m_Value->Schema(), {{"type", "null"}}})}};
}
#endif

// --- References --------------------------------------------------------------------------------

void RefCodec::Read(void* value, const Json& j, ReadContext& ctx) const
{
    // Cleared first, so the reference does not keep its old target while the new one waits to be
    // resolved, or when null is given.
    m_Access->reset(value);
    if (j.is_null())
    {
        return;
    }
    if (!j.is_string() && !j.is_number_unsigned())
    {
        ctx.Expected(Describe(), j);
    }
    // The object named may not have been read yet, so only a request is queued: the place in the
    // file, the id, the wanted type and how to store the result. The lambda holds the raw address
    // `value`, so the reference must stay in place until the requests are resolved.
    ctx.Refs().push_back(
        {ctx.Path(), j, m_Target, [value, assign = m_Access->assign](Object* o) { assign(value, o); }});
}

void RefCodec::Write(const void* value, Json& j, WriteContext&) const
{
    const InstanceId id = m_Access->liveId(value);
    if (id != kNoInstance)
    {
        j = id;
    }
    else
    {
        j = nullptr;
    }
}

std::string RefCodec::Describe() const
{
    return "the id of a " + detail::DescribeObjectType(*m_Target) + " or null";
}

#ifndef TRUSS_NO_SCHEMA
Json RefCodec::Schema() const
{
    // Here the inner list holds plain strings, not pairs, so it becomes the array ["string",
    // "null"]: either type is allowed.
    return {{"type", {"string", "null"}}};
}
#endif

// --- Event hooks -------------------------------------------------------------------------------

void HookCodec::Read(void* value, const Json& j, ReadContext& ctx) const
{
    if (!j.is_array())
    {
        ctx.Expected(Describe(), j);
    }
    // Only the outer array is checked here. The entries are queued with the hook and its
    // signature, because their targets may be objects not read yet. As with RefCodec, the hook
    // must stay where it is until then.
    ctx.Hooks().push_back({ctx.Path(), m_Access->hook(value), m_Access->signature(), j});
}

void HookCodec::Write(const void* value, Json& j, WriteContext&) const
{
    j = Json::array();
    for (const AuthoredListener& listener : m_Access->constHook(value)->GetAuthoredListeners())
    {
        if (!listener.target)
        {
            continue; // its target is gone: the listener does nothing, and so does its copy
        }
        Json entry = Json::object();
        entry["target"] = listener.target.GetInstanceId();
        entry["operation"] = listener.operation ? listener.operation->GetName() : std::string();
        // The key is left out when there is no fixed argument, so that this stays distinct from a
        // fixed object argument that is null, which is written as null.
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

std::string HookCodec::Describe() const
{
    return "an array of listeners {\"target\": id, \"operation\": name}";
}

#ifndef TRUSS_NO_SCHEMA
Json HookCodec::Schema() const
{
    // The empty object given for "argument" is a schema that accepts any value, as Write can put a
    // boolean, number, string, id or null there. It is not among the required keys because a
    // listener may have no fixed argument.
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
#endif

} // namespace Platform
