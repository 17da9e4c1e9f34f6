/*
 * Drives the speed of a scene object's animator or clip animation from pause, resume and time
 * modifier callbacks, which all end in SetAnimationSpeed. State reports start in SubstateMonitor,
 * which sits on an animator state, and reach SubstateListener and SubstateIdentifierTracker
 * through listeners these attach once, at creation or on the first frame. CorvaneAnimationEvent
 * compares a boolean with its value of the previous frame, while HeroObject passes a boolean
 * straight on to its attached HeroObjectListener objects. Animator and hero object references must
 * therefore be set before the attaching callbacks run. The Describe functions enter the types in
 * the registry.
 */
#include "framework/media/CorvaneAnimator.h"

#include "framework/core/LoopManager.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Corvane
{

// --- CorvaneAnimator --------------------------------------------------------------------------

void CorvaneAnimator::RuntimeStart()
{
    m_Animator = GetObject().GetComponent<Platform::Animator>();
}

// Shared end point of the three loop callbacks, also callable from outside. When RuntimeStart
// found no animator the speed is dropped, not kept for later.
void CorvaneAnimator::SetAnimationSpeed(float speed)
{
    if (Platform::Animator* animator = m_Animator.Get())
    {
        animator->m_Speed = speed;
    }
}

void CorvaneAnimator::OnPaused()
{
    // The speed in force before the pause is not saved. OnResumed reads the loop's modifier
    // afresh, so with a modifier of 0.5 and a speed of 2 set by hand, pausing gives 0 and resuming
    // gives 0.5, not 2.
    SetAnimationSpeed(0.0f);
}

void CorvaneAnimator::OnResumed()
{
    SetAnimationSpeed(LoopManager::GetCurrentTimeModifier(m_TickLoop.Get()));
}

void CorvaneAnimator::OnTimeModifierChanged(float newTimeModifier)
{
    SetAnimationSpeed(newTimeModifier);
}

// --- CorvaneClipAnimation ---------------------------------------------------------------------

void CorvaneClipAnimation::RuntimeStart()
{
    m_Animation = GetObject().GetComponent<Platform::Animation>();
}

void CorvaneClipAnimation::SetAnimationSpeed(float speed)
{
    Platform::Animation* animation = m_Animation.Get();
    // Nothing is stored on this early return, so a clip started later keeps its own speed until
    // the next call.
    if (!animation || !animation->IsPlaying())
    {
        return;
    }
    // Taken by reference because the speed has to land in the animation's own state, not in a
    // copy.
    for (Platform::AnimationState& state : animation->m_States)
    {
        if (animation->IsPlaying(state.m_Name))
        {
            state.m_Speed = speed;
        }
    }
}

void CorvaneClipAnimation::OnPaused()
{
    SetAnimationSpeed(0.0f);
}

void CorvaneClipAnimation::OnResumed()
{
    SetAnimationSpeed(LoopManager::GetCurrentTimeModifier(m_UpdateLoop.Get()));
}

void CorvaneClipAnimation::OnTimeModifierChanged(float newTimeModifier)
{
    SetAnimationSpeed(newTimeModifier);
}

// --- Sub-states -------------------------------------------------------------------------------

void SubstateMonitor::OnStateEnter(Platform::Animator& /*animator*/,
                                   const Platform::AnimatorStateInfo& /*state*/)
{
    m_OnStateEntered.Invoke(m_StateIdentifier);
    // Starting again from 0 lets each entry report its loop point once more, even if the last
    // visit ran past 1.
    m_PreviousNormalisedTime = 0.0f;
}

void SubstateMonitor::OnStateExit(Platform::Animator& /*animator*/,
                                  const Platform::AnimatorStateInfo& /*state*/)
{
    m_OnStateExited.Invoke(m_StateIdentifier);
    // With 1 as the previous time, an update arriving straight after the exit fails the "below 1"
    // test and reports no loop point. The next entry sets it back to 0.
    m_PreviousNormalisedTime = 1.0f;
}

void SubstateMonitor::OnStateUpdate(Platform::Animator& /*animator*/,
                                    const Platform::AnimatorStateInfo& state)
{
    // Reports the crossing of 1, not each frame beyond it. Times of 0.6, 0.95 and 1.02 report on
    // the third update; 1.98 and 2.03 then report nothing, as the previous time is already at
    // least 1. A jump from 0.4 to 2.3 reports once.
    if (m_PreviousNormalisedTime < 1.0f && state.m_NormalizedTime >= 1.0f)
    {
        m_OnStateReachedLoopPoint.Invoke(m_StateIdentifier);
    }
    m_PreviousNormalisedTime = state.m_NormalizedTime;
}

void SubstateListener::OnCreate()
{
    const Platform::Animator* animator = m_Animator.Get();
    if (!animator)
    {
        return;
    }
    // Several monitors may carry the same identifier; each match is attached, so the hooks then
    // fire for any of those states. Identifiers are compared only here, so changing one afterwards
    // does not move the listeners.
    for (SubstateMonitor* monitor : animator->GetBehaviours<SubstateMonitor>())
    {
        if (monitor->m_StateIdentifier == m_StateIdentifier)
        {
            monitor->m_OnStateEntered.AddListener<&SubstateListener::OnEventEntered>(this);
            monitor->m_OnStateExited.AddListener<&SubstateListener::OnEventExited>(this);
            monitor->m_OnStateReachedLoopPoint.AddListener<&SubstateListener::OnLoopPointReached>(this);
        }
    }
}

// The parameter is there because the monitor's events pass their identifier; the hook this
// forwards to takes none.
void SubstateListener::OnEventEntered(std::string /*identifier*/)
{
    m_OnStateEntered.Invoke();
}

void SubstateListener::OnEventExited(std::string /*identifier*/)
{
    m_OnStateExited.Invoke();
}

void SubstateListener::OnLoopPointReached(std::string /*identifier*/)
{
    m_OnStatedReachedLoopPoint.Invoke();
}

void SubstateIdentifierTracker::OnFirstFrame()
{
    const Platform::Animator* animator = m_Animator.Get();
    if (!animator)
    {
        return;
    }
    // Attaches to the monitors whatever their identifier, unlike SubstateListener, since the
    // identifier itself is what gets recorded. States entered before this first frame are not
    // seen, and leaving a state does not clear the record.
    for (SubstateMonitor* monitor : animator->GetBehaviours<SubstateMonitor>())
    {
        monitor->m_OnStateEntered.AddListener<&SubstateIdentifierTracker::OnEnteredAnimatorState>(this);
    }
}

void SubstateIdentifierTracker::OnEnteredAnimatorState(std::string stateIdentifier)
{
    // The parameter is this method's own copy, so moving from it leaves the monitor's identifier
    // untouched.
    m_CurrentStateIdentifier = std::move(stateIdentifier);
}

// --- CorvaneAnimationEvent --------------------------------------------------------------------

void CorvaneAnimationEvent::OnCreate()
{
    // Taking over the authored value means that an object starting with m_FireEvent true does not
    // fire the true hook on its first frame.
    m_PreviousValue = m_FireEvent;
}

void CorvaneAnimationEvent::OnFrame()
{
    // Fires on the edge only: false then true fires the true hook once, and further frames at true
    // fire nothing.
    if (m_FireEvent != m_PreviousValue)
    {
        if (m_FireEvent)
        {
            m_OnSetToTrueEvent.Invoke();
        }
        else
        {
            m_OnSetToFalseEvent.Invoke();
        }
    }
    // Recorded after the hooks have run, so a value written by a listener during them counts as
    // already seen. If the true hook calls SetValue(false), false is stored here and the next
    // frame fires no false hook.
    m_PreviousValue = m_FireEvent;
}

void CorvaneAnimationEvent::FireTrueEvent()
{
    // Invokes the hook directly and leaves m_FireEvent and m_PreviousValue alone, so the
    // comparison in OnFrame is not affected.
    m_OnSetToTrueEvent.Invoke();
}

void CorvaneAnimationEvent::FireFalseEvent()
{
    m_OnSetToFalseEvent.Invoke();
}

void CorvaneAnimationEvent::SetValue(bool newValue)
{
    m_FireEvent = newValue;
}

// --- HeroObject -------------------------------------------------------------------------------

void HeroObject::SetEnabled(bool value)
{
    // The value is neither stored nor compared with the last one. Sending true twice reaches the
    // listeners twice, and a listener attached later learns nothing until the next broadcast.
    m_OnSetEnabled.Invoke(value);
}

void HeroObjectListener::OnCreate()
{
    if (HeroObject* hero = m_HeroObject.Get())
    {
        // Set only when a listener was really added, so OnDestroy knows whether there is one to
        // take off.
        m_Cleanup = true;
        hero->m_OnSetEnabled.AddListener<&HeroObjectListener::OnSetEnabled>(this);
    }
}

void HeroObjectListener::OnSetEnabled(bool value)
{
    // The object is switched before the value is forwarded, so listeners of the hook find it
    // already in its new state. With the flag off the value is only forwarded.
    if (m_SetEnabledForSelf)
    {
        GetObject().SetActive(value);
    }
    m_OnSetEnabled.Invoke(value);
}

void HeroObjectListener::OnDestroy()
{
    // Removal is skipped while the application quits, and clearing m_Cleanup makes a second call
    // do nothing.
    if (m_Cleanup && !m_ApplicationIsQuitting)
    {
        m_Cleanup = false;
        if (HeroObject* hero = m_HeroObject.Get())
        {
            hero->m_OnSetEnabled.RemoveListener<&HeroObjectListener::OnSetEnabled>(this);
        }
    }
}

// --- AnimationPreview -------------------------------------------------------------------------

void AnimationPreview::Refresh()
{
    Platform::Animator* animator = m_Animator.Get();
    // Playing a state needs a controller on the animator, so one without it is left as it is.
    if (!s_Authoring || !animator || !animator->GetController())
    {
        return;
    }
    // Speed 0 holds the pose and stays set afterwards. Play selects the state and time, and the
    // update with a zero time step applies them at once without advancing. With m_NormalisedTime
    // at 0.5 the object shows the middle of the animation.
    animator->m_Speed = 0.0f;
    animator->Play(m_AnimationName, m_Layer, m_NormalisedTime);
    animator->Update(0.0f);
}

// --- Descriptions -----------------------------------------------------------------------------

void CorvaneAnimator::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<CorvaneAnimator>("Corvane::CorvaneAnimator").Base<CorvaneBehaviour>();
    // The animator reference is not listed as a field because RuntimeStart finds it on the object.
    REFLECT_OPERATION(type, SetAnimationSpeed);
}

