/*
 * Manages the voices, clip buffers and listener pose of a sound output, leaving the actual output
 * calls to helpers such as NewVoice and UploadBuffer. Buffers are made on first request and cached
 * by the clip's instance id, and failed clips are remembered too. The newest device becomes the
 * shared active one, and a generation counter moves on whenever a device opens or closes. Zero
 * stands for "no voice" and "no buffer" throughout.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace Platform
{

AudioDevice::AudioDevice(AudioDeviceSettings settings) : m_Settings(std::move(settings))
{
    // Runs before the shared state is touched, so if it throws, the previously active device stays
    // active.
    OpenOutput(m_Settings.m_DeviceName.empty() ? nullptr : m_Settings.m_DeviceName.c_str());
    if (s_Active)
    {
        Log::Warning("<Audio> a second sound output was opened; the newest one plays");
    }
    s_Active = this;
    ++s_Generation;
}

std::unique_ptr<AudioDevice> AudioDevice::TryOpen(AudioDeviceSettings settings, std::string* failure)
{
    try
    {
        return std::make_unique<AudioDevice>(std::move(settings));
    }
    catch (const std::runtime_error& error)
    {
        // The text is optional: a caller that passes null just gets the null device.
        if (failure)
        {
            *failure = error.what();
        }
        return nullptr;
    }
}

AudioDevice::~AudioDevice()
{
    CloseOutput();
    // An older device may be destroyed after a newer one took over; the newer one must then stay
    // active.
    if (s_Active == this)
    {
        s_Active = nullptr;
    }
    ++s_Generation;
}

std::uint32_t AudioDevice::AcquireVoice()
{
    const std::uint32_t voice = NewVoice();
    if (voice == 0)
    {
        // Logged once per device, since running out can recur with every further sound.
        if (!m_OutOfVoicesLogged)
        {
            Log::Warning("<Audio> the sound output has no voice left; further sounds are silent");
            m_OutOfVoicesLogged = true;
        }
        return 0;
    }
    m_Voices.push_back(voice);
    return voice;
}

void AudioDevice::ReleaseVoice(std::uint32_t voice)
{
    const auto it = std::find(m_Voices.begin(), m_Voices.end(), voice);
    // A voice this device does not hold, 0 included, is ignored and never reaches DeleteVoice.
    if (it == m_Voices.end())
    {
        return;
    }
    *it = m_Voices.back();
    // The last voice has taken the freed place, which avoids shifting the rest; the order of
    // m_Voices is therefore not kept.
    m_Voices.pop_back();
    DeleteVoice(voice);
}

std::uint32_t AudioDevice::GetBuffer(AudioClip& clip)
{
    const InstanceId id = clip.GetInstanceId();
    if (const auto it = m_Buffers.find(id); it != m_Buffers.end())
    {
        return it->second;
    }
    // A clip that failed once is not tried again by this device, so a missing file costs one read
    // and one log entry, not one per request.
    if (std::find(m_FailedClips.begin(), m_FailedClips.end(), id) != m_FailedClips.end())
    {
        return 0;
    }
    try
    {
        const AudioData* data = clip.GetData();
        // Data already held by the clip wins; the file is read only when there is none.
        if (!data)
        {
            if (clip.m_File.empty())
            {
                throw std::runtime_error("audio clip \"" + clip.GetName() + "\" has no file and no data");
            }
            data = &clip.ReadFile(Files::JoinPath(m_Settings.m_ContentFolder, clip.m_File));
        }
        if (data->m_Samples.empty())
        {
            throw std::runtime_error("audio clip \"" + clip.GetName() + "\" holds no samples");
        }
        std::string error;
        const std::uint32_t buffer = UploadBuffer(*data, error);
        if (buffer == 0)
        {
            throw std::runtime_error("audio clip \"" + clip.GetName() + "\" could not be uploaded (" + error +
                                     ")");
        }
        m_Buffers.emplace(id, buffer);
        return buffer;
    }
    catch (const std::exception& error)
    {
        // All failures above end here, so the caller sees 0 and no exception.
        Log::Error(std::string("<Audio> ") + error.what(), &clip);
        m_FailedClips.push_back(id);
        return 0;
    }
}

void AudioDevice::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up)
{
    const float pose[9] = {position.x, position.y, position.z, forward.x, forward.y,
                           forward.z,  up.x,       up.y,       up.z};
    // An unchanged pose is not sent again. The flag is needed for the first call, when there is no
    // earlier pose to compare with.
    if (m_ListenerSet && std::equal(std::begin(pose), std::end(pose), std::begin(m_Listener)))
    {
        return;
    }
    std::copy(std::begin(pose), std::end(pose), std::begin(m_Listener));
    m_ListenerSet = true;
    SendListener(pose);
}

void AudioDevice::SetMasterVolume(float volume)
{
    // Out-of-range volumes are limited, not refused: 1.5 is sent as 1 and -0.2 as 0.
    SendMasterVolume(std::clamp(volume, 0.0f, 1.0f));
}

} // namespace Platform
