/*
 * Plays a clip by advancing its own clock, m_Time, with each frame's delta and asking the decoder
 * for the picture due at that time. Prepare() opens the decoder on first need, creates the texture
 * and hooks it to a material; Play() goes through it, so the other methods must cope with a
 * decoder that does not exist yet. Pausing keeps m_Playing set and only raises m_Paused, while
 * stopping clears both and rewinds. Pictures go into one texture that the player owns.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Platform
{

// Defined here because deleting what a std::unique_ptr member holds needs the complete type.
VideoPlayer::~VideoPlayer() = default;

// A static inside the function is built on the first call, so it is ready even for code that runs
// during start-up.
std::string& VideoPlayer::s_ContentFolder()
{
    static std::string folder;
    return folder;
}

// Does nothing more once a decoder exists. After a failure a later call tries again, but the error
// is logged only once.
bool VideoPlayer::Prepare()
{
    if (m_Decoder)
    {
        return true;
    }
    VideoClip* clip = m_Clip.Get();
    if (!clip)
    {
        return false;
    }
    try
    {
        if (clip->m_File.empty())
        {
            throw std::runtime_error("video clip \"" + clip->GetName() + "\" has no file");
        }
        m_Decoder = VideoDecoder::Open(Files::JoinPath(GetContentFolder(), clip->m_File));
    }
    catch (const std::exception& error)
    {
        if (!m_FailureLogged)
        {
            Log::Error(std::string("<VideoPlayer> ") + error.what(), this);
            m_FailureLogged = true;
        }
        return false;
    }
    // The file's real length replaces the clip's authored one; a decoder that does not know it yet
    // (0) leaves the clip alone.
    if (m_Decoder->GetLength() > 0.0)
    {
        clip->m_Length = static_cast<float>(m_Decoder->GetLength());
    }
    m_Texture = std::make_unique<Texture>();
    m_Texture->SetName(clip->GetName());
    // The size can still be 0 in the browser until the video's metadata has arrived; ShowFrameAt()
    // resizes the texture later.
    m_Texture->Resize(m_Decoder->GetWidth(), m_Decoder->GetHeight());
    AttachToRenderer();
    return true;
}

void VideoPlayer::AttachToRenderer()
{
    if (m_RenderMode == VideoRenderMode::APIOnly)
    {
        return;
    }
    if (m_RenderMode != VideoRenderMode::MaterialOverride || m_TargetMaterialProperty != "_MainTex")
    {
        if (!m_ModeWarned)
        {
            Log::Warning("<VideoPlayer> only the material override of \"_MainTex\" is drawn; the picture is "
                         "available through GetTexture()",
                         this);
            m_ModeWarned = true;
        }
        return;
    }
    // An explicitly set renderer wins over the one on the player's own object.
    Renderer* renderer =
        m_TargetMaterialRenderer ? m_TargetMaterialRenderer.Get() : GetObject().GetComponent<Renderer>();
    if (!renderer)
    {
        Log::Warning("<VideoPlayer> no renderer to show the picture on", this);
        return;
    }
    if (Material* material = renderer->GetMaterial())
    {
        // Done once per prepared decoder: later pictures are written into this same texture, so
        // the material needs no further change.
        material->m_Texture = m_Texture.get();
    }
}

// Prefers the decoder's length, then the clip's, and gives 0 without a clip.
double VideoPlayer::GetLength() const
{
    if (m_Decoder && m_Decoder->GetLength() > 0.0)
    {
        return m_Decoder->GetLength();
    }
    const VideoClip* clip = m_Clip.Get();
    return clip ? clip->m_Length : 0.0;
}

std::int64_t VideoPlayer::GetFrame() const
{
    if (!m_Decoder || m_Decoder->GetShownFrameTime() < 0.0)
    {
        return -1;
    }
    // Rounded, not cut off: 0.48 seconds at 25 pictures a second is 12 even if the product falls
    // just below it. An unknown rate of 0 gives 0.
    return std::llround(m_Decoder->GetShownFrameTime() * m_Decoder->GetFrameRate());
}

void VideoPlayer::ShowPicture()
{
    if (m_Decoder && m_Texture)
    {
        m_Decoder->ShowFrameAt(m_Time, *m_Texture);
    }
}

void VideoPlayer::Play()
{
    if (!Prepare())
    {
        return;
    }
    // Starting from a stop shows the picture at m_Time at once instead of waiting for the next
    // OnFrame(). Resuming from a pause skips this, as m_Playing is still set.
    if (!m_Playing)
    {
        ShowPicture();
    }
    m_Playing = true;
    m_Paused = false;
    m_Decoder->SetRunning(true, m_PlaybackSpeed);
    m_Started.Invoke(this);
}

void VideoPlayer::Pause()
{
    if (m_Playing)
    {
        m_Paused = true;
        m_Decoder->SetRunning(false, m_PlaybackSpeed);
    }
}

// The decoder stays open for the next Play(), and the texture keeps its last picture until then.
void VideoPlayer::Stop()
{
    m_Playing = false;
    m_Paused = false;
    m_Time = 0.0;
    if (m_Decoder)
    {
        m_Decoder->SetRunning(false, m_PlaybackSpeed);
    }
}

void VideoPlayer::SetTime(double seconds)
{
    const double length = GetLength();
    // With a length of 10, 12 becomes 10 and -3 becomes 0. NaN is replaced first because
    // std::clamp would let it through. While the length is 0, each time becomes 0.
    m_Time = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(length, 0.0));
    // Also true while paused, so moving the time then updates the picture; when stopped, Play()
    // shows it.
    if (m_Playing)
    {
        ShowPicture();
    }
}

void VideoPlayer::SetDirectAudioMute(std::uint16_t track, bool mute)
{
    // Shifting a 64-bit value by 64 or more is undefined, so such tracks are ignored here and
    // reported as not muted by the getter. Track 3 uses the bit with value 8.
    if (track >= 64)
    {
        return;
    }
    const std::uint64_t bit = std::uint64_t{1} << track;
    m_MutedTracks = mute ? (m_MutedTracks | bit) : (m_MutedTracks & ~bit);
}

bool VideoPlayer::GetDirectAudioMute(std::uint16_t track) const
{
    return track < 64 && (m_MutedTracks >> track & 1u) != 0;
}

void VideoPlayer::OnFirstFrame()
{
    if (m_PlayOnAwake)
    {
        Play();
    }
}

void VideoPlayer::OnFrame()
{
    if (!m_Playing || m_Paused || !m_Decoder)
    {
        return;
    }
    // Repeated each frame so that a changed m_PlaybackSpeed reaches the decoder.
    m_Decoder->SetRunning(true, m_PlaybackSpeed);
    // A delta of 0.02 at speed 1.5 adds 0.03 seconds; a negative speed counts as 0 and holds the
    // clock.
    m_Time += static_cast<double>(GetWorld().Time().deltaTime) *
              static_cast<double>(std::max(m_PlaybackSpeed, 0.0f));
    const double length = GetLength();
    if (length > 0.0 && m_Time >= length)
    {
        if (m_IsLooping)
        {
            // Keeps the overshoot so that loops do not lose time: 10.03 in a clip of 10 goes on at
            // 0.03.
            m_Time = std::fmod(m_Time, length);
        }
        else
        {
            m_Time = length;
            // Cleared before m_LoopPointReached is raised, so a listener that calls Play() is not
            // undone afterwards.
            m_Playing = false;
            m_Decoder->SetRunning(false, m_PlaybackSpeed);
        }
        ShowPicture();
        // Raised at the end of a clip as well as at each wrap, with the new picture already in the
        // texture.
        m_LoopPointReached.Invoke(this);
        return;
    }
    ShowPicture();
}

void VideoClip::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<VideoClip>("VideoClip").Base<DataAsset>();
    REFLECT_FIELD(type, m_File);
    REFLECT_FIELD(type, m_Length);
}

// Clock and playing state are not registered, only settings, hooks and operations; m_PlayOnAwake
// is what starts playback by itself.
void VideoPlayer::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "VideoRenderMode", VideoRenderMode, CameraFarPlane, CameraNearPlane, RenderTexture,
                 MaterialOverride, APIOnly);
    REFLECT_ENUM(registry, "VideoAspectRatio", VideoAspectRatio, NoScaling, FitVertically, FitHorizontally,
                 FitInside, FitOutside, Stretch);
    REFLECT_ENUM(registry, "VideoAudioOutputMode", VideoAudioOutputMode, None, AudioSource, Direct, APIOnly);
    auto type = registry.Component<VideoPlayer>("VideoPlayer").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Clip);
    REFLECT_FIELD(type, m_PlayOnAwake);
    REFLECT_FIELD(type, m_WaitForFirstFrame);
    REFLECT_FIELD(type, m_IsLooping);
    REFLECT_FIELD(type, m_SkipOnDrop);
    REFLECT_FIELD(type, m_PlaybackSpeed);
    REFLECT_FIELD(type, m_RenderMode);
    REFLECT_FIELD(type, m_TargetCamera);
    REFLECT_FIELD(type, m_TargetCameraAlpha);
    REFLECT_FIELD(type, m_AspectRatio);
    REFLECT_FIELD(type, m_TargetTexture);
    REFLECT_FIELD(type, m_TargetMaterialRenderer);
    REFLECT_FIELD(type, m_TargetMaterialProperty);
    REFLECT_FIELD(type, m_AudioOutputMode);
    REFLECT_FIELD(type, m_Started);
    REFLECT_FIELD(type, m_LoopPointReached);
    REFLECT_OPERATION(type, Play);
    REFLECT_OPERATION(type, Pause);
    REFLECT_OPERATION(type, Stop);
}

} // namespace Platform
