/*
 * Plays a clip through the platform audio source and keeps its volume, pause state and pitch up to
 * date through listeners. A placed source goes through DefaultSetUp on its first frame and then,
 * if asked, through Play; a one-shot has been prepared by InitOneShot beforehand and goes straight
 * to Play. Channel updates rewrite the volume, and loop events pause, resume or pitch the source.
 * OnFrame matters only to one-shots, whose object it destroys after the sound, and OnDestroy takes
 * off the listeners that were added.
 */
#include "framework/media/CorvaneAudioSource.h"

#include <algorithm>

#include "framework/core/LoopManager.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Corvane
{

using VoidHandler = Events::VoidEvent::Handler;
using FloatHandler = Events::FloatEvent::Handler;

AudioChannelObject* CorvaneAudioSource::GetListenedChannel() const
{
    // The flag decides alone: with it set and no specific channel assigned the result is null,
    // with no fall back to the clip's channel.
    if (m_UseSpecificAudioChannel)
    {
        return m_SpecificAudioChannel.Get();
    }
    const CorvaneAudioClip* clip = m_CorvaneAudioClip.Get();
    return clip ? clip->m_AudioChannel.Get() : nullptr;
}

void CorvaneAudioSource::OnFirstFrame()
{
    // InitOneShot has already found the audio source and attached to the channel, so setting up
    // again would add the channel listener twice and bind a loop.
    if (!m_IsOneShot)
    {
        DefaultSetUp();
    }
    // Has to follow the set-up, because Play needs the m_AudioSource found there.
    if (m_PlayOnAwake)
    {
        Play();
    }
}

void CorvaneAudioSource::DefaultSetUp()
{
    m_AudioSource = GetObject().GetComponent<Platform::AudioSource>();
    m_RequiresCleanup = true;
    if (AudioChannelObject* channel = GetListenedChannel())
    {
        channel->m_OnChannelUpdated.AddListener<&CorvaneAudioSource::OnAudioChannelUpdated>(this);
        // Remembered because the clip or the channel choice may change before OnDestroy, which
        // must remove the listener from this channel.
        m_ListenedChannel = channel;
    }
    const CorvaneLoop* loop = m_UpdateLoop.Get();
    LoopManager::BindToPauseEvent(loop, VoidHandler::Bind<&CorvaneAudioSource::OnLoopPaused>(this));
    LoopManager::BindToResumeEvent(loop, VoidHandler::Bind<&CorvaneAudioSource::OnLoopResumed>(this));
    LoopManager::BindToOnTimeModifierChangedEvent(
        loop, FloatHandler::Bind<&CorvaneAudioSource::OnTimeModifierSet>(this));
    // Loop events report only later changes, so the modifier already in force is read once here.
    if (m_ApplyTimeScale && m_AudioSource)
    {
        m_AudioSource->m_Pitch = LoopManager::GetCurrentTimeModifier(loop);
    }
}

void CorvaneAudioSource::InitOneShot(CorvaneAudioClip* clip)
{
    m_AudioSource = GetObject().GetComponent<Platform::AudioSource>();
    m_CorvaneAudioClip = clip;
    m_RequiresCleanup = true;
    if (AudioChannelObject* channel = clip ? clip->m_AudioChannel.Get() : nullptr)
    {
        channel->m_OnChannelUpdated.AddListener<&CorvaneAudioSource::OnAudioChannelUpdated>(this);
        m_ListenedChannel = channel;
    }
    else
    {
        Platform::Log::Error("<CorvaneAudioSource> a one-shot needs a clip with an audio channel", this);
    }
    m_IsOneShot = true;
    // Makes OnFirstFrame start the sound, which leaves the caller time to finish setting up the
    // component after this call.
    m_PlayOnAwake = true;
}

void CorvaneAudioSource::Play()
{
    CorvaneAudioClip* clip = m_CorvaneAudioClip.Get();
    Platform::AudioSource* source = m_AudioSource.Get();
    if (!clip || !clip->m_AudioChannel || !source)
    {
        // The source is tested before the clip, and the clip's name is read only in the last
        // branch, where the clip is known to exist.
        Platform::Log::Error(!source ? "<CorvaneAudioSource> no audio source on the object; nothing plays"
                             : !clip ? "<CorvaneAudioSource> no clip to play"
                                     : "<CorvaneAudioSource> the clip \"" + clip->GetName() +
                                           "\" has no audio channel; nothing plays",
                             this);
        return;
    }
    // Route, volume and clip are written on each play, so changes made to them since the last one
    // take effect here.
    source->m_OutputAudioMixerGroup = m_AudioMixer;
    source->m_Volume = clip->GetCurrentVolume();
    source->m_Clip = clip->m_AudioClip;
    source->Play();
    // Records that a play was started, not that sound can be heard now; the pause and resume
    // handlers rely on it.
    m_IsPlaying = true;
}

void CorvaneAudioSource::OnAudioChannelUpdated()
{
    Platform::AudioSource* source = m_AudioSource.Get();
    if (!source)
    {
        return;
    }
    // In this mode the channel's own volume is used directly. Without an assigned channel the
    // volume stays as it was.
    if (m_UseSpecificAudioChannel)
    {
        if (const AudioChannelObject* channel = m_SpecificAudioChannel.Get())
        {
            source->m_Volume = channel->m_CurrentVolume;
        }
        return;
    }
    const CorvaneAudioClip* clip = m_CorvaneAudioClip.Get();
    if (clip && clip->m_AudioChannel)
    {
        source->m_Volume = clip->GetCurrentVolume();
    }
}

void CorvaneAudioSource::OnLoopPaused()
{
    if (m_IsPlaying)
    {
        m_IsPaused = true;
        if (Platform::AudioSource* source = m_AudioSource.Get())
        {
            source->Pause();
        }
    }
}

void CorvaneAudioSource::OnLoopResumed()
{
    // Only a source that OnLoopPaused marked is resumed, so a resume event without an earlier
    // pause changes nothing.
    if (m_IsPlaying && m_IsPaused)
    {
        m_IsPaused = false;
        if (Platform::AudioSource* source = m_AudioSource.Get())
        {
            source->UnPause();
        }
    }
}

void CorvaneAudioSource::OnTimeModifierSet(float timeModifier)
{
    if (m_ApplyTimeScale)
    {
        if (Platform::AudioSource* source = m_AudioSource.Get())
        {
            // Modifiers of 3 and -0.5 become pitches of 2 and 0, while 0.5 passes unchanged.
            source->m_Pitch = std::clamp(timeModifier, 0.0f, 2.0f);
        }
    }
}

void CorvaneAudioSource::OnFrame()
{
    if (!m_IsOneShot)
    {
        return;
    }
    const Platform::AudioSource* source = m_AudioSource.Get();
    // A source that has not started yet also reports that it is not playing. m_DetectedPlaying
    // tells that case from a finished sound, so the object is not destroyed before the sound has
    // begun.
    if (source && source->IsPlaying())
    {
        m_DetectedPlaying = true;
    }
    else if (m_DetectedPlaying)
    {
        GetWorld().Destroy(&GetObject());
    }
}

void CorvaneAudioSource::OnDestroy()
{
    // False if no set-up ran, if the application is quitting, or if this has already run.
    if (!m_RequiresCleanup)
    {
        return;
    }
    m_RequiresCleanup = false;
    if (AudioChannelObject* channel = m_ListenedChannel.Get())
    {
        channel->m_OnChannelUpdated.RemoveListener<&CorvaneAudioSource::OnAudioChannelUpdated>(this);
    }
    // One-shots were never bound to a loop. For the others the handlers are built again from the
    // same methods and object as in DefaultSetUp, and m_UpdateLoop must still be the loop bound
    // there, as it is not remembered separately.
    if (!m_IsOneShot)
    {
        const CorvaneLoop* loop = m_UpdateLoop.Get();
        LoopManager::UnbindFromPauseEvent(loop, VoidHandler::Bind<&CorvaneAudioSource::OnLoopPaused>(this));
        LoopManager::UnbindFromResumeEvent(loop, VoidHandler::Bind<&CorvaneAudioSource::OnLoopResumed>(this));
        LoopManager::UnbindFromOnTimeModifierChangedEvent(
            loop, FloatHandler::Bind<&CorvaneAudioSource::OnTimeModifierSet>(this));
    }
}

void AudioHelper::PlayAudio(CorvaneAudioClip* clip)
{
    if (!clip)
    {
        Platform::Log::Error("<AudioHelper> no clip to play");
        return;
    }
    Platform::World* world = Platform::World::Current();
    Platform::SceneObject* object = world->CreateObject(clip->GetName());
    object->AddComponent<Platform::AudioSource>();
    auto* player = object->AddComponent<CorvaneAudioSource>();
    // The route may be set before or after InitOneShot, but must be there by the first frame, when
    // Play copies it to the source.
    player->m_AudioMixer = m_DefaultAudioMixer;
    player->InitOneShot(clip);
}

void CorvaneAudioSource::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<CorvaneAudioSource>("Corvane::CorvaneAudioSource")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_CorvaneAudioClip);
    REFLECT_FIELD(type, m_AudioMixer);
    REFLECT_FIELD(type, m_UpdateLoop);
    REFLECT_FIELD(type, m_ApplyTimeScale);
    REFLECT_FIELD(type, m_PlayOnAwake);
    REFLECT_FIELD(type, m_UseSpecificAudioChannel);
    REFLECT_FIELD(type, m_SpecificAudioChannel);
    REFLECT_OPERATION(type, Play);
    REFLECT_OPERATION(type, InitOneShot);
}

void AudioHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<AudioHelper>("Corvane::AudioHelper").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_DefaultAudioMixer);
    REFLECT_OPERATION(type, PlayAudio);
}

} // namespace Corvane
