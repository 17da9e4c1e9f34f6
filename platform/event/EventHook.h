#pragma once
// Event hooks: an authored listener list followed by a run-time listener list.
//
// Contract (the whole system relies on it):
// - Invoke calls the authored listeners in authored order, then the run-time listeners in the
//   order added, each with the invocation's argument.
// - AddListener appends; the same handler added twice is called twice.
// - RemoveListener removes every run-time registration of the handler. A handler is identified
//   by its target and operation, so a handler made anew for the same pair is the same handler.
//   Authored listeners are never removed by code.
// - Invoke calls only the listeners registered when it started. A listener added during an
//   invocation is first called by the next one; a listener removed during an invocation still
//   receives every invocation already in progress that has not reached it, and none that start
//   after the removal. Invocations may nest.
// - Listeners whose target object has been destroyed are never called again.
// - Invoke never allocates.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/event/Value.h"

namespace Platform
{

class OperationInfo;

// A callable made of a target and an operation. Two delegates are the same handler exactly
// when both their target and their operation are the same.
template <class... Args>
class Delegate
{
public:
    using Stub = void (*)(void* instance, Args... args);

    Delegate() = default;

    // A member function of an instance: Delegate<float>::Bind<&Foo::Tick>(foo).
    template <auto Member, class C>
    static Delegate Bind(C* instance)
    {
        Delegate d;
        d.m_Instance = static_cast<void*>(instance);
        d.m_Stub = &MemberStub<Member, C>;
        if constexpr (std::is_base_of_v<Object, C>)
        {
            d.m_Guard = instance ? static_cast<const Object*>(instance)->GetInstanceId() : kNoInstance;
        }
        return d;
    }

    // A free or static function.
    template <auto Function>
    static Delegate Bind()
    {
        Delegate d;
        d.m_Stub = &FunctionStub<Function>;
        return d;
    }

    // A callable object that outlives its registration (a lambda kept by the caller, say).
    // Its identity is its address.
    template <class F>
    static Delegate Functor(F* callable)
    {
        Delegate d;
        d.m_Instance = static_cast<void*>(callable);
        d.m_Stub = &FunctorStub<F>;
        return d;
    }

    // False when the target was an object that has since been destroyed.
    bool IsTargetAlive() const { return m_Guard == kNoInstance || ObjectTable::IsAlive(m_Guard); }
    void operator()(Args... args) const { m_Stub(m_Instance, std::forward<Args>(args)...); }
    explicit operator bool() const { return m_Stub != nullptr; }
    void* GetInstance() const { return m_Instance; }

    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        return a.m_Instance == b.m_Instance && a.m_Stub == b.m_Stub;
    }

private:
    template <auto Member, class C>
    static void MemberStub(void* instance, Args... args)
    {
        std::invoke(Member, static_cast<C*>(instance), std::forward<Args>(args)...);
    }
    template <auto Function>
    static void FunctionStub(void*, Args... args)
    {
        std::invoke(Function, std::forward<Args>(args)...);
    }
    template <class F>
    static void FunctorStub(void* instance, Args... args)
    {
        (*static_cast<F*>(instance))(std::forward<Args>(args)...);
    }

    void* m_Instance = nullptr;
    Stub m_Stub = nullptr;
    InstanceId m_Guard = kNoInstance;
};

// What a hook passes to its listeners, as the scene loader needs to know it.
struct HookSignature
{
    ValueKind kind = ValueKind::None;
    const std::type_info* objectType = nullptr; // for ValueKind::Object
};

// One listener set in a scene or asset file.
struct AuthoredListener
{
    Ref<Object> target;
    const OperationInfo* operation = nullptr;
    bool hasFixedArgument = false;
    Value fixedArgument;
};

// The part of every hook that the scene loader fills, independent of the argument types.
class HookBase
{
public:
    const std::vector<AuthoredListener>& GetAuthoredListeners() const { return m_Authored; }
    // Scene loading only; code never changes authored listeners.
    void SetAuthoredListeners(std::vector<AuthoredListener> listeners) { m_Authored = std::move(listeners); }

protected:
    void InvokeAuthored(ArgRef argument) const;
    std::vector<AuthoredListener> m_Authored;
};

template <class... Args>
class EventHook : public HookBase
{
    static_assert(sizeof...(Args) <= 1, "hooks pass at most one argument");

public:
    using Handler = Delegate<Args...>;

    static HookSignature Signature()
    {
        if constexpr (sizeof...(Args) == 0)
        {
            return {};
        }
        else
        {
            return {(ArgTraits<Args>::kKind, ...), (ArgTraits<Args>::ObjectType(), ...)};
        }
    }

