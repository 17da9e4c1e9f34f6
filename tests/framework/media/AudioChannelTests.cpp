// Channels, loop-following sources, one-shots and clip sets: the volumes they set, and the mix
// they make as OpenAL Soft's wave writer records it.
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/CoreFixture.h"
#include "framework/media/AudioComponents.h"
#include "framework/media/CorvaneAudioSource.h"
#include "support/WaveOutput.h"

using namespace Corvane;
using Platform::AudioSource;

namespace
{

// Makes a mono 16-bit sine of 441 Hz. One second holds 441 whole periods, so a looped one-second
// tone joins its own start without a jump that would disturb the measured level. The default level
// of 0.5 gives a peak of 0.5 x 32767, rounded to 16384.
Platform::AudioData Tone(float seconds, float level = 0.5f)
{
    Platform::AudioData data;
    data.m_Channels = 1;
    data.m_SampleRate = TestSupport::WaveOutput::kSampleRate;
    // The cast drops a fraction of a frame, so a length that does not divide evenly comes out
    // slightly short, never long.
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(data.m_SampleRate));
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / data.m_SampleRate;
        data.m_Samples.push_back(static_cast<std::int16_t>(std::lround(level * 32767.0 * std::sin(phase))));
    }
    return data;
}

} // namespace

// Each test starts with one channel, a one-second tone and a clip that ties the two together.
// Tests change these before making a source when the source must meet the values at start-up, and
// afterwards when the change itself is under test.
class AudioChannelTest : public CoreTests::CoreFixture
{
protected:
    AudioChannelTest()
    {
        Step(); // past the loop manager's first frame
        channel = world.Assets().Create<AudioChannelObject>("Effects");
        sound = world.Assets().Create<Platform::AudioClip>("tone");
        sound->SetData(Tone(1.0f));
        clip = world.Assets().Create<CorvaneAudioClip>("Tone");
        clip->m_AudioClip = sound;
        clip->m_AudioChannel = channel;
    }

    // A placed, loop-following source of `clip` on loop A; started (first frame stepped).
    CorvaneAudioSource* MakeSource(bool playOnAwake = true, bool loop = true)
    {
        // Built inactive so that the clip, the loop and the play setting are in place before
        // activation acts on them.
        Platform::SceneObject* o = MakeInactive("Speaker");
        auto* platformSource = o->AddComponent<AudioSource>();
        platformSource->m_Loop = loop;
        auto* source = o->AddComponent<CorvaneAudioSource>();
        source->m_CorvaneAudioClip = clip;
        source->m_UpdateLoop = loopA;
        source->m_PlayOnAwake = playOnAwake;
        o->SetActive(true);
        Step();
        return source;
    }

    // Steps frames in real time for `seconds` (the wave writer's pace).
    void StepRealTime(double seconds)
    {
        // The count is cut to whole frames: 0.3 s gives 18.
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i)
        {
            Step(1, 1.0f / 60.0f);
            TestSupport::WaitRealTime(1.0 / 60.0);
        }
    }

    AudioChannelObject* channel = nullptr;
    Platform::AudioClip* sound = nullptr;
    CorvaneAudioClip* clip = nullptr;
};

TEST_F(AudioChannelTest, VolumeIsClipTimesChannelLessDuckingAndFollowsEveryChange)
{
    channel->SetVolume(0.5f);
    channel->SetDuckingVolume(0.2f);
    clip->m_Volume = 0.8f;
    CorvaneAudioSource* source = MakeSource();
    // The clip's 0.8 times the channel's 0.5 is 0.4, and ducking of 0.2 takes a fifth of that
    // away: 0.4 x (1 - 0.2) = 0.32. Ducking is a share of the volume, not an amount subtracted
    // from it.
    EXPECT_FLOAT_EQ(source->GetAudioSource()->m_Volume, 0.32f);
    channel->SetDuckingVolume(1.0f);
    // Full ducking silences the source whatever the other two factors are; with none, the plain
    // product of 0.4 returns. Both changes arrive without a frame.
    EXPECT_FLOAT_EQ(source->GetAudioSource()->m_Volume, 0.0f);
    channel->SetDuckingVolume(0.0f);
    EXPECT_FLOAT_EQ(source->GetAudioSource()->m_Volume, 0.4f);
}

