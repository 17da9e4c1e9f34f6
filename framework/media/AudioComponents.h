#pragma once
// Small sound components: a source driven by something else kept at its channel's volume, a
// channel volume reported on enabling, a random clip for animation events, and a clip played
// on a referenced source.

#include <cstdint>

#include "framework/core/Hooks.h"
#include "framework/media/AudioChannelObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

// Keeps the audio source of its object (played by a timeline, say) at its channel's volume,
// on channel updates only.
class TimelineAudioSource final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<AudioChannelObject> m_AudioChannel;

    void OnAudioChannelUpdated();
    bool RequiresCleanup() const { return m_RequiresCleanup; }

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnQuit() override { m_RequiresCleanup = false; }

private:
    Platform::Ref<Platform::AudioSource> m_AudioSource;
    bool m_RequiresCleanup = false;
};

// Reports its channel's current volume through m_OnEnable whenever it is enabled.
class AudioChannelOnEnableEvent final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<AudioChannelObject> m_AudioChannel;
    Events::FloatEvent m_OnEnable;

protected:
    void OnEnable() override;
};

// Plays a random entry of a clip set, never the same entry twice in a row when the set has
// two or more.
class AnimationAudioEventListener final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::AudioSource> m_AudioSource;

    // An empty set (or no source) is refused with an error line.
    void PlayAudio(CorvaneAudioClipSet* clipSet);
    std::int32_t GetPreviousIndex() const { return m_PreviousIndex; }

private:
    std::int32_t m_PreviousIndex = -1;
};

// Plays a given clip on a referenced audio source.
class AudioSourceHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::AudioSource> m_AudioSource;

    void PlayClip(Platform::AudioClip* theClip);
};

} // namespace Corvane
