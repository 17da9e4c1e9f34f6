#pragma once
// Pooled delays and tweens on the loops of the loop manager.
//
// The timer manager makes two fixed pools when it is created (m_PoolSize delays and as many
// tweens) and offers two class-wide calls:
//   DelayCall(loop, seconds, call)              call once after `seconds` of loop time
//   Tween(loop, seconds, finished, valueUpdated) report elapsed / length on every step of the
//                                               loop, then call `finished`
// Neither allocates: each takes a free object from its pool (used as a stack), which binds its
// own per-frame handler to the loop, unbinds it on its last step, makes its calls and goes
// back to the pool. When a pool is empty the call is refused with a warning and never made.
// Calls are delegates (see Platform::Delegate): a member function of an object, a free
// function, or a callable object that outlives the delay. A call whose target object has been
// destroyed is skipped.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/CorvaneLoop.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::Core
{

class TimerManager;

// One pooled delay: bound to its loop while in use.
class Delay
{
public:
    using Call = Platform::Delegate<>;
    using FinishedCall = Platform::Delegate<Delay*>;

    Platform::Ref<CorvaneLoop> m_UpdateLoop;
    Call m_DelayedCall;
    FinishedCall m_OnFinished;
    float m_Length = 1.0f;
    bool m_RequiresCleanup = false;
    float m_CurrentDelayCount = 0.0f;

    // Refused with a warning while the delay is in use. Throws the loop manager's error for
    // an unknown loop, before anything has changed.
    void Initialise(CorvaneLoop* updateLoop, float delayLength, const Call& delayedCall,
                    const FinishedCall& onFinished);
    // One step of the loop: on the step that reaches the length, unbind, then the delayed
    // call, then the finished call.
    void Update(float delta);
    void Cleanup();
};

// One pooled tween: bound to its loop while in use.
class CorvaneTween
{
public:
    using Call = Platform::Delegate<>;
    using ValueCall = Platform::Delegate<float>;
    using CleanupCall = Platform::Delegate<CorvaneTween*>;

    Platform::Ref<CorvaneLoop> m_UpdateLoop;
    Call m_FinishedCallback;
    CleanupCall m_CleanupCall;
    ValueCall m_OnValueUpdated;
    bool m_RequiresCleanup = false;
    float m_CurrentTweenCount = 0.0f;
    float m_TweenLength = 0.0f;

    void Initialise(CorvaneLoop* updateLoop, float tweenLength, const ValueCall& valueUpdate,
                    const Call& finishedCallback, const CleanupCall& cleanupCall);
    // Reports elapsed / length, unclamped (the last step reports 1 or a little more); on the
    // step that reaches the length: unbind, the finished call, then the clean-up call.
    void Update(float delta);
    void Cleanup();
};

class TimerManager final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::int32_t m_PoolSize = 64; // delays, and separately tweens, made when created

    static Platform::Ref<TimerManager> s_Instance;

    // Both throw std::logic_error when no timer manager exists, and the loop manager's error
    // for an unknown loop (nothing changes then). A refused call is only logged.
    static void DelayCall(CorvaneLoop* updateLoop, float delayLength, const Delay::Call& delayedCall);
    static void Tween(CorvaneLoop* updateLoop, float tweenLength, const CorvaneTween::Call& finishedCallback,
                      const CorvaneTween::ValueCall& valueUpdated);

    // Return a finished object to its pool.
    void OnDelayFinished(Delay* finishedDelay);
    void OnTweenFinished(CorvaneTween* finishedTween);

    std::size_t GetAvailableDelayCount() const { return m_AvailableDelayPool.size(); }
    std::size_t GetActiveDelayCount() const { return m_ActiveDelays.size(); }
    std::size_t GetAvailableTweenCount() const { return m_AvailableTweenPool.size(); }
    std::size_t GetActiveTweenCount() const { return m_ActiveTweens.size(); }

protected:
    void OnCreate() override;
    void OnQuit() override;
    void OnDestroy() override;

private:
    std::vector<Delay*> m_AvailableDelayPool;
    std::vector<Delay*> m_ActiveDelays;
    std::vector<CorvaneTween*> m_AvailableTweenPool;
    std::vector<CorvaneTween*> m_ActiveTweens;
    bool m_IsQuitting = false;

    // The pooled objects themselves; the lists above point into these.
    std::unique_ptr<Delay[]> m_DelayStorage;
    std::unique_ptr<CorvaneTween[]> m_TweenStorage;
};

} // namespace Corvane::Core
