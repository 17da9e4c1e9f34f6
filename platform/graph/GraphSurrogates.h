#pragma once
// Surrogates: how the object-graph serialiser stores values it has no record for (vectors,
// rotations, colours). A surrogate turns such a value into the members of a class record
// (GetObjectData) and builds the value again from them (SetObjectData). A selector holds the
// surrogates of a serialiser, each registered for one native type and a set of context states.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/ObjectGraph.h"

namespace Platform
{

// Why a graph is being stored or read (bit flags; a surrogate is registered for some of them).
enum class StreamingContextStates : std::uint32_t
{
    CrossProcess = 1,
    CrossMachine = 2,
    File = 4,
    Persistence = 8,
    Remoting = 16,
    Other = 32,
    Clone = 64,
    CrossAppDomain = 128,
    All = 255,
};

struct StreamingContext
{
    StreamingContextStates state = StreamingContextStates::All;
};

// The members of one class record that a surrogate writes or reads: single-precision numbers by
// name, in the order added. Names are not copied: they must outlive the info (literals).
class SerializationInfo
{
public:
    static constexpr std::size_t kMaxMembers = 8;

    SerializationInfo() = default;
    SerializationInfo(std::string_view typeName, std::string_view library)
        : m_TypeName(typeName), m_Library(library)
    {
    }
    void SetType(std::string_view typeName, std::string_view library);
    std::string_view GetTypeName() const { return m_TypeName; }
    std::string_view GetLibrary() const { return m_Library; }

    // Throws std::invalid_argument for a second member of one name or more than kMaxMembers.
    void AddValue(std::string_view name, float value);
    // The member of that name; std::invalid_argument naming the type and member when it is missing.
    float GetSingle(std::string_view name) const;
    std::size_t GetMemberCount() const { return m_Count; }
    std::string_view GetMemberName(std::size_t index) const { return m_Members.at(index).name; }
    float GetMemberValue(std::size_t index) const { return m_Members.at(index).value; }

private:
    struct Member
    {
        std::string_view name;
        float value = 0.0f;
    };
    std::string_view m_TypeName;
    std::string_view m_Library;
    std::array<Member, kMaxMembers> m_Members{};
    std::size_t m_Count = 0;
};

class SurrogateSelector;

class SerializationSurrogate
{
public:
    virtual ~SerializationSurrogate() = default;
    // Adds the members of `obj` to `info` and names the record's class.
    virtual void GetObjectData(const GraphValue& obj, SerializationInfo& info,
                               StreamingContext context) const = 0;
    // Builds a value from the members of `info`; `obj` is the value being filled (unused by
    // surrogates that make a new value).
    virtual GraphValue SetObjectData(const GraphValue& obj, const SerializationInfo& info,
                                     StreamingContext context, const SurrogateSelector* selector) const = 0;
};

class SurrogateSelector
{
public:
    struct Entry
    {
        NativeType type = NativeType::None;
        StreamingContextStates states = StreamingContextStates::All;
        std::unique_ptr<SerializationSurrogate> surrogate;
        // What its records carry, found once by storing a zero value.
        std::string className;
        std::string library;
        std::vector<std::string> members;
    };

    // Registers `surrogate` for `type` in the context states of `context`. Throws
    // std::invalid_argument when the surrogate names no class or one already registered.
    void AddSurrogate(NativeType type, StreamingContext context,
                      std::unique_ptr<SerializationSurrogate> surrogate);
    // The surrogate for `type` in that context; null when there is none.
    const SerializationSurrogate* GetSurrogate(NativeType type, StreamingContext context) const;
    const Entry* Find(NativeType type, StreamingContext context) const;
    // The entry whose records carry that class name; null when there is none.
    const Entry* FindByClassName(std::string_view className) const;
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
};

} // namespace Platform
