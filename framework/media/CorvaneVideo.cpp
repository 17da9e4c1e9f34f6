/*
 * Wraps the platform video player for hooks and scene components. CorvaneVideo controls an
 * assigned player and forwards its started and loop point events to its own hooks.
 * ServerVideoPlayer instead adds a player to its object and copies its authored settings into it,
 * taking the clip from a ServerVideoAsset. The server assets hold one general asset reference and
 * hand it out as audio or video, or as null when it is of another type.
 */
#include "framework/media/CorvaneVideo.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Corvane
{

// --- CorvaneVideo -----------------------------------------------------------------------------

void CorvaneVideo::RuntimeStart()
{
    // Listeners are attached only here, so m_VideoPlayer has to be assigned by now for the two
    // hooks to fire.
    if (Platform::VideoPlayer* player = m_VideoPlayer.Get())
    {
        player->m_Started.AddListener<&CorvaneVideo::OnVideoStarted>(this);
        player->m_LoopPointReached.AddListener<&CorvaneVideo::OnVideoEnded>(this);
    }
}

void CorvaneVideo::StartVideo()
{
    if (Platform::VideoPlayer* player = m_VideoPlayer.Get())
    {
        player->Play();
        // Undoes the mute that StopVideo leaves behind. Only audio track 0 is touched, so other
        // tracks keep their own mute setting.
        player->SetDirectAudioMute(0, false);
    }
}

void CorvaneVideo::StopVideo()
{
    if (Platform::VideoPlayer* player = m_VideoPlayer.Get())
    {
        player->Stop();
        // The track stays muted until StartVideo is called, even if the player is started again by
        // other means.
        player->SetDirectAudioMute(0, true);
    }
}

void CorvaneVideo::SkipToEnd()
{
    if (Platform::VideoPlayer* player = m_VideoPlayer.Get())
    {
        // Moves to just short of the end, 9.9999 for a length of 10, and leaves the player to
        // reach the end itself. No hook is invoked here; the ended hook still comes from the
        // player's loop point event.
        player->SetTime(player->GetLength() - 0.0001);
    }
}

void CorvaneVideo::UpdateSpeed(float speed)
{
    Platform::VideoPlayer* player = m_VideoPlayer.Get();
    // A speed given while nothing plays is dropped, not kept for the next start.
    if (player && player->IsPlaying())
    {
        player->m_PlaybackSpeed = speed;
    }
}

void CorvaneVideo::OnVideoStarted(Platform::VideoPlayer* /*source*/)
{
    m_OnVideoStartedEvent.Invoke();
}

// Called for the player's loop point event, so the ended hook follows the end of the video being
// reached, not a call to StopVideo.
void CorvaneVideo::OnVideoEnded(Platform::VideoPlayer* /*source*/)
{
    m_OnVideoEndedEvent.Invoke();
}

// --- Server assets ----------------------------------------------------------------------------

ServerAsset::~ServerAsset() = default;

Platform::AudioClip* ServerAudioAsset::GetAudio() const
{
    // The cast gives null both for an empty reference and for an asset that is not an audio clip,
    // so callers have to test the result.
    return dynamic_cast<Platform::AudioClip*>(m_AssetObject.Get());
}

Platform::VideoClip* ServerVideoAsset::GetVideo() const
{
    // Null under the same conditions as GetAudio, here for anything that is not a video clip.
    return dynamic_cast<Platform::VideoClip*>(m_AssetObject.Get());
}

void ServerVideoPlayer::OnCreate()
{
    // The player is added here, so the object needs none of its own beforehand.
    auto* player = GetObject().AddComponent<Platform::VideoPlayer>();
    m_VideoPlayerToControl = player;
    // The settings are copied once. Changing the fields of this component afterwards does not
    // reach the player; later changes have to go through m_VideoPlayerToControl.
    player->m_PlayOnAwake = m_PlayOnAwake;
    player->m_WaitForFirstFrame = m_WaitForFirstFrame;
    player->m_IsLooping = m_Loop;
    player->m_SkipOnDrop = m_SkipOnDrop;
    player->m_PlaybackSpeed = m_PlaybackSpeed;
    player->m_RenderMode = m_RenderMode;
    player->m_TargetCamera = m_Camera;
    player->m_TargetCameraAlpha = m_Alpha;
    player->m_AspectRatio = m_VideoAspectRatio;
    player->m_TargetTexture = m_TargetTexture;
    player->m_TargetMaterialRenderer = m_Renderer;
    player->m_TargetMaterialProperty = m_MaterialProperty;
    player->m_AudioOutputMode = m_AudioOutputMode;
    // Without a server video, or with one whose asset is not a video clip, the player is left with
    // no clip.
    player->m_Clip = m_ServerVideo ? m_ServerVideo->GetVideo() : nullptr;
}

// --- Descriptions -----------------------------------------------------------------------------

void CorvaneVideo::Describe(Platform::TypeRegistry& registry)
{
    // The two listener methods are not listed as operations, since RuntimeStart attaches them in
    // code.
    auto type = registry.Component<CorvaneVideo>("Corvane::CorvaneVideo").Base<PauseableComponent>();
    REFLECT_FIELD(type, m_VideoPlayer);
    REFLECT_FIELD(type, m_OnVideoEndedEvent);
    REFLECT_FIELD(type, m_OnVideoStartedEvent);
    REFLECT_OPERATION(type, StartVideo);
    REFLECT_OPERATION(type, StopVideo);
    REFLECT_OPERATION(type, SkipToEnd);
    REFLECT_OPERATION(type, UpdateSpeed);
}

void VideoImportTargetSettings::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<VideoImportTargetSettings>("Corvane::VideoImportTargetSettings");
    REFLECT_FIELD(type, m_Dimensions);
    REFLECT_FIELD(type, m_AspectRatio);
    REFLECT_FIELD(type, m_BitrateMode);
    REFLECT_FIELD(type, m_VideoCodec);
    REFLECT_FIELD(type, m_CustomHeight);
    REFLECT_FIELD(type, m_CustomWidth);
    REFLECT_FIELD(type, m_AllowTranscoding);
    REFLECT_FIELD(type, m_VideoResizeMode);
    REFLECT_FIELD(type, m_VideoSpatialQuality);
    REFLECT_FIELD(type, m_OverrideDefaultSettings);
}

