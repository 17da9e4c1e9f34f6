#pragma once
// The sound output: an OpenAL device and its context. Natively it is OpenAL Soft, which picks
// its backend from its configuration (ALSOFT_CONF, ALSOFT_DRIVERS): the tests choose the
// wave-file writer or the null output; in the browser it is emscripten's OpenAL on Web Audio.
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

private:
    void* m_Device = nullptr;  // ALCdevice
    void* m_Context = nullptr; // ALCcontext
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
