#pragma once
// State-machine animation: an animator plays a controller; an override controller plays the
// states of its underlying controller with some clips replaced.

#include <memory>
#include <vector>

#include "platform/anim/LegacyAnimation.h"
#include "platform/core/Object.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class RuntimeAnimatorController : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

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

private:
    AnimationClip* ReplacementOf(const AnimationClip* original) const;
};

class Animator final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<RuntimeAnimatorController> m_Controller;

    RuntimeAnimatorController* GetController() const { return m_Controller.Get(); }
    void SetController(RuntimeAnimatorController* controller) { m_Controller = controller; }
    // Installs a controller made at run time; the animator keeps it alive.
    void InstallController(std::unique_ptr<RuntimeAnimatorController> controller);

private:
    std::unique_ptr<RuntimeAnimatorController> m_OwnedController;
};

} // namespace Platform
