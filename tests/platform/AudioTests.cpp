// Sound in the platform: decoding WAV and Ogg Vorbis, the sources' own clocks, and the mix as
// OpenAL Soft's wave writer records it.
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/AudioData.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Files.h"
#include "platform/scene/SceneObject.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"
#include "support/WaveOutput.h"

using namespace Platform;

namespace
{

// WAV files store numbers with the lowest byte first. The shift binds tighter than the mask, so
// each round takes one byte: 22050 is 0x5622 and becomes 22 56 00 00.
void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<char>(v >> (8 * i) & 0xffu));
    }
}

void PutU16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xffu));
    // No mask is needed here, since shifting a 16-bit value down by 8 leaves at most 255.
    out.push_back(static_cast<char>(v >> 8));
}

// A WAV file of the given format holding `data` as its data chunk.
std::string Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& data)
{
    // Built separately because its size has to be written ahead of it; the six fields add up to 16
    // bytes.
    std::string fmt;
    PutU16(fmt, format);
    PutU16(fmt, channels);
    PutU32(fmt, rate);
    // Bytes per second, then bytes per frame. For 24-bit mono at 22050 Hz these are 66150 and 3.
    PutU32(fmt, rate * channels * bits / 8);
    PutU16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
    PutU16(fmt, bits);
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    PutU32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string file = "RIFF";
    // The RIFF size counts everything after itself, including the "WAVE" tag but not the first
    // eight bytes. With four bytes of data that is 4 + 8 + 16 + 8 + 4 = 40.
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// A sine tone of `seconds`, whole cycles, at amplitude `level`.
AudioData Tone(float seconds, float frequency = 441.0f, float level = 0.5f)
{
    AudioData data;
    data.m_Channels = 1;
    data.m_SampleRate = TestSupport::WaveOutput::kSampleRate;
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(data.m_SampleRate));
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Computed from the sample index in double precision instead of adding up a step, so
        // rounding errors do not build up over a long tone.
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / data.m_SampleRate;
        data.m_Samples.push_back(static_cast<std::int16_t>(std::lround(level * 32767.0 * std::sin(phase))));
    }
    return data;
}

} // namespace

TEST(AudioDecoding, WavFormatsBecomeSixteenBitSamples)
{
    struct Case
    {
        const char* name;
        std::uint16_t format;
        std::uint16_t bits;
        std::string data;
        std::int16_t expected;
    };
    float half = 0.5f;
    std::string floatBytes(4, '\0');
    std::memcpy(floatBytes.data(), &half, 4);
    // Every case holds half of full scale, so all should give about 16384. Eight-bit samples are
    // unsigned around 128: 192 - 128 = 64, times 256. The 24-bit value 0x400000 loses its lowest
    // byte. The strings with zero bytes are given a length, as they would otherwise end at the
    // first zero.
    const Case cases[] = {
        {"8-bit", 1, 8, std::string(1, static_cast<char>(192)), 64 * 256},
        {"16-bit", 1, 16, std::string("\x00\x40", 2), 0x4000},
        {"24-bit", 1, 24, std::string("\x00\x00\x40", 3), 0x4000},
        {"float", 3, 32, floatBytes, 16384},
    };
    for (const Case& c : cases)
    {
        const AudioData data = DecodeWav(Wav(c.format, 1, 22050, c.bits, c.data), "tone.wav");
        ASSERT_EQ(data.m_Samples.size(), 1u) << c.name;
        // One step of tolerance leaves the decoder free to scale floats by 32767 or 32768.
        EXPECT_NEAR(data.m_Samples[0], c.expected, 1) << c.name;
        EXPECT_EQ(data.m_SampleRate, 22050) << c.name;
    }
    const AudioData stereo = DecodeWav(Wav(1, 2, 8000, 16, std::string(16, '\0')), "stereo.wav");
    EXPECT_EQ(stereo.m_Channels, 2);
    // A frame is one sample for each channel: 16 bytes at 2 bytes a sample and 2 channels make 4
    // frames. The length follows from frames, not from samples.
    EXPECT_EQ(stereo.GetFrameCount(), 4u);
    EXPECT_FLOAT_EQ(stereo.GetLength(), 4.0f / 8000.0f);
}

