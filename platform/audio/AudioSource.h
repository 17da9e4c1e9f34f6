#pragma once
// Audio playback: a source on a scene object plays one clip at a time. Time advances with the
// frame's scaled delta times the pitch; a clip that is not looping stops at its end.

#include <string>

#include "platform/core/Object.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class AudioClip final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_File;    // path relative to the content folder
    float m_Length = 0.0f; // seconds
};

class AudioSource final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<AudioClip> m_Clip;
    float m_Volume = 1.0f; // 0..1
    float m_Pitch = 1.0f;
    bool m_Loop = false;

    // Plays m_Clip from its start; nothing plays without a clip.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    // Seconds into the clip.
    float GetTime() const { return m_Time; }

protected:
    void OnFrame() override;
    void OnDisable() override { Stop(); }

private:
    bool m_Playing = false;
    float m_Time = 0.0f;
};

} // namespace Platform
