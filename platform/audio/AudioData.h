#pragma once
// Decoded sound: interleaved 16-bit samples of one or two channels. WAV files (PCM of 8, 16, 24
// or 32 bits, or 32-bit float) are read here; Ogg Vorbis files through stb_vorbis.
//
// Decoding errors are std::runtime_error naming `what` (usually the file) and the reason.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{

struct AudioData
{
    std::int32_t m_Channels = 0;         // 1 or 2
    std::int32_t m_SampleRate = 0;       // frames per second
    std::vector<std::int16_t> m_Samples; // interleaved, m_Channels per frame

    std::size_t GetFrameCount() const
    {
        return m_Channels > 0 ? m_Samples.size() / static_cast<std::size_t>(m_Channels) : 0;
    }
    // Seconds.
    float GetLength() const
    {
        return m_SampleRate > 0 ? static_cast<float>(GetFrameCount()) / static_cast<float>(m_SampleRate)
                                : 0.0f;
    }
};

// A RIFF/WAVE file held in `bytes`.
AudioData DecodeWav(std::string_view bytes, const std::string& what);
// An Ogg Vorbis stream held in `bytes`.
AudioData DecodeOggVorbis(std::string_view bytes, const std::string& what);
// Either, chosen by the file's first bytes ("RIFF" or "OggS").
AudioData DecodeAudio(std::string_view bytes, const std::string& what);

} // namespace Platform