void VideoImportSettings::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<VideoImportSettings>("Corvane::VideoImportSettings");
    REFLECT_FIELD(type, m_SRGB);
    REFLECT_FIELD(type, m_DeinterlaceMode);
    REFLECT_FIELD(type, m_FlipHorizontally);
    REFLECT_FIELD(type, m_FlipVertically);
    REFLECT_FIELD(type, m_ImportAudio);
    REFLECT_FIELD(type, m_ExpandImportSettings);
    REFLECT_FIELD(type, m_DefaultSettings);
    REFLECT_FIELD(type, m_StandaloneSettings);
    REFLECT_FIELD(type, m_IOSSettings);
    REFLECT_FIELD(type, m_AndroidSettings);
}

void ServerAsset::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<ServerAsset>("Corvane::ServerAsset").Base<Platform::DataAsset>();
    // Registered on the common base, so the audio and video assets below add only their own import
    // settings.
    REFLECT_FIELD(type, m_AssetObject);
    REFLECT_FIELD(type, m_ServerURL);
    REFLECT_FIELD(type, m_DestinationFolder);
    REFLECT_FIELD(type, m_DrivesToLookIn);
    REFLECT_FIELD(type, m_AllowEdit);
}

void ServerAudioAsset::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<ServerAudioAsset>("Corvane::ServerAudioAsset").Base<ServerAsset>();
    REFLECT_FIELD(type, m_ImportSettings);
}

void ServerVideoAsset::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<ServerVideoAsset>("Corvane::ServerVideoAsset").Base<ServerAsset>();
    REFLECT_FIELD(type, m_ImportSettings);
}

void ServerVideoPlayer::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<ServerVideoPlayer>("Corvane::ServerVideoPlayer").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_ServerVideo);
    // Not authored because OnCreate overwrites it with the player it adds.
    REFLECT_NOT_AUTHORED(type, m_VideoPlayerToControl);
    REFLECT_FIELD(type, m_PlayOnAwake);
    REFLECT_FIELD(type, m_WaitForFirstFrame);
    REFLECT_FIELD(type, m_Loop);
    REFLECT_FIELD(type, m_SkipOnDrop);
    REFLECT_FIELD(type, m_PlaybackSpeed);
    REFLECT_FIELD(type, m_RenderMode);
    REFLECT_FIELD(type, m_Camera);
    REFLECT_FIELD(type, m_Alpha);
    REFLECT_FIELD(type, m_VideoAspectRatio);
    REFLECT_FIELD(type, m_TargetTexture);
    REFLECT_FIELD(type, m_Renderer);
    REFLECT_FIELD(type, m_AudioOutputMode);
    REFLECT_FIELD(type, m_MaterialProperty);
}

} // namespace Corvane
