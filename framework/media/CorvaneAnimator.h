#pragma once
// Animation tied to the framework: the two animation facilities following a loop (paused: speed
// 0, resumed: the loop's modifier, modifier changed: the new one), reports of entering, leaving
// and first reaching the end of animator states under authored identifiers, a boolean written
// by animations turned into hooks, a broadcast that switches objects on and off, and a preview
// pose for authoring.

#include <string>

#include "framework/core/CorvaneBehaviour.h"
#include "framework/core/Hooks.h"
#include "platform/anim/Animator.h"
#include "platform/anim/LegacyAnimation.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

// The state-machine animator of its object, at its loop's speed.
class CorvaneAnimator final : public CorvaneBehaviour
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    void SetAnimationSpeed(float speed);
    Platform::Animator* GetAnimator() const { return m_Animator.Get(); }

protected:
    void RuntimeStart() override;
    void OnPaused() override;
    void OnResumed() override;
    void OnTimeModifierChanged(float newTimeModifier) override;

private:
    Platform::Ref<Platform::Animator> m_Animator;
};

// The clip animation of its object, at its loop's speed: only the states playing change speed.
class CorvaneClipAnimation final : public CorvaneBehaviour
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<CorvaneLoop> m_UpdateLoop; // the loop whose modifier is read on resume

    // When the animation plays at all, sets `speed` on every state that plays.
    void SetAnimationSpeed(float speed);

protected:
    void RuntimeStart() override;
    void OnPaused() override;
    void OnResumed() override;
    void OnTimeModifierChanged(float newTimeModifier) override;

private:
    Platform::Ref<Platform::Animation> m_Animation;
};

// On a state of an animator: reports entering it, leaving it and its first pass ending (its
// normalised time first reaching 1 after each entry) under m_StateIdentifier.
class SubstateMonitor final : public Platform::StateMachineBehaviour
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_StateIdentifier;
    Events::StateEvent m_OnStateEntered;
    Events::StateEvent m_OnStateExited;
    Events::StateEvent m_OnStateReachedLoopPoint;

    void OnStateEnter(Platform::Animator& animator, const Platform::AnimatorStateInfo& state) override;
    void OnStateUpdate(Platform::Animator& animator, const Platform::AnimatorStateInfo& state) override;
    void OnStateExit(Platform::Animator& animator, const Platform::AnimatorStateInfo& state) override;

private:
    float m_PreviousNormalisedTime = 0.0f;
};

// Turns the reports of the monitors of one identifier on an animator into hooks.
class SubstateListener final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Animator> m_Animator;
    std::string m_StateIdentifier;
    Events::VoidEvent m_OnStateEntered;
    Events::VoidEvent m_OnStateExited;
    Events::VoidEvent m_OnStatedReachedLoopPoint;

    // The identifier is not looked at: only matching monitors are listened to.
    void OnEventEntered(std::string identifier);
    void OnEventExited(std::string identifier);
    void OnLoopPointReached(std::string identifier);

protected:
    void OnCreate() override;
};

// Keeps the identifier of the animator state most recently entered.
class SubstateIdentifierTracker final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Animator> m_Animator;
    std::string m_CurrentStateIdentifier;

    void OnEnteredAnimatorState(std::string stateIdentifier);

protected:
    void OnFirstFrame() override;
};

// A boolean that animations write, turned into a true or a false hook on the next frame after
// each change; a change undone within the frame gives nothing.
class CorvaneAnimationEvent final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    bool m_FireEvent = false;
    Events::VoidEvent m_OnSetToTrueEvent;
    Events::VoidEvent m_OnSetToFalseEvent;

    void FireTrueEvent();
    void FireFalseEvent();
    // Sets m_FireEvent; the next frame turns a change into its event.
    void SetValue(bool newValue);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    bool m_PreviousValue = false;
};

// A boolean broadcast to every listener attached to it.
class HeroObject final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Events::BoolEvent m_OnSetEnabled;

    void SetEnabled(bool value);
};

// Switches its object on or off with each broadcast of its hero object (when
// m_SetEnabledForSelf) and forwards the value. Stays attached while its object is off.
class HeroObjectListener final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<HeroObject> m_HeroObject;
    Events::BoolEvent m_OnSetEnabled;
    bool m_SetEnabledForSelf = true;

    void OnSetEnabled(bool value);
    bool IsAttached() const { return m_Cleanup; }

protected:
    void OnCreate() override;
    void OnQuit() override { m_ApplicationIsQuitting = true; }
    void OnDestroy() override;

private:
    bool m_ApplicationIsQuitting = false;
    bool m_Cleanup = false;
};

// Poses an animator at a state and normalised time for authoring. The application always runs
// here (there is no authoring tool inside it), so Refresh does nothing unless an authoring front
// end has said otherwise through SetAuthoring.
class AnimationPreview final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Animator> m_Animator;
    std::string m_AnimationName;
    std::int32_t m_Layer = 0;
    float m_NormalisedTime = 0.0f;

    void Refresh();
    // True while a front end authors scenes instead of running them (default: false).
    static void SetAuthoring(bool authoring) { s_Authoring = authoring; }

private:
    static inline bool s_Authoring = false;
};

// Markers without fields or behaviour.
class SkeletonAnimationHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
};

class SkeletonAnimationListener final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
};

} // namespace Corvane
