/*
 * Runs delayed calls and tweens from two fixed arrays of objects, tracked by pointers that move
 * between an available and an active list. A request takes the last available object, whose
 * Initialise binds its Update to the loop; from then on the loop drives it without the manager. On
 * its last step the object unbinds itself, makes the caller's call and reports back through a
 * delegate, which returns it to the available list. The loop manager must be initialised before
 * OnCreate runs, because that reserves handler room on the loops.
 */
#include "framework/core/TimerManager.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/LoopManager.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::Core
{

namespace
{
// Lower bound for the capacity of the lists, not for the pool: a pool of 10 reserves 64 entries, a
// pool of 100 reserves 100.
constexpr std::size_t kInitialListCapacity = 64;

TimerManager& RequireInstance()
{
    TimerManager* manager = TimerManager::s_Instance.Get();
    if (!manager)
    {
        throw std::logic_error("<TimerManager> used before a timer manager was created");
    }
    return *manager;
}

// Removes the first match and keeps the order of the rest; an item that is not in the list is
// ignored. The search is linear in the number of active objects.
template <class T>
void RemoveOne(std::vector<T*>& list, T* item)
{
    if (const auto it = std::find(list.begin(), list.end(), item); it != list.end())
    {
        list.erase(it);
    }
}
} // namespace

Platform::Ref<TimerManager> TimerManager::s_Instance;

// --- Delay ---------------------------------------------------------------------------------

void Delay::Initialise(CorvaneLoop* updateLoop, float delayLength, const Call& delayedCall,
                       const FinishedCall& onFinished)
{
    // m_RequiresCleanup doubles as the in-use mark. Binding an object again while it is set would
    // register Update twice, and its time would then advance twice per dispatch.
    if (m_RequiresCleanup)
    {
        Platform::Log::Warning(
            "<TimerManager> Tried to initialise an already initialised delay object. Maybe the "
            "pool size needs to be increased?");
        return;
    }
    // Bind first: an unknown loop throws before anything has changed.
    LoopManager::BindToUpdateEvent(updateLoop, Platform::Delegate<float>::Bind<&Delay::Update>(this));
    m_UpdateLoop = updateLoop;
    m_Length = delayLength;
    m_DelayedCall = delayedCall;
    m_OnFinished = onFinished;
    m_CurrentDelayCount = 0.0f;
    m_RequiresCleanup = true;
}

void Delay::Update(float delta)
{
    m_CurrentDelayCount += delta;
    // With a length of 1 and deltas of 0.4 the count goes 0.4, 0.8, 1.2, so the call comes on the
    // third step. A length of 0 still waits for the loop's next step and is not called from inside
    // DelayCall.
    if (m_CurrentDelayCount >= m_Length)
    {
        Cleanup();
        if (m_DelayedCall && m_DelayedCall.IsTargetAlive())
        {
            m_DelayedCall();
        }
        // The object becomes available only here, after the delayed call. A DelayCall made inside
        // that call therefore gets a different object, or is refused if no other is free, and
        // cannot overwrite this one midway.
        if (m_OnFinished && m_OnFinished.IsTargetAlive())
        {
            m_OnFinished(this);
        }
    }
}

// May be called repeatedly: the flag lets only the first call after Initialise unbind. It makes
// none of the stored calls, so cleaning up early cancels the delay silently.
void Delay::Cleanup()
{
    if (m_RequiresCleanup)
    {
        LoopManager::UnbindFromUpdateEvent(m_UpdateLoop.Get(),
                                           Platform::Delegate<float>::Bind<&Delay::Update>(this));
        m_RequiresCleanup = false;
    }
}

// --- CorvaneTween --------------------------------------------------------------------------

void CorvaneTween::Initialise(CorvaneLoop* updateLoop, float tweenLength, const ValueCall& valueUpdate,
                              const Call& finishedCallback, const CleanupCall& cleanupCall)
{
    if (m_RequiresCleanup)
    {
        Platform::Log::Warning(
            "<TimerManager> Tried to initialise an already initialised tween object. Maybe the "
            "pool size needs to be increased?");
        return;
    }
    LoopManager::BindToUpdateEvent(updateLoop, Platform::Delegate<float>::Bind<&CorvaneTween::Update>(this));
    m_UpdateLoop = updateLoop;
    m_TweenLength = tweenLength;
    m_OnValueUpdated = valueUpdate;
    m_FinishedCallback = finishedCallback;
    m_CleanupCall = cleanupCall;
    m_CurrentTweenCount = 0.0f;
    m_RequiresCleanup = true;
}

void CorvaneTween::Update(float delta)
{
    m_CurrentTweenCount += delta;
    if (m_OnValueUpdated && m_OnValueUpdated.IsTargetAlive())
    {
        // Reported before the length is checked, so the final value arrives before the finished
        // call. With a length of 2 and deltas of 0.75 the reports are 0.375, 0.75 and 1.125, and
        // the tween finishes on the third.
        m_OnValueUpdated(m_CurrentTweenCount / m_TweenLength);
    }
    if (m_CurrentTweenCount >= m_TweenLength)
    {
        Cleanup();
        if (m_FinishedCallback && m_FinishedCallback.IsTargetAlive())
        {
            m_FinishedCallback();
        }
        if (m_CleanupCall && m_CleanupCall.IsTargetAlive())
        {
            m_CleanupCall(this);
        }
    }
}

void CorvaneTween::Cleanup()
{
    if (m_RequiresCleanup)
    {
        LoopManager::UnbindFromUpdateEvent(m_UpdateLoop.Get(),
                                           Platform::Delegate<float>::Bind<&CorvaneTween::Update>(this));
        m_RequiresCleanup = false;
    }
}

// --- TimerManager --------------------------------------------------------------------------

void TimerManager::OnCreate()
{
    s_Instance = this;
    // A negative pool size counts as 0: no objects are made, and every later request is refused
    // with a warning.
    const std::size_t size = m_PoolSize > 0 ? static_cast<std::size_t>(m_PoolSize) : 0;
    const std::size_t capacity = std::max(size, kInitialListCapacity);
    m_AvailableDelayPool.reserve(capacity);
    m_ActiveDelays.reserve(capacity);
    m_AvailableTweenPool.reserve(capacity);
    m_ActiveTweens.reserve(capacity);
    if (size > 0)
    {
        // The array is never resized, so the pointers held by the lists and by the loop's handlers
        // stay valid until the manager goes.
        m_DelayStorage = std::make_unique<Delay[]>(size);
        for (std::size_t i = 0; i < size; ++i)
        {
            m_AvailableDelayPool.push_back(&m_DelayStorage[i]);
        }
        m_TweenStorage = std::make_unique<CorvaneTween[]>(size);
        for (std::size_t i = 0; i < size; ++i)
        {
            m_AvailableTweenPool.push_back(&m_TweenStorage[i]);
        }
    }
    // Every pooled object may end up on one loop: make room there now, not on a later call.
    LoopManager::ReserveUpdateListeners(2 * size);
}

void TimerManager::OnQuit()
{
    m_IsQuitting = true;
}

// Calls still pending are dropped, not made early. Cleanup is used directly because
// OnDelayFinished and OnTweenFinished would change the active lists while they are being walked.
void TimerManager::OnDestroy()
{
    // The pooled objects die with the manager, so none may stay bound to a loop, quitting or
    // not.
    for (auto it = m_ActiveDelays.rbegin(); it != m_ActiveDelays.rend(); ++it)
    {
        (*it)->Cleanup();
    }
    m_ActiveDelays.clear();
    m_AvailableDelayPool.clear();
    for (auto it = m_ActiveTweens.rbegin(); it != m_ActiveTweens.rend(); ++it)
    {
        (*it)->Cleanup();
    }
    m_ActiveTweens.clear();
    m_AvailableTweenPool.clear();
}

void TimerManager::DelayCall(CorvaneLoop* updateLoop, float delayLength, const Delay::Call& delayedCall)
{
    TimerManager& manager = RequireInstance();
    if (manager.m_AvailableDelayPool.empty())
    {
        Platform::Log::Warning("<TimerManager> No available delay objects! Maybe increase the pool size?",
                               &manager);
        return;
    }
    // Only looked at here and popped after Initialise succeeds. If the loop is unknown, Initialise
    // throws and the object is still in the available list.
    Delay* delay = manager.m_AvailableDelayPool.back();
    delay->Initialise(updateLoop, delayLength, delayedCall,
                      Delay::FinishedCall::Bind<&TimerManager::OnDelayFinished>(&manager));
    manager.m_ActiveDelays.push_back(delay);
    manager.m_AvailableDelayPool.pop_back();
}

void TimerManager::Tween(CorvaneLoop* updateLoop, float tweenLength,
                         const CorvaneTween::Call& finishedCallback,
                         const CorvaneTween::ValueCall& valueUpdated)
{
    TimerManager& manager = RequireInstance();
    if (manager.m_AvailableTweenPool.empty())
    {
        Platform::Log::Warning("<TimerManager> No available tween objects! Maybe increase the pool size?",
                               &manager);
        return;
    }
    CorvaneTween* tween = manager.m_AvailableTweenPool.back();
    // Initialise takes the value call before the finished call, the reverse of this function's own
    // parameters.
    tween->Initialise(updateLoop, tweenLength, valueUpdated, finishedCallback,
                      CorvaneTween::CleanupCall::Bind<&TimerManager::OnTweenFinished>(&manager));
    manager.m_ActiveTweens.push_back(tween);
    manager.m_AvailableTweenPool.pop_back();
}

void TimerManager::OnDelayFinished(Delay* finishedDelay)
{
    // Neither list can outgrow the capacity reserved in OnCreate, so this does not allocate. The
    // object returned last is the first to be reused.
    m_AvailableDelayPool.push_back(finishedDelay);
    RemoveOne(m_ActiveDelays, finishedDelay);
}

void TimerManager::OnTweenFinished(CorvaneTween* finishedTween)
{
    m_AvailableTweenPool.push_back(finishedTween);
    RemoveOne(m_ActiveTweens, finishedTween);
}

void TimerManager::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<TimerManager>("Corvane::Core::TimerManager").Base<Platform::SceneComponent>();
    // The pool size is read once, in OnCreate; changing it afterwards does not resize the pools.
    REFLECT_FIELD(type, m_PoolSize);
}

} // namespace Corvane::Core
