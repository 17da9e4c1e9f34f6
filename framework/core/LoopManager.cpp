/*
 * Drives all registered loops from one component. Init files each record of m_TheLoops under its
 * loop's identifier and publishes the manager in s_Instance; the class-wide operations find a
 * record through these two and change its hooks or state. The platform's physics step, frame and
 * after-frame calls go through Dispatch, which invokes the matching hook of each running loop. The
 * dictionary holds addresses of elements of m_TheLoops, so that vector must not be resized or
 * reordered after Init.
 */
#include "framework/core/LoopManager.h"

#include <stdexcept>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane
{

namespace
{
// Room made on each loop's per-frame list when the manager starts: the timer manager's
// default pools (64 delays and 64 tweens) and as many components again.
constexpr std::size_t kUpdateListenerReserve = 256;
} // namespace

// Assigned by Init and read by the class-wide operations; the Init of a later manager replaces it.
Platform::Ref<LoopManager> LoopManager::s_Instance;

// --- LoopWrapper ---------------------------------------------------------------------------

void LoopManager::LoopWrapper::PauseLoop()
{
    // The state changes before the hook is raised, so a listener already sees the loop as stopped.
    // Pausing a loop that is already paused raises the hook again.
    m_IsRunning = false;
    m_OnLoopPausedEvents.Invoke();
}

void LoopManager::LoopWrapper::ResumeLoop()
{
    m_IsRunning = true;
    m_OnLoopResumedEvents.Invoke();
}

void LoopManager::LoopWrapper::SetTimeModifier(float newModifier)
{
    // Init fills in m_World; before that the current world is used, and with neither the time
    // scale is left alone.
    Platform::World* world = m_World ? m_World : Platform::World::Current();
    if (m_AffectsDefaultTimeScale && world)
    {
        world->SetTimeScale(newModifier); // refuses a negative scale before anything changed
    }
    m_LoopTimeModifier = newModifier;
    m_OnTimeModifierSetEvents.Invoke(newModifier);
}

// --- Set-up --------------------------------------------------------------------------------

void LoopManager::OnCreate()
{
    // Whichever of OnCreate and OnEnable comes first initialises. The flag keeps a later enable
    // from registering the loops again, which would throw on their own identifiers.
    if (!m_IsInitialised)
    {
        Init();
    }
}

void LoopManager::OnEnable()
{
    if (!m_IsInitialised)
    {
        Init();
    }
}

void LoopManager::Init()
{
    m_IsInitialised = true;
    s_Instance = this;
    for (std::size_t i = 0; i < m_TheLoops.size(); ++i)
    {
        LoopWrapper& record = m_TheLoops[i];
        record.m_World = &GetWorld();
        const CorvaneLoop* loop = record.m_TheLoop.Get();
        if (!loop)
        {
            throw std::invalid_argument("<LoopManager> m_TheLoops[" + std::to_string(i) + "] names no loop");
        }
        // emplace keeps an existing entry and reports false, which turns a repeated identifier
        // into an error rather than a record that no lookup could reach.
        if (!m_LoopDictionary.emplace(loop->m_Identifier, &record).second)
        {
            throw std::invalid_argument("<LoopManager> m_TheLoops[" + std::to_string(i) +
                                        "]: a loop with identifier \"" + loop->m_Identifier +
                                        "\" is already registered");
        }
        record.m_OnLoopUpdateEvents.Reserve(kUpdateListenerReserve);
        // The starting modifier is applied without raising m_OnTimeModifierSetEvents. If several
        // records affect the time scale, the last one in the list decides it.
        if (record.m_AffectsDefaultTimeScale)
        {
            GetWorld().SetTimeScale(record.m_LoopTimeModifier);
        }
    }
}

// Finds the record for a loop by identifier. Without forUnbind the result is a record or an
// exception, so callers use it untested. With forUnbind, a manager that is gone or a null loop
// gives null, so a component torn down after the manager does not fail; an unregistered
// identifier, or a manager that was never assigned, still throws.
LoopManager::LoopWrapper* LoopManager::Find(const CorvaneLoop* theLoop, bool forUnbind)
{
    LoopManager* manager = s_Instance.Get();
    if (!manager)
    {
        if (forUnbind && s_Instance.IsAssigned())
        {
            return nullptr; // the manager and its lists are gone: nothing left to unbind from
        }
        throw std::logic_error("<LoopManager> used before a loop manager was initialised");
    }
    if (!theLoop)
    {
        if (forUnbind)
        {
            return nullptr; // nothing can have been bound to no loop
        }
        throw std::invalid_argument("<LoopManager> no loop given");
    }
    const auto it = manager->m_LoopDictionary.find(theLoop->m_Identifier);
    if (it == manager->m_LoopDictionary.end())
    {
        throw std::out_of_range("<LoopManager> no loop with identifier \"" + theLoop->m_Identifier + "\"");
    }
    return it->second;
}

// --- Dispatch ------------------------------------------------------------------------------

void LoopManager::Dispatch(FloatList list)
{
    if (!m_IsInitialised)
    {
        return;
    }
    // The unscaled delta is used because the modifier is applied here. With a modifier of 0.5 that
    // also drives the world's time scale, a delta of 0.02 gives 0.01; starting from a scaled delta
    // would halve it twice.
    const float delta = GetWorld().Time().unscaledDeltaTime;
    const std::size_t count = m_TheLoops.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        LoopWrapper& record = m_TheLoops[i];
        // Read when each loop's turn comes, so a handler of an earlier loop that pauses a later
        // one stops it within the same dispatch. A running loop with modifier 0 still calls its
        // handlers, with a delta of 0.
        if (record.m_IsRunning)
        {
            (record.*list).Invoke(delta * record.m_LoopTimeModifier);
        }
    }
}

