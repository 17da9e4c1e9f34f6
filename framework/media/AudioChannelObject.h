#pragma once
// Sound as assets: a channel (music, effects, voice...) with a volume and a ducking value that
// notifies its listeners on every change, and the clips and clip sets that play on channels.
//
// A channel's current values are run-time state: loading the asset resets them to its
// defaults. The volume a clip plays at is its own volume times its channel's volume, less the
// channel's ducking share: m_Volume * volume * (1 - ducking).

#include <vector>

#include "framework/core/Hooks.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/DataAsset.h"

namespace Corvane
{

class AudioChannelObject final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_CurrentDuckingValue = 0.0f; // share of the volume taken away: 0 none, 1 all
    float m_CurrentVolume = 1.0f;
    float m_DefaultDuckingValue = 0.0f;   // what the current ducking returns to on loading
    float m_DefaultVolume = 1.0f;         // what the current volume returns to on loading
    Events::VoidEvent m_OnChannelUpdated; // after every change of volume or ducking

    void SetVolume(float value);
    void SetDuckingVolume(float value);

    // After loading: both current values back to their defaults.
    void OnLoaded() override;
};

class CorvaneAudioClip final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::AudioClip> m_AudioClip;
    float m_Pitch = 1.0f; // carried; no playback operation applies it
    float m_Volume = 1.0f;
    Platform::Ref<AudioChannelObject> m_AudioChannel; // required for playback

    // m_Volume * channel volume * (1 - channel ducking). Throws std::logic_error naming the clip
    // when it has no channel.
    float GetCurrentVolume() const;
};

struct AudioClipSettings
{
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::AudioClip> m_AudioClip;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;

    float GetCurrentVolume() const { return m_Volume; }
};

class CorvaneAudioClipSet final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<AudioClipSettings> m_AudioClips;
    Platform::Ref<AudioChannelObject> m_AudioChannel; // carried; the random player ignores it
};

// How a server audio asset is imported; it has no settings.
struct AudioImportSettings
{
    static void Describe(Platform::TypeRegistry& registry);
};

} // namespace Corvane
