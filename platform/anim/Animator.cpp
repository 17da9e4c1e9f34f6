#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

std::vector<AnimationClip*> AnimatorController::GetOriginalClips() const
{
    std::vector<AnimationClip*> clips;
    for (const Ref<AnimationClip>& clip : m_Clips)
    {
        if (AnimationClip* alive = clip.Get())
        {
            clips.push_back(alive);
        }
    }
    return clips;
}

std::unique_ptr<AnimatorOverrideController>
AnimatorOverrideController::Create(RuntimeAnimatorController* controller)
{
    while (auto* wrapper = dynamic_cast<AnimatorOverrideController*>(controller))
    {
        controller = wrapper->m_Controller.Get();
    }
    if (!controller)
    {
        return nullptr;
    }
    auto made = std::make_unique<AnimatorOverrideController>();
    made->m_Controller = controller;
    return made;
}

std::vector<AnimationClipPair> AnimatorOverrideController::GetOverrides() const
{
    std::vector<AnimationClipPair> pairs;
    for (AnimationClip* original : GetOriginalClips())
    {
        pairs.push_back({original, ReplacementOf(original)});
    }
    return pairs;
}

void AnimatorOverrideController::ApplyOverrides(const std::vector<AnimationClipPair>& overrides)
{
    const std::vector<AnimationClip*> originals = GetOriginalClips();
    for (const AnimationClipPair& pair : overrides)
    {
        if (std::find(originals.begin(), originals.end(), pair.m_OriginalClip.Get()) == originals.end())
        {
            continue;
        }
        bool replaced = false;
        for (AnimationClipPair& existing : m_Overrides)
        {
            if (existing.m_OriginalClip == pair.m_OriginalClip)
            {
                existing.m_OverrideClip = pair.m_OverrideClip;
                replaced = true;
            }
        }
        if (!replaced)
        {
            m_Overrides.push_back(pair);
        }
    }
}

std::vector<AnimationClip*> AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* controller = m_Controller.Get();
    return controller ? controller->GetOriginalClips() : std::vector<AnimationClip*>{};
}

std::vector<AnimationClip*> AnimatorOverrideController::GetAnimationClips() const
{
    std::vector<AnimationClip*> clips = GetOriginalClips();
    for (AnimationClip*& clip : clips)
    {
        if (AnimationClip* replacement = ReplacementOf(clip))
        {
            clip = replacement;
        }
    }
    return clips;
}

AnimationClip* AnimatorOverrideController::ReplacementOf(const AnimationClip* original) const
{
    AnimationClip* replacement = nullptr;
    for (const AnimationClipPair& pair : m_Overrides)
    {
        if (pair.m_OriginalClip.Get() == original)
        {
            replacement = pair.m_OverrideClip.Get();
        }
    }
    return replacement;
}

void Animator::InstallController(std::unique_ptr<RuntimeAnimatorController> controller)
{
    m_Controller = controller.get();
    m_OwnedController = std::move(controller);
}

void RuntimeAnimatorController::Describe(TypeRegistry& registry)
{
    registry.Asset<RuntimeAnimatorController>("RuntimeAnimatorController").Base<DataAsset>();
}

void AnimatorController::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AnimatorController>("AnimatorController").Base<RuntimeAnimatorController>();
    REFLECT_FIELD(type, m_Clips);
}

void AnimationClipPair::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<AnimationClipPair>("AnimationClipPair");
    REFLECT_FIELD(type, m_OriginalClip);
    REFLECT_FIELD(type, m_OverrideClip);
}

void AnimatorOverrideController::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AnimatorOverrideController>("AnimatorOverrideController")
                    .Base<RuntimeAnimatorController>();
    REFLECT_FIELD(type, m_Controller);
    REFLECT_FIELD(type, m_Overrides);
    type.Validate(
        [](const AnimatorOverrideController& c)
        {
            if (dynamic_cast<const AnimatorOverrideController*>(c.m_Controller.Get()))
            {
                throw std::invalid_argument(
                    "m_Controller must be a state machine, not another override controller");
            }
        });
}

void Animator::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Animator>("Animator").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Controller);
}

} // namespace Platform
