// The engine-layer pieces the utility library stands on, tested where their behaviour goes
// beyond what the library's own tests reach.

#include <string>

#include <gtest/gtest.h>

#include "framework/ui/AssetText.h"
#include "platform/anim/Animator.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Utf16.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

class PlatformPiecesTest : public TestSupport::WorldFixture
{
};

// The five units are a, the accented e, the high and low halves of the emoji, and z, so a cut
// after 3 falls inside the pair and a cut after 4 does not.
TEST(Utf16, RoundTripsAndCutsBeforeASplitPair)
{
    const std::string text = "a\xc3\xa9\xf0\x9f\x98\x80z"; // a, e acute, an emoji (two units), z
    const std::u16string units = ToUtf16(text);
    EXPECT_EQ(units.size(), 5u);
    EXPECT_EQ(ToUtf8(units), text);
    EXPECT_EQ(ToUtf8(Utf16Prefix(units, 3)), "a\xc3\xa9"); // would split the pair
    EXPECT_EQ(ToUtf8(Utf16Prefix(units, 4)), "a\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(ToUtf8(Utf16Prefix(units, 99)), text);
    EXPECT_EQ(ToUtf8(std::u16string_view(units).substr(3)), "z"); // a lone low half is dropped
    // EXPECT_THROW would check only the exception's type; catching it by hand lets the message be
    // compared too.
    try
    {
        ToUtf16("ok\xc3");
        FAIL() << "truncated UTF-8 was accepted";
    }
    catch (const std::invalid_argument& e)
    {
        // The offset is zero-based and points at the lead byte whose continuation is missing, not
        // at the end of the text.
        EXPECT_STREQ(e.what(), "text is not valid UTF-8 at byte 2");
    }
}

TEST_F(PlatformPiecesTest, OrthographicRaysAreParallelAndScreenSizesStayPositive)
{
    // Each dimension is raised to at least 1 separately, which also keeps a width-to-height ratio
    // from dividing by zero.
    Screen::SetSize(0, -5);
    EXPECT_EQ(Screen::GetWidth(), 1);
    EXPECT_EQ(Screen::GetHeight(), 1);
    Screen::SetSize(200, 100);
    auto* camera = MakeMainCamera({0.0f, 0.0f, -10.0f})->GetComponent<Camera>();
    camera->m_Orthographic = true;
    camera->m_OrthographicSize = 5.0f;
    // The point is the far corner of the 200 x 100 screen, where a perspective ray would lean
    // outward; here only the origin shifts and the direction stays forward.
    const Ray corner = ScreenPointToRay(*camera, {200.0f, 100.0f, 0.0f});
    EXPECT_NEAR(corner.origin.x, 10.0f, 1e-4f); // half height 5 times aspect 2
    EXPECT_NEAR(corner.origin.y, 5.0f, 1e-4f);
    // The ray starts on the near plane, not at the camera's own position.
    EXPECT_NEAR(corner.origin.z, -10.0f + camera->m_NearClip, 1e-4f);
    EXPECT_EQ(corner.direction, kForward);
    // The size is set through static calls, not on an object this test owns, so a normal size is
    // put back for whatever runs next.
    Screen::SetSize(1920, 1080);
}

TEST_F(PlatformPiecesTest, OverrideControllersLoadOverAStateMachineOnly)
{
    // Assets refer to each other by id: "over" wraps "machine" and swaps its only clip, walk, for
    // idle, so the clip list read back holds idle alone.
    TestSupport::LoadAssetsText(world, R"({"assets": [
        {"id": "walk", "type": "AnimationClip"}, {"id": "idle", "type": "AnimationClip"},
        {"id": "machine", "type": "AnimatorController", "fields": {"m_Clips": ["walk"]}},
        {"id": "over", "type": "AnimatorOverrideController", "fields": {"m_Controller": "machine",
            "m_Overrides": [{"m_OriginalClip": "walk", "m_OverrideClip": "idle"}]}}]})");
    auto& over = world.Assets().Get<AnimatorOverrideController>("over");
    EXPECT_EQ(over.GetAnimationClips(),
              (std::vector<AnimationClip*>{world.Assets().Find<AnimationClip>("idle")}));
    // An override of an override would hide which clips are the originals.
    const std::string error = TestSupport::AssetLoadError(world, R"({"assets": [
        {"id": "twice", "type": "AnimatorOverrideController", "fields": {"m_Controller": "over"}}]})");
    EXPECT_NE(error.find("m_Controller must be a state machine"), std::string::npos) << error;
    EXPECT_NE(error.find("test.assets.json"), std::string::npos) << error;
    // Pairs for clips the state machine lacks are ignored.
    over.ApplyOverrides(
        {{world.Assets().Find<AnimationClip>("idle"), world.Assets().Find<AnimationClip>("walk")}});
    EXPECT_EQ(over.m_Overrides.size(), 1u);
}

TEST_F(PlatformPiecesTest, LoopingAudioWrapsAndDisablingStops)
{
    auto* clip = world.Assets().Create<AudioClip>("loop");
    clip->m_Length = 0.1f;
    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->IsPlaying()); // no clip
    source->m_Clip = clip;
    source->m_Loop = true;
    // Pitch scales how fast the clip advances: a step of 0.04 moves it by 0.08.
    source->m_Pitch = 2.0f;
    source->Play();
    Step(1, 0.04f);
    EXPECT_NEAR(source->GetTime(), 0.08f, 1e-5f);
    Step(1, 0.04f);
    EXPECT_TRUE(source->IsPlaying());
    // The second step reaches 0.16, past the length of 0.1, and looping carries the remainder over
    // as 0.06.
    EXPECT_NEAR(source->GetTime(), 0.06f, 1e-5f);
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());

    MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    block.SetFloat("_Glow", 2.0f);
    EXPECT_EQ(block.GetFloat("_Glow"), 2.0f);
    // A property that was never set returns the fallback passed in.
    EXPECT_EQ(block.GetFloat("_Other", -1.0f), -1.0f);
}

} // namespace
