// The browser's video decoder: a hidden, muted <video> element plays the file (copied from the
// program's files into a blob), and each picture is drawn into a canvas and copied into the
// texture's pixels, which the renderer uploads into its WebGL texture. The element plays at the
// player's speed while the player's clock runs and is moved to the player's time when the two
// drift apart, so the frame's delta stays the clock.
#include <emscripten.h>

#include <stdexcept>

#include "platform/image/Texture.h"
#include "platform/io/FilesWeb.h"
#include "platform/video/VideoDecoder.h"

// clang-format off
EM_JS(int, truss_video_open, (const char* path, const unsigned char* data, std::size_t size), {
    const name = UTF8ToString(path);
    const bytes = HEAPU8.subarray(data, data + size); // the blob takes a copy
    const video = document.createElement("video");
    video.muted = true;
    video.playsInline = true;
    video.preload = "auto";
    video.style.display = "none";
    video.src = URL.createObjectURL(new Blob([bytes], {type: name.endsWith(".mp4") ? "video/mp4" : "video/webm"}));
    document.body.appendChild(video);
    const canvas = document.createElement("canvas");
    Module.trussVideos = Module.trussVideos || [];
    Module.trussVideos.push({video: video, canvas: canvas, context: canvas.getContext("2d", {willReadFrequently: true})});
    return Module.trussVideos.length - 1;
});

EM_JS(int, truss_video_size, (int id, int* width, int* height, double* length), {
    const entry = Module.trussVideos[id];
    if (!entry || entry.video.readyState < 1) return 0;
    HEAP32[width >> 2] = entry.video.videoWidth;
    HEAP32[height >> 2] = entry.video.videoHeight;
    HEAPF64[length >> 3] = isFinite(entry.video.duration) ? entry.video.duration : 0;
    return 1;
});

EM_JS(void, truss_video_run, (int id, int running, float speed), {
    const video = Module.trussVideos[id].video;
    if (running && speed > 0) {
        video.playbackRate = Math.min(Math.max(speed, 0.0625), 16);
        if (video.paused) video.play().catch(function() {});
    } else if (!video.paused) {
        video.pause();
    }
});

EM_JS(double, truss_video_draw, (int id, double time, unsigned char* pixels, int width, int height), {
    const entry = Module.trussVideos[id];
    const video = entry.video;
    if (Math.abs(video.currentTime - time) > 0.25 && !video.seeking) video.currentTime = time;
    if (video.readyState < 2) return -1;
    if (entry.canvas.width != width || entry.canvas.height != height) {
        entry.canvas.width = width;
        entry.canvas.height = height;
    }
    entry.context.drawImage(video, 0, 0, width, height);
    const rgba = entry.context.getImageData(0, 0, width, height).data;
    const row = width * 4;
    for (let y = 0; y < height; ++y) {  // rows bottom up, as textures keep them
        HEAPU8.set(rgba.subarray(y * row, (y + 1) * row), pixels + (height - 1 - y) * row);
    }
    return video.currentTime;
});

EM_JS(void, truss_video_close, (int id), {
    const entry = Module.trussVideos[id];
    if (!entry) return;
    entry.video.pause();
    URL.revokeObjectURL(entry.video.src);
    entry.video.remove();
    Module.trussVideos[id] = null;
});
// clang-format on

namespace Platform
{
namespace
{

class WebVideoDecoder final : public VideoDecoder
{
public:
    explicit WebVideoDecoder(const std::string& path) : m_Id(Open(path)) {}
    ~WebVideoDecoder() override { truss_video_close(m_Id); }

    double GetLength() const override
    {
        Refresh();
        return m_Length;
    }
    double GetFrameRate() const override { return 0.0; } // the element does not tell
    std::int32_t GetWidth() const override
    {
        Refresh();
        return m_Width;
    }
    std::int32_t GetHeight() const override
    {
        Refresh();
        return m_Height;
    }
    double GetShownFrameTime() const override { return m_Shown; }

    void SetRunning(bool running, float speed) override { truss_video_run(m_Id, running ? 1 : 0, speed); }

    bool ShowFrameAt(double time, Texture& into) override
    {
        Refresh();
        if (m_Width <= 0 || m_Height <= 0)
        {
            return false;
        }
        if (into.m_Width != m_Width || into.m_Height != m_Height)
        {
            into.Resize(m_Width, m_Height);
        }
        const double shown = truss_video_draw(m_Id, time, into.m_Pixels.data(), m_Width, m_Height);
        if (shown < 0.0)
        {
            return false;
        }
        m_Shown = shown;
        into.MarkChanged();
        return true;
    }

private:
    static int Open(const std::string& path)
    {
        MemoryFileTree::Bytes bytes;
        try
        {
            bytes = WebFiles::Read(path);
        }
        catch (const FileError& e)
        {
            throw std::runtime_error(path + ": cannot open the video (" + e.Reason() + ")");
        }
        return truss_video_open(path.c_str(), reinterpret_cast<const unsigned char*>(bytes.view.data()),
                                bytes.view.size());
    }
    void Refresh() const
    {
        if (m_Width <= 0)
        {
            truss_video_size(m_Id, &m_Width, &m_Height, &m_Length);
        }
    }

    int m_Id;
    mutable int m_Width = 0;
    mutable int m_Height = 0;
    mutable double m_Length = 0.0;
    double m_Shown = -1.0;
};

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path)
{
    return std::make_unique<WebVideoDecoder>(path);
}

} // namespace Platform