void CorvaneClipAnimation::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<CorvaneClipAnimation>("Corvane::CorvaneClipAnimation").Base<CorvaneBehaviour>();
    REFLECT_FIELD(type, m_UpdateLoop);
    REFLECT_OPERATION(type, SetAnimationSpeed);
}

void SubstateMonitor::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<SubstateMonitor>("Corvane::SubstateMonitor").Base<Platform::StateMachineBehaviour>();
    REFLECT_FIELD(type, m_StateIdentifier);
    REFLECT_FIELD(type, m_OnStateEntered);
    REFLECT_FIELD(type, m_OnStateExited);
    REFLECT_FIELD(type, m_OnStateReachedLoopPoint);
}

void SubstateListener::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<SubstateListener>("Corvane::SubstateListener").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Animator);
    REFLECT_FIELD(type, m_StateIdentifier);
    REFLECT_FIELD(type, m_OnStateEntered);
    REFLECT_FIELD(type, m_OnStateExited);
    REFLECT_FIELD(type, m_OnStatedReachedLoopPoint);
    REFLECT_OPERATION(type, OnEventEntered);
    REFLECT_OPERATION(type, OnEventExited);
    REFLECT_OPERATION(type, OnLoopPointReached);
}

void SubstateIdentifierTracker::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<SubstateIdentifierTracker>("Corvane::SubstateIdentifierTracker")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Animator);
    // Marked as not authored because OnEnteredAnimatorState fills it while running.
    REFLECT_NOT_AUTHORED(type, m_CurrentStateIdentifier);
    REFLECT_OPERATION(type, OnEnteredAnimatorState);
}