TEST_F(AudioChannelTest, ASpecificChannelGivesItsVolumeAloneAfterItsNextUpdate)
{
    // Left at its initial volume, which the last check shows to be 1.
    auto* music = world.Assets().Create<AudioChannelObject>("Music");
    channel->SetVolume(0.5f);
    Platform::SceneObject* o = MakeInactive("Speaker");
    o->AddComponent<AudioSource>();
    auto* source = o->AddComponent<CorvaneAudioSource>();
    source->m_CorvaneAudioClip = clip;
    source->m_UpdateLoop = loopA;
    source->m_PlayOnAwake = true;
    source->m_UseSpecificAudioChannel = true;
    // The source subscribes to this channel in place of the clip's own, but the starting volume
    // still comes from the clip's.
    source->m_SpecificAudioChannel = music;
    o->SetActive(true);
    Step();
    EXPECT_FLOAT_EQ(source->GetAudioSource()->m_Volume, 0.5f); // Play: the clip's channel
    channel->SetVolume(0.1f);                                  // not listened to
    EXPECT_FLOAT_EQ(source->GetAudioSource()->m_Volume, 0.5f);
    music->SetDuckingVolume(0.9f); // no ducking in this form
    // The update makes the source take Music's volume of 1 as it is. With ducking applied it would
    // be 0.1.
    EXPECT_FLOAT_EQ(source->GetAudioSource()->m_Volume, 1.0f);
}

TEST_F(AudioChannelTest, LoopPauseResumeAndTimeModifierDriveTheSource)
{
    // Three is above the limit that the change handler applies, so the two ways of setting the
    // pitch give different results below.
    LoopManager::SetTimeModifier(loopA, 3.0f);
    Platform::SceneObject* o = MakeInactive("Speaker");
    o->AddComponent<AudioSource>();
    auto* source = o->AddComponent<CorvaneAudioSource>();
    source->m_CorvaneAudioClip = clip;
    source->m_UpdateLoop = loopA;
    source->m_ApplyTimeScale = true;
    o->SetActive(true);
    LoopManager::PauseLoop(loopA); // before set-up: nothing bound yet
    Step();
    AudioSource* platformSource = source->GetAudioSource();
    // The modifier was set before the source existed, so this value was read during set-up and did
    // not come through a change report.
    EXPECT_FLOAT_EQ(platformSource->m_Pitch, 3.0f); // set-up takes the modifier unclamped
    LoopManager::SetTimeModifier(loopA, 3.0f);
    // The same modifier, now delivered as a change, is held to 2.
    EXPECT_FLOAT_EQ(platformSource->m_Pitch, 2.0f);
    LoopManager::PauseLoop(loopA); // not playing yet: no pause
    // The source ignores a pause of its loop unless it is playing; otherwise a later resume could
    // start a sound that nobody had asked for.
    EXPECT_FALSE(source->IsPaused());
    source->Play();
    LoopManager::PauseLoop(loopA);
    // Two states must agree: the flag kept by the loop-following source and the real pause of the
    // platform source beneath it.
    EXPECT_TRUE(source->IsPaused());
    EXPECT_TRUE(platformSource->IsPaused());
    LoopManager::ResumeLoop(loopA);
    EXPECT_FALSE(source->IsPaused());
    EXPECT_TRUE(platformSource->IsPlaying());
}

TEST_F(AudioChannelTest, DestroyedSourceTakesItsListenersOffTheChannelAndTheLoop)
{
    CorvaneAudioSource* source = MakeSource();
    // One source adds one listener to its channel and one to the loop's pause event.
    EXPECT_EQ(channel->m_OnChannelUpdated.GetListenerCount(), 1u);
    EXPECT_EQ(Record(0).m_OnLoopPausedEvents.GetListenerCount(), 1u);
    world.Destroy(&source->GetObject());
    Step();
    // The channel and the loop outlive the source. A listener left on any of these four events
    // would be called for a component that no longer exists.
    EXPECT_EQ(channel->m_OnChannelUpdated.GetListenerCount(), 0u);
    EXPECT_EQ(Record(0).m_OnLoopPausedEvents.GetListenerCount(), 0u);
    EXPECT_EQ(Record(0).m_OnLoopResumedEvents.GetListenerCount(), 0u);
    EXPECT_EQ(Record(0).m_OnTimeModifierSetEvents.GetListenerCount(), 0u);
}

TEST_F(AudioChannelTest, LoadingAChannelResetsItsCurrentValuesToTheDefaults)
{
    // Defaults and current values are four different numbers, so a mix-up between volume and
    // ducking would show.
    channel->m_DefaultVolume = 0.7f;
    channel->m_DefaultDuckingValue = 0.1f;
    channel->SetVolume(0.2f);
    channel->SetDuckingVolume(0.9f);
    // Called by hand here to repeat what a load does: the defaults overwrite whatever was set at
    // run time.
    channel->OnLoaded();
    EXPECT_FLOAT_EQ(channel->m_CurrentVolume, 0.7f);
    EXPECT_FLOAT_EQ(channel->m_CurrentDuckingValue, 0.1f);
}

