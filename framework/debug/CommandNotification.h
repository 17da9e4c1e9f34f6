#pragma once
// The console's command notifications: plain multicast callbacks with one or two arguments.
//
// - Subscribe appends; a callback subscribed twice is called twice.
// - Unsubscribe removes one subscription of the callback (the most recent one), so a receiver
//   that subscribed twice still hears the notification once after one Unsubscribe.
// - Notify calls, in order of subscription, the callbacks subscribed when it started. One
//   subscribed during it waits for the next notification; one unsubscribed during it is still
//   called by this notification if it has not been reached yet. Notifications may nest.
// - A callback whose target object has been destroyed is never called.
// - Notify never allocates.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/event/EventHook.h"

namespace Corvane::DebugConsole
{

template <class... Args>
class CommandNotification
{
public:
    using Callback = Platform::Delegate<Args...>;

    void Subscribe(const Callback& callback)
    {
        if (callback.IsTargetAlive())
        {
            m_Entries.push_back({callback, kSubscribed});
        }
    }
    template <auto Member, class C>
    void Subscribe(C* instance)
    {
        Subscribe(Callback::template Bind<Member>(instance));
    }

    // Removes the most recent subscription of `callback`; nothing when there is none.
    void Unsubscribe(const Callback& callback)
    {
        for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it)
        {
            if (it->removedAfter == kSubscribed && it->callback == callback)
            {
                if (m_Depth == 0)
                {
                    m_Entries.erase(std::next(it).base());
                }
                else
                {
                    it->removedAfter = m_Serial; // still owed to the notifications under way
                    m_HasRemoved = true;
                }
                return;
            }
        }
    }
    template <auto Member, class C>
    void Unsubscribe(C* instance)
    {
        Unsubscribe(Callback::template Bind<Member>(instance));
    }

    std::size_t GetSubscriberCount() const
    {
        return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                                      [](const Entry& e)
                                                      { return e.removedAfter == kSubscribed; }));
    }

    void Notify(Args... args)
    {
        const std::uint64_t serial = ++m_Serial;
        ++m_Depth;
        struct DepthGuard
        {
            CommandNotification* self;
            ~DepthGuard()
            {
                if (--self->m_Depth == 0 && self->m_HasRemoved)
                {
                    std::erase_if(self->m_Entries,
                                  [](const Entry& e) { return e.removedAfter != kSubscribed; });
                    self->m_HasRemoved = false;
                }
            }
        } guard{this};
        const std::size_t count = m_Entries.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            const Entry& e = m_Entries[i];
            if (serial <= e.removedAfter && e.callback.IsTargetAlive())
            {
                // Copied out: the callback may subscribe and so move the list.
                const Callback callback = e.callback;
                callback(args...);
            }
        }
    }

private:
    static constexpr std::uint64_t kSubscribed = UINT64_MAX;
    struct Entry
    {
        Callback callback;
        std::uint64_t removedAfter; // kSubscribed; once removed, the last notification still owed
    };
    std::vector<Entry> m_Entries;
    std::uint64_t m_Serial = 0;
    std::uint32_t m_Depth = 0;
    bool m_HasRemoved = false;
};

} // namespace Corvane::DebugConsole