void LoopManager::OnPhysicsStep()
{
    Dispatch(&LoopWrapper::m_OnLoopFixedUpdateEvents);
}
void LoopManager::OnFrame()
{
    Dispatch(&LoopWrapper::m_OnLoopUpdateEvents);
}
void LoopManager::OnAfterFrame()
{
    Dispatch(&LoopWrapper::m_OnLoopLateUpdateEvents);
}

// --- Handlers ------------------------------------------------------------------------------

namespace
{
// Takes the hook as a pointer to member, so one template serves both the float and the void hooks.
// It doesn't test the record, since Find without forUnbind throws rather than return null.
template <class Hook>
void AddTo(LoopManager::LoopWrapper* record, Hook LoopManager::LoopWrapper::*list,
           const typename Hook::Handler& h)
{
    (record->*list).AddListener(h);
}
template <class Hook>
void RemoveFrom(LoopManager::LoopWrapper* record, Hook LoopManager::LoopWrapper::*list,
                const typename Hook::Handler& h)
{
    // A null record means that Find had nothing to unbind from.
    if (record)
    {
        (record->*list).RemoveListener(h);
    }
}
} // namespace

void LoopManager::BindToUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler)
{
    AddTo(Find(theLoop), &LoopWrapper::m_OnLoopUpdateEvents, handler);
}
void LoopManager::UnbindFromUpdateEvent(const CorvaneLoop* theLoop,
                                        const Events::FloatEvent::Handler& handler)
{
    RemoveFrom(Find(theLoop, true), &LoopWrapper::m_OnLoopUpdateEvents, handler);
}
void LoopManager::BindToLateUpdateEvent(const CorvaneLoop* theLoop,
                                        const Events::FloatEvent::Handler& handler)
{
    AddTo(Find(theLoop), &LoopWrapper::m_OnLoopLateUpdateEvents, handler);
}
void LoopManager::UnbindFromLateUpdateEvent(const CorvaneLoop* theLoop,
                                            const Events::FloatEvent::Handler& handler)
{
    RemoveFrom(Find(theLoop, true), &LoopWrapper::m_OnLoopLateUpdateEvents, handler);
}
void LoopManager::BindToFixedUpdateEvent(const CorvaneLoop* theLoop,
                                         const Events::FloatEvent::Handler& handler)
{
    AddTo(Find(theLoop), &LoopWrapper::m_OnLoopFixedUpdateEvents, handler);
}
void LoopManager::UnbindFromFixedUpdateEvent(const CorvaneLoop* theLoop,
                                             const Events::FloatEvent::Handler& handler)
{
    RemoveFrom(Find(theLoop, true), &LoopWrapper::m_OnLoopFixedUpdateEvents, handler);
}
void LoopManager::BindToOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                   const Events::FloatEvent::Handler& handler)
{
    AddTo(Find(theLoop), &LoopWrapper::m_OnTimeModifierSetEvents, handler);
}
void LoopManager::UnbindFromOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                       const Events::FloatEvent::Handler& handler)
{
    RemoveFrom(Find(theLoop, true), &LoopWrapper::m_OnTimeModifierSetEvents, handler);
}
void LoopManager::BindToPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    AddTo(Find(theLoop), &LoopWrapper::m_OnLoopPausedEvents, handler);
}
void LoopManager::UnbindFromPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    RemoveFrom(Find(theLoop, true), &LoopWrapper::m_OnLoopPausedEvents, handler);
}
void LoopManager::BindToResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    AddTo(Find(theLoop), &LoopWrapper::m_OnLoopResumedEvents, handler);
}
void LoopManager::UnbindFromResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    RemoveFrom(Find(theLoop, true), &LoopWrapper::m_OnLoopResumedEvents, handler);
}

