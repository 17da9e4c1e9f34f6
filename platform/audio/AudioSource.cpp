#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Platform
{

void AudioSource::Play()
{
    m_Time = 0.0f;
    m_Playing = m_Clip.Get() != nullptr;
}

void AudioSource::Stop()
{
    m_Playing = false;
    m_Time = 0.0f;
}

void AudioSource::OnFrame()
{
    const AudioClip* clip = m_Clip.Get();
    if (!m_Playing || !clip)
    {
        m_Playing = false;
        return;
    }
    m_Time += GetWorld().Time().deltaTime * std::fabs(m_Pitch);
    if (m_Time >= clip->m_Length)
    {
        if (m_Loop && clip->m_Length > 0.0f)
        {
            m_Time = std::fmod(m_Time, clip->m_Length);
        }
        else
        {
            Stop();
        }
    }
}

void AudioClip::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AudioClip>("AudioClip").Base<DataAsset>();
    REFLECT_FIELD(type, m_File);
    REFLECT_FIELD(type, m_Length);
}

void AudioSource::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<AudioSource>("AudioSource").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Clip);
    REFLECT_FIELD(type, m_Volume);
    REFLECT_FIELD(type, m_Pitch);
    REFLECT_FIELD(type, m_Loop);
    REFLECT_OPERATION(type, Play);
    REFLECT_OPERATION(type, Stop);
}

} // namespace Platform
