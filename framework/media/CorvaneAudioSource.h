#pragma once
// Playing a CorvaneAudioClip through the platform audio source of the same scene object.
//
// A placed source follows its channel (its volume is recomputed on every channel update) and a
// loop of the loop manager: paused with the loop, resumed with it, and, with m_ApplyTimeScale,
// pitched by the loop's time modifier (clamped to 0..2 on a change; the set-up takes it
// unclamped). The same component is also a one-shot player (InitOneShot, AudioHelper): it
// plays on its first frame, uses no loop, and destroys its scene object on the first frame on
// which the sound, once seen playing, has stopped.

#include <string>

#include "framework/core/CorvaneLoop.h"
#include "framework/media/AudioChannelObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

class CorvaneAudioSource final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<CorvaneAudioClip> m_CorvaneAudioClip;
    Platform::Ref<Platform::AudioMixerGroup> m_AudioMixer; // the output route, set on every play
    Platform::Ref<CorvaneLoop> m_UpdateLoop;
    bool m_ApplyTimeScale = false; // the pitch follows the loop's time modifier
    bool m_PlayOnAwake = false;
    bool m_UseSpecificAudioChannel = false; // listen to m_SpecificAudioChannel, not the clip's
    Platform::Ref<AudioChannelObject> m_SpecificAudioChannel;

    // Sets the route, the volume (the clip's, on the clip's channel), the clip, and plays.
    // A clip without a channel is refused with an error line.
    void Play();
    // Makes this a one-shot player of `clip`; call before the first frame.
    void InitOneShot(CorvaneAudioClip* clip);

    // The listeners (public for hooks and tests).
    void OnAudioChannelUpdated();
    void OnLoopPaused();
    void OnLoopResumed();
    void OnTimeModifierSet(float timeModifier);

    Platform::AudioSource* GetAudioSource() const { return m_AudioSource.Get(); }
    bool IsOneShot() const { return m_IsOneShot; }
    bool IsPaused() const { return m_IsPaused; }
    bool IsPlayingRequested() const { return m_IsPlaying; }
    bool RequiresCleanup() const { return m_RequiresCleanup; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnQuit() override { m_RequiresCleanup = false; }

private:
    void DefaultSetUp();
    AudioChannelObject* GetListenedChannel() const;

    Platform::Ref<Platform::AudioSource> m_AudioSource;
    bool m_DetectedPlaying = false;
    bool m_IsOneShot = false;
    bool m_IsPaused = false;
    bool m_IsPlaying = false;
    bool m_RequiresCleanup = false;
    // The channel the listener went to, so that it is taken off the same one.
    Platform::Ref<AudioChannelObject> m_ListenedChannel;
};

// Plays clips as one-shots on new scene objects (the on-screen keyboard's click).
class AudioHelper final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::AudioMixerGroup> m_DefaultAudioMixer;

    // A new object named after the clip asset, with an audio source and a one-shot
    // CorvaneAudioSource routed to m_DefaultAudioMixer. The sound starts on the object's first
    // frame; the object removes itself when the sound has ended.
    void PlayAudio(CorvaneAudioClip* clip);
};

} // namespace Corvane
