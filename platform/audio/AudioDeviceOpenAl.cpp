// The native sound output: OpenAL Soft.

#ifndef __EMSCRIPTEN__

#include <AL/al.h>
#include <AL/alc.h>

#include <stdexcept>

#include "platform/audio/AudioData.h"
#include "platform/audio/AudioDevice.h"

namespace Platform
{

// A null name picks the default output. m_Device and m_Context are set once the context is
// current, so a throw leaves both as they were, and whatever had been opened is released first.
void AudioDevice::OpenOutput(const char* name)
{
    const std::string shown = name ? std::string(name) : std::string("default");
    ALCdevice* device = alcOpenDevice(name);
    if (!device)
    {
        throw std::runtime_error("no sound output could be opened (device \"" + shown + "\")");
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE)
    {
        if (context)
        {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        throw std::runtime_error("the sound output \"" + shown + "\" has no usable context");
    }
    m_Device = device;
    m_Context = context;
    if (const ALCchar* specifier = alcGetString(device, ALC_DEVICE_SPECIFIER))
    {
        m_DeviceName = specifier;
    }
    // The distance model belongs to the current context, so it is set after that context is made
    // current. With a reference distance of 1 and the default rolloff, a source 4 units away plays
    // at 1/4 of its level.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

void AudioDevice::CloseOutput()
{
    ALCcontext* context = static_cast<ALCcontext*>(m_Context);
    // The al calls below act on the current context. Sources go before buffers, since OpenAL
    // refuses to delete a buffer that a source still holds.
    alcMakeContextCurrent(context);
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
    // The device cannot close while a context on it exists, so the context goes first, and it must
    // not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(static_cast<ALCdevice*>(m_Device));
}

std::uint32_t AudioDevice::NewVoice()
{
    // OpenAL keeps an error until it is read, so an older one is cleared first; otherwise a good
    // source would be reported as 0.
    alGetError();
    ALuint name = 0;
    alGenSources(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}

void AudioDevice::DeleteVoice(std::uint32_t voice)
{
    const ALuint name = voice;
    alSourceStop(name);
    alDeleteSources(1, &name);
}

std::uint32_t AudioDevice::UploadBuffer(const AudioData& data, std::string& error)
{
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, so 176400 bytes.
    alBufferData(buffer, data.m_Channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.m_Samples.data(),
                 static_cast<ALsizei>(data.m_Samples.size() * sizeof(std::int16_t)), data.m_SampleRate);
    if (const ALenum code = alGetError(); code != AL_NO_ERROR || buffer == 0)
    {
        alDeleteBuffers(1, &buffer);
        error = "OpenAL error " + std::to_string(code);
        return 0;
    }
    return buffer;
}

// OpenAL's space is right-handed with -Z forward: Z is mirrored on the way in.
void AudioDevice::SendListener(const float pose[9])
{
    alListener3f(AL_POSITION, pose[0], pose[1], -pose[2]);
    const ALfloat orientation[6] = {pose[3], pose[4], -pose[5], pose[6], pose[7], -pose[8]};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioDevice::SendMasterVolume(float volume)
{
    alListenerf(AL_GAIN, volume);
}

void AudioDevice::SetVoiceClip(std::uint32_t voice, std::uint32_t buffer)
{
    // OpenAL refuses a new buffer on a playing or paused source, so the source is stopped first.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
}

void AudioDevice::PlayVoice(std::uint32_t voice)
{
    alSourcePlay(voice);
}

void AudioDevice::StopVoice(std::uint32_t voice)
{
    alSourceStop(voice);
}

void AudioDevice::PauseVoice(std::uint32_t voice)
{
    alSourcePause(voice);
}

void AudioDevice::ResumeVoice(std::uint32_t voice)
{
    // alSourcePlay restarts a playing source and starts a stopped one, hence the test for the
    // paused state.
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED)
    {
        alSourcePlay(voice);
    }
}

void AudioDevice::SetVoiceGain(std::uint32_t voice, float gain)
{
    alSourcef(voice, AL_GAIN, gain);
}

void AudioDevice::SetVoicePitch(std::uint32_t voice, float pitch)
{
    alSourcef(voice, AL_PITCH, pitch);
}

void AudioDevice::SetVoiceLoop(std::uint32_t voice, bool loop)
{
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioDevice::SetVoicePlacement(std::uint32_t voice, bool spatial, const Vec3& position,
                                    float minDistance, float maxDistance)
{
    // A relative position is measured from the listener, so the origin that AudioSource sends for
    // a non-spatial source is heard at distance 0.
    alSourcei(voice, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    alSource3f(voice, AL_POSITION, position.x, position.y, -position.z);
    alSourcef(voice, AL_REFERENCE_DISTANCE, minDistance);
    alSourcef(voice, AL_MAX_DISTANCE, maxDistance);
}

} // namespace Platform

#endif
