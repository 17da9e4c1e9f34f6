/*
 * Describes the framework's core types to the platform's shared type registry, pairing each
 * registered name with a C++ type, member or enumerator. RegisterCoreTypes is the single entry: it
 * fetches the registry and passes it by reference to one helper each for loops, behaviours and
 * timers, then registers Timer itself. In that order CorvaneBehaviour is registered before
 * PauseableComponent, LoopEvent and Timer, which name it as their base. The platform bases
 * DataAsset and SceneComponent are only referred to here, so they have to be registered elsewhere.
 */
#include "framework/core/CoreTypes.h"

#include "framework/core/CorvaneBehaviour.h"
#include "framework/core/CorvaneLoop.h"
#include "framework/core/Easing.h"
#include "framework/core/EditModeBehaviour.h"
#include "framework/core/LoopEvent.h"
#include "framework/core/LoopManager.h"
#include "framework/core/Timer.h"
#include "framework/core/TimerManager.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

namespace
{
void RegisterLoops(Platform::TypeRegistry& r)
{
    using Loop = CorvaneLoop;
    // Each cast picks the non-static member with exactly that signature. An overload of the same
    // name, static or with other parameters, cannot be taken by mistake, and a changed signature
    // stops the build here.
    r.Asset<Loop>("Corvane::CorvaneLoop")
        .Base<Platform::DataAsset>()
        .Field("m_Identifier", &Loop::m_Identifier)
        .Operation<static_cast<void (Loop::*)()>(&Loop::PauseLoop)>("PauseLoop")
        .Operation<static_cast<void (Loop::*)()>(&Loop::ResumeLoop)>("ResumeLoop")
        .Operation<static_cast<void (Loop::*)(float)>(&Loop::SetTimeModifier)>("SetTimeModifier");

    using Wrapper = LoopManager::LoopWrapper;
    // The quoted names are independent of the C++ ones: renaming a member means updating its
    // pointer here, while the registered name stays as it was unless the string is edited too.
    r.Record<Wrapper>("Corvane::LoopManager::LoopWrapper")
        .Field("m_TheLoop", &Wrapper::m_TheLoop)
        .Field("m_IsRunning", &Wrapper::m_IsRunning)
        .Field("m_LoopTimeModifier", &Wrapper::m_LoopTimeModifier)
        .Field("m_AffectsDefaultTimeScale", &Wrapper::m_AffectsDefaultTimeScale)
        .Field("m_OnLoopFixedUpdateEvents", &Wrapper::m_OnLoopFixedUpdateEvents)
        .Field("m_OnLoopLateUpdateEvents", &Wrapper::m_OnLoopLateUpdateEvents)
        .Field("m_OnLoopUpdateEvents", &Wrapper::m_OnLoopUpdateEvents)
        .Field("m_OnTimeModifierSetEvents", &Wrapper::m_OnTimeModifierSetEvents)
        .Field("m_OnLoopPausedEvents", &Wrapper::m_OnLoopPausedEvents)
        .Field("m_OnLoopResumedEvents", &Wrapper::m_OnLoopResumedEvents);
    r.Component<LoopManager>("Corvane::LoopManager")
        .Base<Platform::SceneComponent>()
        .Field("m_TheLoops", &LoopManager::m_TheLoops);
}

void RegisterBehaviours(Platform::TypeRegistry& r)
{
    // Only the loop is listed. m_RequiresCleanup and m_Started are left out because they are
    // run-time state, set by Bind() and OnFirstFrame().
    r.Component<CorvaneBehaviour>("Corvane::CorvaneBehaviour")
        .Base<Platform::SceneComponent>()
        .Field("m_TickLoop", &CorvaneBehaviour::m_TickLoop);
    // UpdateSpeed is pure virtual, so this class cannot be created by itself; calling through the
    // member pointer runs the override of the actual subclass.
    r.Component<PauseableComponent>("Corvane::PauseableComponent")
        .Base<CorvaneBehaviour>()
        .Field("m_UpdateLoop", &PauseableComponent::m_UpdateLoop)
        .Operation<&PauseableComponent::UpdateSpeed>("UpdateSpeed");
    // Its registered base is SceneComponent, not CorvaneBehaviour, so it has to list an m_TickLoop
    // of its own.
    r.Component<EditModeCorvaneBehaviour>("Corvane::EditModeCorvaneBehaviour")
        .Base<Platform::SceneComponent>()
        .Field("m_TickLoop", &EditModeCorvaneBehaviour::m_TickLoop);
    r.Component<EditModeBehaviour>("Corvane::EditModeBehaviour").Base<Platform::SceneComponent>();

    r.Enum<LoopEventType>("Corvane::LoopEventType",
                          {{"Paused", LoopEventType::Paused}, {"Resumed", LoopEventType::Resumed}});
    r.Component<LoopEvent>("Corvane::LoopEvent")
        .Base<CorvaneBehaviour>()
        .Field("m_LoopType", &LoopEvent::m_LoopType)
        .Field("m_EventTriggered", &LoopEvent::m_EventTriggered);
}

void RegisterTimers(Platform::TypeRegistry& r)
{
    // Every name is paired with its enumerator explicitly, so the order of the rows does not
    // affect the values. A new easing function needs its own row to be known by name.
    r.Enum<EasingFunctions>("Corvane::EasingFunctions",
                            {{"Linear", EasingFunctions::Linear},
                             {"EaseIn", EasingFunctions::EaseIn},
                             {"EaseOut", EasingFunctions::EaseOut},
                             {"EaseInOut", EasingFunctions::EaseInOut},
                             {"EaseInBack", EasingFunctions::EaseInBack},
                             {"EaseOutBack", EasingFunctions::EaseOutBack},
                             {"EaseInElastic", EasingFunctions::EaseInElastic},
                             {"EaseOutElastic", EasingFunctions::EaseOutElastic},
                             {"EaseInOutElastic", EasingFunctions::EaseInOutElastic}});

    using Core::TimerManager;
    r.Component<TimerManager>("Corvane::Core::TimerManager")
        .Base<Platform::SceneComponent>()
        .Field("m_PoolSize", &TimerManager::m_PoolSize);

    using Core::CustomTimerEvent;
    r.Record<CustomTimerEvent>("Corvane::Core::CustomTimerEvent")
        .Field("m_EventDescription", &CustomTimerEvent::m_EventDescription)
        .Field("m_OnFiredEvent", &CustomTimerEvent::m_OnFiredEvent)
        .Field("m_EventNormalisedTime", &CustomTimerEvent::m_EventNormalisedTime);
}
} // namespace

