/*
 * Makes audio output testable by having OpenAL Soft write it to a WAV file, which is read back as
 * numbers. Install writes the library's settings and names them in the environment, which has to
 * happen before a device is opened, so Open calls it first. After the device has played for some
 * wall time, ReadSamples decodes the file and Rms measures the loudness of a stretch of it. The
 * scratch paths carry the process id, so tests running in parallel do not share files.
 */
#include "support/WaveOutput.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio/AudioData.h"
#include "platform/io/Files.h"

namespace TestSupport
{
namespace
{

std::string TempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    // A variable that is set but empty counts as unset.
    return folder && *folder ? folder : "/tmp";
}

std::string& FilePath()
{
    static std::string path = TempFolder() + "/truss-wave-" + std::to_string(getpid()) + ".wav";
    return path;
}

std::string& ConfigPath()
{
    static std::string path = TempFolder() + "/truss-wave-" + std::to_string(getpid()) + ".conf";
    return path;
}

// The device's output and its settings are scratch files of this test process.
void RemoveScratchFiles()
{
    std::remove(FilePath().c_str());
    std::remove(ConfigPath().c_str());
}

} // namespace

const std::string& WaveOutput::GetFilePath()
{
    return FilePath();
}

void WaveOutput::Install()
{
    static bool installed = false;
    // Once per process: a second run would register the cleanup again and rewrite the settings.
    if (installed)
    {
        return;
    }
    installed = true;
    const std::string& config = ConfigPath();
    FilePath();
    // Both names exist before the handler is registered, so they outlive it.
    std::atexit(RemoveScratchFiles);
    std::ofstream out(config);
    out << "[general]\n"
           "drivers = wave\n"
           "channels = mono\n"
           "sample-type = int16\n"
           "frequency = "
        << kSampleRate
        << "\n"
           "output-limiter = false\n"
           "dither = false\n"
           "[wave]\n"
           "file = "
        << FilePath() << "\n";
    // Closed before the path is published, so the settings are flushed to disk when the library
    // reads them.
    out.close();
    setenv("ALSOFT_CONF", config.c_str(), 1);
    // The warnings of a missing sound server are not the tests' business.
    setenv("ALSOFT_LOGLEVEL", "0", 1);
}

std::unique_ptr<Platform::AudioDevice> WaveOutput::Open(const std::string& contentFolder)
{
    Install();
    return std::make_unique<Platform::AudioDevice>(Platform::AudioDeviceSettings{contentFolder, {}});
}

std::vector<float> WaveOutput::ReadSamples()
{
    const std::string bytes = Platform::Files::ReadAllText(FilePath());
    const Platform::AudioData data = Platform::DecodeWav(bytes, FilePath());
    std::vector<float> samples;
    samples.reserve(data.GetFrameCount());
    for (std::size_t i = 0; i < data.GetFrameCount(); ++i)
    {
        // Takes the first channel of each frame and scales 16-bit values to the range from -1 up
        // to just below 1: 16384 becomes 0.5 and -32768 becomes -1.
        samples.push_back(static_cast<float>(data.m_Samples[i * static_cast<std::size_t>(data.m_Channels)]) /
                          32768.0f);
    }
    return samples;
}

// The root mean square from `from` to `to`, in seconds. A negative start counts as 0 and an end
// past the recording is cut to its length. A steady run of 0.5 and -0.5 gives 0.5, as squaring
// drops the sign.
float Rms(const std::vector<float>& samples, double from, double to)
{
    const auto first = static_cast<std::size_t>(std::max(0.0, from) * WaveOutput::kSampleRate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * WaveOutput::kSampleRate));
    // An empty or reversed stretch reads as silence; without this the unsigned difference below
    // would be zero or wrap around.
    if (last <= first)
    {
        return 0.0f;
    }
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i)
    {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(last - first)));
}

// Blocks the calling thread, so no world is stepped by it meanwhile.
void WaitRealTime(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace TestSupport
