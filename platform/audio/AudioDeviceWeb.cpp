// The browser's sound output: the page's Web Audio context, through app/web/audio.js. Voices and
// buffers are the numbers that script gives its nodes and AudioBuffers.

#ifdef __EMSCRIPTEN__

#include <stdexcept>

#include "platform/audio/AudioData.h"
#include "platform/audio/AudioDevice.h"

// C linkage keeps these names unmangled so that they link to the script's functions. Ids cross as
// plain ints, and 0 from an open, voice or buffer call means that it failed.
extern "C"
{
    // app/web/audio.js. Every call but truss_audio_open takes a number it handed out.
    int truss_audio_open();
    void truss_audio_close(int context);
    int truss_audio_voice(int context);
    void truss_audio_voice_free(int voice);
    int truss_audio_buffer(int context, const std::int16_t* samples, int frames, int channels, int rate);
    void truss_audio_listener(int context, float x, float y, float z, float fx, float fy, float fz, float ux,
                              float uy, float uz);
    void truss_audio_master(int context, float volume);
    void truss_audio_clip(int voice, int buffer);
    void truss_audio_play(int voice);
    void truss_audio_stop(int voice);
    void truss_audio_pause(int voice);
    void truss_audio_resume(int voice);
    void truss_audio_gain(int voice, float gain);
    void truss_audio_pitch(int voice, float pitch);
    void truss_audio_loop(int voice, int loop);
    void truss_audio_place(int voice, int spatial, float x, float y, float z, float minDistance,
                           float maxDistance);
}

namespace Platform
{
namespace
{

// The ids began as ints from the script, in NewVoice and UploadBuffer, so the cast gives back the
// same number, and 0 stays 0.
int Number(std::uint32_t id)
{
    return static_cast<int>(id);
}

} // namespace

void AudioDevice::OpenOutput(const char* name)
{
    // The page has one output, whatever the name.
    m_Context = truss_audio_open();
    // A null name must not reach std::string, so the message puts "default" in its place. On a
    // throw m_DeviceName is left untouched.
    if (m_Context == 0)
    {
        throw std::runtime_error("no sound output could be opened (device \"" +
                                 (name ? std::string(name) : std::string("default")) +
                                 "\"): this browser gives no Web Audio context");
    }
    m_DeviceName = "Web Audio";
}

void AudioDevice::CloseOutput()
{
    // Unlike the native output, this frees no voice or buffer one by one: the context's number is
    // all the script gets, and their release rests on this call.
    truss_audio_close(m_Context);
}

std::uint32_t AudioDevice::NewVoice()
{
    return static_cast<std::uint32_t>(truss_audio_voice(m_Context));
}

void AudioDevice::DeleteVoice(std::uint32_t voice)
{
    truss_audio_voice_free(Number(voice));
}

std::uint32_t AudioDevice::UploadBuffer(const AudioData& data, std::string& error)
{
    // The script is given frames, not samples: one second of stereo at 44100 Hz is 44100 frames,
    // though m_Samples holds 88200 values.
    const int buffer =
        truss_audio_buffer(m_Context, data.m_Samples.data(), static_cast<int>(data.GetFrameCount()),
                           data.m_Channels, data.m_SampleRate);
    // The 0 also goes back to the caller, and the error text is written in this case alone.
    if (buffer == 0)
    {
        error = "the browser plays no sound of " + std::to_string(data.m_Channels) + " channel(s) at " +
                std::to_string(data.m_SampleRate) + " Hz";
    }
    return static_cast<std::uint32_t>(buffer);
}

// Web Audio's space is right-handed with -Z forward: Z is mirrored on the way in.
void AudioDevice::SendListener(const float pose[9])
{
    // A forward of (0, 0, 1) goes out as (0, 0, -1). SetVoicePlacement mirrors Z the same way; if
    // just one of them did, sounds ahead would be heard behind.
    truss_audio_listener(m_Context, pose[0], pose[1], -pose[2], pose[3], pose[4], -pose[5], pose[6], pose[7],
                         -pose[8]);
}

void AudioDevice::SendMasterVolume(float volume)
{
    truss_audio_master(m_Context, volume);
}

void AudioDevice::SetVoiceClip(std::uint32_t voice, std::uint32_t buffer)
{
    truss_audio_clip(Number(voice), Number(buffer));
}

void AudioDevice::PlayVoice(std::uint32_t voice)
{
    truss_audio_play(Number(voice));
}

void AudioDevice::StopVoice(std::uint32_t voice)
{
    truss_audio_stop(Number(voice));
}

void AudioDevice::PauseVoice(std::uint32_t voice)
{
    truss_audio_pause(Number(voice));
}

void AudioDevice::ResumeVoice(std::uint32_t voice)
{
    // The native output tests for a paused source before it plays on. Here that decision is left
    // to the script.
    truss_audio_resume(Number(voice));
}

void AudioDevice::SetVoiceGain(std::uint32_t voice, float gain)
{
    truss_audio_gain(Number(voice), gain);
}

void AudioDevice::SetVoicePitch(std::uint32_t voice, float pitch)
{
    truss_audio_pitch(Number(voice), pitch);
}

void AudioDevice::SetVoiceLoop(std::uint32_t voice, bool loop)
{
    truss_audio_loop(Number(voice), loop ? 1 : 0);
}

void AudioDevice::SetVoicePlacement(std::uint32_t voice, bool spatial, const Vec3& position,
                                    float minDistance, float maxDistance)
{
    // A scene position of (1, 2, 3) goes out as (1, 2, -3). The voice number alone names the
    // target, since this static call has no context to pass.
    truss_audio_place(Number(voice), spatial ? 1 : 0, position.x, position.y, -position.z, minDistance,
                      maxDistance);
}

} // namespace Platform

#endif
