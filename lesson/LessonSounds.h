#pragma once
// The lesson's sound effects: each plays as a one-shot through the audio helper, and the
// music channel is ducked while any of them sounds, back to no ducking when the last ends.

#include "framework/media/AudioChannelObject.h"
#include "framework/media/CorvaneAudioSource.h"
#include "platform/scene/SceneComponent.h"

class LessonSounds final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Corvane::AudioHelper> m_AudioHelper;
    Platform::Ref<Corvane::AudioChannelObject> m_MusicChannel;
    float m_DuckingValue = 0.6f; // the share of the music's volume taken while an effect sounds

    // Plays `clip` as a one-shot and ducks the music for the clip's length.
    void PlaySound(Corvane::CorvaneAudioClip* clip);
    // Seconds of ducking left.
    float GetDuckingLeft() const { return m_DuckingLeft; }

protected:
    void OnFrame() override;

private:
    float m_DuckingLeft = 0.0f;
};
