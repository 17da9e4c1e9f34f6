// The video player: pictures decoded at the times of the player's own clock, the end
// notification, looping, seeking and bad files. The test clip shows picture i as a flat grey of
// level 20 + 25 i, four pictures a second, for two seconds.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/video/VideoPlayer.h"
#include "support/Fixture.h"

using namespace Platform;

class VideoPlayerTest : public TestSupport::WorldFixture
{
protected:
    VideoPlayerTest()
    {
        VideoPlayer::SetContentFolder(TRUSS_TEST_DATA_DIR);
        clip = world.Assets().Create<VideoClip>("frames");
        clip->m_File = "frames.webm";
        SceneObject* o = MakeInactive("Screen");
        player = o->AddComponent<VideoPlayer>();
        player->m_Clip = clip;
        player->m_RenderMode = VideoRenderMode::APIOnly;
        player->m_LoopPointReached.AddListener(EventHook<VideoPlayer*>::Handler::Functor(&countEnds));
    }

    // The grey level of the picture in the texture (its centre), and which picture that is.
    int ShownPicture() const
    {
        const Texture* texture = player->GetTexture();
        if (!texture)
        {
            return -1;
        }
        const float level = texture->GetPixel(texture->m_Width / 2, texture->m_Height / 2).r * 255.0f;
        return static_cast<int>(std::lround((level - 20.0f) / 25.0f));
    }

    VideoClip* clip = nullptr;
    VideoPlayer* player = nullptr;
    int ends = 0;
    std::function<void(VideoPlayer*)> countEnds = [this](VideoPlayer*) { ++ends; };
};

TEST_F(VideoPlayerTest, PicturesFollowTheFrameClockAndTheEndIsReportedOnce)
{
    player->GetObject().SetActive(true);
    Step(1, 0.05f); // first frame: plays on awake, shows picture 0
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->GetLength(), 2.0, 0.01);
    EXPECT_EQ(player->GetTexture()->m_Width, 64);
    EXPECT_EQ(ShownPicture(), 0);
    for (int frame = 2; frame <= 45; ++frame) // 0.05 s each, to 2.25 s
    {
        Step(1, 0.05f);
        const double time = std::min(0.05 * frame, 2.0);
        const int expected = std::min(static_cast<int>(std::floor(time * 4.0 + 1e-6)), 7);
        ASSERT_EQ(player->GetFrame(), expected) << "at " << time << " s";
        ASSERT_EQ(ShownPicture(), expected) << "at " << time << " s";
    }
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(ShownPicture(), 7); // the last picture stays
}

TEST_F(VideoPlayerTest, SpeedPauseSeekAndLoop)
{
    player->m_PlaybackSpeed = 2.0f;
    player->GetObject().SetActive(true);
    Step(2, 0.1f); // 0.4 s at double speed (the first frame plays, then its clock runs)
    EXPECT_EQ(ShownPicture(), 1);
    player->Pause();
    Step(5, 0.1f);
    EXPECT_NEAR(player->GetTime(), 0.4, 1e-6);
    player->SetTime(1.6); // ahead
    player->Play();
    EXPECT_EQ(ShownPicture(), 6);
    player->SetTime(0.3); // back: the decoder seeks
    EXPECT_EQ(ShownPicture(), 1);
    player->m_IsLooping = true;
    player->m_PlaybackSpeed = 1.0f;
    player->SetTime(1.9);
    Step(1, 0.2f); // 2.1 s: wraps to 0.1 s
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->GetTime(), 0.1, 1e-6);
    EXPECT_EQ(ShownPicture(), 0);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetTime(), 0.0);
}

TEST_F(VideoPlayerTest, MaterialOverridePutsThePictureOnTheRenderer)
{
    // Without a renderer the picture has nowhere to go; it is still decoded.
    player->m_RenderMode = VideoRenderMode::MaterialOverride;
    player->GetObject().SetActive(true);
    Step(1, 0.05f);
    EXPECT_TRUE(log.Contains("<VideoPlayer> no renderer to show the picture on"));
    EXPECT_EQ(ShownPicture(), 0);
}

TEST_F(VideoPlayerTest, AnUnreadableFileIsLoggedOnceAndNothingPlays)
{
    clip->m_File = "trainee.headtrack"; // a file, but no video
    player->GetObject().SetActive(true);
    Step(1);
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsPrepared());
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("<VideoPlayer> "), std::string::npos);
    EXPECT_NE(errors[0].find("trainee.headtrack: cannot"), std::string::npos) << errors[0];
}

TEST_F(VideoPlayerTest, DirectAudioMuteIsRecordedPerTrack)
{
    player->SetDirectAudioMute(0, true);
    player->SetDirectAudioMute(3, true);
    player->SetDirectAudioMute(3, false);
    EXPECT_TRUE(player->GetDirectAudioMute(0));
    EXPECT_FALSE(player->GetDirectAudioMute(3));
    EXPECT_FALSE(player->GetDirectAudioMute(200));
}
