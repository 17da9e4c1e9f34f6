#include "lesson/LessonSounds.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

void LessonSounds::PlaySound(Corvane::CorvaneAudioClip* clip)
{
    Corvane::AudioHelper* helper = m_AudioHelper.Get();
    if (!helper || !clip)
    {
        return;
    }
    helper->PlayAudio(clip);
    const Platform::AudioClip* sound = clip->m_AudioClip.Get();
    const float length = sound ? sound->m_Length : 0.0f;
    Corvane::AudioChannelObject* music = m_MusicChannel.Get();
    if (music && length > 0.0f)
    {
        if (m_DuckingLeft <= 0.0f)
        {
            music->SetDuckingVolume(m_DuckingValue);
        }
        m_DuckingLeft = std::max(m_DuckingLeft, length);
    }
}

void LessonSounds::OnFrame()
{
    if (m_DuckingLeft <= 0.0f)
    {
        return;
    }
    m_DuckingLeft -= GetWorld().Time().deltaTime;
    if (m_DuckingLeft <= 0.0f)
    {
        m_DuckingLeft = 0.0f;
        if (Corvane::AudioChannelObject* music = m_MusicChannel.Get())
        {
            music->SetDuckingVolume(0.0f);
        }
    }
}

void LessonSounds::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<LessonSounds>("LessonSounds").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_AudioHelper);
    REFLECT_FIELD(type, m_MusicChannel);
    REFLECT_FIELD(type, m_DuckingValue);
    REFLECT_OPERATION(type, PlaySound);
}
