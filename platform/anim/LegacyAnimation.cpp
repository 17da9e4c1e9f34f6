/*
 * Keeps named states in a plain list and carries each playing one forward in time. Play raises one
 * state's flag and rewinds it, OnFrame advances the flagged states, and the flag falls again on
 * Stop or at the end of a clip that does not loop. Flag and time live in the state itself, so the
 * queries only scan the list. The Describe functions register the types and their fields.
 */
#include "platform/anim/LegacyAnimation.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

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
            // Only the clip changes: speed, time and the playing flag stay, so a state that is
            // playing goes on with the new clip from its current time.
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

// The pointer leads into m_States, so adding or removing a state can leave it dangling; look it up
// again after such a call.
AnimationState* Animation::GetState(const std::string& name)
{
    for (AnimationState& state : m_States)
    {
        if (state.m_Name == name)
        {
            return &state;
        }
    }
    return nullptr;
}

bool Animation::Play(const std::string& name)
{
    AnimationState* chosen = GetState(name);
    // Tested before any flag is touched, so a failed call leaves the current state playing.
    if (!chosen || !chosen->m_Clip)
    {
        return false;
    }
    for (AnimationState& state : m_States)
    {
        state.m_Playing = false;
    }
    // Must follow the loop, which clears the chosen state's flag too.
    chosen->m_Playing = true;
    chosen->m_Time = 0.0f;
    return true;
}

void Animation::Stop()
{
    for (AnimationState& state : m_States)
    {
        state.m_Playing = false;
        state.m_Time = 0.0f;
    }
}

bool Animation::IsPlaying() const
{
    return std::any_of(m_States.begin(), m_States.end(), [](const AnimationState& s) { return s.m_Playing; });
}

bool Animation::IsPlaying(const std::string& name) const
{
    return std::any_of(m_States.begin(), m_States.end(),
                       [&name](const AnimationState& s) { return s.m_Playing && s.m_Name == name; });
}

void Animation::OnFrame()
{
    const float delta = GetWorld().Time().deltaTime;
    for (AnimationState& state : m_States)
    {
        const AnimationClip* clip = state.m_Clip.Get();
        if (!state.m_Playing || !clip)
        {
            continue;
        }
        state.m_Time += delta * state.m_Speed;
        // With length 1.0, a time of 0.95 and a step of 0.1 reach 1.05; the time is set back to
        // 1.0 and the state stops.
        if (!clip->m_Loop && state.m_Time >= clip->m_Length)
        {
            state.m_Time = clip->m_Length;
            state.m_Playing = false;
        }
    }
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
    REFLECT_FIELD(type, m_Speed);
    REFLECT_NOT_AUTHORED(type, m_Time);
    REFLECT_NOT_AUTHORED(type, m_Playing);
}

void Animation::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Animation>("Animation").Base<SceneComponent>();
    REFLECT_FIELD(type, m_States);
}

} // namespace Platform
