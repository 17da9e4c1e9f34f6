#pragma once
// Video playback that follows its loop, and the records of media kept on a server.
//
// CorvaneVideo starts, stops and skips a platform video player and turns the player's started
// and end-reached notifications into hooks. Through PauseableComponent a pause of its loop sets
// the playback speed to 0, a resume to the loop's modifier and a modifier change to the new
// one, each only while the video plays.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/CorvaneBehaviour.h"
#include "framework/core/Hooks.h"
#include "framework/media/AudioChannelObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/DataAsset.h"
#include "platform/video/VideoPlayer.h"

namespace Corvane
{

class CorvaneVideo final : public PauseableComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::VideoPlayer> m_VideoPlayer;
    Events::VoidEvent m_OnVideoEndedEvent;
    Events::VoidEvent m_OnVideoStartedEvent;

    // Starts the player, then un-mutes its direct audio track 0.
    void StartVideo();
    // Stops the player, then mutes its direct audio track 0; no event.
    void StopVideo();
    // Sets the player's time to the clip's length less 0.0001 s, so that the end comes at once.
    void SkipToEnd();
    // The playback speed, while the player plays; dropped otherwise.
    void UpdateSpeed(float speed) override;

    void OnVideoStarted(Platform::VideoPlayer* source);
    void OnVideoEnded(Platform::VideoPlayer* source);

protected:
    void RuntimeStart() override;
};

// The settings of importing a video for one target platform (read by no run-time operation).
struct VideoImportTargetSettings
{
    static void Describe(Platform::TypeRegistry& registry);

    std::int32_t m_Dimensions = 0;
    std::int32_t m_AspectRatio = 0;
    std::int32_t m_BitrateMode = 3;
    std::int32_t m_VideoCodec = 0;
    std::int32_t m_CustomHeight = 0;
    std::int32_t m_CustomWidth = 0;
    bool m_AllowTranscoding = false;
    std::int32_t m_VideoResizeMode = 0;
    std::int32_t m_VideoSpatialQuality = 3;
    bool m_OverrideDefaultSettings = false;
};

// How a video file is imported (read by no run-time operation).
struct VideoImportSettings
{
    static void Describe(Platform::TypeRegistry& registry);

    bool m_SRGB = false;
    std::int32_t m_DeinterlaceMode = 0;
    bool m_FlipHorizontally = false;
    bool m_FlipVertically = false;
    bool m_ImportAudio = false;
    bool m_ExpandImportSettings = false;
    std::optional<VideoImportTargetSettings> m_DefaultSettings;
    std::optional<VideoImportTargetSettings> m_StandaloneSettings;
    std::optional<VideoImportTargetSettings> m_IOSSettings;
    std::optional<VideoImportTargetSettings> m_AndroidSettings;
};

// A media asset with its place on a server. The location fields are for the tooling that
// fetches and imports media; at run time the record only hands out what it holds.
class ServerAsset : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::DataAsset> m_AssetObject;
    std::string m_ServerURL;
    std::string m_DestinationFolder;
    std::vector<std::string> m_DrivesToLookIn{"Y:", "Z:", "C:"};
    bool m_AllowEdit = true;

    ~ServerAsset() override = 0; // only its two kinds exist
};

class ServerAudioAsset final : public ServerAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    AudioImportSettings m_ImportSettings;

    // m_AssetObject when it is an audio clip; null otherwise.
    Platform::AudioClip* GetAudio() const;
};

class ServerVideoAsset final : public ServerAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    VideoImportSettings m_ImportSettings;

    // m_AssetObject when it is a video clip; null otherwise.
    Platform::VideoClip* GetVideo() const;
};

// Adds a video player to its object when created, set up from its own fields, playing the
// clip of a server video record.
class ServerVideoPlayer final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<ServerVideoAsset> m_ServerVideo;
    Platform::Ref<Platform::VideoPlayer> m_VideoPlayerToControl; // the player added when created
    bool m_PlayOnAwake = true;
    bool m_WaitForFirstFrame = true;
    bool m_Loop = false;
    bool m_SkipOnDrop = true;
    float m_PlaybackSpeed = 1.0f;
    Platform::VideoRenderMode m_RenderMode = Platform::VideoRenderMode::MaterialOverride;
    Platform::Ref<Platform::Camera> m_Camera;
    float m_Alpha = 1.0f;
    Platform::VideoAspectRatio m_VideoAspectRatio = Platform::VideoAspectRatio::FitHorizontally;
    Platform::Ref<Platform::RenderTexture> m_TargetTexture;
    Platform::Ref<Platform::Renderer> m_Renderer;
    Platform::VideoAudioOutputMode m_AudioOutputMode = Platform::VideoAudioOutputMode::Direct;
    std::string m_MaterialProperty = "_MainTex";

protected:
    void OnCreate() override;
};

} // namespace Corvane
