#pragma once
// State-machine animation: an animator plays a controller; an override controller plays the
// states of its underlying controller with some clips replaced.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/LegacyAnimation.h"
#include "platform/core/Object.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class Animator;

// What a state-machine behaviour is told about the state it sits on.
struct AnimatorStateInfo
{
    std::string_view m_Name;
    float m_NormalizedTime = 0.0f; // passes of the clip since the state was entered: 1 at its first end
    float m_Length = 0.0f;         // seconds of one pass
    bool m_Loop = false;
};

// A behaviour placed on states of a state machine (in authored data). The asset is shared by
// every animator that plays the controller.
class StateMachineBehaviour : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state)
    {
        (void)animator, (void)state;
    }
    // Each update of the animator while the state plays, after its time advanced.
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state)
    {
        (void)animator, (void)state;
    }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state)
    {
        (void)animator, (void)state;
    }
};

// A state of a state machine: a clip, its speed, the behaviours on it, and an optional move
// to another state once the normalised time reaches m_ExitTime.
struct AnimatorState
{
    static void Describe(TypeRegistry& registry);

    std::string m_Name;
    Ref<AnimationClip> m_Clip;
    float m_Speed = 1.0f;
    std::string m_NextState; // empty: stays
    float m_ExitTime = 1.0f;
    std::vector<Ref<StateMachineBehaviour>> m_Behaviours;
};

class RuntimeAnimatorController : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    // The states of the state machine; the first is where an animator starts.
    virtual const std::vector<AnimatorState>& GetStates() const = 0;

    // The clips of the underlying state machine, in its order.
    virtual std::vector<AnimationClip*> GetOriginalClips() const = 0;
    // The clips that play, overrides applied.
    virtual std::vector<AnimationClip*> GetAnimationClips() const = 0;
};

class AnimatorController final : public RuntimeAnimatorController
{
public:
    static void Describe(TypeRegistry& registry);

    std::vector<Ref<AnimationClip>> m_Clips;
    std::vector<AnimatorState> m_States;

    const std::vector<AnimatorState>& GetStates() const override { return m_States; }
    std::vector<AnimationClip*> GetOriginalClips() const override;
    std::vector<AnimationClip*> GetAnimationClips() const override { return GetOriginalClips(); }
};

// An original clip and the clip that replaces it (none: the original plays).
struct AnimationClipPair
{
    static void Describe(TypeRegistry& registry);

    Ref<AnimationClip> m_OriginalClip;
    Ref<AnimationClip> m_OverrideClip;
};

class AnimatorOverrideController final : public RuntimeAnimatorController
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<RuntimeAnimatorController> m_Controller; // never itself an override controller
    std::vector<AnimationClipPair> m_Overrides;

    // A new override controller over the state machine that `controller` plays (an override
    // controller is looked through to its own controller), with no replacements; null when
    // there is no controller.
    static std::unique_ptr<AnimatorOverrideController> Create(RuntimeAnimatorController* controller);

    // One pair per original clip, in the controller's order, with its current replacement.
    std::vector<AnimationClipPair> GetOverrides() const;
    // Sets the replacement of each listed original clip; pairs for clips the controller does
    // not have are ignored.
    void ApplyOverrides(const std::vector<AnimationClipPair>& overrides);

    std::vector<AnimationClip*> GetOriginalClips() const override;
    std::vector<AnimationClip*> GetAnimationClips() const override;
    const std::vector<AnimatorState>& GetStates() const override;
    // The clip that plays for `original` (its replacement, or itself).
    AnimationClip* ClipFor(AnimationClip* original) const;

private:
    AnimationClip* ReplacementOf(const AnimationClip* original) const;
};

class Animator final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<RuntimeAnimatorController> m_Controller;
    float m_Speed = 1.0f; // multiplies every state's speed

    RuntimeAnimatorController* GetController() const { return m_Controller.Get(); }
    void SetController(RuntimeAnimatorController* controller) { m_Controller = controller; }
    // Installs a controller made at run time; the animator keeps it alive.
    void InstallController(std::unique_ptr<RuntimeAnimatorController> controller);

    // --- The state machine (layer 0) ------------------------------------------------------------
    // Leaves the current state (its behaviours' OnStateExit) and enters `stateName` at
    // `normalizedTime` (OnStateEnter). An unknown state, or one on another layer than 0, is
    // logged and ignored.
    void Play(const std::string& stateName, std::int32_t layer = 0, float normalizedTime = 0.0f);
    // Advances the current state by `delta` seconds times the speeds, tells its behaviours, and
    // moves on when the state's exit time is reached. The frame calls it with the scaled delta;
    // Update(0) applies a pose without advancing.
    void Update(float delta);
    // The current state; its name is empty before the first state is entered.
    AnimatorStateInfo GetCurrentStateInfo() const;
    // Every behaviour of type T on the controller's states, in state order.
    template <class T>
    std::vector<T*> GetBehaviours() const
    {
        std::vector<T*> found;
        if (const RuntimeAnimatorController* controller = GetController())
        {
            for (const AnimatorState& state : controller->GetStates())
            {
                for (const Ref<StateMachineBehaviour>& behaviour : state.m_Behaviours)
                {
                    if (T* t = dynamic_cast<T*>(behaviour.Get()))
                    {
                        found.push_back(t);
                    }
                }
            }
        }
        return found;
    }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    const AnimatorState* FindState(const std::string& name) const;
    AnimatorStateInfo InfoOf(const AnimatorState& state) const;
    void Notify(const AnimatorState& state,
                void (StateMachineBehaviour::*call)(Animator&, const AnimatorStateInfo&));

    std::unique_ptr<RuntimeAnimatorController> m_OwnedController;
    // The current state: its place in the list of the controller it was entered on.
    const AnimatorState* Current() const;
    static constexpr std::size_t kNoState = static_cast<std::size_t>(-1);
    std::size_t m_CurrentIndex = kNoState;
    Ref<RuntimeAnimatorController> m_CurrentController;
    float m_StateTime = 0.0f; // seconds into the current state, scaled by the speeds
};

} // namespace Platform
