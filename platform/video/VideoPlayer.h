#pragma once
// Video playback: a player on a scene object shows a clip's pictures in a texture, which it
// puts on a renderer's material (material override) or hands out (GetTexture).
//
// The clock is the player's own: it advances with the frame's scaled delta times
// m_PlaybackSpeed while playing, never with the wall clock, and the picture shown is the one
// due at that time. Reaching the end of the clip raises m_LoopPointReached once; a looping
// player starts again from the beginning, any other stops with the last picture shown.
//
// Clip files are found in the content folder (SetContentFolder, set by the front end). A file
// that cannot be read is logged once and the player plays nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/event/EventHook.h"
#include "platform/image/Texture.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/video/VideoDecoder.h"

namespace Platform
{

class VideoClip final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_File;    // path relative to the content folder (WebM/VP8 plays everywhere)
    float m_Length = 0.0f; // seconds; replaced by the file's length once it has been opened
};

// The values are the ones scene files and the framework's settings use.
enum class VideoRenderMode : std::int32_t
{
    CameraFarPlane = 0,
    CameraNearPlane = 1,
    RenderTexture = 2,
    MaterialOverride = 3,
    APIOnly = 4,
};

enum class VideoAspectRatio : std::int32_t
{
    NoScaling = 0,
    FitVertically = 1,
    FitHorizontally = 2,
    FitInside = 3,
    FitOutside = 4,
    Stretch = 5,
};

enum class VideoAudioOutputMode : std::int32_t
{
    None = 0,
    AudioSource = 1,
    Direct = 2,
    APIOnly = 3,
};

class VideoPlayer final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);
    ~VideoPlayer() override;

    Ref<VideoClip> m_Clip;
    bool m_PlayOnAwake = true;
    bool m_WaitForFirstFrame = true; // the clock starts once the first picture is shown
    bool m_IsLooping = false;
    bool m_SkipOnDrop = true; // pictures between two frames are skipped (always so here)
    float m_PlaybackSpeed = 1.0f;
    VideoRenderMode m_RenderMode = VideoRenderMode::MaterialOverride;
    Ref<Camera> m_TargetCamera;       // camera render modes (not drawn here)
    float m_TargetCameraAlpha = 1.0f; // camera render modes
    VideoAspectRatio m_AspectRatio = VideoAspectRatio::FitHorizontally;
    Ref<RenderTexture> m_TargetTexture;     // render-texture mode (not drawn here)
    Ref<Renderer> m_TargetMaterialRenderer; // material override: none means this object's renderer
    std::string m_TargetMaterialProperty = "_MainTex";
    VideoAudioOutputMode m_AudioOutputMode = VideoAudioOutputMode::Direct;

    EventHook<VideoPlayer*> m_Started;          // playback started
    EventHook<VideoPlayer*> m_LoopPointReached; // the end of the clip was reached

    // Opens the clip (once) and starts or resumes the clock; raises m_Started.
    void Play();
    // Holds the clock; Play goes on from there.
    void Pause();
    // Stops and goes back to the start; no event.
    void Stop();
    bool IsPlaying() const { return m_Playing && !m_Paused; }
    bool IsPaused() const { return m_Playing && m_Paused; }
    // The clip has been opened.
    bool IsPrepared() const { return m_Decoder != nullptr; }

    double GetTime() const { return m_Time; }
    // Clamped to the clip; the picture follows on the next frame.
    void SetTime(double seconds);
    // The clip's length in seconds (its file's, once opened).
    double GetLength() const;
    // Index of the picture shown (start time times the frame rate); -1 before the first.
    std::int64_t GetFrame() const;
    double GetFrameRate() const { return m_Decoder ? m_Decoder->GetFrameRate() : 0.0; }

    // Mute state of the direct audio tracks (recorded; the decoder plays no sound).
    void SetDirectAudioMute(std::uint16_t track, bool mute);
    bool GetDirectAudioMute(std::uint16_t track) const;

    // The picture; null until the clip has been opened.
    Texture* GetTexture() const { return m_Texture.get(); }

    static void SetContentFolder(std::string folder) { s_ContentFolder() = std::move(folder); }
    static const std::string& GetContentFolder() { return s_ContentFolder(); }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    static std::string& s_ContentFolder();
    bool Prepare();
    void ShowPicture();
    void AttachToRenderer();

    std::unique_ptr<VideoDecoder> m_Decoder;
    std::unique_ptr<Texture> m_Texture;
    double m_Time = 0.0;
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_FailureLogged = false;
    bool m_ModeWarned = false;
    std::uint64_t m_MutedTracks = 0; // bit per track
};

} // namespace Platform
