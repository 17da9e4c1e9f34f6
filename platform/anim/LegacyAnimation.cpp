#include "platform/anim/LegacyAnimation.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void Animation::AddClip(AnimationClip* clip, const std::string& newName)
{
    if (!clip)
    {
        return;
    }
    for (AnimationState& state : m_States)
    {
        if (state.m_Name == newName)
        {
            state.m_Clip = clip;
            return;
        }
    }
    m_States.push_back({newName, clip});
}

void Animation::RemoveClip(const AnimationClip* clip)
{
    std::erase_if(m_States, [clip](const AnimationState& s) { return s.m_Clip.Get() == clip; });
}

void Animation::RemoveClip(const std::string& name)
{
    std::erase_if(m_States, [&name](const AnimationState& s) { return s.m_Name == name; });
}

AnimationClip* Animation::GetClip(const std::string& name) const
{
    for (const AnimationState& state : m_States)
    {
        if (state.m_Name == name)
        {
            return state.m_Clip.Get();
        }
    }
    return nullptr;
}

void AnimationClip::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AnimationClip>("AnimationClip").Base<DataAsset>();
    REFLECT_FIELD(type, m_Length);
    REFLECT_FIELD(type, m_Loop);
}

void AnimationState::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<AnimationState>("AnimationState");
    REFLECT_FIELD(type, m_Name);
    REFLECT_FIELD(type, m_Clip);
}

void Animation::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Animation>("Animation").Base<SceneComponent>();
    REFLECT_FIELD(type, m_States);
}

} // namespace Platform
