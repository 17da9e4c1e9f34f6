/*
 * Runs the playback clock of each source and mirrors its state onto a device voice when there is
 * one. Play resets the clock, takes a voice, gives it the clip's buffer and sends every setting;
 * after that OnFrame advances the clock and sends just the settings that changed. A voice number
 * counts only together with the device generation it was taken in, so the voice calls outside Play
 * are guarded by comparing the two. The listener's pose goes to the device after the frame, and
 * the Describe functions register the authored fields.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/io/Files.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Platform
{
namespace
{

// Caps what SyncVoice sends to the voice. OnFrame's clock uses m_Pitch without this cap.
constexpr float kMaxDevicePitch = 4.0f;

} // namespace

// --- AudioClip --------------------------------------------------------------------------------

const AudioData& AudioClip::ReadFile(const std::string& path)
{
    // m_Data is set after decoding has succeeded, so a failed read is tried again on the next
    // call. A clip filled through SetData does not touch its file.
    if (!m_Data)
    {
        const std::string bytes = Files::ReadAllText(path);
        SetData(DecodeAudio(bytes, path));
    }
    return *m_Data;
}

void AudioClip::SetData(AudioData data)
{
    // The length is taken before the move below empties `data`.
    m_Length = data.GetLength();
    m_Data = std::make_shared<const AudioData>(std::move(data));
}

// --- AudioMixerGroup --------------------------------------------------------------------------

float AudioMixerGroup::GetEffectiveVolume() const
{
    float volume = 1.0f;
    const AudioMixerGroup* group = this;
    // A chain longer than this has met a group twice.
    for (int depth = 0; group && depth < 64; ++depth, group = group->m_Parent.Get())
    {
        if (group->m_Mute)
        {
            return 0.0f;
        }
        // Each level is clamped before it is multiplied: a group at 0.5 under a parent at 2 gives
        // 0.5, not 1.
        volume *= std::clamp(group->m_Volume, 0.0f, 1.0f);
        // Ends a loop that leads back to the starting group before its volume counts twice: A at
        // 0.5 and B at 0.5, each the other's parent, give 0.25.
        if (group->m_Parent.Get() == this)
        {
            break;
        }
    }
    return volume;
}

// --- AudioSource ------------------------------------------------------------------------------

float AudioSource::GetEffectiveVolume() const
{
    if (m_Mute)
    {
        return 0.0f;
    }
    const float group = m_OutputAudioMixerGroup ? m_OutputAudioMixerGroup->GetEffectiveVolume() : 1.0f;
    return std::clamp(m_Volume, 0.0f, 1.0f) * group;
}

float AudioSource::GetClipLength() const
{
    const AudioClip* clip = m_Clip.Get();
    return clip ? clip->m_Length : 0.0f;
}

bool AudioSource::AcquireVoice()
{
    AudioDevice* device = AudioDevice::GetActive();
    if (!device)
    {
        return false;
    }
    // A voice from an older generation went with its device, so it is replaced without being
    // released. Its number may by now belong to another source.
    if (m_Voice != 0 && m_VoiceGeneration == AudioDevice::GetGeneration())
    {
        return true;
    }
    m_Voice = device->AcquireVoice();
    m_VoiceGeneration = AudioDevice::GetGeneration();
    return m_Voice != 0;
}

// The caller must hold a voice of the current generation. `force` sends everything, for a voice
// whose settings the m_Sent fields do not describe.
void AudioSource::SyncVoice(bool force)
{
    const std::uint32_t voice = m_Voice;
    const float gain = GetEffectiveVolume();
    if (force || gain != m_SentGain)
    {
        AudioDevice::SetVoiceGain(voice, gain);
        m_SentGain = gain;
    }
    // The sign is dropped, as in OnFrame's clock: a pitch of -2 plays forward at 2.
    const float pitch = std::min(std::fabs(m_Pitch), kMaxDevicePitch);
    if (force || pitch != m_SentPitch)
    {
        AudioDevice::SetVoicePitch(voice, pitch);
        m_SentPitch = pitch;
    }
    // A non-spatial source uses the origin, so moving its object sends nothing.
    const Vec3 position = m_Spatial ? GetObject().GetPosition() : Vec3(0.0f);
    if (force || m_Spatial != m_SentSpatial || position != m_SentPosition)
    {
        // Keeps the maximum from falling below the minimum: 5 and 2 are sent as 5 and 5.
        AudioDevice::SetVoicePlacement(voice, m_Spatial, position, std::max(m_MinDistance, 0.0f),
                                       std::max(m_MaxDistance, m_MinDistance));
        m_SentSpatial = m_Spatial;
        m_SentPosition = position;
    }
    if (force || m_Loop != m_SentLoop)
    {
        AudioDevice::SetVoiceLoop(voice, m_Loop);
        m_SentLoop = m_Loop;
    }
}

void AudioSource::Play()
{
    m_Time = 0.0f;
    m_Paused = false;
    AudioClip* clip = m_Clip.Get();
    m_Playing = clip != nullptr;
    // m_Playing is already set here, so without a voice the clock still runs and the source counts
    // as playing.
    if (!m_Playing || !AcquireVoice())
    {
        return;
    }
    const std::uint32_t buffer = AudioDevice::GetActive()->GetBuffer(*clip);
    // Done even when the buffer is 0, so that the voice drops the clip it played before.
    AudioDevice::SetVoiceClip(m_Voice, buffer);
    if (buffer != 0)
    {
        SyncVoice(true);
        AudioDevice::PlayVoice(m_Voice);
    }
}

void AudioSource::Stop()
{
    m_Playing = false;
    m_Paused = false;
    m_Time = 0.0f;
    // The voice calls act on the active device, where a stale number could stop another source's
    // voice.
    if (m_Voice != 0 && m_VoiceGeneration == AudioDevice::GetGeneration())
    {
        AudioDevice::StopVoice(m_Voice);
    }
}

void AudioSource::Pause()
{
    if (!m_Playing || m_Paused)
    {
        return;
    }
    m_Paused = true;
    if (m_Voice != 0 && m_VoiceGeneration == AudioDevice::GetGeneration())
    {
        AudioDevice::PauseVoice(m_Voice);
    }
}

void AudioSource::UnPause()
{
    if (!m_Playing || !m_Paused)
    {
        return;
    }
    m_Paused = false;
    if (m_Voice != 0 && m_VoiceGeneration == AudioDevice::GetGeneration())
    {
        AudioDevice::ResumeVoice(m_Voice);
    }
}

void AudioSource::OnFirstFrame()
{
    if (m_PlayOnAwake)
    {
        Play();
    }
}

void AudioSource::OnFrame()
{
    if (!m_Playing)
    {
        return;
    }
    if (!m_Clip)
    {
        Stop();
        return;
    }
    if (!m_Paused)
    {
        m_Time += GetWorld().Time().deltaTime * std::fabs(m_Pitch);
        const float length = GetClipLength();
        // With a length of 2 and looping on, a time of 2.03 wraps to 0.03. A length of 0 stops the
        // source even when it loops, since fmod by zero gives NaN.
        if (m_Time >= length)
        {
            if (m_Loop && length > 0.0f)
            {
                m_Time = std::fmod(m_Time, length);
            }
            else
            {
                Stop();
                return;
            }
        }
    }
    // Reached while paused too, so volume or position changes made during a pause are already on
    // the voice when it resumes.
    if (m_Voice != 0 && m_VoiceGeneration == AudioDevice::GetGeneration())
    {
        SyncVoice(false);
    }
}

void AudioSource::OnDestroy()
{
    if (AudioDevice* device = AudioDevice::GetActive();
        device && m_Voice != 0 && m_VoiceGeneration == AudioDevice::GetGeneration())
    {
        device->ReleaseVoice(m_Voice);
    }
    m_Voice = 0;
}

// --- AudioListener ----------------------------------------------------------------------------

void AudioListener::OnEnable()
{
    s_Active = this;
}

void AudioListener::OnDisable()
{
    // When another listener was enabled later, it is the active one and must stay so.
    if (s_Active == this)
    {
        s_Active = nullptr;
    }
}

void AudioListener::OnAfterFrame()
{
    AudioDevice* device = AudioDevice::GetActive();
    if (device && s_Active == this)
    {
        const SceneObject& object = GetObject();
        device->SetListener(object.GetPosition(), object.GetForward(), object.GetUp());
    }
}

// --- Descriptions -----------------------------------------------------------------------------

void AudioClip::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AudioClip>("AudioClip").Base<DataAsset>();
    REFLECT_FIELD(type, m_File);
    REFLECT_FIELD(type, m_Length);
}

void AudioMixerGroup::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AudioMixerGroup>("AudioMixerGroup").Base<DataAsset>();
    REFLECT_FIELD(type, m_Volume);
    REFLECT_FIELD(type, m_Mute);
    REFLECT_FIELD(type, m_Parent);
}

void AudioSource::Describe(TypeRegistry& registry)
{
    // The clock, the voice and the m_Sent fields are left out: they are run-time state, not
    // settings.
    auto type = registry.Component<AudioSource>("AudioSource").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Clip);
    REFLECT_FIELD(type, m_OutputAudioMixerGroup);
    REFLECT_FIELD(type, m_Volume);
    REFLECT_FIELD(type, m_Pitch);
    REFLECT_FIELD(type, m_Loop);
    REFLECT_FIELD(type, m_Mute);
    REFLECT_FIELD(type, m_PlayOnAwake);
    REFLECT_FIELD(type, m_Spatial);
    REFLECT_FIELD(type, m_MinDistance);
    REFLECT_FIELD(type, m_MaxDistance);
    REFLECT_OPERATION(type, Play);
    REFLECT_OPERATION(type, Stop);
    REFLECT_OPERATION(type, Pause);
    REFLECT_OPERATION(type, UnPause);
}

void AudioListener::Describe(TypeRegistry& registry)
{
    registry.Component<AudioListener>("AudioListener").Base<SceneComponent>();
}

} // namespace Platform