void CorvaneAnimationEvent::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<CorvaneAnimationEvent>("Corvane::CorvaneAnimationEvent")
                    .Base<Platform::SceneComponent>();
    // m_PreviousValue is left out, since OnCreate derives it from this field.
    REFLECT_FIELD(type, m_FireEvent);
    REFLECT_FIELD(type, m_OnSetToTrueEvent);
    REFLECT_FIELD(type, m_OnSetToFalseEvent);
    REFLECT_OPERATION(type, FireTrueEvent);
    REFLECT_OPERATION(type, FireFalseEvent);
    REFLECT_OPERATION(type, SetValue);
}

void HeroObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<HeroObject>("Corvane::HeroObject").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_OnSetEnabled);
    REFLECT_OPERATION(type, SetEnabled);
}

void HeroObjectListener::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<HeroObjectListener>("Corvane::HeroObjectListener")
                    .Base<Platform::SceneComponent>();
    // The attachment and quitting flags are not listed, being run-time state that the callbacks
    // maintain.
    REFLECT_FIELD(type, m_HeroObject);
    REFLECT_FIELD(type, m_OnSetEnabled);
    REFLECT_FIELD(type, m_SetEnabledForSelf);
    REFLECT_OPERATION(type, OnSetEnabled);
}

void AnimationPreview::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<AnimationPreview>("Corvane::AnimationPreview").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Animator);
    REFLECT_FIELD(type, m_AnimationName);
    REFLECT_FIELD(type, m_Layer);
    REFLECT_FIELD(type, m_NormalisedTime);
    REFLECT_OPERATION(type, Refresh);
}

void SkeletonAnimationHelper::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<SkeletonAnimationHelper>("Corvane::SkeletonAnimationHelper")
        .Base<Platform::SceneComponent>();
}

void SkeletonAnimationListener::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<SkeletonAnimationListener>("Corvane::SkeletonAnimationListener")
        .Base<Platform::SceneComponent>();
}

} // namespace Corvane