TEST(AudioDecoding, BadFilesAreRefusedNamingFileAndReason)
{
    std::string truncated = Wav(1, 1, 8000, 16, std::string(8, '\0'));
    // The data chunk still claims 8 bytes but only 4 are left, so the decoder has to compare the
    // stated size with what is really there.
    truncated.resize(truncated.size() - 4);
    const struct
    {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not audio at all", "neither a WAV nor an Ogg Vorbis file"},
        {"RIFF\x04\x00\x00\x00WAVX", "no RIFF/WAVE header"},
        {truncated, "runs past the end of the file"},
        {Wav(2, 1, 8000, 4, "ab"), "unsupported sample format 2"},
        {Wav(1, 6, 8000, 16, std::string(12, '\0')), "6 channels"},
        {Wav(1, 1, 0, 16, "ab"), "sample rate 0"},
        {std::string("OggS") + std::string(40, '\x01'), "not a readable Ogg Vorbis stream"},
    };
    for (const auto& c : cases)
    {
        try
        {
            DecodeAudio(c.bytes, "sounds/bad.wav");
            // Reached only if decoding did not throw, which would otherwise let a wrongly accepted
            // file pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.reason;
        }
        catch (const std::runtime_error& error)
        {
            const std::string message = error.what();
            // Searching backwards from position 0 can only match at the very start, so the file
            // name must open the message; the reason may stand anywhere in it.
            EXPECT_EQ(message.rfind("sounds/bad.wav: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(AudioDecoding, ShippedClipsDecode)
{
    const std::string folder = std::string(TRUSS_CONTENT_DIR) + "/audio/";
    const AudioData ambience = DecodeAudio(Files::ReadAllText(folder + "ambience.ogg"), "ambience.ogg");
    EXPECT_EQ(ambience.m_SampleRate, 44100);
    // Lengths get a tolerance because a clip need not hold a round number of frames.
    EXPECT_NEAR(ambience.GetLength(), 4.0f, 0.01f);
    const AudioData click = DecodeAudio(Files::ReadAllText(folder + "click.wav"), "click.wav");
    EXPECT_NEAR(click.GetLength(), 0.06f, 0.001f);
}

class AudioSourceTest : public TestSupport::WorldFixture
{
protected:
    // Creates the clip in the world's assets and a source that plays it, and keeps plain pointers
    // to both. The source is not started, so a test can still set pitch, volume or group before
    // calling Play.
    AudioSource* MakeSource(float seconds, bool loop)
    {
        clip = world.Assets().Create<AudioClip>("tone");
        clip->SetData(Tone(seconds));
        source = Make("Speaker")->AddComponent<AudioSource>();
        source->m_Clip = clip;
        source->m_Loop = loop;
        return source;
    }

    AudioClip* clip = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, ClockFollowsScaledDeltaAndPitchWithoutADevice)
{
    MakeSource(0.5f, false);
    source->m_Pitch = 2.0f;
    source->Play();
    // 6 frames of 0.02 s at pitch 2 give 0.24 s.
    Step(6, 0.02f); // 0.24 s at double speed
    EXPECT_NEAR(source->GetTime(), 0.24f, 1e-4f);
    source->Pause();
    // Ten frames pass while paused, and the clock must not move.
    Step(10, 0.02f);
    EXPECT_TRUE(source->IsPaused());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_NEAR(source->GetTime(), 0.24f, 1e-4f);
    source->UnPause();
    Step(1, 0.02f);
    EXPECT_TRUE(source->IsPlaying());
    Step(1, 0.02f); // 0.32 s
    // Time scale and pitch multiply: 10 x 0.02 x 0.5 x 2 = 0.2 s. From 0.32 s that reaches 0.52 s,
    // past the 0.5 s clip, and a source that does not loop then stops.
    world.SetTimeScale(0.5f);
    Step(10, 0.02f); // + 0.2 s: past the end
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, MixerGroupsMultiplyDownTheChainAndMuteSilences)
{
    auto* master = world.Assets().Create<AudioMixerGroup>("Master");
    auto* music = world.Assets().Create<AudioMixerGroup>("Music");
    master->m_Volume = 0.5f;
    music->m_Volume = 0.4f;
    music->m_Parent = master;
    MakeSource(1.0f, true);
    source->m_Volume = 0.5f;
    source->m_OutputAudioMixerGroup = music;
    // Source 0.5, music 0.4 and master 0.5 multiply to 0.1. Muting the master brings this to 0
    // although the source's own group is not muted.
    EXPECT_FLOAT_EQ(source->GetEffectiveVolume(), 0.1f);
    master->m_Mute = true;
    EXPECT_FLOAT_EQ(source->GetEffectiveVolume(), 0.0f);
    master->m_Mute = false;
    master->m_Parent = music; // a loop in the chain ends at the first group met again
    // Music 0.4 times master 0.5 is 0.2; meeting music again ends the walk, so it is neither
    // counted twice nor followed forever.
    EXPECT_FLOAT_EQ(music->GetEffectiveVolume(), 0.2f);
}

// The recordings below run in real time (the wave writer's pace).
class AudioMixTest : public AudioSourceTest
{
protected:
    // Plays `source` for `seconds` of real time through a fresh wave device, stepping frames
    // meanwhile, and returns the recording.
    template <class Setup>
    std::vector<float> Record(double seconds, Setup&& setup)
    {
        // Opened before setup runs, so that a Play call in there is part of the recording.
        auto device = TestSupport::WaveOutput::Open();
        setup();
        const int frames = static_cast<int>(seconds * 60.0);
        for (int i = 0; i < frames; ++i)
        {
            Step(1);
            // Stepping alone would finish in an instant while the writer records in real time, so
            // each frame waits for its share of the clock.
            TestSupport::WaitRealTime(1.0 / 60.0);
        }
        // The device has to be closed before the file is read back.
        device.reset();
        return TestSupport::WaveOutput::ReadSamples();
    }
};

TEST_F(AudioMixTest, GainIsVolumeTimesGroupAndATwoDimensionalSourceIgnoresDistance)
{
    MakeSource(1.0f, true);
    const auto full = Record(0.35, [&] { source->Play(); });
    // The window leaves out the start and the end of the recording. Later levels are compared as
    // ratios to this one, so the absolute output level does not matter.
    const float reference = TestSupport::Rms(full, 0.1, 0.3);
    // Stops the test if the recording is silent, since the ratios below divide by this value.
    ASSERT_GT(reference, 0.05f) << "nothing heard from " << TestSupport::WaveOutput::GetFilePath();

    auto* group = world.Assets().Create<AudioMixerGroup>("Effects");
    group->m_Volume = 0.5f;
    source->m_OutputAudioMixerGroup = group;
    // Moved away while still not spatial: the level must drop to 0.5 through the group alone, with
    // no share from the distance.
    source->GetObject().SetPosition(Vec3(0.0f, 0.0f, 30.0f));
    const auto half = Record(0.35, [&] { source->Play(); });
    EXPECT_NEAR(TestSupport::Rms(half, 0.1, 0.3) / reference, 0.5f, 0.03f);

    source->m_Spatial = true; // now 30 units away: inverse distance from 1 unit
    const auto far = Record(0.35, [&] { source->Play(); });
    // Group gain 0.5 times distance gain 1/30 is about 0.017 of the reference.
    EXPECT_NEAR(TestSupport::Rms(far, 0.1, 0.3) / reference, 0.5f / 30.0f, 0.01f);
}

TEST_F(AudioMixTest, PausedSourceIsSilentAndResumesWhereItWas)
{
    MakeSource(2.0f, false);
    // Paused after 18 frames of a 36-frame recording; the wall-clock time of the pause places the
    // windows however slowly the frames ran.
    auto device = TestSupport::WaveOutput::Open();
    const auto opened = std::chrono::steady_clock::now();
    const auto since = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); };
    source->Play();
    double pausedAt = 0.0;
    for (int frame = 0; frame < 36; ++frame)
    {
        if (frame == 18)
        {
            // Paused before the 19th step, so the clock has run for exactly 18 frames of 1/60 s,
            // or 0.3 s. The clip lasts 2 s, so the silence cannot come from reaching its end.
            source->Pause();
            pausedAt = since();
        }
        Step(1);
        TestSupport::WaitRealTime(1.0 / 60.0);
    }
    const double end = since();
    const float time = source->GetTime();
    device.reset();
    const auto samples = TestSupport::WaveOutput::ReadSamples();
    // The windows keep clear of the moment of pausing, 0.05 s before and 0.1 s after, because
    // sound already queued may still be heard for a short while.
    EXPECT_GT(TestSupport::Rms(samples, 0.05, pausedAt - 0.05), 0.1f);
    EXPECT_LT(TestSupport::Rms(samples, pausedAt + 0.1, end - 0.02), 0.002f);
    EXPECT_NEAR(time, 18.0f / 60.0f, 1e-4f);
}

TEST_F(AudioMixTest, SteadyFramesOfPlayingSourcesAllocateNothing)
{
    auto device = TestSupport::WaveOutput::Open();
    MakeSource(1.0f, true);
    // Fifteen spatial sources share one clip with the first source, making sixteen that play at
    // once.
    for (int i = 0; i < 15; ++i)
    {
        auto* other = Make("Speaker " + std::to_string(i))->AddComponent<AudioSource>();
        other->m_Clip = clip;
        other->m_Loop = true;
        other->m_Spatial = true;
        other->Play();
    }
    source->Play();
    // Lets the first frames make their one-off allocations before counting starts.
    Step(3);
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 30; ++i)
    {
        // Volume and position change in every frame, so the count covers the work of passing on
        // new values and not just idle playback.
        source->m_Volume = 0.5f + 0.01f * static_cast<float>(i);
        source->GetObject().SetPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
        Step(1);
    }
    EXPECT_EQ(counter.Count(), 0u);
}
