/*
 * Holds the float members of one class record and the table of surrogates that fill such records.
 * Registration runs a surrogate once on a zero value and keeps copies of the class, library and
 * member names it reports. Lookups then scan the table in registration order, by native type and
 * context or by class name, and return the first entry that fits.
 */
#include "platform/graph/GraphSurrogates.h"

#include <stdexcept>

namespace Platform
{

void SerializationInfo::SetType(std::string_view typeName, std::string_view library)
{
    // Both names are kept as views, so their text must stay alive for as long as this info is
    // read.
    m_TypeName = typeName;
    m_Library = library;
}

void SerializationInfo::AddValue(std::string_view name, float value)
{
    for (std::size_t i = 0; i < m_Count; ++i)
    {
        if (m_Members[i].name == name)
        {
            throw std::invalid_argument("the record of " + std::string(m_TypeName) +
                                        " already has a member \"" + std::string(name) + "\"");
        }
    }
    // Duplicates are looked for first, so a repeated name in a full record is reported as a
    // duplicate. The ninth distinct name throws here.
    if (m_Count == kMaxMembers)
    {
        throw std::invalid_argument("a surrogate's record holds at most " + std::to_string(kMaxMembers) +
                                    " members");
    }
    m_Members[m_Count++] = {name, value};
}

float SerializationInfo::GetSingle(std::string_view name) const
{
    for (std::size_t i = 0; i < m_Count; ++i)
    {
        if (m_Members[i].name == name)
        {
            return m_Members[i].value;
        }
    }
    throw std::invalid_argument("the record of " + std::string(m_TypeName) + " has no member \"" +
                                std::string(name) + "\"");
}

namespace
{
bool Overlaps(StreamingContextStates a, StreamingContextStates b)
{
    // One shared bit is enough: File (4) and All (255) give 4 and overlap, while File and Clone
    // (64) give 0.
    return (static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b)) != 0;
}
} // namespace

void SurrogateSelector::AddSurrogate(NativeType type, StreamingContext context,
                                     std::unique_ptr<SerializationSurrogate> surrogate)
{
    if (!surrogate || type == NativeType::None)
    {
        throw std::invalid_argument("a surrogate needs a native type and an implementation");
    }
    Entry entry;
    entry.type = type;
    entry.states = context.state;
    SerializationInfo info;
    surrogate->GetObjectData(GraphValue::Native(type, {0.0f, 0.0f, 0.0f, 0.0f}), info, context);
    if (info.GetTypeName().empty())
    {
        throw std::invalid_argument(std::string("the surrogate for ") + NativeTypeName(type) +
                                    " names no class for its records");
    }
    // The info dies at the end of this call and holds only views, so the names are copied into
    // strings here.
    entry.className = info.GetTypeName();
    entry.library = info.GetLibrary();
    for (std::size_t i = 0; i < info.GetMemberCount(); ++i)
    {
        entry.members.emplace_back(info.GetMemberName(i));
    }
    // Both tests keep lookups unambiguous: one surrogate per type and state, one type per class
    // name. The same type may still register again, even with the same class name, for states that
    // don't overlap.
    for (const Entry& other : m_Entries)
    {
        if ((other.type == type && Overlaps(other.states, entry.states)) ||
            (other.className == entry.className && other.type != type))
        {
            throw std::invalid_argument("a surrogate for " + std::string(NativeTypeName(type)) + " (class " +
                                        entry.className + ") is registered already");
        }
    }
    entry.surrogate = std::move(surrogate);
    // The entry is added last, so a rejected surrogate leaves the table as it was. Growth moves
    // the entries, so pointers from Find don't survive a later registration.
    m_Entries.push_back(std::move(entry));
}

const SurrogateSelector::Entry* SurrogateSelector::Find(NativeType type, StreamingContext context) const
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.type == type && Overlaps(entry.states, context.state))
        {
            return &entry;
        }
    }
    return nullptr;
}

const SerializationSurrogate* SurrogateSelector::GetSurrogate(NativeType type, StreamingContext context) const
{
    const Entry* entry = Find(type, context);
    return entry ? entry->surrogate.get() : nullptr;
}

const SurrogateSelector::Entry* SurrogateSelector::FindByClassName(std::string_view className) const
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.className == className)
        {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace Platform
