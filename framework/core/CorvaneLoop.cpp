/*
 * Passes loop operations on to LoopManager and keeps no loop state in the asset. The manager looks
 * loops up by m_Identifier, so two assets with equal identifiers reach the same record. A manager
 * that lists the loop has to be initialised before anything is bound, paused or resumed; otherwise
 * the manager throws, and the exception passes through here unchanged.
 */
#include "framework/core/CorvaneLoop.h"

#include "framework/core/LoopManager.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

// Hands over this asset as the key, so it does the same as the class-wide overload called with
// this loop.
void CorvaneLoop::PauseLoop()
{
    LoopManager::PauseLoop(this);
}
void CorvaneLoop::ResumeLoop()
{
    LoopManager::ResumeLoop(this);
}
void CorvaneLoop::SetTimeModifier(float newTimeModifier)
{
    LoopManager::SetTimeModifier(this, newTimeModifier);
}

// Returns the stored modifier whether or not the loop is running: a loop paused at 0.5 still
// reports 0.5.
float CorvaneLoop::GetCurrentTimeModifier(const CorvaneLoop* theLoop)
{
    return LoopManager::GetCurrentTimeModifier(theLoop);
}
void CorvaneLoop::PauseLoop(const CorvaneLoop* theLoop)
{
    LoopManager::PauseLoop(theLoop);
}
void CorvaneLoop::ResumeLoop(const CorvaneLoop* theLoop)
{
    LoopManager::ResumeLoop(theLoop);
}
void CorvaneLoop::SetTimeModifier(const CorvaneLoop* theLoop, float newTimeModifier)
{
    LoopManager::SetTimeModifier(theLoop, newTimeModifier);
}

// The handler receives the unscaled frame delta multiplied by the loop's modifier, and is not
// called while the loop is paused.
void CorvaneLoop::BindToUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler)
{
    LoopManager::BindToUpdateEvent(theLoop, handler);
}
// Pass a handler made from the same target and operation as the bound one, since that pair is its
// identity. With a null loop, or once the manager is gone, nothing happens.
void CorvaneLoop::UnbindFromUpdateEvent(const CorvaneLoop* theLoop,
                                        const Events::FloatEvent::Handler& handler)
{
    LoopManager::UnbindFromUpdateEvent(theLoop, handler);
}
void CorvaneLoop::BindToLateUpdateEvent(const CorvaneLoop* theLoop,
                                        const Events::FloatEvent::Handler& handler)
{
    LoopManager::BindToLateUpdateEvent(theLoop, handler);
}
void CorvaneLoop::UnbindFromLateUpdateEvent(const CorvaneLoop* theLoop,
                                            const Events::FloatEvent::Handler& handler)
{
    LoopManager::UnbindFromLateUpdateEvent(theLoop, handler);
}
void CorvaneLoop::BindToFixedUpdateEvent(const CorvaneLoop* theLoop,
                                         const Events::FloatEvent::Handler& handler)
{
    LoopManager::BindToFixedUpdateEvent(theLoop, handler);
}
void CorvaneLoop::UnbindFromFixedUpdateEvent(const CorvaneLoop* theLoop,
                                             const Events::FloatEvent::Handler& handler)
{
    LoopManager::UnbindFromFixedUpdateEvent(theLoop, handler);
}
// The handler gets the new modifier on each SetTimeModifier call, even when the value is
// unchanged.
void CorvaneLoop::BindToOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                   const Events::FloatEvent::Handler& handler)
{
    LoopManager::BindToOnTimeModifierChangedEvent(theLoop, handler);
}
void CorvaneLoop::UnbindFromOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                       const Events::FloatEvent::Handler& handler)
{
    LoopManager::UnbindFromOnTimeModifierChangedEvent(theLoop, handler);
}
void CorvaneLoop::BindToPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    LoopManager::BindToPauseEvent(theLoop, handler);
}
void CorvaneLoop::UnbindFromPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    LoopManager::UnbindFromPauseEvent(theLoop, handler);
}
void CorvaneLoop::BindToResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    LoopManager::BindToResumeEvent(theLoop, handler);
}
void CorvaneLoop::UnbindFromResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler)
{
    LoopManager::UnbindFromResumeEvent(theLoop, handler);
}

void CorvaneLoop::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<CorvaneLoop>("Corvane::CorvaneLoop").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_Identifier);
    // The signature picks the instance overload, as each of these names also has a class-wide one
    // that takes a loop.
    REFLECT_OVERLOAD(type, PauseLoop, void());
    REFLECT_OVERLOAD(type, ResumeLoop, void());
    REFLECT_OVERLOAD(type, SetTimeModifier, void(float));
}

} // namespace Corvane
