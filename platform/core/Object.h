#pragma once
// The root of everything that lives in a world: scene objects, components and data assets.
//
// Every object owns one slot of the process-wide object table. A slot pairs the object's
// address with a generation that changes when the object goes away, so a checked reference
// (`Ref<T>`) can always tell whether its target still exists; it never dangles.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// libc++ before 15 (the browser build's) has no constant-expression vector constructor; an
// empty vector is all zero there, so the static initialisation leaves it the same either way.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#define PLATFORM_CONSTINIT_VECTOR
#else
#define PLATFORM_CONSTINIT_VECTOR constinit
#endif

namespace Platform
{

class TypeInfo;
class TypeRegistry;

using InstanceId = std::uint64_t;
inline constexpr InstanceId kNoInstance = 0;

class Object
{
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const { return m_Name; }
    // Keeps the name's storage where it can: renaming to a name no longer than before allocates nothing.
    void SetName(std::string_view name) { m_Name.assign(name); }

    // Unique for the life of the process: never reused for another object.
    InstanceId GetInstanceId() const { return m_InstanceId; }

    // Set by a request to destroy the object; the object itself goes away at the end of the frame.
    bool IsDestroyRequested() const { return m_DestroyRequested; }

    // The reflected type of this object (its most derived registered type), or null when the
    // type was never registered. Defined with the type registry (platform/reflect).
    virtual const TypeInfo* GetType() const;

    // Looks an object up by instance id; null when it no longer exists.
    static Object* FindByInstanceId(InstanceId id);

private:
    friend class World;
    friend class ObjectTable;
    std::string m_Name;
    InstanceId m_InstanceId = kNoInstance;
    bool m_DestroyRequested = false;
};

// Process-wide table of live objects. Main thread only.
class ObjectTable
{
public:
    struct Slot
    {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };

    static InstanceId Acquire(Object* object);
    static void Release(InstanceId id);
    static Object* Resolve(InstanceId id)
    {
        const auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
        const auto generation = static_cast<std::uint32_t>(id >> 32);
        // Read the table directly: this runs for every checked reference and hook listener.
        if (index >= s_Slots.size() || s_Slots[index].generation != generation)
        {
            return nullptr;
        }
        return s_Slots[index].object;
    }
    // Whether the object of an id that was once handed out still exists. Reads only a compact
    // array of generations, so checking every listener of a long hook costs little memory
    // traffic. No range check: ids come from Acquire, and the table never shrinks.
    static bool IsAlive(InstanceId id)
    {
        return s_Generations.data()[id & 0xffffffffu] == static_cast<std::uint32_t>(id >> 32);
    }
    static std::size_t LiveCount();
    // How many objects have gone away so far: a cheap way to learn that none has since a
    // moment of interest.
    static std::uint64_t GetReleaseCount() { return s_ReleaseCount; }

private:
    // Constant-initialised, so they exist before any object is made and outlive all of them.
    // Slot 0 is never used, so id 0 means "none"; Acquire adds it on first use.
    // s_Generations[i] is always s_Slots[i].generation.
    static PLATFORM_CONSTINIT_VECTOR inline std::vector<Slot> s_Slots;
    static PLATFORM_CONSTINIT_VECTOR inline std::vector<std::uint32_t> s_Generations;
    static PLATFORM_CONSTINIT_VECTOR inline std::vector<std::uint32_t> s_FreeList;
    static constinit inline std::uint64_t s_ReleaseCount = 0;
};

// A checked, non-owning reference. Reads as null once its target has been destroyed.
template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_Id(object ? static_cast<const Object*>(object)->GetInstanceId() : kNoInstance) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_Id(other.GetInstanceId())
    {
    }

    T* Get() const { return static_cast<T*>(ObjectTable::Resolve(m_Id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // True when the reference was set to an object, whether or not the object still exists.
    bool IsAssigned() const { return m_Id != kNoInstance; }
    InstanceId GetInstanceId() const { return m_Id; }
    void Reset() { m_Id = kNoInstance; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    InstanceId m_Id = kNoInstance;
};

} // namespace Platform
