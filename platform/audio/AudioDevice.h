#pragma once
// The sound output. Natively it is an OpenAL Soft device and its context (AudioDevice.cpp),
// which picks its backend from its configuration (ALSOFT_CONF, ALSOFT_DRIVERS): the tests choose
// the wave-file writer or the null output. In the browser it is the page's Web Audio context
// (AudioDeviceWeb.cpp and app/web/audio.js): a buffer per clip and a node chain per voice.
//
// At most one device is active; AudioSources play through it and are silent (their clocks
// still run) while there is none. A device hands out voices (OpenAL sources) and keeps one
// buffer per clip, uploaded the first time the clip plays; destroying the device releases them
// all, and the sources that held voices of it take new ones from the next device.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace Platform
{

class AudioClip;
struct AudioData;

struct AudioDeviceSettings
{
    std::string m_ContentFolder; // where clip files are found
    std::string m_DeviceName;    // empty: the default output
};

class AudioDevice
{
public:
    // Opens the output and makes the device active. Throws std::runtime_error naming the device
    // when it cannot be opened or given a context.
    explicit AudioDevice(AudioDeviceSettings settings);
    ~AudioDevice();
    // The same, for front ends that go on silently without sound: null when the output cannot be
    // opened, with the reason in `failure` (when given).
    static std::unique_ptr<AudioDevice> TryOpen(AudioDeviceSettings settings, std::string* failure = nullptr);
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The device sources play through; null when none is open.
    static AudioDevice* GetActive() { return s_Active; }
    // Changes whenever a device opens or closes, so that a source can tell its voice is stale.
    static std::uint64_t GetGeneration() { return s_Generation; }

    const std::string& GetDeviceName() const { return m_DeviceName; }
    const std::string& GetContentFolder() const { return m_Settings.m_ContentFolder; }

    // A new voice, 0 when the device has none left (logged once per device).
    std::uint32_t AcquireVoice();
    void ReleaseVoice(std::uint32_t voice);
    // The buffer of `clip`: its decoded data (read from its file the first time, relative to the
    // content folder) uploaded once. 0 when the clip has neither data nor a readable file; the
    // reason is logged once per clip.
    std::uint32_t GetBuffer(AudioClip& clip);

    // The listener's pose in scene space (left-handed, +Z forward). A pose equal to the last one
    // set is not handed to the audio library again (the listener of a still head is set every
    // frame; in the browser each setting recomputes every source's panning).
    void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up);
    // The gain of everything heard, 0..1.
    void SetMasterVolume(float volume);

    // Voices handed out and not yet released.
    std::size_t GetVoiceCount() const { return m_Voices.size(); }

    // What a voice of the active device plays and how (its source sends only what changed).
    // `voice` is one that AcquireVoice handed out; the coordinates are the scene's.
    //
    // SetVoiceClip stops the voice and gives it `buffer` (0: none); PlayVoice plays the buffer
    // from its start; PauseVoice holds a playing voice where it is, and ResumeVoice plays a held
    // one on from there (a voice that is not held stays as it is).
    static void SetVoiceClip(std::uint32_t voice, std::uint32_t buffer);
    static void PlayVoice(std::uint32_t voice);
    static void StopVoice(std::uint32_t voice);
    static void PauseVoice(std::uint32_t voice);
    static void ResumeVoice(std::uint32_t voice);
    static void SetVoiceGain(std::uint32_t voice, float gain);
    static void SetVoicePitch(std::uint32_t voice, float pitch);
    static void SetVoiceLoop(std::uint32_t voice, bool loop);
    // Spatial: at `position`, full level up to `minDistance`, then inverse distance up to
    // `maxDistance`. Otherwise heard at the listener at full level.
    static void SetVoicePlacement(std::uint32_t voice, bool spatial, const Vec3& position, float minDistance,
                                  float maxDistance);

private:
    // The output's own part: AudioDeviceOpenAl.cpp natively, AudioDeviceWeb.cpp in the browser.
    // OpenOutput throws std::runtime_error naming the device; CloseOutput releases the voices
    // and buffers too. NewVoice gives 0 when the output has no voice left; UploadBuffer gives 0
    // and the reason in `error` when the output refuses the data.
    void OpenOutput(const char* name);
    void CloseOutput();
    std::uint32_t NewVoice();
    void DeleteVoice(std::uint32_t voice);
    std::uint32_t UploadBuffer(const AudioData& data, std::string& error);
    // Position, forward and up in the scene's space.
    void SendListener(const float pose[9]);
    void SendMasterVolume(float volume);

#ifdef __EMSCRIPTEN__
    int m_Context = 0; // the page's audio context, as app/web/audio.js numbers them
#else
    void* m_Device = nullptr;  // ALCdevice
    void* m_Context = nullptr; // ALCcontext
#endif
    AudioDeviceSettings m_Settings;
    std::string m_DeviceName;
    std::vector<std::uint32_t> m_Voices;
    std::unordered_map<InstanceId, std::uint32_t> m_Buffers;
    std::vector<InstanceId> m_FailedClips;
    bool m_OutOfVoicesLogged = false;
    bool m_ListenerSet = false;
    float m_Listener[9] = {}; // position, forward, up, as last set

    static inline AudioDevice* s_Active = nullptr;
    static inline std::uint64_t s_Generation = 1;
};

} // namespace Platform
