/*
 * Connects audio sources to channels, clip sets and single clips through small scene components.
 * One component subscribes to its channel from creation to destruction and copies the channel's
 * volume to its source on each update. Another passes the volume on once per enabling. The two
 * players set the clip on a referenced source before starting it, and log an error and return when
 * there is no source.
 */
#include "framework/media/AudioComponents.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Corvane
{

// --- TimelineAudioSource ----------------------------------------------------------------------

void TimelineAudioSource::OnCreate()
{
    m_AudioSource = GetObject().GetComponent<Platform::AudioSource>();
    // Marks the subscription as still to be undone. OnQuit clears the flag, and OnDestroy then
    // leaves the channel alone.
    m_RequiresCleanup = true;
    if (AudioChannelObject* channel = m_AudioChannel.Get())
    {
        // The listener is bound to this component, so it must be removed before the component goes
        // away. The source's volume is not set here; it first changes on the next channel update.
        channel->m_OnChannelUpdated.AddListener<&TimelineAudioSource::OnAudioChannelUpdated>(this);
    }
}

void TimelineAudioSource::OnAudioChannelUpdated()
{
    Platform::AudioSource* source = m_AudioSource.Get();
    const AudioChannelObject* channel = m_AudioChannel.Get();
    // The source may be missing from the object, and either reference may be empty by the time an
    // update arrives; the update is then ignored. Only the channel's volume is copied, not its
    // ducking.
    if (source && channel)
    {
        source->m_Volume = channel->m_CurrentVolume;
    }
}

void TimelineAudioSource::OnDestroy()
{
    if (m_RequiresCleanup)
    {
        // Cleared first, so a second call would not remove the listener again.
        m_RequiresCleanup = false;
        if (AudioChannelObject* channel = m_AudioChannel.Get())
        {
            channel->m_OnChannelUpdated.RemoveListener<&TimelineAudioSource::OnAudioChannelUpdated>(this);
        }
    }
}

// --- AudioChannelOnEnableEvent ----------------------------------------------------------------

void AudioChannelOnEnableEvent::OnEnable()
{
    if (const AudioChannelObject* channel = m_AudioChannel.Get())
    {
        m_OnEnable.Invoke(channel->m_CurrentVolume);
    }
    else
    {
        Platform::Log::Error("<AudioChannelOnEnableEvent> no audio channel to report", this);
    }
}

// --- AnimationAudioEventListener --------------------------------------------------------------

void AnimationAudioEventListener::PlayAudio(CorvaneAudioClipSet* clipSet)
{
    Platform::AudioSource* source = m_AudioSource.Get();
    if (!clipSet || clipSet->m_AudioClips.empty() || !source)
    {
        // A missing source is reported ahead of a missing or empty set, and a null set gets the
        // same message as an empty one.
        Platform::Log::Error(!source ? "<AnimationAudioEventListener> no audio source to play on"
                                     : "<AnimationAudioEventListener> the clip set is empty; nothing plays",
                             this);
        return;
    }
    const auto count = static_cast<std::int32_t>(clipSet->m_AudioClips.size());
    std::int32_t index = GetWorld().GetRandom().Range(0, count);
    // A repeat moves on to the next entry, wrapping at the end: with three entries, a second 2
    // becomes (2 + 1) % 3 = 0. With one entry the result is 0 again, so it replays. The starting
    // value -1 matches no index.
    if (index == m_PreviousIndex)
    {
        index = (index + 1) % count;
    }
    // Only the index is remembered, not the set, so the same position is also skipped when the
    // next call brings a different set.
    m_PreviousIndex = index;
    const AudioClipSettings& entry = clipSet->m_AudioClips[static_cast<std::size_t>(index)];
    source->m_Clip = entry.m_AudioClip;
    // This is the entry's own volume; neither the set's channel nor the entry's pitch plays a
    // part.
    source->m_Volume = entry.GetCurrentVolume();
    source->Play();
}

// --- AudioSourceHelper ------------------------------------------------------------------------

void AudioSourceHelper::PlayClip(Platform::AudioClip* theClip)
{
    Platform::AudioSource* source = m_AudioSource.Get();
    if (!source)
    {
        Platform::Log::Error("<AudioSourceHelper> no audio source to play on", this);
        return;
    }
    // Only the clip is replaced; the source keeps the volume it already has.
    source->m_Clip = theClip;
    source->Play();
}

// --- Descriptions -----------------------------------------------------------------------------

void TimelineAudioSource::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<TimelineAudioSource>("Corvane::TimelineAudioSource")
                    .Base<Platform::SceneComponent>();
    // The source is not listed, as OnCreate looks it up on the component's own object.
    REFLECT_FIELD(type, m_AudioChannel);
}

void AudioChannelOnEnableEvent::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<AudioChannelOnEnableEvent>("Corvane::AudioChannelOnEnableEvent")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_AudioChannel);
    REFLECT_FIELD(type, m_OnEnable);
}

void AnimationAudioEventListener::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<AnimationAudioEventListener>("Corvane::AnimationAudioEventListener")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_AudioSource);
    // Makes PlayAudio callable by reflection, with the clip set as its argument.
    REFLECT_OPERATION(type, PlayAudio);
}

void AudioSourceHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<AudioSourceHelper>("Corvane::AudioSourceHelper").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_AudioSource);
    REFLECT_OPERATION(type, PlayClip);
}

} // namespace Corvane
