// The shipped lesson's sounds and introduction clip: the ambience on the music channel, a click
// when a piece is selected and a thud when it lands (heard through OpenAL Soft's wave writer),
// the music ducked while an effect sounds, the chime on completion, and the clip on its panel.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/LessonRunner.h"
#include "app/Trainee.h"
#include "framework/media/AudioChannelObject.h"
#include "lesson/LessonSounds.h"
#include "platform/scene/SceneObject.h"
#include "platform/video/VideoPlayer.h"
#include "support/WaveOutput.h"

namespace
{

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The root mean square of the sample-to-sample differences: the high frequencies, where the click
// is and the low wind of the ambience is not.
float HighRms(const std::vector<float>& samples, double from, double to)
{
    const auto first =
        static_cast<std::size_t>(std::max(0.0, from) * TestSupport::WaveOutput::kSampleRate) + 1;
    const auto last =
        std::min(samples.size(), static_cast<std::size_t>(to * TestSupport::WaveOutput::kSampleRate));
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i)
    {
        const double d = samples[i] - samples[i - 1];
        sum += d * d;
    }
    return last > first ? static_cast<float>(std::sqrt(sum / static_cast<double>(last - first))) : 0.0f;
}

// The loudest 5 ms of HighRms within [from, to).
float PeakHighRms(const std::vector<float>& samples, double from, double to)
{
    float peak = 0.0f;
    for (double at = from; at + 0.005 <= to; at += 0.005)
    {
        peak = std::max(peak, HighRms(samples, at, at + 0.005));
    }
    return peak;
}

// One-shots are made in the active scene.
bool OneShot(TrussTrainer::LessonRunner& runner, const char* name)
{
    const Platform::Scene* active = runner.GetWorld().Scenes().GetActiveScene();
    return active && active->FindObject(name) != nullptr;
}

} // namespace

TEST(LessonSounds, ClickOnSelectionAndThudOnLandingAreHeardOverTheDuckedAmbience)
{
    auto device = TestSupport::WaveOutput::Open(TRUSS_CONTENT_DIR);
    const Clock::time_point opened = Clock::now();
    TrussTrainer::LessonRunner runner(TRUSS_CONTENT_DIR);
    runner.Start();
    const double lessonStart = Since(opened);
    TrussTrainer::Trainee trainee(runner.GetScene(), runner.GetHead(), {"Piece P1", "Slot PS1"});
    const LessonSounds* sounds = runner.GetScene().FindObject("Sounds")->GetComponent<LessonSounds>();
    const Corvane::AudioChannelObject* music = sounds->m_MusicChannel.Get();
    ASSERT_NE(music, nullptr);

    // Real time, frame by frame, noting when each one-shot appears and whether the music was
    // ducked meanwhile.
    double clickAt = -1.0;
    double thudAt = -1.0;
    bool duckedWithClick = false;
    constexpr float kDelta = 1.0f / TrussTrainer::LessonRunner::kFramesPerSecond;
    Platform::Quat rotation = runner.GetHead().GetRotation();
    for (int frame = 0; frame < 20 * TrussTrainer::LessonRunner::kFramesPerSecond; ++frame)
    {
        const double time = frame * static_cast<double>(kDelta);
        if (!trainee.Pose(time, rotation) || !runner.StepLesson(time, kDelta, rotation))
        {
            break;
        }
        if (clickAt < 0.0 && OneShot(runner, "Click"))
        {
            clickAt = Since(opened);
            duckedWithClick = music->m_CurrentDuckingValue > 0.5f;
        }
        if (thudAt < 0.0 && OneShot(runner, "Thud"))
        {
            thudAt = Since(opened);
        }
        if (thudAt > 0.0 && Since(opened) > thudAt + 0.6)
        {
            break;
        }
        TestSupport::WaitRealTime(kDelta);
    }
    EXPECT_EQ(trainee.GetFailure(), nullptr);
    ASSERT_GT(clickAt, 0.0) << "no click when the piece was selected";
    ASSERT_GT(thudAt, clickAt) << "no thud when the piece landed";
    EXPECT_TRUE(duckedWithClick);
    EXPECT_FLOAT_EQ(music->m_CurrentDuckingValue, 0.0f) << "the ducking ends with the last effect";
    device.reset();

    const auto samples = TestSupport::WaveOutput::ReadSamples();
    const float ambience = TestSupport::Rms(samples, lessonStart + 0.2, clickAt - 0.1);
    const float click = PeakHighRms(samples, clickAt - 0.02, clickAt + 0.1);
    const float ambienceHigh = PeakHighRms(samples, lessonStart + 0.2, clickAt - 0.1);
    const float thud = TestSupport::Rms(samples, thudAt - 0.02, thudAt + 0.2);
    EXPECT_GT(ambience, 0.005f) << "the ambience plays from the start";
    EXPECT_GT(click, 4.0f * ambienceHigh) << "the click stands out";
    EXPECT_GT(thud, 2.0f * ambience) << "the thud stands out";
}

TEST(LessonSounds, PracticeCompletionChimesAndTheIntroductionPlaysOnItsPanelThenGoesAway)
{
    TrussTrainer::LessonRunner runner(TRUSS_CONTENT_DIR); // no sound device: the clocks alone
    runner.Start();
    Platform::SceneObject* panel = runner.GetScene().FindObject("Introduction");
    ASSERT_NE(panel, nullptr);
    const Platform::VideoPlayer* player = panel->GetComponent<Platform::VideoPlayer>();
    EXPECT_TRUE(player->IsPlaying()) << "the clip starts with the lesson";
    ASSERT_NE(player->GetTexture(), nullptr);
    EXPECT_EQ(player->GetTexture()->m_Width, 640);
    EXPECT_EQ(player->GetTexture()->m_Height, 360);
    EXPECT_GT(player->GetFrame(), 0);

    bool chimed = false;
    TrussTrainer::Trainee trainee(runner.GetScene(), runner.GetHead(),
                                  {"Piece P1", "Slot PS1", "Piece P2", "Slot PS2"});
    constexpr float kDelta = 1.0f / TrussTrainer::LessonRunner::kFramesPerSecond;
    Platform::Quat rotation = runner.GetHead().GetRotation();
    for (int frame = 0; frame < 60 * TrussTrainer::LessonRunner::kFramesPerSecond && !chimed; ++frame)
    {
        const double time = frame * static_cast<double>(kDelta);
        if (!trainee.Pose(time, rotation) || !runner.StepLesson(time, kDelta, rotation))
        {
            break;
        }
        chimed = OneShot(runner, "Chime");
    }
    EXPECT_TRUE(chimed) << "the practice's completion chimes";
    EXPECT_FALSE(panel->IsActiveSelf()) << "the panel goes once the clip has ended";
}
