/*
 * Turns WAV or Ogg Vorbis bytes into interleaved 16-bit samples. DecodeAudio picks the decoder
 * from the first four bytes. The WAV path walks the chunks in file order, remembers the format
 * chunk, and converts and returns at the first data chunk; the Vorbis path copies the samples out
 * of the decoder's buffer and frees it. Every rejection goes through Fail, which throws, so a
 * caller gets either a complete result or an exception.
 */
#include "platform/audio/AudioData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/audio/StbVorbis.h"

namespace Platform
{
namespace
{

// Being noreturn lets the decoders end in a call to Fail without a return statement after it.
[[noreturn]] void Fail(const std::string& what, const std::string& reason)
{
    throw std::runtime_error(what + ": " + reason);
}

// Assembles a little-endian value byte by byte, so neither the host's byte order nor alignment
// matters. Each byte is widened to unsigned before the shift, because shifting a large top byte by
// 24 would not fit a signed int. The caller must make sure that four bytes exist at `at`.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(std::string_view bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// One sample of the given format at `p`, as a 16-bit sample.
std::int16_t ToSample16(const unsigned char* p, std::uint16_t bits, bool isFloat)
{
    if (isFloat)
    {
        float value = 0.0f;
        // Copied rather than cast, because the sample may lie at an address not aligned for float.
        std::memcpy(&value, p, sizeof value);
        // NaN fails both comparisons of the clamp and would reach lround, whose result is then
        // unspecified; infinities become silence as well.
        if (!std::isfinite(value))
        {
            value = 0.0f;
        }
        const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
        // Full scale is symmetric: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives 16383.5,
        // rounded to 16384.
        return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    }
    switch (bits)
    {
    case 8:
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);
    case 16:
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    case 24:
        // The two highest bytes are kept and the low one is dropped, a truncation without
        // rounding; the 32-bit case below drops two.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[1] | p[2] << 8));
    default:
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2] | p[3] << 8));
    }
}

} // namespace

AudioData DecodeWav(std::string_view bytes, const std::string& what)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    {
        Fail(what, "not a WAV file (no RIFF/WAVE header)");
    }
    bool haveFormat = false;
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Compared with the bytes that remain rather than added to the position, so a huge size
        // cannot wrap around. The loop condition keeps the subtraction from going below zero.
        if (size > bytes.size() - body)
        {
            Fail(what, "chunk \"" + std::string(id) + "\" at byte " + std::to_string(at) +
                           " runs past the end of the file");
        }
        if (id == "fmt ")
        {
            if (size < 16)
            {
                Fail(what, "format chunk of " + std::to_string(size) + " bytes (at least 16 expected)");
            }
            format = ReadU16(bytes, body);
            channels = ReadU16(bytes, body + 2);
            rate = ReadU32(bytes, body + 4);
            bits = ReadU16(bytes, body + 14);
            // The extensible format keeps its real code further on, at offset 24; 40 bytes are
            // required before reading there.
            if (format == 0xFFFE && size >= 40)
            {
                format = ReadU16(bytes, body + 24); // the sub-format's first two bytes
            }
            haveFormat = true;
        }
        else if (id == "data")
        {
            // The samples cannot be interpreted without the format, so the format chunk has to
            // come first.
            if (!haveFormat)
            {
                Fail(what, "data chunk before the format chunk");
            }
            const bool isFloat = format == 3;
            if (format != 1 && !(isFloat && bits == 32))
            {
                Fail(what, "unsupported sample format " + std::to_string(format) + " with " +
                               std::to_string(bits) +
                               " bits (PCM of 8, 16, 24 or 32 bits, or 32-bit float expected)");
            }
            if (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            {
                Fail(what, "unsupported PCM sample size of " + std::to_string(bits) + " bits");
            }
            if (channels != 1 && channels != 2)
            {
                Fail(what, std::to_string(channels) + " channels (1 or 2 expected)");
            }
            if (rate == 0 || rate > 384000)
            {
                Fail(what, "sample rate " + std::to_string(rate) + " out of range");
            }
            // The checks above leave whole bytes per sample and one or two channels, so this is at
            // least 1 and the division cannot be by zero.
            const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * channels;
            // A partial frame at the end is dropped: 10 bytes of 16-bit stereo at 4 bytes a frame
            // give 2 frames, and the last 2 bytes are ignored.
            const std::size_t frames = size / frameBytes;
            AudioData data;
            data.m_Channels = channels;
            data.m_SampleRate = static_cast<std::int32_t>(rate);
            data.m_Samples.resize(frames * channels);
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + body);
            for (std::size_t i = 0; i < data.m_Samples.size(); ++i)
            {
                data.m_Samples[i] = ToSample16(p + i * (bits / 8), bits, isFloat);
            }
            return data;
        }
        // A chunk of 5 bytes whose body starts at 44 puts the next header at 50, not 49.
        at = body + size + (size & 1u); // chunks are padded to an even size
    }
    Fail(what, haveFormat ? "no data chunk" : "no format chunk");
}

AudioData DecodeOggVorbis(std::string_view bytes, const std::string& what)
{
    // The decoder takes the length as an int, so a larger size must be refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
    {
        Fail(what, "file too large");
    }
    int channels = 0;
    int rate = 0;
    short* output = nullptr;
    const int frames = detail::DecodeVorbisMemory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &channels, &rate, &output);
    if (frames < 0 || !output)
    {
        // Freed before Fail throws, as nothing else owns the buffer; freeing null does nothing.
        std::free(output);
        Fail(what, "not a readable Ogg Vorbis stream");
    }
    AudioData data;
    data.m_Channels = channels;
    data.m_SampleRate = rate;
    // The channel count is tested here and again after the free, so that an unsupported stream
    // does not leak the buffer by throwing first.
    if (channels == 1 || channels == 2)
    {
        data.m_Samples.assign(output,
                              output + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    }
    std::free(output);
    if (channels != 1 && channels != 2)
    {
        Fail(what, std::to_string(channels) + " channels (1 or 2 expected)");
    }
    return data;
}

AudioData DecodeAudio(std::string_view bytes, const std::string& what)
{
    // substr shortens itself to what is there, so empty or very short input matches neither tag
    // and ends in the error below.
    if (bytes.substr(0, 4) == "OggS")
    {
        return DecodeOggVorbis(bytes, what);
    }
    if (bytes.substr(0, 4) == "RIFF")
    {
        return DecodeWav(bytes, what);
    }
    Fail(what, "neither a WAV nor an Ogg Vorbis file");
}

} // namespace Platform
