#include "platform/audio/AudioSource.h"

#include <cmath>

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

} // namespace Platform
