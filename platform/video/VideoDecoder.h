#pragma once
// Decoding a video file into a texture, one picture at a time. Natively FFmpeg's libraries
// (VideoDecoderFfmpeg.cpp); in the browser a hidden <video> element (VideoDecoderWeb.cpp).

#include <cstdint>
#include <memory>
#include <string>

namespace Platform
{

class Texture;

class VideoDecoder
{
public:
    // Opens `path`. Throws std::runtime_error naming the file and the reason.
    static std::unique_ptr<VideoDecoder> Open(const std::string& path);
    virtual ~VideoDecoder() = default;

    virtual double GetLength() const = 0;    // seconds; 0 while unknown
    virtual double GetFrameRate() const = 0; // pictures a second; 0 while unknown
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;

    // Puts into `into` (resized to the video, rows bottom up) the picture due at `time`: the
    // last one that starts at or before it. True when the texture's pixels changed. Going back
    // in time, or far ahead, seeks; otherwise decoding goes on from the last picture.
    virtual bool ShowFrameAt(double time, Texture& into) = 0;
    // Start time of the picture last put into a texture; negative before the first.
    virtual double GetShownFrameTime() const = 0;
    // Tells the element-backed decoder of the browser whether the clock runs (and how fast), so
    // that it can play instead of seek; the native decoder needs nothing.
    virtual void SetRunning(bool running, float speed)
    {
        (void)running;
        (void)speed;
    }
};

} // namespace Platform
