#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace Platform
{
namespace
{

ALCdevice* AsDevice(void* device)
{
    return static_cast<ALCdevice*>(device);
}
ALCcontext* AsContext(void* context)
{
    return static_cast<ALCcontext*>(context);
}

} // namespace

AudioDevice::AudioDevice(AudioDeviceSettings settings) : m_Settings(std::move(settings))
{
    const char* name = m_Settings.m_DeviceName.empty() ? nullptr : m_Settings.m_DeviceName.c_str();
    ALCdevice* device = alcOpenDevice(name);
    if (!device)
    {
        throw std::runtime_error("no sound output could be opened (device \"" +
                                 (name ? m_Settings.m_DeviceName : std::string("default")) + "\")");
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE)
    {
        if (context)
        {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        throw std::runtime_error("the sound output \"" +
                                 (name ? m_Settings.m_DeviceName : std::string("default")) +
                                 "\" has no usable context");
    }
    m_Device = device;
    m_Context = context;
    if (const ALCchar* specifier = alcGetString(device, ALC_DEVICE_SPECIFIER))
    {
        m_DeviceName = specifier;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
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
        if (failure)
        {
            *failure = error.what();
        }
        return nullptr;
    }
}

AudioDevice::~AudioDevice()
{
    alcMakeContextCurrent(AsContext(m_Context));
    for (const std::uint32_t voice : m_Voices)
    {
        const ALuint name = voice;
        alSourceStop(name);
        alDeleteSources(1, &name);
    }
    for (const auto& [clip, buffer] : m_Buffers)
    {
        const ALuint name = buffer;
        alDeleteBuffers(1, &name);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(AsContext(m_Context));
    alcCloseDevice(AsDevice(m_Device));
    if (s_Active == this)
    {
        s_Active = nullptr;
    }
    ++s_Generation;
}

std::uint32_t AudioDevice::AcquireVoice()
{
    alGetError();
    ALuint name = 0;
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR || name == 0)
    {
        if (!m_OutOfVoicesLogged)
        {
            Log::Warning("<Audio> the sound output has no voice left; further sounds are silent");
            m_OutOfVoicesLogged = true;
        }
        return 0;
    }
    m_Voices.push_back(name);
    return name;
}

void AudioDevice::ReleaseVoice(std::uint32_t voice)
{
    const auto it = std::find(m_Voices.begin(), m_Voices.end(), voice);
    if (it == m_Voices.end())
    {
        return;
    }
    *it = m_Voices.back();
    m_Voices.pop_back();
    const ALuint name = voice;
    alSourceStop(name);
    alDeleteSources(1, &name);
}

std::uint32_t AudioDevice::GetBuffer(AudioClip& clip)
{
    const InstanceId id = clip.GetInstanceId();
    if (const auto it = m_Buffers.find(id); it != m_Buffers.end())
    {
        return it->second;
    }
    if (std::find(m_FailedClips.begin(), m_FailedClips.end(), id) != m_FailedClips.end())
    {
        return 0;
    }
    try
    {
        const AudioData* data = clip.GetData();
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
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, data->m_Channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     data->m_Samples.data(),
                     static_cast<ALsizei>(data->m_Samples.size() * sizeof(std::int16_t)), data->m_SampleRate);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        {
            alDeleteBuffers(1, &buffer);
            throw std::runtime_error("audio clip \"" + clip.GetName() +
                                     "\" could not be uploaded (OpenAL error " + std::to_string(error) + ")");
        }
        m_Buffers.emplace(id, buffer);
        return buffer;
    }
    catch (const std::exception& error)
    {
        Log::Error(std::string("<Audio> ") + error.what(), &clip);
        m_FailedClips.push_back(id);
        return 0;
    }
}

void AudioDevice::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up)
{
    const float pose[9] = {position.x, position.y, position.z, forward.x, forward.y,
                           forward.z,  up.x,       up.y,       up.z};
    if (m_ListenerSet && std::equal(std::begin(pose), std::end(pose), std::begin(m_Listener)))
    {
        return;
    }
    std::copy(std::begin(pose), std::end(pose), std::begin(m_Listener));
    m_ListenerSet = true;
    // OpenAL's space is right-handed with -Z forward: mirror Z.
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioDevice::SetMasterVolume(float volume)
{
    alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

} // namespace Platform
