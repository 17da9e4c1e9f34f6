#pragma once
// The renderer: draws what a world holds into the current GL ES 3 context (EGL surfaceless,
// an SDL2 window's, or WebGL2's) during the render step of World::Step.
//
//   HeadlessContext context;             // or: the front end's own context is current
//   RenderDevice device({contentFolder});
//   device.SetViewSize(640, 480);        // also the Screen size
//   device.MakeActive();                 // Camera::RenderAll now draws with it
//   world.Step(1.0f / 60.0f);            // cameras draw; OnRendered follows each camera
//   device.ReadViewPixels(rgba);         // the finished view, top row first
//   device.Present(0, windowW, windowH); // a window front end: onto its framebuffer
//
// Every frame, for each camera by depth: its target (a render texture, or the view) is
// cleared as the camera says; the opaque meshes it sees (culling mask, view volume) are
// drawn, those sharing a mesh and material as one instanced draw; then the alpha-blended
// meshes and the world-space images and text, back to front. After the last camera, each eye
// of the view gets the screen-space canvases (the fade overlay), the gaze reticle, and in
// stereo the lens pass. Nothing is allocated per frame once every mesh, texture and
// render texture in use has been seen once.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/ViewSettings.h"

namespace Platform
{

class Camera;
class FontAtlas;
class Image;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class SceneComponent;
class SceneObject;
class Text;
class Texture;
class World;

// What one frame cost the GPU front end.
struct FrameStats
{
    std::uint32_t drawCalls = 0;
    std::uint32_t eyeDrawCalls[2] = {0, 0}; // of the left eye (or the mono view) and the right eye
    std::uint64_t triangles = 0;
    std::uint32_t stateChanges = 0; // program, texture, vertex array, blend, depth and target switches
    std::uint32_t passes = 0;       // camera passes (one per camera, two per view camera in stereo)
};

struct RenderDeviceOptions
{
    std::string m_ContentFolder; // where texture, sprite and mesh files are found
    std::string m_FontFile;      // the text font; empty: the built-in DejaVu Sans of the build
};

class RenderDevice final : public FrameCapture
{
public:
    // Needs a current GL ES 3 context. Throws std::runtime_error with the compiler's log when
    // a program does not build, and naming the font when it cannot be loaded.
    explicit RenderDevice(RenderDeviceOptions options = {});
    ~RenderDevice() override;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // --- Activation ----------------------------------------------------------------------------
    // The device the render step draws with; null when none is (headless: nothing is drawn).
    static RenderDevice* GetActive() { return s_Active; }
    // Makes this the device the render step draws with and the installed FrameCapture.
    void MakeActive();
    // No device draws any more; the active one is uninstalled as the FrameCapture too.
    static void Deactivate();

    // --- The view ------------------------------------------------------------------------------
    // The size of the view in pixels (the whole screen: both eyes in stereo); sets the Screen
    // size too, so that rays and visibility use the same aspect. Sizes below 1 are taken as 1.
    void SetViewSize(std::int32_t width, std::int32_t height);
    std::int32_t GetViewWidth() const { return m_ViewWidth; }
    std::int32_t GetViewHeight() const { return m_ViewHeight; }
    ViewSettings& View() { return m_Settings; }
    const ViewSettings& View() const { return m_Settings; }

    // --- Results -------------------------------------------------------------------------------
    const FrameStats& GetStats() const { return m_LastStats; }
    // The last finished view, RGBA, top row first (resized to width * height * 4).
    void ReadViewPixels(std::vector<std::uint8_t>& rgba);
    // Copies the rectangle `source` (pixels from the lower left) of `target` (null: the view)
    // into `texture` at (destX, destY), rows bottom up; a texture without pixels is sized to
    // its m_Width x m_Height first. The part outside either image is skipped.
    bool CopyPixels(const RenderTexture* target, const Rect& source, Texture& texture, std::int32_t destX,
                    std::int32_t destY);
    // Clears the depth and / or the colour of `target` (null: the view).
    void ClearTarget(const RenderTexture* target, bool clearDepth, bool clearColour, const Colour& colour);
    // --- FrameCapture ----------------------------------------------------------------------
    // What `camera` drew at its last rendering by this device, the rectangle (0, 0, width,
    // height) of its target (its render texture; the view; in stereo both eyes before the lens
    // pass), clipped to the target, into `into` (rows bottom up). False when this device has
    // not drawn that camera or the size is below one pixel.
    bool ReadPixels(const Camera& camera, std::int32_t width, std::int32_t height, Texture& into) override;
    std::vector<std::uint8_t> EncodePng(const Texture& texture) override;

    // Draws the view onto `framebuffer` (0: a window's own) of width x height, stretched.
    void Present(std::uint32_t framebuffer, std::int32_t width, std::int32_t height);

    // --- The render step (Camera::RenderAll calls these) ---------------------------------------
    void BeginFrame(World& world);
    void RenderCamera(const Camera& camera);
    void EndFrame();

    struct Impl;

private:
    static inline RenderDevice* s_Active = nullptr;
    std::unique_ptr<Impl> m_Impl;
    ViewSettings m_Settings;
    FrameStats m_LastStats;
    std::int32_t m_ViewWidth = 1;
    std::int32_t m_ViewHeight = 1;
};

} // namespace Platform
