// The native video decoder: libavformat reads the container, libavcodec decodes the video
// stream and libswscale turns each picture into RGBA, flipped so that rows run bottom up.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/image/Texture.h"
#include "platform/video/VideoDecoder.h"

// FFmpeg's headers are plain C without linkage guards of their own, so they are included inside
// this block; otherwise the calls would be given C++ names and fail to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Platform
{
namespace
{

// Turns an FFmpeg error code into text. The buffer lives on the stack, and the return copies it
// into the string.
std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Seeking is cheaper than decoding when the wanted time is this far beyond the last picture.
constexpr double kSeekAhead = 1.0;

// Keeps two pictures: m_Frame, the one due last, and m_Pending, decoded one ahead to learn when
// m_Frame stops being due. Times handed in and out are seconds from the stream's start, with
// m_StartTime already taken off.
class FfmpegDecoder final : public VideoDecoder
{
public:
    // A constructor that throws does not get its destructor run, so the failures after the file is
    // open call Close() first. A failed avformat_open_input has already freed its context.
    explicit FfmpegDecoder(const std::string& path) : m_Path(path)
    {
        if (const int error = avformat_open_input(&m_Format, path.c_str(), nullptr, nullptr); error < 0)
        {
            throw std::runtime_error(path + ": cannot open the video (" + AvError(error) + ")");
        }
        if (const int error = avformat_find_stream_info(m_Format, nullptr); error < 0)
        {
            Close();
            throw std::runtime_error(path + ": cannot read the video's streams (" + AvError(error) + ")");
        }
        const AVCodec* codec = nullptr;
        m_Stream = av_find_best_stream(m_Format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_Stream < 0 || !codec)
        {
            Close();
            throw std::runtime_error(path + ": no video stream that can be decoded");
        }
        const AVStream* stream = m_Format->streams[m_Stream];
        m_Codec = avcodec_alloc_context3(codec);
        if (!m_Codec || avcodec_parameters_to_context(m_Codec, stream->codecpar) < 0 ||
            avcodec_open2(m_Codec, codec, nullptr) < 0)
        {
            Close();
            throw std::runtime_error(path + ": the " + codec->name + " decoder cannot be opened");
        }
        if (m_Codec->width <= 0 || m_Codec->height <= 0 || m_Codec->width > 8192 || m_Codec->height > 8192)
        {
            Close();
            throw std::runtime_error(path + ": picture size " + std::to_string(m_Codec->width) + "x" +
                                     std::to_string(m_Codec->height) + " out of range");
        }
        // Seconds per tick of the stream's timestamps. The negated test below also rejects the NaN
        // that a 0/0 time base gives.
        m_TimeBase = av_q2d(stream->time_base);
        if (!(m_TimeBase > 0.0))
        {
            Close();
            throw std::runtime_error(path + ": the video stream has no time base");
        }
        // Streams need not start at zero: a start_time of 500 with a time base of 1/1000 gives
        // 0.5, which DecodeNext() subtracts and Seek() adds back.
        m_StartTime =
            stream->start_time != AV_NOPTS_VALUE ? static_cast<double>(stream->start_time) * m_TimeBase : 0.0;
        const AVRational rate = av_guess_frame_rate(m_Format, const_cast<AVStream*>(stream), nullptr);
        m_FrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        // The container counts its duration in AV_TIME_BASE units (12500000 is 12.5 seconds), the
        // stream in its own ticks. With neither known, the length stays 0.
        if (m_Format->duration > 0)
        {
            m_Length = static_cast<double>(m_Format->duration) / AV_TIME_BASE;
        }
        else if (stream->duration > 0)
        {
            m_Length = static_cast<double>(stream->duration) * m_TimeBase;
        }
        m_Packet = av_packet_alloc();
        m_Frame = av_frame_alloc();
        m_Pending = av_frame_alloc();
        if (!m_Packet || !m_Frame || !m_Pending)
        {
            Close();
            throw std::runtime_error(path + ": out of memory");
        }
    }

    ~FfmpegDecoder() override { Close(); }

    double GetLength() const override { return m_Length; }
    double GetFrameRate() const override { return m_FrameRate; }
    std::int32_t GetWidth() const override { return m_Codec->width; }
    std::int32_t GetHeight() const override { return m_Codec->height; }
    double GetShownFrameTime() const override { return m_ShownTime; }

    bool ShowFrameAt(double time, Texture& into) override
    {
        // Restarts from a key picture for a time before the current picture or over kSeekAhead
        // beyond it. At picture 2.0, a time of 2.9 is reached by decoding on, while 3.5 or 1.9
        // seeks. With no picture yet, the distance counts from 0.
        if ((m_FrameTime >= 0.0 && time < m_FrameTime) || time > std::max(m_FrameTime, 0.0) + kSeekAhead)
        {
            Seek(time);
        }
        bool haveNew = false;
        // Takes every pending picture that is due and leaves the first later one for the next
        // call. With pictures at 0.00, 0.04 and 0.08 and a time of 0.05, the first two pass
        // through m_Frame and 0.08 stays pending. Skipped pictures are decoded but not converted.
        while (m_HavePending || DecodeNext())
        {
            // Due now, or nothing shown yet (a clip whose first picture starts late).
            if (m_PendingTime > time + 1e-6 && m_FrameTime >= 0.0)
            {
                break;
            }
            // av_frame_move_ref does not release what its target holds, so without this unref the
            // old picture's buffers would leak. The move leaves m_Pending empty for the next
            // decode.
            av_frame_unref(m_Frame);
            av_frame_move_ref(m_Frame, m_Pending);
            m_FrameTime = m_PendingTime;
            m_HavePending = false;
            haveNew = true;
        }
        const bool sizeWrong = into.m_Width != m_Codec->width || into.m_Height != m_Codec->height;
        // Skips the costly conversion when there is no picture or the same one is already shown,
        // unless the texture has the wrong size.
        if (m_FrameTime < 0.0 || (!haveNew && !sizeWrong && m_ShownTime == m_FrameTime))
        {
            return false;
        }
        Convert(into);
        m_ShownTime = m_FrameTime;
        return true;
    }

private:
    // Works on a half-built decoder and when called twice, since these functions accept null.
    // Those given an address also clear the pointer; sws_freeContext cannot, so m_Scaler is reset
    // by hand.
    void Close()
    {
        sws_freeContext(m_Scaler);
        m_Scaler = nullptr;
        av_frame_free(&m_Frame);
        av_frame_free(&m_Pending);
        av_packet_free(&m_Packet);
        avcodec_free_context(&m_Codec);
        avformat_close_input(&m_Format);
    }

    void Seek(double time)
    {
        // Converts back to the stream's ticks: time 2.0 with start 0.5 and time base 1/1000 gives
        // 2500. The backward flag lands on a key picture at or before the target, from which
        // ShowFrameAt() decodes forward.
        const auto target = static_cast<std::int64_t>(std::max(0.0, time + m_StartTime) / m_TimeBase);
        av_seek_frame(m_Format, m_Stream, target, AVSEEK_FLAG_BACKWARD);
        // Drops pictures still queued from the old position and lets a decoder that was drained at
        // the end accept packets again.
        avcodec_flush_buffers(m_Codec);
        m_HavePending = false;
        m_AtEnd = false;
        m_Flushing = false;
        // Negative times mean "none", so the next picture is accepted whatever its time and
        // converted even if it was the one shown before the seek.
        m_ShownTime = -1.0;
        m_FrameTime = -1.0;
        m_PendingTime = -1.0;
    }

    // Decodes the next picture into m_Pending; false at the end of the stream.
    bool DecodeNext()
    {
        // Asks for a picture first and reads another packet only when the decoder wants input
        // (EAGAIN), as one packet need not yield exactly one picture.
        while (!m_AtEnd)
        {
            const int received = avcodec_receive_frame(m_Codec, m_Pending);
            if (received == 0)
            {
                const std::int64_t stamp = m_Pending->best_effort_timestamp != AV_NOPTS_VALUE
                                               ? m_Pending->best_effort_timestamp
                                               : m_Pending->pts;
                // A picture without any timestamp takes over the previous pending time, at least
                // 0, and so follows directly after its predecessor.
                m_PendingTime = stamp != AV_NOPTS_VALUE
                                    ? static_cast<double>(stamp) * m_TimeBase - m_StartTime
                                    : std::max(m_PendingTime, 0.0);
                m_HavePending = true;
                return true;
            }
            if (received == AVERROR_EOF)
            {
                m_AtEnd = true;
                break;
            }
            if (received != AVERROR(EAGAIN))
            {
                m_AtEnd = true; // a broken stream ends here; the last good picture stays
                break;
            }
            // No packets are left to feed once flushing has begun, so a decoder that still asks
            // for input ends the stream instead of looping.
            if (m_Flushing)
            {
                m_AtEnd = true;
                break;
            }
            const int read = av_read_frame(m_Format, m_Packet);
            if (read < 0)
            {
                // The null packet starts draining: codecs that reorder pictures still hold some at
                // the end of the file, and the next passes collect them.
                avcodec_send_packet(m_Codec, nullptr);
                m_Flushing = true;
                continue;
            }
            if (m_Packet->stream_index == m_Stream)
            {
                avcodec_send_packet(m_Codec, m_Packet);
            }
            // Each packet read holds a reference, including those of other streams, such as sound,
            // that are not sent on.
            av_packet_unref(m_Packet);
        }
        return false;
    }

    void Convert(Texture& into)
    {
        const int width = m_Codec->width;
        const int height = m_Codec->height;
        if (into.m_Width != width || into.m_Height != height ||
            into.m_Pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        {
            into.Resize(width, height);
        }
        // Reuses the scaler while sizes and format stay the same. The source values come from the
        // picture itself, so a change within the stream gets a fitting scaler.
        m_Scaler = sws_getCachedContext(m_Scaler, m_Frame->width, m_Frame->height,
                                        static_cast<AVPixelFormat>(m_Frame->format), width, height,
                                        AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_Scaler)
        {
            return;
        }
        // Start at the last row and step backwards: the texture keeps its rows bottom up.
        std::uint8_t* destination[4] = {into.m_Pixels.data() +
                                            static_cast<std::size_t>(height - 1) * width * 4,
                                        nullptr, nullptr, nullptr};
        // The negative stride flips the picture: at 4x3 pixels the destination starts at byte 32
        // and rows go to 32, 16 and 0.
        const int strides[4] = {-width * 4, 0, 0, 0};
        sws_scale(m_Scaler, m_Frame->data, m_Frame->linesize, 0, m_Frame->height, destination, strides);
        into.MarkChanged();
    }

    std::string m_Path;
    AVFormatContext* m_Format = nullptr;
    AVCodecContext* m_Codec = nullptr;
    SwsContext* m_Scaler = nullptr;
    AVPacket* m_Packet = nullptr;
    AVFrame* m_Frame = nullptr;   // the picture due last
    AVFrame* m_Pending = nullptr; // decoded, not yet due
    int m_Stream = -1;
    double m_TimeBase = 0.0;
    double m_StartTime = 0.0;
    double m_FrameRate = 0.0;
    double m_Length = 0.0;
    // m_ShownTime belongs to the picture last converted into a texture, m_FrameTime to the one in
    // m_Frame and m_PendingTime to the one in m_Pending.
    double m_ShownTime = -1.0;
    double m_FrameTime = -1.0;
    double m_PendingTime = -1.0;
    bool m_HavePending = false;
    // Once set, DecodeNext() returns false until Seek() clears it.
    bool m_AtEnd = false;
    bool m_Flushing = false;
};

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path)
{
    return std::make_unique<FfmpegDecoder>(path);
}

} // namespace Platform
