#pragma once
// Clip animation without a state machine: a component holding named states, each playing one
// clip.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class AnimationClip final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    float m_Length = 1.0f; // seconds
    bool m_Loop = false;
};

// A named state of an Animation and the clip it plays.
struct AnimationState
{
    static void Describe(TypeRegistry& registry);

    std::string m_Name;
    Ref<AnimationClip> m_Clip;
    float m_Speed = 1.0f; // playback rate of this state
    float m_Time = 0.0f;  // seconds into the clip while playing (run-time state)
    bool m_Playing = false;
};

class Animation final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    std::vector<AnimationState> m_States; // in the order added

    // Adds `clip` under the state name `newName`; an existing state of that name now plays it.
    // A null clip is ignored.
    void AddClip(AnimationClip* clip, const std::string& newName);
    // Removes every state that plays `clip`.
    void RemoveClip(const AnimationClip* clip);
    // Removes the state named `name`.
    void RemoveClip(const std::string& name);
    // The clip of the state named `name`; null when there is none.
    AnimationClip* GetClip(const std::string& name) const;
    std::size_t GetClipCount() const { return m_States.size(); }
    // The state named `name`; null when there is none.
    AnimationState* GetState(const std::string& name);

    // Plays the state named `name` from its start and stops every other; false when there is no
    // such state (nothing changes then).
    bool Play(const std::string& name);
    void Stop();
    // Whether any state plays; whether the state named `name` does.
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;

protected:
    // Playing states advance by the scaled delta times their speed; a clip that does not loop
    // stops at its end.
    void OnFrame() override;
};

} // namespace Platform
