// CorvaneVideo following its loop, its start and end hooks, and the server asset records.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/CoreFixture.h"
#include "framework/media/CorvaneVideo.h"

using namespace Corvane;

// Builds a screen whose video follows loop A and counts its start and end hooks. The player does
// not start by itself, so each test decides when playing begins.
class CorvaneVideoTest : public CoreTests::CoreFixture
{
protected:
    CorvaneVideoTest()
    {
        Step(); // past the loop manager's first frame
        // The clip carries a bare file name, which is looked up in this folder.
        Platform::VideoPlayer::SetContentFolder(TRUSS_TEST_DATA_DIR);
        clip = world.Assets().Create<Platform::VideoClip>("frames");
        clip->m_File = "frames.webm";
        Platform::SceneObject* o = MakeInactive("Screen");
        player = o->AddComponent<Platform::VideoPlayer>();
        player->m_Clip = clip;
        player->m_PlayOnAwake = false;
        player->m_RenderMode = Platform::VideoRenderMode::APIOnly;
        video = o->AddComponent<CorvaneVideo>();
        video->m_VideoPlayer = player;
        video->m_TickLoop = loopA;
        video->m_UpdateLoop = loopA;
        // The handlers are given the addresses of the two members below, which last as long as the
        // test.
        video->m_OnVideoStartedEvent.AddListener(Events::VoidEvent::Handler::Functor(&countStart));
        video->m_OnVideoEndedEvent.AddListener(Events::VoidEvent::Handler::Functor(&countEnd));
        o->SetActive(true);
        Step(); // first frame: the notifications are subscribed
    }

    Platform::VideoClip* clip = nullptr;
    Platform::VideoPlayer* player = nullptr;
    CorvaneVideo* video = nullptr;
    int starts = 0;
    int ends = 0;
    // A plain count is enough, because the tests ask how often a hook ran and not in what order.
    std::function<void()> countStart = [this] { ++starts; };
    std::function<void()> countEnd = [this] { ++ends; };
};

TEST_F(CorvaneVideoTest, LoopPauseAndResumeSetTheSpeedWhileItPlays)
{
    LoopManager::PauseLoop(loopA); // stopped: nothing changes
    // The loop's pause touches the speed only while the video plays, so the stopped player keeps
    // 1.
    EXPECT_FLOAT_EQ(player->m_PlaybackSpeed, 1.0f);
    LoopManager::ResumeLoop(loopA);
    video->StartVideo();
    EXPECT_EQ(starts, 1);
    // Starting the video unmutes its first audio track, and StopVideo mutes it again further down.
    EXPECT_FALSE(player->GetDirectAudioMute(0));
    LoopManager::PauseLoop(loopA);
    EXPECT_FLOAT_EQ(player->m_PlaybackSpeed, 0.0f);
    const double held = player->GetTime();
    Step(5);
    // An exact comparison is right here: at zero speed the five frames must not move the time at
    // all.
    EXPECT_DOUBLE_EQ(player->GetTime(), held);
    // The modifier is set while the loop is still paused; the resume that follows then gives the
    // player a speed of 1.
    LoopManager::SetTimeModifier(loopA, 1.0f);
    LoopManager::ResumeLoop(loopA);
    EXPECT_FLOAT_EQ(player->m_PlaybackSpeed, 1.0f);
    LoopManager::SetTimeModifier(loopA, 0.25f);
    EXPECT_FLOAT_EQ(player->m_PlaybackSpeed, 0.25f);
    video->StopVideo();
    EXPECT_TRUE(player->GetDirectAudioMute(0));
    LoopManager::SetTimeModifier(loopA, 2.0f); // stopped: dropped
    // The speed keeps the 0.25 it had when the video stopped, since a change that arrives
    // afterwards is not stored for the next start.
    EXPECT_FLOAT_EQ(player->m_PlaybackSpeed, 0.25f);
    // Stopping by hand is not an end, so the ended hook has not run.
    EXPECT_EQ(ends, 0);
}

TEST_F(CorvaneVideoTest, SkipToEndFiresTheEndedEventOnce)
{
    video->StartVideo();
    Step(2);
    video->SkipToEnd();
    // The end is reported by the frame after the skip. The ten frames that follow would expose a
    // second report.
    Step(1);
    EXPECT_EQ(ends, 1);
    Step(10);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(CorvaneVideoTest, ServerRecordsHandOutOnlyTheirOwnKindAndThePlayerIsSetUpFromTheFields)
{
    auto* sound = world.Assets().Create<Platform::AudioClip>("voice");
    auto* videoRecord = world.Assets().Create<ServerVideoAsset>("intro");
    auto* audioRecord = world.Assets().Create<ServerAudioAsset>("voice record");
    EXPECT_EQ(videoRecord->GetVideo(), nullptr); // empty
    EXPECT_EQ((std::vector<std::string>{"Y:", "Z:", "C:"}), videoRecord->m_DrivesToLookIn);
    EXPECT_TRUE(videoRecord->m_AllowEdit);
    // Each record first gets the other's kind of asset. The getter must answer null then, not hand
    // out an object of the wrong type.
    videoRecord->m_AssetObject = sound;
    audioRecord->m_AssetObject = clip;
    EXPECT_EQ(videoRecord->GetVideo(), nullptr);
    EXPECT_EQ(audioRecord->GetAudio(), nullptr);
    videoRecord->m_AssetObject = clip;
    audioRecord->m_AssetObject = sound;
    EXPECT_EQ(videoRecord->GetVideo(), clip);
    EXPECT_EQ(audioRecord->GetAudio(), sound);

    Platform::SceneObject* o = MakeInactive("Server screen");
    // No VideoPlayer is added by the test. The component makes its own on activation and copies
    // its fields to it, so the fields must be set before the object is switched on.
    auto* server = o->AddComponent<ServerVideoPlayer>();
    server->m_ServerVideo = videoRecord;
    server->m_Loop = true;
    server->m_PlaybackSpeed = 0.5f;
    server->m_RenderMode = Platform::VideoRenderMode::APIOnly;
    server->m_MaterialProperty = "_BaseMap";
    o->SetActive(true);
    // Read without a frame in between, so the player was made during activation.
    Platform::VideoPlayer* made = server->m_VideoPlayerToControl.Get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, o->GetComponent<Platform::VideoPlayer>());
    EXPECT_EQ(made->m_Clip.Get(), clip);
    EXPECT_TRUE(made->m_IsLooping);
    EXPECT_FLOAT_EQ(made->m_PlaybackSpeed, 0.5f);
    EXPECT_EQ(made->m_TargetMaterialProperty, "_BaseMap");
    // The test sets neither the aspect ratio nor the audio output; both values come from the
    // component's own defaults.
    EXPECT_EQ(made->m_AspectRatio, Platform::VideoAspectRatio::FitHorizontally);
    EXPECT_EQ(made->m_AudioOutputMode, Platform::VideoAudioOutputMode::Direct);
    Step(2);
    EXPECT_TRUE(made->IsPlaying()); // play on awake
}
