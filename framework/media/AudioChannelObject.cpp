/*
 * Holds the run-time side of audio channels and works out how loud a clip plays on its channel.
 * The setters store a value and then notify the channel's listeners, while loading restores the
 * defaults without notifying. Clips read the channel's current values on each call, so they need
 * no notification to follow it. The rest describes the asset and record types for reflection.
 */
#include "framework/media/AudioChannelObject.h"

#include <stdexcept>

#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void AudioChannelObject::SetVolume(float value)
{
    // Stored before the event fires, so listeners that read the channel see the new value. The
    // value is not limited to a range, and setting the same value again still notifies.
    m_CurrentVolume = value;
    m_OnChannelUpdated.Invoke();
}

void AudioChannelObject::SetDuckingVolume(float value)
{
    m_CurrentDuckingValue = value;
    m_OnChannelUpdated.Invoke();
}

void AudioChannelObject::OnLoaded()
{
    m_CurrentVolume = m_DefaultVolume;
    m_CurrentDuckingValue = m_DefaultDuckingValue;
}

float CorvaneAudioClip::GetCurrentVolume() const
{
    const AudioChannelObject* channel = m_AudioChannel.Get();
    if (!channel)
    {
        throw std::logic_error("audio clip \"" + GetName() + "\" has no audio channel");
    }
    // A clip at 0.8 on a channel at 0.5 with ducking 0.25 gives 0.8 * 0.5 * 0.75 = 0.3. Full
    // ducking of 1 silences the clip.
    return m_Volume * channel->m_CurrentVolume * (1.0f - channel->m_CurrentDuckingValue);
}

void AudioChannelObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<AudioChannelObject>("Corvane::AudioChannelObject").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_CurrentDuckingValue);
    REFLECT_FIELD(type, m_CurrentVolume);
    REFLECT_FIELD(type, m_DefaultDuckingValue);
    REFLECT_FIELD(type, m_DefaultVolume);
    REFLECT_FIELD(type, m_OnChannelUpdated);
    // Listed as operations, so a caller going through reflection also sets the value and notifies
    // in one step.
    REFLECT_OPERATION(type, SetVolume);
    REFLECT_OPERATION(type, SetDuckingVolume);
}

void CorvaneAudioClip::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<CorvaneAudioClip>("Corvane::CorvaneAudioClip").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_AudioClip);
    REFLECT_FIELD(type, m_Pitch);
    REFLECT_FIELD(type, m_Volume);
    REFLECT_FIELD(type, m_AudioChannel);
}

void AudioClipSettings::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<AudioClipSettings>("Corvane::AudioClipSettings");
    REFLECT_FIELD(type, m_AudioClip);
    REFLECT_FIELD(type, m_Pitch);
    REFLECT_FIELD(type, m_Volume);
}

void CorvaneAudioClipSet::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<CorvaneAudioClipSet>("Corvane::CorvaneAudioClipSet").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_AudioClips);
    REFLECT_FIELD(type, m_AudioChannel);
}

void AudioImportSettings::Describe(Platform::TypeRegistry& registry)
{
    registry.Record<AudioImportSettings>("Corvane::AudioImportSettings");
}

} // namespace Corvane
