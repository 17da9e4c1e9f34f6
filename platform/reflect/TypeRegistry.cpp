/*
 * Stores descriptions of types and enumerations and answers lookups by name or C++ type. AddType
 * creates a TypeInfo and hands it to a builder, whose calls reach the detail functions that fill
 * in its base, fields and operations; a null TypeInfo marks a repeated registration and turns
 * those calls into no-ops. Member lookups follow m_Base from a type to its bases, so a base has to
 * be registered before a type that names it. HookBase::InvokeAuthored uses the stored operations
 * to call authored listeners.
 */
#include "platform/reflect/TypeRegistry.h"

#include <algorithm>

#include "platform/event/EventHook.h"

namespace Platform
{

const char* ValueKindName(ValueKind kind)
{
    switch (kind)
    {
    case ValueKind::None:
        return "nothing";
    case ValueKind::Bool:
        return "bool";
    case ValueKind::Int:
        return "int";
    case ValueKind::Float:
        return "float";
    case ValueKind::String:
        return "string";
    case ValueKind::Object:
        return "object";
    case ValueKind::Unsupported:
        return "an unsupported value";
    }
    // Reached only for a value that the switch does not list.
    return "nothing";
}

std::string OperationInfo::DescribeArgument() const
{
    if (m_Kind == ValueKind::Object && m_ObjectType)
    {
        // Looked up on each call rather than stored, so the argument's type may be registered
        // after the operation.
        const TypeInfo* type = TypeRegistry::Get().Find(*m_ObjectType);
        return type ? type->GetName() : std::string("object");
    }
    return ValueKindName(m_Kind);
}

// Compares addresses, which works because the registry keeps one TypeInfo per C++ type. A type is
// its own kind; a null `other` gives false.
bool TypeInfo::IsA(const TypeInfo* other) const
{
    for (const TypeInfo* t = this; t; t = t->m_Base)
    {
        if (t == other)
        {
            return true;
        }
    }
    return false;
}

// The pointers refer to elements of the m_Fields vectors, so describing another field of the same
// type may invalidate them.
std::vector<const FieldInfo*> TypeInfo::GetAllFields() const
{
    std::vector<const FieldInfo*> fields;
    if (m_Base)
    {
        fields = m_Base->GetAllFields();
    }
    for (const FieldInfo& f : m_Fields)
    {
        fields.push_back(&f);
    }
    return fields;
}

// Searches the nearest type first, so a derived field hides a base field of the same name, though
// GetAllFields lists both.
const FieldInfo* TypeInfo::FindField(std::string_view name) const
{
    for (const TypeInfo* t = this; t; t = t->m_Base)
    {
        for (const FieldInfo& f : t->m_Fields)
        {
            if (f.GetName() == name)
            {
                return &f;
            }
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name) const
{
    for (const TypeInfo* t = this; t; t = t->m_Base)
    {
        for (const OperationInfo& op : t->m_Operations)
        {
            if (op.GetName() == name)
            {
                return &op;
            }
        }
    }
    return nullptr;
}

std::vector<const OperationInfo*> TypeInfo::FindOperations(std::string_view name) const
{
    std::vector<const OperationInfo*> forms;
    // Stops after the first type that has the name. If a derived type describes Play(float) and
    // its base Play() and Play(float), only the derived form is returned.
    for (const TypeInfo* t = this; t && forms.empty(); t = t->m_Base)
    {
        for (const OperationInfo& op : t->m_Operations)
        {
            if (op.GetName() == name)
            {
                forms.push_back(&op);
            }
        }
    }
    return forms;
}

std::vector<const OperationInfo*> TypeInfo::GetAllOperations() const
{
    std::vector<const OperationInfo*> ops;
    for (const TypeInfo* t = this; t; t = t->m_Base)
    {
        for (const OperationInfo& op : t->m_Operations)
        {
            // Also compares with operations already taken from the same type, so a name with
            // several overloads appears once, as the form described first.
            const bool hidden =
                std::any_of(ops.begin(), ops.end(), [&](auto* o) { return o->GetName() == op.GetName(); });
            if (!hidden)
            {
                ops.push_back(&op);
            }
        }
    }
    return ops;
}

// Base checks run first, and the first one that throws ends the validation. The same address goes
// to the checks of each type in the chain, which cast it to their own type, so a base must lie at
// the start of the derived object.
void TypeInfo::Validate(const void* instance) const
{
    if (m_Base)
    {
        m_Base->Validate(instance);
    }
    for (const auto& check : m_Validators)
    {
        check(instance);
    }
}

namespace
{
// Looks only at the type's own names, so a derived type may reuse a name of its base. A field
// cannot be both described and marked as not authored.
void RequireNewName(const TypeInfo& type, std::string_view name)
{
    const auto& fields = type.GetOwnFields();
    const auto& excluded = type.GetOwnNotAuthored();
    if (std::any_of(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.GetName() == name; }) ||
        std::find(excluded.begin(), excluded.end(), name) != excluded.end())
    {
        throw std::logic_error("field " + std::string(name) + " of " + type.GetName() +
                               " is described twice");
    }
}
} // namespace

void detail::AddField(TypeInfo* type, const char* name, std::size_t nameLength, std::ptrdiff_t offset,
                      const FieldCodec& codec)
{
    if (type)
    {
        const std::string_view text(name, nameLength);
        RequireNewName(*type, text);
        // Only the codec's address is kept, so the codec must outlive the registry's use of the
        // field.
        type->m_Fields.emplace_back(std::string(text), offset, &codec);
    }
}

void detail::AddNotAuthored(TypeInfo* type, const char* name, std::size_t nameLength)
{
    if (type)
    {
        const std::string_view text(name, nameLength);
        RequireNewName(*type, text);
        type->m_NotAuthored.emplace_back(text);
    }
}

void detail::AddOperation(TypeInfo* type, const char* name, std::size_t nameLength, ValueKind kind,
                          const std::type_info* objectType, OperationInfo::Invoker invoker)
{
    if (type)
    {
        // Repeated names are accepted here, because overloads share one name; FindOperations tells
        // them apart.
        type->m_Operations.emplace_back(std::string(name, nameLength), kind, objectType, invoker);
    }
}

void detail::SetBase(TypeInfo* type, const std::type_info& base)
{
    if (type)
    {
        type->m_Base = TypeRegistry::Get().Find(base);
        if (!type->m_Base)
        {
            throw std::logic_error("base of " + type->GetName() + " is not registered");
        }
    }
}

TypeInfo* TypeRegistry::AddType(const char* nameText, std::size_t nameLength, TypeKind kind,
                                const std::type_info& cppType, std::unique_ptr<Object> (*create)())
{
    const std::string_view name(nameText, nameLength);
    // Tested before the name, so registering the same class again returns null instead of failing
    // on its own name. A different class under a taken name throws.
    if (m_ByCpp.count(cppType))
    {
        return nullptr;
    }
    if (m_ByName.find(name) != m_ByName.end())
    {
        throw std::logic_error("type name registered twice: " + std::string(name));
    }
    auto type = std::make_unique<TypeInfo>(std::string(name), kind, std::type_index(cppType));
    TypeInfo* raw = type.get();
    raw->m_Create = create;
    m_ByName.emplace(std::string(name), raw);
    m_ByCpp.emplace(cppType, raw);
    // m_Types owns the TypeInfo while both maps hold plain pointers. It lives on the heap, so its
    // address stays the same when the vector grows.
    m_Types.push_back(std::move(type));
    return raw;
}

// Cuts at commas and trims blanks: "Paused, Resumed" gives "Paused", then " Resumed" is left and
// becomes "Resumed". An empty item between two commas yields an empty name, but a comma at the
// very end adds nothing.
std::vector<std::string> detail::SplitMemberList(std::string_view list)
{
    std::vector<std::string> names;
    while (!list.empty())
    {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        const std::size_t first = item.find_first_not_of(" \t\n");
        const std::size_t last = item.find_last_not_of(" \t\n");
        names.emplace_back(first == std::string_view::npos ? std::string_view()
                                                           : item.substr(first, last - first + 1));
        if (comma == std::string_view::npos)
        {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return names;
}

void TypeRegistry::AddEnumValues(std::string name, std::string_view members, const std::type_info& type,
                                 const void* values, std::size_t count, IntegerLayout layout, bool flags)
{
    if (m_Enums.count(type))
    {
        return;
    }
    std::vector<std::string> names = detail::SplitMemberList(members);
    // Names and values are paired by position, so unequal counts would attach names to the wrong
    // values or read past the array.
    if (names.size() != count)
    {
        throw std::logic_error("enumeration " + name + " lists " + std::to_string(names.size()) +
                               " member names for " + std::to_string(count) + " values");
    }
    EnumInfo info{std::move(name), {}, flags};
    const char* value = static_cast<const char*>(values);
    for (std::string& member : names)
    {
        info.members.emplace_back(std::move(member), detail::LoadInteger(value, layout));
        // Steps by the enumeration's own size: with 4-byte values, the second member is read at
        // byte 4, the third at byte 8.
        value += layout.size;
    }
    m_Enums.emplace(type, std::move(info));
}

// The first listed member wins when two share a value. A combination of flags has no name unless a
// member holds exactly that value.
const std::string* EnumInfo::NameOf(long long value) const
{
    for (const auto& [member, v] : members)
    {
        if (v == value)
        {
            return &member;
        }
    }
    return nullptr;
}

const long long* EnumInfo::ValueOf(std::string_view member) const
{
    for (const auto& [m, v] : members)
    {
        if (m == member)
        {
            return &v;
        }
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::Get()
{
    // Created on the first call, so descriptions that run during static initialisation already
    // find a registry.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const
{
    // The map's transparent comparison lets a string_view be looked up without building a
    // std::string.
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second;
}

// Matches the exact class: an unregistered subclass of a registered type gives null, not its base.
const TypeInfo* TypeRegistry::Find(const std::type_info& type) const
{
    auto it = m_ByCpp.find(type);
    return it == m_ByCpp.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(const std::type_info& type) const
{
    auto it = m_Enums.find(type);
    // Elements of an unordered_map keep their address when it grows, so the pointer survives later
    // registrations.
    return it == m_Enums.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const
{
    std::vector<const TypeInfo*> all;
    for (const auto& t : m_Types)
    {
        all.push_back(t.get());
    }
    return all;
}

void HookBase::InvokeAuthored(ArgRef argument) const
{
    // Authored listeners never change at run time, but a listener may load a scene that
    // replaces them; walk by index up to the count at the start.
    const std::size_t count = m_Authored.size();
    for (std::size_t i = 0; i < count && i < m_Authored.size(); ++i)
    {
        // Fetched again by index on each pass, since the previous call may have replaced the
        // list's storage.
        const AuthoredListener& listener = m_Authored[i];
        Object* target = listener.target.Get();
        if (!target || !listener.operation)
        {
            continue;
        }
        const OperationInfo& op = *listener.operation;
        // A fixed argument takes precedence over the event's own. Without one, an operation that
        // takes nothing ignores the event's argument, and any other runs only if the kinds are
        // equal: an Int event does not call a Float operation, as no conversion is made.
        if (listener.hasFixedArgument)
        {
            op.Invoke(target, listener.fixedArgument.AsArg());
        }
        else if (op.GetArgumentKind() == ValueKind::None)
        {
            op.Invoke(target, {});
        }
        else if (argument.kind == op.GetArgumentKind())
        {
            op.Invoke(target, argument);
        }
    }
}

} // namespace Platform