TEST_F(AudioChannelTest, AClipWithoutAChannelIsRefusedWithAnError)
{
    // Cleared before the source is made, so that play on awake is what meets the clip without a
    // channel.
    clip->m_AudioChannel = nullptr;
    CorvaneAudioSource* source = MakeSource();
    EXPECT_FALSE(source->IsPlayingRequested());
    EXPECT_TRUE(log.Contains("<CorvaneAudioSource> the clip \"Tone\" has no audio channel; nothing plays"));
    // Asking the clip itself for its volume throws, whereas the source reports the same lack in
    // the log and carries on without playing.
    EXPECT_THROW(clip->GetCurrentVolume(), std::logic_error);
}

TEST_F(AudioChannelTest, OneShotGoesAwayOnTheFirstFrameAfterItsSoundEnds)
{
    // A tenth of a second is short enough for the frames below to stop just before the end and
    // then step just past it.
    sound->SetData(Tone(0.1f));
    auto* helper = world.Assets().Create<AudioHelper>("AudioHelper");
    auto* route = world.Assets().Create<Platform::AudioMixerGroup>("Effects route");
    helper->m_DefaultAudioMixer = route;
    helper->PlayAudio(clip);
    // The helper names the object it makes after the clip, which is how the test finds it.
    Platform::SceneObject* object = scene->FindObject("Tone");
    ASSERT_NE(object, nullptr);
    // The reference turns false when the object is destroyed, so it can still be asked after the
    // raw pointer has become useless.
    Platform::Ref<Platform::SceneObject> held = object;
    auto* player = object->GetComponent<CorvaneAudioSource>();
    EXPECT_TRUE(player->IsOneShot());
    Step(1, 0.05f); // first frame: plays
    EXPECT_TRUE(player->GetAudioSource()->IsPlaying());
    // The clip names no mixer group of its own in this test, and the helper's default is used.
    EXPECT_EQ(player->GetAudioSource()->m_OutputAudioMixerGroup.Get(), route);
    Step(1, 0.04f); // 0.09 s
    EXPECT_TRUE(held);
    Step(1, 0.04f); // 0.13 s: the clock passed the end, the one-shot sees it stopped
    EXPECT_FALSE(held);
    // The object's removal also takes its volume listener off the channel.
    EXPECT_EQ(channel->m_OnChannelUpdated.GetListenerCount(), 0u);
}

TEST_F(AudioChannelTest, OneShotThatNeverStartsStays)
{
    auto* noData = world.Assets().Create<Platform::AudioClip>("empty"); // length 0: never plays
    clip->m_AudioClip = noData;
    auto* helper = world.Assets().Create<AudioHelper>("AudioHelper");
    helper->PlayAudio(clip);
    Platform::Ref<Platform::SceneObject> held = scene->FindObject("Tone");
    // A one-shot removes itself after a sound that has played and stopped. This one has not begun,
    // so ten frames of not playing do not count as an end.
    Step(10);
    EXPECT_TRUE(held);
}

TEST_F(AudioChannelTest, ClipSetNeverRepeatsAnEntryTwiceInARowAndOneEntryAlwaysPlays)
{
    auto* set = world.Assets().Create<CorvaneAudioClipSet>("Steps");
    for (int i = 0; i < 3; ++i)
    {
        auto* entry = world.Assets().Create<Platform::AudioClip>("step" + std::to_string(i));
        // The volumes are 0.1, 0.2 and 0.3, so the volume found on the source tells which entry
        // was applied.
        set->m_AudioClips.push_back({entry, 1.0f, 0.1f * static_cast<float>(i + 1)});
    }
    Platform::SceneObject* o = Make("Feet");
    auto* platformSource = o->AddComponent<AudioSource>();
    auto* listener = o->AddComponent<AnimationAudioEventListener>();
    listener->m_AudioSource = platformSource;
    // Minus one means that nothing has been played yet, so the first pick may be any entry.
    EXPECT_EQ(listener->GetPreviousIndex(), -1);
    int previous = -1;
    for (int i = 0; i < 50; ++i)
    {
        listener->PlayAudio(set);
        // After the call, GetPreviousIndex gives the entry just played; it is compared with the
        // one from the round before. Fifty rounds give a repeat plenty of chances to appear.
        EXPECT_NE(listener->GetPreviousIndex(), previous);
        previous = listener->GetPreviousIndex();
        const auto& entry = set->m_AudioClips[static_cast<std::size_t>(previous)];
        EXPECT_EQ(platformSource->m_Clip.Get(), entry.m_AudioClip.Get());
        EXPECT_FLOAT_EQ(platformSource->m_Volume, entry.m_Volume);
    }
    // With one entry the rule against repeats has to give way, or there would be nothing left to
    // choose. The remembered index may also lie beyond the shortened set, and the pick must still
    // be 0.
    set->m_AudioClips.resize(1);
    for (int i = 0; i < 3; ++i)
    {
        listener->PlayAudio(set);
        EXPECT_EQ(listener->GetPreviousIndex(), 0);
    }
    set->m_AudioClips.clear();
    // An empty set is reported in the log and no entry is looked up.
    listener->PlayAudio(set);
    EXPECT_TRUE(log.Contains("<AnimationAudioEventListener> the clip set is empty; nothing plays"));
}

