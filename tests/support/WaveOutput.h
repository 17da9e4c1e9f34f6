#pragma once
// Listening to the mix without a sound card: OpenAL Soft's wave-file writer, set up for this
// process (mono, 16-bit, 44100 Hz, no limiter, no dither), so that what the device played can
// be read back and measured.
//
// The writer renders in real time on OpenAL Soft's own thread, so a recording lasts as long as
// the caller waits (Record). Close the device before reading the file: that finishes it.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace TestSupport
{

class WaveOutput
{
public:
    // Writes the configuration and points ALSOFT_CONF at it. Must run before the process opens
    // its first OpenAL device; later calls do nothing.
    static void Install();
    // A device writing to this process's wave file (Install first).
    static std::unique_ptr<Platform::AudioDevice> Open(const std::string& contentFolder = {});
    // The samples written by the last device, -1..1; the device must have been closed.
    static std::vector<float> ReadSamples();
    static const std::string& GetFilePath();
    static constexpr int kSampleRate = 44100;
};

// Root mean square of samples [from, to) (seconds into the recording).
float Rms(const std::vector<float>& samples, double from, double to);
// Sleeps for `seconds` of wall-clock time (the writer's pace), stepping nothing.
void WaitRealTime(double seconds);

} // namespace TestSupport
