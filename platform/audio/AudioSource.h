#pragma once
// Audio playback: a source on a scene object plays one clip at a time through the active
// AudioDevice, routed through a mixer group.
//
// Time is the source's own: it advances with the frame's scaled delta times the pitch, and a
// clip that is not looping stops at its end. Whether a source plays is decided by that clock
// alone, so that a run without a sound device (the headless one) behaves exactly like one with
// a device; the device only makes it heard. The clip's length is its decoded length once a
// device has read its file, the authored `m_Length` until then.
//
// A steady frame allocates nothing: each source sends the device only what changed (gain,
// pitch, position).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioData.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class AudioClip final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_File;    // WAV or Ogg Vorbis, path relative to the content folder
    float m_Length = 0.0f; // seconds; replaced by the decoded length once the file is read

    // The decoded sound, null until ReadFile or SetData. ReadFile reads and decodes the file at
    // `path` once (later calls return the same data) and sets m_Length; it throws
    // std::runtime_error naming the file and the reason, leaving the clip as it was.
    const AudioData* GetData() const { return m_Data.get(); }
    const AudioData& ReadFile(const std::string& path);
    // Sound made in code (tests, generated tones); sets m_Length.
    void SetData(AudioData data);

private:
    std::shared_ptr<const AudioData> m_Data;
};

// An output route. A source's gain is its own volume times the volume of its group and of
// every group above it.
class AudioMixerGroup final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    float m_Volume = 1.0f; // 0..1
    bool m_Mute = false;
    Ref<AudioMixerGroup> m_Parent;

    // m_Volume of this group and its parents multiplied (0 when any is muted). A loop in the
    // parent chain is cut at the first group met twice.
    float GetEffectiveVolume() const;
};

class AudioSource final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<AudioClip> m_Clip;
    Ref<AudioMixerGroup> m_OutputAudioMixerGroup; // none: straight to the output
    float m_Volume = 1.0f;                        // 0..1
    float m_Pitch = 1.0f;                         // playback rate; the device takes it clamped to 0..4
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_PlayOnAwake = false;
    // Placed at its object's position and heard from the listener (AudioListener); otherwise
    // heard at the listener, at full level.
    bool m_Spatial = false;
    float m_MinDistance = 1.0f;   // spatial: full level up to here, then inverse distance
    float m_MaxDistance = 500.0f; // spatial: no further attenuation beyond

    // Plays m_Clip from its start; nothing plays without a clip.
    void Play();
    void Stop();
    // Holds playback where it is; UnPause goes on from there. IsPlaying is false while paused.
    void Pause();
    void UnPause();
    bool IsPlaying() const { return m_Playing && !m_Paused; }
    bool IsPaused() const { return m_Playing && m_Paused; }
    // Seconds into the clip.
    float GetTime() const { return m_Time; }

    // Volume after muting and the mixer groups: the gain the device is given.
    float GetEffectiveVolume() const;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override;

private:
    float GetClipLength() const;
    // Makes sure this source has a voice on the active device (none when there is no device).
    bool AcquireVoice();
    void SyncVoice(bool force);

    bool m_Playing = false;
    bool m_Paused = false;
    float m_Time = 0.0f;
    // The device voice: its name and the device generation it belongs to.
    std::uint32_t m_Voice = 0;
    std::uint64_t m_VoiceGeneration = 0;
    // What the voice was last given, so that a steady frame sends nothing.
    float m_SentGain = -1.0f;
    float m_SentPitch = -1.0f;
    Vec3 m_SentPosition{0.0f};
    bool m_SentSpatial = false;
    bool m_SentLoop = false;
};

// The ears of the scene: the active device hears from the object of the last enabled listener
// (usually the main camera), along its forward and up axes.
class AudioListener final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    static AudioListener* GetActive() { return s_Active.Get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnAfterFrame() override;

private:
    static inline Ref<AudioListener> s_Active;
};

} // namespace Platform