TEST_F(AudioChannelTest, TimelineSourceAndOnEnableEventReportTheChannelVolume)
{
    Platform::SceneObject* o = MakeInactive("Timeline");
    auto* platformSource = o->AddComponent<AudioSource>();
    auto* timeline = o->AddComponent<TimelineAudioSource>();
    timeline->m_AudioChannel = channel;
    auto* report = o->AddComponent<AudioChannelOnEnableEvent>();
    report->m_AudioChannel = channel;
    // Minus one is not a volume the channel holds here, so it would show that the hook had not
    // run.
    float reported = -1.0f;
    auto record = [&](float v) { reported = v; };
    report->m_OnEnable.AddListener(Events::FloatEvent::Handler::Functor(&record));
    // Writing the field directly sends no update, so the timeline source keeps its own volume
    // until the ducking call below.
    channel->m_CurrentVolume = 0.6f;
    o->SetActive(true);
    EXPECT_FLOAT_EQ(reported, 0.6f);
    EXPECT_FLOAT_EQ(platformSource->m_Volume, 1.0f); // on updates only
    channel->SetDuckingVolume(0.5f);                 // the volume alone, no ducking
    // The ducking change sends the update, and the source takes the 0.6 as it stands; with ducking
    // it would be 0.3.
    EXPECT_FLOAT_EQ(platformSource->m_Volume, 0.6f);
}

// --- The mix, measured ----------------------------------------------------------------------

TEST_F(AudioChannelTest, MixHalfChannelVolumeHalvesAmplitudeDuckingLowersItAndAPausedLoopSilences)
{
    // The device is opened before the source is made, so the recording covers the sound from its
    // start.
    auto device = TestSupport::WaveOutput::Open();
    // The marks are counted from here, which makes them usable as positions in the recording.
    const auto opened = std::chrono::steady_clock::now();
    const auto since = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); };
    // The wall-clock time of each change, so that the windows measured sit inside each stretch
    // however slowly the frames ran.
    std::vector<double> marks;
    CorvaneAudioSource* source = MakeSource();
    marks.push_back(since());
    StepRealTime(0.3); // full volume
    channel->SetVolume(0.5f);
    marks.push_back(since());
    StepRealTime(0.3); // half
    channel->SetDuckingVolume(0.4f);
    marks.push_back(since());
    StepRealTime(0.3); // half, ducked by 0.4
    LoopManager::PauseLoop(loopA);
    marks.push_back(since());
    StepRealTime(0.3); // paused with its loop
    // Five marks bound the four stretches: stretch i runs from mark i to mark i + 1.
    marks.push_back(since());
    EXPECT_TRUE(source->GetAudioSource()->IsPaused());
    // The device is closed before the recording is read back.
    device.reset();
    const auto samples = TestSupport::WaveOutput::ReadSamples();
    // Each stretch less its first 80 ms (the output's latency) and its last 20 ms.
    const auto stretch = [&](std::size_t i)
    { return TestSupport::Rms(samples, marks[i] + 0.08, marks[i + 1] - 0.02); };
    const float full = stretch(0);
    const float half = stretch(1);
    const float ducked = stretch(2);
    const float paused = stretch(3);
    // The next check divides by this value, so a silent recording has to stop the test here.
    ASSERT_GT(full, 0.1f);
    // Comparing stretches with each other cancels any fixed gain of the output, which an absolute
    // level would not.
    EXPECT_NEAR(half / full, 0.5f, 0.03f);
    // Measured against the half-volume stretch, ducking by 0.4 leaves 1 - 0.4 = 0.6.
    EXPECT_NEAR(ducked / half, 0.6f, 0.03f);
    // Silence is checked against a small absolute level, since next to nothing should be left to
    // compare.
    EXPECT_LT(paused, 0.002f);
}