// --- Loop state ----------------------------------------------------------------------------

void LoopManager::PauseLoop(const CorvaneLoop* theLoop)
{
    Find(theLoop)->PauseLoop();
}
void LoopManager::ResumeLoop(const CorvaneLoop* theLoop)
{
    Find(theLoop)->ResumeLoop();
}
// Also works on a paused loop: the modifier is stored and announced at once, and scales the delta
// when the loop resumes.
void LoopManager::SetTimeModifier(const CorvaneLoop* theLoop, float newTimeModifier)
{
    Find(theLoop)->SetTimeModifier(newTimeModifier);
}
float LoopManager::GetCurrentTimeModifier(const CorvaneLoop* theLoop)
{
    return Find(theLoop)->m_LoopTimeModifier;
}

// Answers false where Find would throw: no manager, no loop given, or an identifier that isn't
// registered.
bool LoopManager::LoopIsRunning(const CorvaneLoop* theLoop)
{
    const LoopManager* manager = s_Instance.Get();
    if (!manager || !theLoop)
    {
        return false;
    }
    bool running = false;
    for (const LoopWrapper& record : manager->m_TheLoops)
    {
        if (const CorvaneLoop* loop = record.m_TheLoop.Get();
            loop && loop->m_Identifier == theLoop->m_Identifier)
        {
            running = record.m_IsRunning;
        }
    }
    return running;
}

void LoopManager::ReserveUpdateListeners(std::size_t extra)
{
    LoopManager* manager = s_Instance.Get();
    if (!manager)
    {
        return;
    }
    for (LoopWrapper& record : manager->m_TheLoops)
    {
        auto& list = record.m_OnLoopUpdateEvents;
        // With 200 listeners and 100 extra, a capacity of 256 is raised to 300; with 100 listeners
        // the same extra already fits and the list is left alone.
        if (list.GetCapacity() < list.GetListenerCount() + extra)
        {
            list.Reserve(list.GetListenerCount() + extra);
        }
    }
}

void LoopManager::LoopWrapper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<LoopWrapper>("Corvane::LoopManager::LoopWrapper");
    // m_World is left out of the description, as Init sets it from the manager's own world.
    REFLECT_FIELD(type, m_TheLoop);
    REFLECT_FIELD(type, m_IsRunning);
    REFLECT_FIELD(type, m_LoopTimeModifier);
    REFLECT_FIELD(type, m_AffectsDefaultTimeScale);
    REFLECT_FIELD(type, m_OnLoopFixedUpdateEvents);
    REFLECT_FIELD(type, m_OnLoopLateUpdateEvents);
    REFLECT_FIELD(type, m_OnLoopUpdateEvents);
    REFLECT_FIELD(type, m_OnTimeModifierSetEvents);
    REFLECT_FIELD(type, m_OnLoopPausedEvents);
    REFLECT_FIELD(type, m_OnLoopResumedEvents);
}

void LoopManager::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<LoopManager>("Corvane::LoopManager").Base<Platform::SceneComponent>();
    // Only the list is described; Init builds the dictionary from it.
    REFLECT_FIELD(type, m_TheLoops);
}

} // namespace Corvane