    // Appends a run-time listener (none when its target is already gone).
    void AddListener(const Handler& handler)
    {
        if (handler.IsTargetAlive())
        {
            m_Entries.push_back({handler, kRegistered});
        }
    }
    template <auto Member, class C>
    void AddListener(C* instance)
    {
        AddListener(Handler::template Bind<Member>(instance));
    }

    // Removes every run-time registration of the handler; nothing when it is not registered.
    void RemoveListener(const Handler& handler)
    {
        if (m_Depth == 0)
        {
            std::erase_if(m_Entries, [&](const Entry& e) { return e.handler == handler; });
            return;
        }
        for (Entry& e : m_Entries)
        {
            if (e.removedAfter == kRegistered && e.handler == handler)
            {
                e.removedAfter = m_Serial; // still owed to the invocations already running
                m_HasRemoved = true;
            }
        }
    }
    template <auto Member, class C>
    void RemoveListener(C* instance)
    {
        RemoveListener(Handler::template Bind<Member>(instance));
    }

    // Makes room for `count` run-time registrations, so that adding up to that many later
    // does not allocate.
    void Reserve(std::size_t count) { m_Entries.reserve(count); }
    std::size_t GetCapacity() const { return m_Entries.capacity(); }

    // Removes every run-time listener.
    void RemoveAllListeners()
    {
        if (m_Depth == 0)
        {
            m_Entries.clear();
            return;
        }
        for (Entry& e : m_Entries)
        {
            if (e.removedAfter == kRegistered)
            {
                e.removedAfter = m_Serial;
                m_HasRemoved = true;
            }
        }
    }

    // Number of run-time registrations that will receive the next invocation.
    std::size_t GetListenerCount() const
    {
        std::size_t n = 0;
        for (const Entry& e : m_Entries)
        {
            n += e.removedAfter == kRegistered ? 1 : 0;
        }
        return n;
    }
    bool Contains(const Handler& handler) const
    {
        for (const Entry& e : m_Entries)
        {
            if (e.removedAfter == kRegistered && e.handler == handler)
            {
                return true;
            }
        }
        return false;
    }

    void Invoke(Args... args)
    {
        const std::uint64_t serial = ++m_Serial;
        ++m_Depth;
        struct DepthGuard
        {
            EventHook* hook;
            ~DepthGuard()
            {
                if (--hook->m_Depth == 0 && hook->m_HasRemoved)
                {
                    hook->Compact();
                }
            }
        } guard{this};

        if (!m_Authored.empty())
        {
            if constexpr (sizeof...(Args) != 0 && ((ArgTraits<Args>::kKind != ValueKind::Unsupported) && ...))
            {
                InvokeAuthored((ArgTraits<Args>::Make(args), ...));
            }
            else
            {
                // No argument, or one that authored listeners cannot take (a colour, say): the
                // loader let in only listeners that take nothing or carry a fixed argument.
                InvokeAuthored({});
            }
        }

        // Listeners whose target went away since the last look are dropped once, here; after
        // that a target needs checking only when an object goes away during this invocation.
        const std::uint64_t releases = ObjectTable::GetReleaseCount();
        if (releases != m_CheckedReleases)
        {
            DropDeadListeners();
            m_CheckedReleases = releases;
        }
        const std::size_t count = m_Entries.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            // Index again on every turn: a listener may have grown the list.
            const Entry& e = m_Entries[i];
            if (serial <= e.removedAfter) [[likely]]
            {
                if (ObjectTable::GetReleaseCount() != releases && !e.handler.IsTargetAlive()) [[unlikely]]
                {
                    continue;
                }
                // The call reads the target and operation before it runs, so the list may grow
                // (and move) during it.
                e.handler(args...);
            }
        }
    }

private:
    static constexpr std::uint64_t kRegistered = UINT64_MAX;
    struct Entry
    {
        Handler handler;
        std::uint64_t removedAfter; // kRegistered; once removed, the last invocation still owed
    };

    // A listener whose target is gone can never be called again: it is removed for good.
    void DropDeadListeners()
    {
        for (Entry& e : m_Entries)
        {
            if (e.removedAfter != 0 && !e.handler.IsTargetAlive())
            {
                e.removedAfter = 0;  // owed to no invocation
                m_HasRemoved = true; // compacted when the outermost invocation ends
            }
        }
    }

    void Compact()
    {
        std::erase_if(m_Entries, [](const Entry& e) { return e.removedAfter != kRegistered; });
        m_HasRemoved = false;
    }

    std::vector<Entry> m_Entries;
    std::uint64_t m_Serial = 0;
    std::uint64_t m_CheckedReleases = 0; // ObjectTable::GetReleaseCount() when targets were last checked
    std::uint32_t m_Depth = 0;
    bool m_HasRemoved = false;
};

} // namespace Platform