// Nothing here guards against a second call: it repeats every registration, and so relies on the
// registry accepting a type it already holds. Access to Timer's protected members belongs to this
// function alone and does not pass to the helpers it calls, so moving that registration into
// RegisterTimers would not compile.
void RegisterCoreTypes()
{
    Platform::TypeRegistry& r = Platform::TypeRegistry::Get();
    RegisterLoops(r);
    RegisterBehaviours(r);
    RegisterTimers(r);

    using Core::Timer;
    // Here rather than above: the timer's protected state is registered too.
    r.Component<Timer>("Corvane::Core::Timer")
        .Base<CorvaneBehaviour>()
        .Field("m_TimerDescription", &Timer::m_TimerDescription)
        .Field("m_TimerLength", &Timer::m_TimerLength)
        .Field("m_LoopTimer", &Timer::m_LoopTimer)
        .Field("m_CallTimeEventsAtFinish", &Timer::m_CallTimeEventsAtFinish)
        .Field("m_OutputCurve", &Timer::m_OutputCurve)
        .Field("m_OnNormalisedTime", &Timer::m_OnNormalisedTime)
        .Field("m_OnInverseNormalisedTime", &Timer::m_OnInverseNormalisedTime)
        .Field("m_CustomTimerEvents", &Timer::m_CustomTimerEvents)
        .Field("m_OnTimerFinished", &Timer::m_OnTimerFinished)
        .Field("m_CurrentCount", &Timer::m_CurrentCount)
        .Field("m_TimerIsTriggered", &Timer::m_TimerIsTriggered)
        .Field("m_CanUpdateTimer", &Timer::m_CanUpdateTimer)
        .Operation<&Timer::TriggerTimer>("TriggerTimer")
        .Operation<&Timer::StopTimer>("StopTimer")
        .Operation<&Timer::ResetTimer>("ResetTimer")
        .Operation<&Timer::SetCanUpdateTimer>("SetCanUpdateTimer");
}

} // namespace Corvane
