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
};

} // namespace Platform
