/*
 * Draws a world's scenes with OpenGL, in mono or as two side-by-side eyes, into an offscreen view
 * that Present copies out. BeginFrame walks the object trees once into flat lists; each
 * RenderCamera culls and sorts indices into them and draws; EndFrame adds the overlays, the stereo
 * lens pass and the statistics, in that order. The lists hold raw pointers, so listed objects must
 * outlive the frame. GPU copies of assets are made on first use and kept by instance id or file
 * name. Binds go through a cache of GL state, which code that binds directly must correct.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/core/Utf16.h"
#include "platform/image/Texture.h"
#include "platform/render/Camera.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Gl.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shaders.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Widgets.h"

#ifndef TRUSS_DEFAULT_FONT_FILE
// Used when the options name no font file. A build can define another path; this one is relative
// to the working directory.
#define TRUSS_DEFAULT_FONT_FILE "content/fonts/DejaVuSans.ttf"
#endif

namespace Platform
{

namespace
{

// Size of the UI vertex buffer in quads, 65536 vertices. Quad flushes before a batch could grow
// past it and FlushUi wraps its write position at it, so the vertex buffer, the index buffer and
// the mirror in memory have to be sized by this one constant.
constexpr std::size_t kMaxUiQuads = 16384;
// 80 bytes an instance. PushInstance writes this layout and the attribute offsets in DrawInstances
// read it, so the three must change together.
constexpr int kInstanceFloats = 20; // model matrix and colour
// FileTexture answers these two names with textures made in the constructor, without reading a
// file.
constexpr const char* kBuiltinRing = "builtin:ring";
constexpr const char* kBuiltinDisc = "builtin:disc";

// Throws with the driver's log, cut to fit the buffer. The failed shader is deleted first because
// after the throw nobody holds its name. On success the caller owns the shader.
GLuint Compile(GLenum type, const char* source, const char* name)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("renderer: the ") + name + " shader does not compile: " + log);
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, const char* name)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: GL keeps it until the program goes. The program
    // is then the one object left to own.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("renderer: the ") + name + " program does not link: " + log);
    }
    return program;
}

// A round mark of `size` pixels: a ring (inner radius `inner` of the outer one) or a disc.
std::vector<std::uint8_t> RoundMark(int size, float inner)
{
    // Four bytes a pixel. Distances below are taken from pixel centres (the + 0.5), which keeps
    // the mark symmetric: at size 128 the centre is 64, and pixels 63 and 64 both lie half a pixel
    // from it.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const float centre = static_cast<float>(size) * 0.5f;
    const float outer = centre;
    const float innerRadius = outer * inner;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float dx = static_cast<float>(x) + 0.5f - centre;
            const float dy = static_cast<float>(y) + 0.5f - centre;
            const float r = std::sqrt(dx * dx + dy * dy);
            // One pixel of smoothing on each edge.
            float a = std::clamp(outer - r, 0.0f, 1.0f);
            if (inner > 0.0f)
            {
                // For a ring of size 128 and `inner` 0.72 the hole's radius is 46.08: a pixel at r
                // = 46.58 gets alpha 0.5, and one at r = 63.75 gets 0.25 from the outer edge. A
                // disc skips this step, as its middle pixels (r = 0.71) would otherwise be dimmed.
                a *= std::clamp(r - innerRadius, 0.0f, 1.0f);
            }
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                               static_cast<std::size_t>(x)) *
                                                  4;
            // The shape lies in alpha alone. The colour is white under the edge pixels and outside
            // them too, so filtering brings in no dark fringe.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return pixels;
}

// A GL texture and the state of the asset it was made from. The largest version stands for "not
// uploaded yet", which makes TextureOf fill a new entry. Entries for files use only the id and the
// size; an id of 0 there records a file that could not be loaded.
struct GpuTexture
{
    GLuint id = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t version = ~std::uint64_t{0};
};

// A mesh's two buffers and the vertex array that ties them together. MeshOf compares `version`
// with the mesh's own and fills the same GL objects again when they differ, so `indexCount` always
// belongs to the last upload.
struct GpuMesh
{
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = ~std::uint64_t{0};
    // The byte offset into the instance buffer that the vertex array's per-instance attributes
    // read from, as last set (none yet: the largest value).
    std::size_t instanceBase = ~std::size_t{0};
};

// A framebuffer with a colour texture and a depth renderbuffer of the same size. MakeTarget sets
// the fields and ReleaseTarget clears them; a framebuffer of 0 means that nothing is allocated.
struct GpuTarget
{
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One corner as it lies in the vertex buffer: 13 floats, 52 bytes, no padding. FlushUi compares
// vertices with memcmp, so a new field must not bring padding in. The first two floats of `fill`
// run from -1 to 1 across the quad; then come the fill amount and the mode (0 plain, 1 filled
// image, 2 glyph).
struct UiVertex
{
    float position[3];
    float uv[2];
    float colour[4];
    float fill[4];
};

// A mesh renderer as BeginFrame found it, with its material, colour override and transform
// resolved once, so that several cameras and both eyes can reuse it. `mesh` and `material` are
// borrowed. `material` may be null, which gives a lit, opaque item. `centre` and `radius` are in
// world space.
struct MeshItem
{
    const Mesh* mesh;
    const Material* material;
    GLuint texture;
    glm::mat4 model;
    Colour colour;
    Vec3 centre;
    float radius;
    std::int32_t layer;
    bool transparent;
    bool lit;
};

// Decided once in Collect, so that EmitUiItem can use static_cast on the component.
enum class UiKind : std::uint8_t
{
    Image,
    Text,
};

// An image or a text as Collect found it. `component` and `object` are borrowed; the clip is
// copied, because the rectangle it comes from lives on Collect's stack. World elements are sorted
// by the depth of `position`, overlays by `sortingOrder`.
struct UiItem
{
    UiKind kind;
    const SceneComponent* component;
    const SceneObject* object;
    glm::mat4 model; // world space; for overlays, pixels from the view centre
    float alpha;     // of the canvas groups above
    std::int32_t layer;
    std::int32_t sortingOrder;
    std::uint32_t order; // hierarchy order
    Vec3 position;
    // Overlays under a RectMask2D: the visible rectangle, pixels from the view centre.
    bool clipped;
    Rect clip;
};

// One entry of the back-to-front list: a transparent mesh or a world-space UI element.
struct Blended
{
    // Depth along the camera's forward axis, not the straight-line distance; greater values are
    // drawn first.
    float distance;
    // Breaks ties of equal depth, the smaller one first. `index` points into worldUi when `ui` is
    // set and into meshItems otherwise.
    std::uint32_t order;
    bool ui;
    std::uint32_t index;
};

// The eye or view rectangle a pass draws into.
struct PassRect
{
    // Pixels from the lower left corner, as glViewport takes them. Width and height must be at
    // least 1, since Pass divides by the height.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 1;
    std::int32_t height = 1;
};

} // namespace

// The GL objects, their caches and the lists of the current frame. References and pointers to map
// entries are kept while other entries are added (cameraTargets lives on this), which
// std::unordered_map permits because it never moves its nodes. A container that relocates its
// entries could not replace it here.
struct RenderDevice::Impl
{
    RenderDeviceOptions options;
    RenderDevice* owner = nullptr;
    GLuint meshProgram = 0;
    GLint meshViewProjection = -1;
    GLint meshToLight = -1;
    GLint meshLightColour = -1;
    GLint meshAmbient = -1;
    GLint meshLit = -1;
    GLuint uiProgram = 0;
    GLint uiViewProjectionLocation = -1;
    GLuint distortProgram = 0;
    GLint distortEyeRect = -1;
    GLint distortScreenTan = -1;
    GLint distortImageTan = -1;
    GLint distortK = -1;
    GLuint instanceBuffer = 0;
    std::size_t instanceCapacity = 0; // floats
    GLuint uiVao = 0;
    GLuint uiVertices = 0;
    GLuint uiIndices = 0;
    GLuint emptyVao = 0;
    GLuint white = 0;
    GLuint ring = 0;
    GLuint disc = 0;
    GLuint fontTexture = 0;
    // Also measures lines for widgets, through the hook that MakeActive sets.
    std::unique_ptr<FontAtlas> font;

    // `view` receives the finished picture. `eyes` is allocated only in stereo and holds both eyes
    // side by side, still undistorted, until EndFrame.
    GpuTarget view;
    GpuTarget eyes;
    std::unordered_map<InstanceId, GpuTarget> renderTargets;
    std::unordered_map<InstanceId, GpuMesh> meshes;
    std::unordered_map<InstanceId, GpuTexture> textures;
    // Keyed by the name as the asset gives it, without the content folder.
    std::unordered_map<std::string, GpuTexture> fileTextures;
    // Meshes whose file could not be loaded: tried once, logged once, then skipped.
    std::unordered_set<InstanceId> failedMeshes;
    // Where each camera drew at its last rendering (entries of the maps above, or view / eyes).
    std::unordered_map<InstanceId, const GpuTarget*> cameraTargets;

    // Collected once per frame.
    World* world = nullptr;
    // True from BeginFrame to EndFrame. RenderCamera and EndFrame do nothing outside that span.
    bool frameOpen = false;
    std::vector<MeshItem> meshItems;
    std::vector<UiItem> worldUi;
    std::vector<UiItem> overlayUi;
    Vec3 toLight{0.0f};
    Vec3 lightColour{1.0f};
    Vec3 ambient{0.35f};
    std::uint32_t orderCounter = 0;

    // Per pass.
    std::vector<std::uint32_t> opaque;
    // Like `opaque`, refilled by each Pass with indices into the frame's item lists, so that
    // sorting moves small entries instead of whole items.
    std::vector<Blended> blended;
    std::vector<float> instanceData;
    std::vector<UiVertex> uiVertexData;
    // A mirror of the UI vertex buffer's first `uiUploadedVertices` vertices. Each pass puts its
    // batches one after another from the start of the buffer, so that a batch equal to what is
    // already at its place (the same world-space text and images seen by the other eye) is
    // drawn from there without being sent again.
    std::vector<UiVertex> uiUploaded;
    std::size_t uiUploadedVertices = 0;
    std::size_t uiCursor = 0; // where the pass's next batch goes, in vertices
    // The texture of the quads gathered in uiVertexData. A batch has one texture, so Quad flushes
    // when the next quad needs another.
    GLuint uiBatchTexture = 0;
    glm::mat4 uiMatrix{1.0f};

    // State cache, for the statistics and to skip repeated binds.
    FrameStats stats;
    // The largest value means "unknown". Zero would not do, as it is a binding of its own: no
    // program, or the default framebuffer.
    GLuint boundProgram = ~0u;
    GLuint boundTexture = ~0u;
    GLuint boundVao = ~0u;
    GLuint boundFramebuffer = ~0u;
    // -1 is "unknown": it equals neither 0 nor 1, so the next request reaches GL whatever it asks
    // for.
    int blendOn = -1;
    int depthWriteOn = -1;
    int depthTestOn = -1;
    int cullOn = -1;
    GLuint boundArrayBuffer = ~0u;
    // The uniforms of the mesh and UI programs as last uploaded (a program keeps its uniforms
    // while others are in use); reset with the state above.
    bool meshUniformsKept = false;
    glm::mat4 keptMeshViewProjection{1.0f};
    Vec3 keptToLight{0.0f};
    Vec3 keptLightColour{0.0f};
    Vec3 keptAmbient{0.0f};
    float keptLit = -1.0f;
    bool uiUniformsKept = false;
    glm::mat4 keptUiViewProjection{1.0f};

    // Which eye the draws go to (0 in mono and for render textures, 1 for the right eye).
    int eyeIndex = 0;
    void CountDraw()
    {
        ++stats.drawCalls;
        ++stats.eyeDrawCalls[eyeIndex];
    }

    // As in the helpers below, a request for what is already bound is dropped and not counted, so
    // the statistics show the changes that reached GL.
    void UseProgram(GLuint program)
    {
        if (program != boundProgram)
        {
            glUseProgram(program);
            boundProgram = program;
            ++stats.stateChanges;
        }
    }
    void BindTexture(GLuint texture)
    {
        if (texture != boundTexture)
        {
            glBindTexture(GL_TEXTURE_2D, texture);
            boundTexture = texture;
            ++stats.stateChanges;
        }
    }
    void BindVao(GLuint vao)
    {
        if (vao != boundVao)
        {
            glBindVertexArray(vao);
            boundVao = vao;
            ++stats.stateChanges;
        }
    }
    // Left out of the statistics, unlike the other binds. glVertexAttribPointer takes its buffer
    // from this binding, so call this before setting attribute pointers.
    void BindArrayBuffer(GLuint buffer)
    {
        if (buffer != boundArrayBuffer)
        {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            boundArrayBuffer = buffer;
        }
    }
    // GL_FRAMEBUFFER sets the read and the draw binding together. Present splits the two and
    // therefore has to forget the cached value.
    void BindFramebuffer(GLuint framebuffer)
    {
        if (framebuffer != boundFramebuffer)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            boundFramebuffer = framebuffer;
            ++stats.stateChanges;
        }
    }
    // Shared by the states that glEnable and glDisable handle. The depth mask has a GL call of its
    // own, so SetDepthWrite repeats the pattern.
    static void Toggle(int& cached, bool on, GLenum capability, std::uint32_t& changes)
    {
        if (cached != static_cast<int>(on))
        {
            on ? glEnable(capability) : glDisable(capability);
            cached = on;
            ++changes;
        }
    }
    void SetBlend(bool on) { Toggle(blendOn, on, GL_BLEND, stats.stateChanges); }
    void SetDepthTest(bool on) { Toggle(depthTestOn, on, GL_DEPTH_TEST, stats.stateChanges); }
    void SetCull(bool on) { Toggle(cullOn, on, GL_CULL_FACE, stats.stateChanges); }
    void SetDepthWrite(bool on)
    {
        if (depthWriteOn != static_cast<int>(on))
        {
            glDepthMask(on ? GL_TRUE : GL_FALSE);
            depthWriteOn = on;
            ++stats.stateChanges;
        }
    }
    // Makes the next use of each cached state go to GL. Needed where GL may have changed outside
    // the cache: at the start of a frame, since other code can have used the context, and after
    // MakeTarget, which binds its objects directly. The kept uniforms are sent again as well.
    void ForgetState()
    {
        boundProgram = boundTexture = boundVao = boundFramebuffer = boundArrayBuffer = ~0u;
        blendOn = depthWriteOn = depthTestOn = cullOn = -1;
        meshUniformsKept = uiUniformsKept = false;
        keptLit = -1.0f;
    }

    // --- Resources ---------------------------------------------------------------------------

    // How a texture is sampled: pixel by pixel, smoothed, or smoothed with mipmaps (pictures and
    // text drawn smaller than their pixels stay whole instead of losing strokes).
    enum class Filter
    {
        Nearest,
        Linear,
        Mipmapped,
    };

    // Leaves the new texture bound without telling the cache, so a caller that draws afterwards
    // has to reset boundTexture. `rgba` is tightly packed with the bottom row first; null
    // allocates storage with undefined content, as MakeTarget asks for.
    static GLuint MakeTexture(std::int32_t width, std::int32_t height, const std::uint8_t* rgba,
                              Filter filter)
    {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        SetFilter(filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    }

    // Sets the filter of the bound texture, making its mipmaps when it has them.
    static void SetFilter(Filter filter)
    {
        const GLint magnify = filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
        // GL has no mipmap filters for magnifying, so only the minifying filter differs.
        const GLint minify = filter == Filter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : magnify;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
        if (filter == Filter::Mipmapped)
        {
            // Builds the smaller levels from level 0, so the pixels must be in place before
            // SetFilter is called. With a mipmap filter but without these levels the texture would
            // be incomplete and could not be sampled.
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    }

    // Returns at once when the target already has this size, which lets callers ask before each
    // use. Otherwise the old GL objects are freed together with their picture, and names taken
    // from the target earlier are no longer valid.
    void MakeTarget(GpuTarget& target, std::int32_t width, std::int32_t height)
    {
        if (target.framebuffer && target.width == width && target.height == height)
        {
            return;
        }
        ReleaseTarget(target);
        target.width = width;
        target.height = height;
        target.colour = MakeTexture(width, height, nullptr, Filter::Linear);
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            throw std::runtime_error("renderer: a " + std::to_string(width) + " x " + std::to_string(height) +
                                     " render target is not complete");
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ForgetState();
    }

    // Sets the target back to empty, so that releasing it twice does nothing more and MakeTarget
    // treats it as new.
    static void ReleaseTarget(GpuTarget& target)
    {
        if (target.framebuffer)
        {
            glDeleteFramebuffers(1, &target.framebuffer);
            glDeleteRenderbuffers(1, &target.depth);
            glDeleteTextures(1, &target.colour);
        }
        target = {};
    }

    // The target of a render texture, made on the first request and remade when the texture's size
    // changes. Sizes below 1 are raised to 1, because a framebuffer with an empty attachment is
    // not complete. The reference stays good after later calls for other textures, and
    // cameraTargets stores its address.
    GpuTarget& TargetOf(const RenderTexture& texture)
    {
        GpuTarget& target = renderTargets[texture.GetInstanceId()];
        MakeTarget(target, std::max(texture.m_Width, 1), std::max(texture.m_Height, 1));
        return target;
    }

    // Returns the white texture when the picture cannot be loaded, so callers can bind the result
    // without a test.
    GLuint FileTexture(const std::string& file)
    {
        if (file == kBuiltinRing)
        {
            return ring;
        }
        if (file == kBuiltinDisc)
        {
            return disc;
        }
        const auto found = fileTextures.find(file);
        if (found != fileTextures.end())
        {
            return found->second.id ? found->second.id : white;
        }
        // Entered before the attempt, so that a file which fails stays here with id 0: the error
        // is logged once, and later calls get white without reading the file again.
        GpuTexture& entry = fileTextures[file];
        try
        {
            const std::string path =
                options.m_ContentFolder.empty() ? file : options.m_ContentFolder + "/" + file;
            DecodedImage image = LoadImageFile(path);
            // Files count rows from the top; textures from the bottom.
            std::vector<std::uint8_t> flipped(image.pixels.size());
            const std::size_t row = static_cast<std::size_t>(image.width) * 4;
            for (std::int32_t y = 0; y < image.height; ++y)
            {
                // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
                std::memcpy(flipped.data() + static_cast<std::size_t>(image.height - 1 - y) * row,
                            image.pixels.data() + static_cast<std::size_t>(y) * row, row);
            }
            entry.id = MakeTexture(image.width, image.height, flipped.data(), Filter::Mipmapped);
            entry.width = image.width;
            entry.height = image.height;
            // MakeTexture bound the new texture past the cache; without this, the next BindTexture
            // could skip a bind that is needed.
            boundTexture = ~0u;
        }
        catch (const std::exception& e)
        {
            Log::Error(std::string("<Renderer> ") + e.what() + "; drawn plain");
        }
        return entry.id ? entry.id : white;
    }

    // The GL texture of a texture asset; its size in `width` / `height` when asked.
    GLuint TextureOf(const Texture* texture, std::int32_t* width = nullptr, std::int32_t* height = nullptr)
    {
        // The order of the cases matters: pixels held by the asset win over its file, which is
        // used only when there are none. A null asset and pixels that do not fit the size are
        // drawn white, and `width` and `height` then keep the values the caller put in.
        if (!texture)
        {
            return white;
        }
        if (texture->m_Pixels.empty() && !texture->m_File.empty())
        {
            // FileTexture has to come first, as it makes the entry that is looked up next. The
            // built-in marks have no entry, so their size is not reported; a file that failed
            // reports 0 by 0.
            const GLuint id = FileTexture(texture->m_File);
            const auto found = fileTextures.find(texture->m_File);
            if (found != fileTextures.end())
            {
                if (width)
                {
                    *width = found->second.width;
                }
                if (height)
                {
                    *height = found->second.height;
                }
            }
            return id;
        }
        // Negative sizes count as 0. A 64 x 32 texture needs 8192 bytes. GL is told only the size
        // and reads that many bytes, so the length has to agree before the pixels are handed over.
        const std::size_t expected = static_cast<std::size_t>(std::max(texture->m_Width, 0)) *
                                     static_cast<std::size_t>(std::max(texture->m_Height, 0)) * 4;
        if (expected == 0 || texture->m_Pixels.size() != expected)
        {
            return white;
        }
        GpuTexture& entry = textures[texture->GetInstanceId()];
        // Uploads only when the asset has changed since the last time; a new entry differs by its
        // version. At an unchanged size the new pixels go into the existing storage, while a new
        // size replaces the texture.
        if (entry.version != texture->GetVersion() || entry.width != texture->m_Width ||
            entry.height != texture->m_Height)
        {
            if (!entry.id || entry.width != texture->m_Width || entry.height != texture->m_Height)
            {
                if (entry.id)
                {
                    glDeleteTextures(1, &entry.id);
                }
                const Filter filter = texture->m_FilterMode == FilterMode::Point ? Filter::Nearest
                                      : texture->m_MipChain                      ? Filter::Mipmapped
                                                                                 : Filter::Linear;
                entry.id = MakeTexture(texture->m_Width, texture->m_Height, texture->m_Pixels.data(), filter);
            }
            else
            {
                glBindTexture(GL_TEXTURE_2D, entry.id);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->m_Width, texture->m_Height, GL_RGBA,
                                GL_UNSIGNED_BYTE, texture->m_Pixels.data());
                // The smaller levels are made from the new picture too (a video texture changes
                // every frame and is seen from afar as well).
                glGenerateMipmap(GL_TEXTURE_2D);
            }
            // Both branches above bound the texture directly.
            boundTexture = ~0u;
            entry.width = texture->m_Width;
            entry.height = texture->m_Height;
            entry.version = texture->GetVersion();
        }
        if (width)
        {
            *width = entry.width;
        }
        if (height)
        {
            *height = entry.height;
        }
        return entry.id;
    }

    // The GL buffers of a mesh, loading its file on first use; null when it has nothing to draw.
    const GpuMesh* MeshOf(Mesh& mesh)
    {
        // The file is read only while the mesh has no indices. A failure is remembered by instance
        // id, since this is reached in each frame that shows the mesh.
        if (mesh.m_Indices.empty() && !mesh.m_File.empty() && !failedMeshes.count(mesh.GetInstanceId()))
        {
            try
            {
                mesh.LoadGltf(options.m_ContentFolder.empty() ? mesh.m_File
                                                              : options.m_ContentFolder + "/" + mesh.m_File);
            }
            catch (const std::exception& e)
            {
                failedMeshes.insert(mesh.GetInstanceId());
                Log::Error(std::string("<Renderer> mesh \"") + mesh.GetName() + "\": " + e.what());
            }
        }
        if (mesh.m_Indices.empty())
        {
            return nullptr;
        }
        // A new entry carries the largest version, so it goes on to the upload; an unchanged mesh
        // returns here.
        GpuMesh& gpu = meshes[mesh.GetInstanceId()];
        if (gpu.version == mesh.GetVersion())
        {
            return &gpu;
        }
        if (!gpu.vao)
        {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vertices);
            glGenBuffers(1, &gpu.indices);
        }
        std::vector<float> interleaved;
        // Eight floats, 32 bytes a vertex: position at byte 0, normal at 12, texture coordinates
        // at 24. Normals and coordinates are read at the position's index, so both arrays must be
        // at least as long as the positions.
        interleaved.reserve(mesh.m_Positions.size() * 8);
        for (std::size_t i = 0; i < mesh.m_Positions.size(); ++i)
        {
            const Vec3& p = mesh.m_Positions[i];
            const Vec3& n = mesh.m_Normals[i];
            const Vec2& t = mesh.m_Uvs[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
        }
        // The vertex array must be bound before the pointers and the index buffer are set, because
        // it records both. It is bound directly, and the cached value is set to unknown because
        // the array is unbound again at the end.
        glBindVertexArray(gpu.vao);
        boundVao = ~0u;
        BindArrayBuffer(gpu.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                     interleaved.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(6 * sizeof(float)));
        // The index buffer binding is part of the vertex array, not a global one, so it goes past
        // BindArrayBuffer. Drawing the mesh later needs only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.m_Indices.size() * sizeof(std::uint32_t)),
                     mesh.m_Indices.data(), GL_STATIC_DRAW);
        // The per-instance attributes read the shared instance buffer; their offsets are set per draw.
        BindArrayBuffer(instanceBuffer);
        // Makes DrawInstances set the pointers before the first draw; here the instance attributes
        // are only switched on.
        gpu.instanceBase = ~std::size_t{0};
        for (GLuint a = 3; a <= 7; ++a)
        {
            glEnableVertexAttribArray(a);
            // Advances the attribute once per instance instead of once per vertex. 3 to 6 take the
            // matrix columns and 7 the colour.
            glVertexAttribDivisor(a, 1);
        }
        // Unbound so that an index buffer bound later does not replace the one recorded for this
        // mesh.
        glBindVertexArray(0);
        gpu.indexCount = static_cast<GLsizei>(mesh.m_Indices.size());
        gpu.version = mesh.GetVersion();
        return &gpu;
    }

    // --- Collecting the world ----------------------------------------------------------------

    void Collect(SceneObject& object, float groupAlpha, const Canvas* canvas, const SceneObject* canvasObject,
                 const Rect* clip = nullptr)
    {
        // Walks depth first, an object's own components before its children; `order` counts in
        // this sequence. Alpha, canvas and clip are passed down by value, so a change made here
        // reaches this object's components and the objects below it but not its siblings. An
        // inactive object ends its whole branch.
        if (!object.IsActiveInHierarchy())
        {
            return;
        }
        const auto& components = object.GetAllComponents();
        // Groups and canvases first: they apply to every component of the object.
        for (const auto& c : components)
        {
            if (!c->IsActiveAndEnabled())
            {
                continue;
            }
            if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
            {
                // The first enabled group of the object counts. Under a parent alpha of 0.5, a
                // group of 0.4 gives 0.2, or 0.4 when it ignores the groups above.
                groupAlpha = group->m_IgnoreParentGroups ? group->m_Alpha : groupAlpha * group->m_Alpha;
                break;
            }
        }
        for (const auto& c : components)
        {
            if (!c->IsActiveAndEnabled())
            {
                continue;
            }
            if (const auto* found = dynamic_cast<const Canvas*>(c.get()))
            {
                // The nearest canvas replaces one from further up, and its object becomes the
                // origin from which overlay positions are measured.
                canvas = found;
                canvasObject = &object;
                break;
            }
        }
        const bool overlay = canvas && canvas->m_RenderMode != CanvasRenderMode::WorldSpace;
        // A mask on an overlay element clips it and everything below it to its rectangle.
        Rect maskRect{};
        if (overlay)
        {
            if (const auto* mask = object.GetComponent<RectMask2D>(); mask && mask->IsActiveAndEnabled())
            {
                if (const auto* rect = object.GetComponent<RectTransform>())
                {
                    // Puts the mask into the same space as the overlay models below. At offset 10
                    // and scale 2, a rectangle from -50 that is 100 wide becomes one from -90 that
                    // is 200 wide.
                    const Vec3 offset = object.GetPosition() - canvasObject->GetPosition();
                    const Vec3 scale = object.GetLossyScale();
                    const Rect r = rect->GetRect();
                    maskRect = {offset.x + r.x * scale.x, offset.y + r.y * scale.y, r.width * scale.x,
                                r.height * scale.y};
                    if (clip)
                    {
                        const float x0 = std::max(maskRect.x, clip->x);
                        const float y0 = std::max(maskRect.y, clip->y);
                        const float x1 = std::min(maskRect.XMax(), clip->XMax());
                        const float y1 = std::min(maskRect.YMax(), clip->YMax());
                        // Nested masks intersect: 0..100 inside 60..200 leaves 60..100. Rectangles
                        // that do not meet get a size of 0 instead of a negative one, and Quad
                        // drops what it clips against such a rectangle.
                        maskRect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
                    }
                    // maskRect lives until this call returns, which covers the recursion into the
                    // children. Items store a copy, as they are drawn much later.
                    clip = &maskRect;
                }
            }
        }
        for (const auto& c : components)
        {
            if (!c->IsActiveAndEnabled())
            {
                continue;
            }
            SceneComponent* component = c.get();
            if (auto* renderer = dynamic_cast<MeshRenderer*>(component))
            {
                AddMesh(*renderer);
            }
            else if (dynamic_cast<const Image*>(component) || dynamic_cast<const Text*>(component))
            {
                UiItem item{};
                item.kind = dynamic_cast<const Image*>(component) ? UiKind::Image : UiKind::Text;
                item.component = component;
                item.object = &object;
                item.alpha = groupAlpha;
                item.layer = object.GetLayer();
                // Images and texts of all canvases are numbered in one sequence, which gives
                // elements of equal depth or equal sorting order a fixed drawing order.
                item.order = orderCounter++;
                item.position = object.GetPosition();
                // Only overlays are clipped: the rectangle counts pixels from the view centre,
                // which has no meaning for an element placed in the world.
                item.clipped = overlay && clip;
                item.clip = item.clipped ? *clip : Rect{};
                if (overlay)
                {
                    // Pixels from the view centre: the offset from the canvas object, unscaled.
                    // The object's scale (a canvas scaler's factor) sizes the element.
                    const Vec3 offset = object.GetPosition() - canvasObject->GetPosition();
                    const Vec3 scale = object.GetLossyScale();
                    // Only the offset and the scale go in, no rotation and no depth. EmitUi
                    // depends on this when it undoes the model on the clip with a subtraction and
                    // a division.
                    item.model = glm::scale(glm::translate(glm::mat4(1.0f), Vec3(offset.x, offset.y, 0.0f)),
                                            Vec3(scale.x, scale.y, 1.0f));
                    item.sortingOrder = canvas->m_SortingOrder;
                    overlayUi.push_back(item);
                }
                else
                {
                    item.model = object.GetLocalToWorld();
                    worldUi.push_back(item);
                }
            }
            else if (const auto* light = dynamic_cast<const Light*>(component); light && !haveLight)
            {
                // The first enabled light met on the walk lights the whole frame and later ones
                // are ignored. The light shines along its object's forward axis, so the opposite
                // direction points to the light.
                haveLight = true;
                toLight = -glm::normalize(object.GetForward());
                lightColour =
                    Vec3(light->m_Colour.r, light->m_Colour.g, light->m_Colour.b) * light->m_Intensity;
                ambient = Vec3(light->m_AmbientColour.r, light->m_AmbientColour.g, light->m_AmbientColour.b);
            }
        }
        for (std::size_t i = 0; i < object.GetChildCount(); ++i)
        {
            Collect(*object.GetChild(i), groupAlpha, canvas, canvasObject, clip);
        }
    }
    bool haveLight = false;

    // Runs while the frame is collected, so a mesh and its material's texture are loaded and
    // uploaded before the first pass. A renderer without a mesh, or whose mesh has nothing to
    // draw, leaves no item.
    void AddMesh(MeshRenderer& renderer)
    {
        const MeshFilter* filter = renderer.GetObject().GetComponent<MeshFilter>();
        Mesh* mesh = filter ? filter->m_Mesh.Get() : nullptr;
        if (!mesh || !MeshOf(*mesh))
        {
            return;
        }
        const Material* material = renderer.GetDrawnMaterial();
        MeshItem item{};
        item.mesh = mesh;
        item.material = material;
        item.texture = TextureOf(material ? material->m_Texture.Get() : nullptr);
        item.model = renderer.GetObject().GetLocalToWorld();
        item.colour = material ? material->m_Colour : Colour{};
        // A colour in the property block replaces the material's for this renderer alone. Colour
        // is data of the instance, so such renderers can still share one instanced draw.
        if (const Colour* overridden = renderer.GetPropertyBlock().FindColour(Material::kColour))
        {
            item.colour = *overridden;
        }
        item.transparent = material && material->m_Blend == MaterialBlend::Transparent;
        item.lit = !material || material->m_Lit;
        item.layer = renderer.GetObject().GetLayer();
        // A sphere around the world bounds, for the view-volume test and the sort.
        mesh->GetBounds().WorldSphere(item.model, item.centre, item.radius);
        meshItems.push_back(item);
    }

    // --- Drawing -----------------------------------------------------------------------------

    void UploadInstances(std::size_t floats)
    {
        // Writes at the start of the buffer, over what an earlier call left there. Draws issued
        // before still read the old data, because GL carries commands out in order.
        BindArrayBuffer(instanceBuffer);
        if (floats > instanceCapacity)
        {
            // At least doubling keeps reallocations rare: 300 instances need 6000 floats, so a
            // capacity of 5120 becomes 10240. The buffer keeps its name, so the pointers already
            // recorded in the vertex arrays stay right.
            instanceCapacity = std::max(floats, instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(float)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)),
                        instanceData.data());
    }

    // glm stores a matrix column by column, so each of the attributes 3 to 6 receives one column.
    // DrawInstances finds instances by position, so the order of these calls has to match the
    // order of the draws.
    void PushInstance(const MeshItem& item)
    {
        const float* m = glm::value_ptr(item.model);
        instanceData.insert(instanceData.end(), m, m + 16);
        instanceData.insert(instanceData.end(), {item.colour.r, item.colour.g, item.colour.b, item.colour.a});
    }

    // Draws `count` instances of `item`'s mesh starting at instance `first` of the uploaded data.
    void DrawInstances(const MeshItem& item, std::size_t first, std::size_t count)
    {
        // The entry exists because AddMesh called MeshOf for each item it made; operator[] would
        // add an empty one for an unknown mesh.
        GpuMesh& gpu = meshes[item.mesh->GetInstanceId()];
        BindVao(gpu.vao);
        // Instance 3 begins at byte 240, and the attributes follow at steps of 16 bytes. The start
        // is moved through the pointers because glDrawElementsInstanced has no argument for a
        // first instance.
        const std::size_t base = first * kInstanceFloats * sizeof(float);
        if (gpu.instanceBase != base)
        {
            // The same run of the same mesh (the other eye, the next frame) reads from where the
            // vertex array already points.
            BindArrayBuffer(instanceBuffer);
            const GLsizei stride = kInstanceFloats * sizeof(float);
            for (GLuint a = 0; a < 5; ++a)
            {
                glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(base + a * 4 * sizeof(float)));
            }
            gpu.instanceBase = base;
        }
        BindTexture(item.texture);
        const float lit = item.lit ? 1.0f : 0.0f;
        // glUniform1f writes to the program in use, so BeginMeshes must have run before.
        if (lit != keptLit)
        {
            glUniform1f(meshLit, lit);
            keptLit = lit;
        }
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        CountDraw();
        // 36 indices drawn for 5 instances count as 60 triangles.
        stats.triangles += static_cast<std::uint64_t>(gpu.indexCount / 3) * count;
    }

    // Call this before DrawInstances, which sets a uniform of the current program. The upload is
    // skipped when all four values match what the program last received, as happens when a UI
    // batch came between two transparent meshes of one pass.
    void BeginMeshes(const glm::mat4& viewProjection)
    {
        UseProgram(meshProgram);
        if (meshUniformsKept && keptMeshViewProjection == viewProjection && keptToLight == toLight &&
            keptLightColour == lightColour && keptAmbient == ambient)
        {
            return;
        }
        glUniformMatrix4fv(meshViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(meshToLight, 1, glm::value_ptr(toLight));
        glUniform3fv(meshLightColour, 1, glm::value_ptr(lightColour));
        glUniform3fv(meshAmbient, 1, glm::value_ptr(ambient));
        meshUniformsKept = true;
        keptMeshViewProjection = viewProjection;
        keptToLight = toLight;
        keptLightColour = lightColour;
        keptAmbient = ambient;
    }

    void DrawOpaque(const glm::mat4& viewProjection)
    {
        if (opaque.empty())
        {
            return;
        }
        // Draws that share a mesh, a material and a texture become one instanced draw.
        std::sort(opaque.begin(), opaque.end(),
                  [this](std::uint32_t a, std::uint32_t b)
                  {
                      const MeshItem& x = meshItems[a];
                      const MeshItem& y = meshItems[b];
                      if (x.material != y.material)
                      {
                          // std::less gives a total order even for pointers to unrelated objects,
                          // which a plain < does not promise. The order has no meaning of its own;
                          // it only brings equal materials together.
                          return std::less<>()(x.material, y.material);
                      }
                      if (x.mesh != y.mesh)
                      {
                          return std::less<>()(x.mesh, y.mesh);
                      }
                      if (x.texture != y.texture)
                      {
                          return x.texture < y.texture;
                      }
                      // Equal keys keep the order of collection, so the sort has one possible
                      // result although std::sort is not stable.
                      return a < b;
                  });
        instanceData.clear();
        for (std::uint32_t index : opaque)
        {
            // Pushed in sorted order, so position i in `opaque` is instance i in the buffer. That
            // is why runStart can be passed on as the first instance.
            PushInstance(meshItems[index]);
        }
        UploadInstances(instanceData.size());
        BeginMeshes(viewProjection);
        SetBlend(false);
        SetDepthTest(true);
        // The opaque meshes fill the depth buffer that the blended items are tested against, so
        // this runs before DrawBlended.
        SetDepthWrite(true);
        SetCull(true);
        std::size_t runStart = 0;
        // Goes one step past the end, where `same` is false and the last run is drawn. Materials
        // A, A, B on one mesh give a draw of two instances from 0 and a draw of one from 2.
        for (std::size_t i = 1; i <= opaque.size(); ++i)
        {
            const MeshItem& first = meshItems[opaque[runStart]];
            const bool same = i < opaque.size() && meshItems[opaque[i]].material == first.material &&
                              meshItems[opaque[i]].mesh == first.mesh &&
                              meshItems[opaque[i]].texture == first.texture &&
                              meshItems[opaque[i]].lit == first.lit;
            if (!same)
            {
                DrawInstances(first, runStart, i - runStart);
                runStart = i;
            }
        }
    }

    void DrawBlended(const glm::mat4& viewProjection)
    {
        if (blended.empty())
        {
            return;
        }
        // Meshes and UI share one list from far to near, because blending needs the farther
        // surface in place before the nearer one is laid over it.
        std::sort(blended.begin(), blended.end(),
                  [](const Blended& a, const Blended& b)
                  {
                      if (a.distance != b.distance)
                      {
                          return a.distance > b.distance;
                      }
                      return a.order < b.order;
                  });
        // Every transparent mesh's instance goes up in one upload, in drawing order.
        instanceData.clear();
        for (const Blended& entry : blended)
        {
            if (!entry.ui)
            {
                PushInstance(meshItems[entry.index]);
            }
        }
        if (!instanceData.empty())
        {
            UploadInstances(instanceData.size());
        }
        SetBlend(true);
        // Alpha has factors of its own so that the target's alpha ends as that of the layers
        // together: 0.5 over an opaque 1 gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        SetDepthTest(true);
        // Opaque depth still hides what lies behind it, but a transparent surface leaves no depth
        // that could hide an item drawn after it.
        SetDepthWrite(false);
        uiMatrix = viewProjection;
        std::size_t instance = 0;
        for (const Blended& entry : blended)
        {
            if (entry.ui)
            {
                EmitUi(worldUi[entry.index], false);
            }
            else
            {
                // The quads gathered so far come before this mesh in the list, so they must reach
                // GL first. FlushUi may leave the UI program in use and culling off, which the
                // next two lines put right.
                FlushUi();
                BeginMeshes(viewProjection);
                SetCull(true);
                // One instance a draw, as neighbours in depth seldom share a mesh. `instance`
                // counts meshes only, in the order in which the first loop pushed them.
                DrawInstances(meshItems[entry.index], instance++, 1);
            }
        }
        // Draws the quads that came after the last mesh.
        FlushUi();
    }

    // --- User interface ----------------------------------------------------------------------

    void FlushUi()
    {
        // Draws the gathered quads as one batch and empties the list; with nothing gathered it
        // changes no state. Blending, the depth settings and uiMatrix must already be what the
        // gathered quads need.
        if (uiVertexData.empty())
        {
            return;
        }
        UseProgram(uiProgram);
        if (!uiUniformsKept || keptUiViewProjection != uiMatrix)
        {
            glUniformMatrix4fv(uiViewProjectionLocation, 1, GL_FALSE, glm::value_ptr(uiMatrix));
            uiUniformsKept = true;
            keptUiViewProjection = uiMatrix;
        }
        // With culling off, a quad stays visible from behind and under a mirroring scale.
        SetCull(false);
        BindVao(uiVao);
        BindArrayBuffer(uiVertices);
        const std::size_t count = uiVertexData.size();
        // A batch has to lie in one piece, so one that does not fit behind the cursor starts again
        // at 0. `count` alone never exceeds the buffer, because Quad flushes at that size.
        if (uiCursor + count > kMaxUiQuads * 4)
        {
            uiCursor = 0;
        }
        // Equal bytes at the same place mean that the buffer already holds this batch. The range
        // test comes first, since the mirror beyond uiUploadedVertices holds nothing that was
        // sent.
        const bool inPlace =
            uiCursor + count <= uiUploadedVertices &&
            std::memcmp(uiUploaded.data() + uiCursor, uiVertexData.data(), count * sizeof(UiVertex)) == 0;
        if (!inPlace)
        {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(uiCursor * sizeof(UiVertex)),
                            static_cast<GLsizeiptr>(count * sizeof(UiVertex)), uiVertexData.data());
            // The mirror must follow each upload; otherwise a later comparison could succeed
            // against vertices that the buffer no longer has.
            std::copy(uiVertexData.begin(), uiVertexData.end(),
                      uiUploaded.begin() + static_cast<std::ptrdiff_t>(uiCursor));
            // The maximum keeps the mark where it was when a shorter batch overwrites the front:
            // what lies behind it is still valid.
            uiUploadedVertices = std::max(uiUploadedVertices, uiCursor + count);
        }
        BindTexture(uiBatchTexture);
        // Quad adds four vertices at a time, so count and cursor are multiples of 4. A cursor at
        // vertex 8 skips two quads, which is 12 indices or 48 bytes of the index buffer.
        const auto quads = count / 4;
        // The quad index buffer numbers vertices from the start of the buffer.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uiCursor / 4 * 6 * sizeof(std::uint32_t)));
        uiCursor += count;
        CountDraw();
        stats.triangles += quads * 2;
        uiVertexData.clear();
    }

    void Quad(GLuint texture, const glm::mat4& model, const Rect& unclipped, const Vec2& uvMinIn,
              const Vec2& uvMaxIn, const Colour& colour, float fill, float mode)
    {
        // Adds one rectangle to the batch, flushing first if needed. The corners are transformed
        // here and not in the shader, so elements with different models can share a draw.
        Rect rect = unclipped;
        Vec2 uvMin = uvMinIn;
        Vec2 uvMax = uvMaxIn;
        // Filled images (mode 1) are not cut: their local coordinates run from -1 to 1 over the
        // quad, so a smaller quad would squeeze the whole range into the part that is left.
        if (quadClip && mode != 1.0f)
        {
            // The clip is in the model's units; the texture coordinates shrink with the rectangle.
            const float x0 = std::max(rect.x, quadClip->x);
            const float y0 = std::max(rect.y, quadClip->y);
            const float x1 = std::min(rect.XMax(), quadClip->XMax());
            const float y1 = std::min(rect.YMax(), quadClip->YMax());
            // Nothing visible is left. The tests of the size also keep the division below away
            // from zero.
            if (x1 <= x0 || y1 <= y0 || rect.width <= 0.0f || rect.height <= 0.0f)
            {
                return;
            }
            // Texture units per unit of the rectangle. A rectangle from 0 to 100 with u from 0 to
            // 1, clipped to 25..75, gets u from 0.25 to 0.75. The difference is signed, so the
            // reversed v range of glyphs works as well.
            const Vec2 du = (uvMaxIn - uvMinIn) / Vec2(rect.width, rect.height);
            uvMin = uvMinIn + Vec2(x0 - rect.x, y0 - rect.y) * du;
            uvMax = uvMinIn + Vec2(x1 - rect.x, y1 - rect.y) * du;
            rect = {x0, y0, x1 - x0, y1 - y0};
        }
        // The gathered quads must go out under their own texture before uiBatchTexture changes.
        // The second test keeps a batch no larger than the vertex buffer.
        if (texture != uiBatchTexture || uiVertexData.size() + 4 > kMaxUiQuads * 4)
        {
            FlushUi();
            uiBatchTexture = texture;
        }
        // Lower left, upper left, upper right, lower right. The index pattern built in the
        // constructor splits this order into two triangles along the diagonal, and the two arrays
        // below must list the corners in the same order.
        const Vec2 corners[4] = {
            {rect.x, rect.y}, {rect.x, rect.YMax()}, {rect.XMax(), rect.YMax()}, {rect.XMax(), rect.y}};
        const Vec2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
        const Vec2 local[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (int i = 0; i < 4; ++i)
        {
            const Vec4 p = model * Vec4(corners[i], 0.0f, 1.0f);
            uiVertexData.push_back({{p.x, p.y, p.z},
                                    {uvs[i].x, uvs[i].y},
                                    {colour.r, colour.g, colour.b, colour.a},
                                    {local[i].x, local[i].y, fill, mode}});
        }
    }

    // The rectangle of a UI element in its object's units; an overlay element without a
    // rectangle covers the whole of `viewSize`.
    static Rect ElementRect(const SceneObject& object, const Image* image, bool overlay, const Vec2& viewSize)
    {
        // A rect transform wins over the other sizes. A world-space image without one takes its
        // sprite's size, and without a usable sprite a unit square around the object's origin.
        if (const auto* rect = object.GetComponent<RectTransform>())
        {
            return rect->GetRect();
        }
        if (overlay)
        {
            return {-viewSize.x * 0.5f, -viewSize.y * 0.5f, viewSize.x, viewSize.y};
        }
        if (image)
        {
            if (const Sprite* sprite = image->GetSprite();
                sprite && sprite->m_Rect.width > 0.0f && sprite->m_PixelsPerUnit > 0.0f)
            {
                // A sprite of 200 x 100 pixels at 100 pixels per unit is 2 x 1 units; a pivot of
                // (0.5, 0.5) puts its lower left corner at (-1, -0.5).
                const float w = sprite->m_Rect.width / sprite->m_PixelsPerUnit;
                const float h = sprite->m_Rect.height / sprite->m_PixelsPerUnit;
                return {-sprite->m_Pivot.x * w, -sprite->m_Pivot.y * h, w, h};
            }
        }
        return {-0.5f, -0.5f, 1.0f, 1.0f};
    }

    // The clip of the item being emitted, in its model's units (null: none).
    const Rect* quadClip = nullptr;
    Rect quadClipStorage{};

    // Sets the clip for one item and takes it away again, so that quads added from elsewhere, such
    // as the reticle, are not clipped. `viewSize` has an effect only for overlays without a
    // rectangle of their own.
    void EmitUi(const UiItem& item, bool overlay, const Vec2& viewSize = Vec2(1.0f))
    {
        quadClip = nullptr;
        if (item.clipped)
        {
            // Overlay models are a translation and a scale: undo them on the clip.
            const float sx = item.model[0][0];
            const float sy = item.model[1][1];
            const Vec2 t{item.model[3][0], item.model[3][1]};
            // An element scaled to nothing shows nothing, and the clip could not be divided by its
            // scale.
            if (sx == 0.0f || sy == 0.0f)
            {
                return;
            }
            // Quad compares the clip with untransformed rectangles. At offset 10 and scale 2, a
            // clip from 30 that is 40 wide becomes one from 10 that is 20 wide.
            quadClipStorage = {(item.clip.x - t.x) / sx, (item.clip.y - t.y) / sy, item.clip.width / sx,
                               item.clip.height / sy};
            quadClip = &quadClipStorage;
        }
        EmitUiItem(item, overlay, viewSize);
        quadClip = nullptr;
    }

    // Turns one element into quads. Sprites find their texture here, in the middle of a pass, so a
    // picture may be loaded or uploaded between draws; TextureOf and FileTexture reset the cached
    // texture binding for that reason.
    void EmitUiItem(const UiItem& item, bool overlay, const Vec2& viewSize)
    {
        if (item.kind == UiKind::Image)
        {
            const auto& image = static_cast<const Image&>(*item.component);
            Colour colour = image.GetDrawnColour();
            // The groups' alpha multiplies the image's own: 0.8 under a group of 0.5 is drawn at
            // 0.4.
            colour.a *= item.alpha;
            GLuint texture = white;
            Vec2 uvMin(0.0f);
            Vec2 uvMax(1.0f);
            if (const Sprite* sprite = image.GetActiveSprite())
            {
                std::int32_t w = 0;
                std::int32_t h = 0;
                // A texture asset wins over a file name. A sprite with neither is drawn in the
                // plain colour, as an image without a sprite is.
                texture = sprite->m_TextureAsset
                              ? TextureOf(sprite->m_TextureAsset.Get(), &w, &h)
                              : (sprite->m_Texture.empty() ? white : FileTexture(sprite->m_Texture));
                if (!sprite->m_TextureAsset && !sprite->m_Texture.empty())
                {
                    if (const auto found = fileTextures.find(sprite->m_Texture); found != fileTextures.end())
                    {
                        w = found->second.width;
                        h = found->second.height;
                    }
                }
                // The sprite's rectangle counts pixels: 64..128 of a texture 256 wide becomes u
                // 0.25..0.5. When the size is not known (the built-in marks, a file that failed)
                // the whole texture is used.
                if (w > 0 && h > 0 && sprite->m_Rect.width > 0.0f && sprite->m_Rect.height > 0.0f)
                {
                    uvMin = {sprite->m_Rect.x / static_cast<float>(w),
                             sprite->m_Rect.y / static_cast<float>(h)};
                    uvMax = {sprite->m_Rect.XMax() / static_cast<float>(w),
                             sprite->m_Rect.YMax() / static_cast<float>(h)};
                }
            }
            const bool filled = image.m_Type == ImageType::Filled;
            Quad(texture, item.model, ElementRect(*item.object, &image, overlay, viewSize), uvMin, uvMax,
                 colour, filled ? image.GetFillAmount() : 1.0f, filled ? 1.0f : 0.0f);
            return;
        }
        const auto& text = static_cast<const Text&>(*item.component);
        EmitText(text, item, overlay, viewSize);
    }

    // Lays the text out anew on each call: the number of lines gives the block's height, then each
    // line gets a measuring run for the alignment and a drawing run that adds its glyphs. The y
    // axis points up, so later lines lie at smaller y. Empty text, or a device without a font,
    // draws nothing.
    void EmitText(const Text& text, const UiItem& item, bool overlay, const Vec2& viewSize)
    {
        const std::string_view s = text.GetText();
        if (s.empty() || !font)
        {
            return;
        }
        const float size = text.m_FontSize;
        const bool rich = text.m_RichText;
        // Lines are spaced by the component's own font size; sizes set by tags change the glyphs
        // and the width but not the spacing.
        const float lineHeight = font->GetLineHeight() * size;
        std::size_t lines = 1;
        for (char ch : s)
        {
            lines += ch == '\n' ? 1 : 0;
        }
        const float blockHeight = static_cast<float>(lines) * lineHeight;
        // The nine anchors are numbered row by row from the upper left: 5 is column 2 and row 1,
        // the middle right.
        const auto anchor = static_cast<int>(text.m_Alignment);
        const int column = anchor % 3; // 0 left, 1 centre, 2 right
        const int row = anchor / 3;    // 0 upper, 1 middle, 2 lower
        // The box the text is placed in: its rectangle, or a point at the object.
        Rect box{0.0f, 0.0f, 0.0f, 0.0f};
        if (item.object->GetComponent<RectTransform>() || overlay)
        {
            box = ElementRect(*item.object, nullptr, overlay, viewSize);
        }
        float top = 0.0f;
        // For a box from -50 to 50 and two lines of 20, the top of the text is at 50 for upper, 20
        // for middle and -10 for lower.
        switch (row)
        {
        case 0:
            top = box.YMax();
            break;
        case 1:
            top = box.y + box.height * 0.5f + blockHeight * 0.5f;
            break;
        default:
            top = box.y + blockHeight;
            break;
        }
        // The style at the start of each line carries over from the line before.
        RichTextStyle style(text.m_Colour, size);
        std::size_t at = 0;
        // Glyph boxes are placed relative to the baseline, which lies one ascent below the top of
        // the first line.
        float baseline = top - font->GetAscent() * size;
        // The <= gives a text that ends in a newline its last, empty line. The loop is left when a
        // line ends without a newline.
        while (at <= s.size())
        {
            // The line's width, tags skipped, each glyph at the size its tags give it.
            float width = 0.0f;
            {
                // A copy, because the drawing run has to start from the same style. Both runs must
                // read tags and characters in the same way, or centred and right-aligned lines
                // would be misplaced.
                RichTextStyle measure = style;
                RichTag tag;
                for (std::size_t i = at; i < s.size();)
                {
                    // A '<' that does not begin a tag is not skipped: it goes on as a character,
                    // here and in the drawing run.
                    if (rich && s[i] == '<' && ParseRichTag(s, i, tag))
                    {
                        measure.Apply(tag);
                        i += tag.length;
                        continue;
                    }
                    // Moves `i` on, which is why the loop has no step of its own.
                    const char32_t cp = detail::NextCodePoint(s, i);
                    if (cp == U'\n')
                    {
                        break;
                    }
                    width += font->GetGlyph(cp).advance * measure.GetSize();
                }
            }
            float pen = column == 0
                            ? box.x
                            : (column == 1 ? box.x + box.width * 0.5f - width * 0.5f : box.XMax() - width);
            std::size_t i = at;
            bool newline = false;
            RichTag tag;
            while (i < s.size())
            {
                if (rich && s[i] == '<' && ParseRichTag(s, i, tag))
                {
                    style.Apply(tag);
                    i += tag.length;
                    continue;
                }
                const char32_t cp = detail::NextCodePoint(s, i);
                if (cp == U'\n')
                {
                    newline = true;
                    break;
                }
                const float glyphSize = style.GetSize();
                Colour colour = style.GetColour();
                colour.a *= item.alpha;
                const FontAtlas::Glyph& g = font->GetGlyph(cp);
                // A glyph with an empty box, as a space has, adds no quad and only moves the pen.
                if (g.max.x > g.min.x)
                {
                    const Rect r{pen + g.min.x * glyphSize, baseline + g.min.y * glyphSize,
                                 (g.max.x - g.min.x) * glyphSize, (g.max.y - g.min.y) * glyphSize};
                    // The bitmap's v grows downwards: the quad's bottom takes uvMax.y.
                    Quad(fontTexture, item.model, r, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, colour,
                         1.0f, 2.0f);
                    if (style.IsBold())
                    {
                        // Bold: the glyph again, a twentieth of an em to the right.
                        const Rect shifted{r.x + glyphSize * 0.05f, r.y, r.width, r.height};
                        Quad(fontTexture, item.model, shifted, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y},
                             colour, 1.0f, 2.0f);
                    }
                }
                // The same advance as in the measuring run. The second glyph of bold text adds
                // nothing to it in either run, so the measured width holds.
                pen += g.advance * glyphSize;
            }
            if (!newline)
            {
                break;
            }
            // `i` is already past the newline, so the next line starts with its first character.
            at = i;
            baseline -= lineHeight;
        }
    }

    // --- Passes ------------------------------------------------------------------------------

    void Pass(const Camera& camera, const GpuTarget& target, const PassRect& rect, const Vec3& eyeOffset,
              float fov)
    {
        // Draws the collected items once, for one camera and one rectangle of a target; stereo
        // calls it once per eye. A `fov` of 0 keeps the camera's own field of view.
        ++stats.passes;
        // Starting at 0 in each pass puts the second eye's batches at the places where the first
        // eye's lie, which is what lets FlushUi find them already uploaded.
        uiCursor = 0;
        BindFramebuffer(target.framebuffer);
        glViewport(rect.x, rect.y, rect.width, rect.height);
        // glClear ignores the viewport but obeys the scissor rectangle, so this keeps the clear
        // from wiping the other eye or another camera's part.
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, rect.y, rect.width, rect.height);
        if (camera.m_ClearFlags != CameraClearFlags::Nothing)
        {
            GLbitfield bits = GL_DEPTH_BUFFER_BIT;
            // The remaining modes clear depth only, so this camera draws over the colours that are
            // there.
            if (camera.m_ClearFlags == CameraClearFlags::SolidColour)
            {
                const Colour& c = camera.m_BackgroundColour;
                glClearColor(c.r, c.g, c.b, c.a);
                bits |= GL_COLOR_BUFFER_BIT;
            }
            // glClear leaves depth alone while the depth mask is off, which is how DrawBlended and
            // Overlays leave it.
            SetDepthWrite(true);
            glClear(bits);
        }
        // Taken from the pixels drawn into, so in stereo each eye gets the ratio of its own half.
        const float aspect = static_cast<float>(rect.width) / static_cast<float>(rect.height);
        const glm::mat4 viewMatrix = ViewMatrix(camera, eyeOffset);
        const glm::mat4 viewProjection = ProjectionMatrix(camera, aspect, fov) * viewMatrix;
        const Frustum frustum = Frustum::FromMatrix(viewProjection);
        // The last column of the camera-to-world matrix is the eye's position, with the stereo
        // offset included.
        const Vec3 eye = Vec3(glm::inverse(viewMatrix)[3]);
        const Vec3 forward = camera.GetForward();

        opaque.clear();
        blended.clear();
        for (std::size_t i = 0; i < meshItems.size(); ++i)
        {
            const MeshItem& item = meshItems[i];
            if (!camera.DrawsLayer(item.layer) || !frustum.Intersects(item.centre, item.radius))
            {
                continue;
            }
            if (item.transparent)
            {
                // The item's index doubles as the tie-breaker, so meshes of equal depth are drawn
                // in the order of collection.
                blended.push_back({glm::dot(item.centre - eye, forward), static_cast<std::uint32_t>(i), false,
                                   static_cast<std::uint32_t>(i)});
            }
            else
            {
                opaque.push_back(static_cast<std::uint32_t>(i));
            }
        }
        for (std::size_t i = 0; i < worldUi.size(); ++i)
        {
            const UiItem& item = worldUi[i];
            // Elements are chosen by layer alone; GL cuts off what lies outside the view.
            if (!camera.DrawsLayer(item.layer))
            {
                continue;
            }
            // Mesh items come first in creation order; UI keeps its hierarchy order after them.
            blended.push_back({glm::dot(item.position - eye, forward),
                               static_cast<std::uint32_t>(meshItems.size()) + item.order, true,
                               static_cast<std::uint32_t>(i)});
        }
        DrawOpaque(viewProjection);
        DrawBlended(viewProjection);
        // Switched off again because whole-target clears and the blit in Present would otherwise
        // be cut to this rectangle.
        glDisable(GL_SCISSOR_TEST);
    }

    // Draws the reticle and the sorted overlay list over what the cameras left, once per eye in
    // stereo. Depth is neither tested nor written, so the order of drawing alone decides what lies
    // on top; the reticle comes first and lies below the overlays.
    void Overlays(const PassRect& rect, const ViewSettings& settings)
    {
        uiCursor = 0;
        BindFramebuffer(settings.m_Stereo ? eyes.framebuffer : view.framebuffer);
        glViewport(rect.x, rect.y, rect.width, rect.height);
        const float w = static_cast<float>(rect.width);
        const float h = static_cast<float>(rect.height);
        // One unit is one pixel and the origin is the rectangle's centre: a width of 800 gives
        // -400..400. Overlay models leave z at 0, which is inside the range of -1..1.
        uiMatrix = glm::orthoLH_NO(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, -1.0f, 1.0f);
        SetDepthTest(false);
        SetDepthWrite(false);
        SetBlend(true);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (settings.m_ShowReticle)
        {
            // The size is a share of the height: 0.05 of 600 pixels is a ring 30 pixels across.
            const float d = settings.m_ReticleSize * h;
            Quad(ring, glm::mat4(1.0f), {-d * 0.5f, -d * 0.5f, d, d}, Vec2(0.0f), Vec2(1.0f),
                 settings.m_ReticleColour, 1.0f, 0.0f);
        }
        for (const UiItem& item : overlayUi)
        {
            EmitUi(item, true, {w, h});
        }
        FlushUi();
    }
};

// Needs a current GL context, as the programs, the fixed buffers and the textures are made at
// once. Buffers and textures are bound here without the cache; SetViewSize at the end makes the
// view's target, and that resets the cached state.
RenderDevice::RenderDevice(RenderDeviceOptions options) : m_Impl(std::make_unique<Impl>())
{
    Impl& d = *m_Impl;
    d.options = std::move(options);
    d.owner = this;
    d.meshProgram = Link(detail::kMeshVertex, detail::kMeshFragment, "mesh");
    // A name that the linked program does not use gives -1, and GL ignores uploads to location -1.
    d.meshViewProjection = glGetUniformLocation(d.meshProgram, "u_ViewProjection");
    d.meshToLight = glGetUniformLocation(d.meshProgram, "u_ToLight");
    d.meshLightColour = glGetUniformLocation(d.meshProgram, "u_LightColour");
    d.meshAmbient = glGetUniformLocation(d.meshProgram, "u_Ambient");
    d.meshLit = glGetUniformLocation(d.meshProgram, "u_Lit");
    d.uiProgram = Link(detail::kUiVertex, detail::kUiFragment, "user-interface");
    d.uiViewProjectionLocation = glGetUniformLocation(d.uiProgram, "u_ViewProjection");
    d.distortProgram = Link(detail::kDistortVertex, detail::kDistortFragment, "lens");
    d.distortEyeRect = glGetUniformLocation(d.distortProgram, "u_EyeRect");
    d.distortScreenTan = glGetUniformLocation(d.distortProgram, "u_ScreenTan");
    d.distortImageTan = glGetUniformLocation(d.distortProgram, "u_ImageTan");
    d.distortK = glGetUniformLocation(d.distortProgram, "u_K");

    glGenBuffers(1, &d.instanceBuffer);
    // Room for 256 instances to begin with; UploadInstances enlarges it on demand.
    d.instanceCapacity = 256 * kInstanceFloats;
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceCapacity * sizeof(float)), nullptr,
                 GL_DYNAMIC_DRAW);

    // The UI stream: one vertex buffer of quads and a fixed index buffer for them.
    glGenVertexArrays(1, &d.uiVao);
    // Records the attribute layout and the index buffer of the UI stream, so FlushUi has only to
    // bind this one object before drawing.
    glBindVertexArray(d.uiVao);
    glGenBuffers(1, &d.uiVertices);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxUiQuads * 4 * sizeof(UiVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, fill)));
    std::vector<std::uint32_t> quadIndices;
    quadIndices.reserve(kMaxUiQuads * 6);
    for (std::uint32_t q = 0; q < kMaxUiQuads; ++q)
    {
        const std::uint32_t b = q * 4;
        // Quad 1 gets 4, 5, 6, 4, 6, 7. The pattern does not depend on what is drawn, so it is
        // built once for the full buffer and FlushUi picks the range that belongs to its batch.
        quadIndices.insert(quadIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glGenBuffers(1, &d.uiIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.uiIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint32_t)),
                 quadIndices.data(), GL_STATIC_DRAW);
    // From here on an index buffer bound for something else can no longer replace the one recorded
    // in uiVao.
    glBindVertexArray(0);
    // For the lens pass, which reads no vertex attributes: the core profile still requires a
    // vertex array to be bound for a draw.
    glGenVertexArrays(1, &d.emptyVao);

    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    // A single texel to bind where an item has no picture, so that untextured items take the same
    // path as the others.
    d.white = Impl::MakeTexture(1, 1, whitePixel, Impl::Filter::Nearest);
    d.ring = Impl::MakeTexture(128, 128, RoundMark(128, 0.72f).data(), Impl::Filter::Mipmapped);
    d.disc = Impl::MakeTexture(128, 128, RoundMark(128, 0.0f).data(), Impl::Filter::Mipmapped);

    d.font = std::make_unique<FontAtlas>(d.options.m_FontFile.empty() ? std::string(TRUSS_DEFAULT_FONT_FILE)
                                                                      : d.options.m_FontFile);
    glGenTextures(1, &d.fontTexture);
    glBindTexture(GL_TEXTURE_2D, d.fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, d.font->GetBitmap().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Clockwise triangles face the viewer, which also fits the corner order of the UI quads. The
    // three settings here are outside the state cache and are made once, so ForgetState does not
    // bring them back.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Lets a surface at exactly the depth already stored pass, where the default GL_LESS would
    // reject it.
    glDepthFunc(GL_LEQUAL);
    d.meshItems.reserve(512);
    d.worldUi.reserve(512);
    d.overlayUi.reserve(64);
    d.opaque.reserve(512);
    d.blended.reserve(1024);
    d.instanceData.reserve(512 * kInstanceFloats);
    d.uiVertexData.reserve(kMaxUiQuads * 4);
    // Sized and not just reserved, since FlushUi compares and copies at positions inside it.
    d.uiUploaded.resize(kMaxUiQuads * 4);
    SetViewSize(Screen::GetWidth(), Screen::GetHeight());
}

// Needs the context that the objects were made in to be current. The hooks are taken away first,
// as they would otherwise lead to a device that is being destroyed; when another device is active,
// its hooks stay.
RenderDevice::~RenderDevice()
{
    if (s_Active == this)
    {
        Deactivate();
    }
    // Covers a device that is the current capture without being the active one.
    if (FrameCapture::GetCurrent() == this)
    {
        FrameCapture::SetCurrent(nullptr);
    }
    Impl& d = *m_Impl;
    Impl::ReleaseTarget(d.view);
    Impl::ReleaseTarget(d.eyes);
    for (auto& [id, target] : d.renderTargets)
    {
        Impl::ReleaseTarget(target);
    }
    for (auto& [id, mesh] : d.meshes)
    {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
    for (auto& [id, texture] : d.textures)
    {
        glDeleteTextures(1, &texture.id);
    }
    for (auto& [file, texture] : d.fileTextures)
    {
        if (texture.id)
        {
            glDeleteTextures(1, &texture.id);
        }
    }
    const GLuint builtins[] = {d.white, d.ring, d.disc, d.fontTexture};
    glDeleteTextures(4, builtins);
    glDeleteBuffers(1, &d.instanceBuffer);
    glDeleteBuffers(1, &d.uiVertices);
    glDeleteBuffers(1, &d.uiIndices);
    glDeleteVertexArrays(1, &d.uiVao);
    glDeleteVertexArrays(1, &d.emptyVao);
    glDeleteProgram(d.meshProgram);
    glDeleteProgram(d.uiProgram);
    glDeleteProgram(d.distortProgram);
}

// Takes the place of a device that was active before. The hooks capture nothing and look at
// s_Active when they are called, so they follow whichever device is active then, and do nothing or
// fall back when there is none.
void RenderDevice::MakeActive()
{
    s_Active = this;
    FrameCapture::SetCurrent(this);
    Texture::SetPixelReader(
        [](const Rect& source, Texture& into, std::int32_t destX, std::int32_t destY)
        { return s_Active && s_Active->CopyPixels(RenderTexture::GetActive(), source, into, destX, destY); });
    // Widgets that place things by their text (an input field's caret) measure with this font.
    SetLineMeasure(
        [](std::string_view utf8)
        {
            const FontAtlas* atlas = s_Active ? s_Active->m_Impl->font.get() : nullptr;
            // Without a device each UTF-16 unit counts as 0.5, so four Latin letters measure 2.
            return atlas ? atlas->MeasureLine(utf8) : static_cast<float>(Utf16Length(utf8)) * 0.5f;
        });
    RenderTexture::SetTargetClearer(
        [](RenderTexture* target, bool clearDepth, bool clearColour, const Colour& colour)
        {
            if (s_Active)
            {
                s_Active->ClearTarget(target, clearDepth, clearColour, colour);
            }
        });
}

// Acts on whichever device is active. The capture is cleared only if it is that same device, so a
// capture set by other code stays in place.
void RenderDevice::Deactivate()
{
    if (s_Active && FrameCapture::GetCurrent() == s_Active)
    {
        FrameCapture::SetCurrent(nullptr);
    }
    s_Active = nullptr;
    Texture::SetPixelReader(nullptr);
    SetLineMeasure(nullptr);
    RenderTexture::SetTargetClearer(nullptr);
}

// Sizes below 1 become 1. Screen is told together with the target, because rays and aspect ratios
// are computed from the screen size and must fit the picture. A new size drops what the view held.
void RenderDevice::SetViewSize(std::int32_t width, std::int32_t height)
{
    m_ViewWidth = std::max(width, 1);
    m_ViewHeight = std::max(height, 1);
    Screen::SetSize(m_ViewWidth, m_ViewHeight);
    m_Impl->MakeTarget(m_Impl->view, m_ViewWidth, m_ViewHeight);
}

// Resets the lists and statistics, collects the world's scenes and clears the view; cameras can
// render only after it. Transforms, materials and the light are taken as they are now, while a
// camera's own settings are read when it renders.
void RenderDevice::BeginFrame(World& world)
{
    Impl& d = *m_Impl;
    d.ForgetState();
    d.stats = {};
    d.world = &world;
    d.frameOpen = true;
    d.meshItems.clear();
    d.worldUi.clear();
    d.overlayUi.clear();
    d.orderCounter = 0;
    // Lets Collect take the first light it meets. The values set next remain when it finds none.
    d.haveLight = false;
    // Without a light: one from above, ahead and a little to the left.
    d.toLight = glm::normalize(Vec3(-0.3f, 1.0f, -0.5f));
    d.lightColour = Vec3(0.9f);
    d.ambient = Vec3(0.35f);

    SceneManager& scenes = world.Scenes();
    for (std::size_t s = 0; s < scenes.GetSceneCount(); ++s)
    {
        const Scene* scene = scenes.GetSceneAt(s);
        for (std::size_t r = 0; r < scene->GetRootCount(); ++r)
        {
            // A root starts with full alpha, no canvas and no clip.
            d.Collect(*scene->GetRoot(r), 1.0f, nullptr, nullptr);
        }
    }
    // Overlays by sorting order, then in hierarchy order.
    std::sort(d.overlayUi.begin(), d.overlayUi.end(),
              [](const UiItem& a, const UiItem& b) {
                  // `order` differs between elements, so the result is fixed although std::sort is
                  // not stable.
                  return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder
                                                          : a.order < b.order;
              });

    d.MakeTarget(d.view, m_ViewWidth, m_ViewHeight);
    // `eyes` has the size of the whole view, half for each eye. It is made only here and only in
    // stereo, so the stereo setting has to stay the same until EndFrame.
    if (m_Settings.m_Stereo)
    {
        d.MakeTarget(d.eyes, m_ViewWidth, m_ViewHeight);
        d.BindFramebuffer(d.eyes.framebuffer);
        glViewport(0, 0, m_ViewWidth, m_ViewHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        d.SetDepthWrite(true);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    d.BindFramebuffer(d.view.framebuffer);
    glViewport(0, 0, m_ViewWidth, m_ViewHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    d.SetDepthWrite(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Does nothing outside a frame, or for a camera of another world, since the collected items are
// not that camera's. Cameras are drawn in the order of the calls, later ones over earlier ones.
void RenderDevice::RenderCamera(const Camera& camera)
{
    Impl& d = *m_Impl;
    if (!d.frameOpen || &camera.GetWorld() != d.world)
    {
        return;
    }
    if (const RenderTexture* texture = camera.m_TargetTexture.Get())
    {
        const GpuTarget& target = d.TargetOf(*texture);
        // Kept for ReadPixels, which may be called after the frame has ended.
        d.cameraTargets[camera.GetInstanceId()] = &target;
        d.eyeIndex = 0;
        // A render texture gets one picture even in stereo: its whole area, no eye offset and the
        // camera's own field of view. The viewport rectangle is not applied.
        d.Pass(camera, target, {0, 0, target.width, target.height}, Vec3(0.0f), 0.0f);
        return;
    }
    const Rect& v = camera.m_ViewportRect;
    // Turns the viewport's fractions into pixels of one eye or of the view: (0.5, 0, 0.5, 1) in
    // 800 x 600 gives x = 400 and a width of 400. The minimum of 1 keeps the aspect ratio in Pass
    // defined.
    const auto place = [&v](std::int32_t x0, std::int32_t width, std::int32_t height)
    {
        PassRect r;
        r.x = x0 + static_cast<std::int32_t>(std::lround(v.x * static_cast<float>(width)));
        r.y = static_cast<std::int32_t>(std::lround(v.y * static_cast<float>(height)));
        r.width = std::max(1, static_cast<std::int32_t>(std::lround(v.width * static_cast<float>(width))));
        r.height = std::max(1, static_cast<std::int32_t>(std::lround(v.height * static_cast<float>(height))));
        return r;
    };
    d.cameraTargets[camera.GetInstanceId()] = m_Settings.m_Stereo ? &d.eyes : &d.view;
    if (m_Settings.m_Stereo)
    {
        // With an odd width the right eye gets the extra column: 801 is split into 400 and 401.
        const std::int32_t half = m_ViewWidth / 2;
        // Each eye moves half the separation along the camera's own x axis, the left one to the
        // negative side.
        const float offset = m_Settings.m_EyeSeparation * 0.5f;
        d.eyeIndex = 0;
        d.Pass(camera, d.eyes, place(0, half, m_ViewHeight), Vec3(-offset, 0.0f, 0.0f),
               m_Settings.m_Viewer.m_FieldOfView);
        d.eyeIndex = 1;
        d.Pass(camera, d.eyes, place(half, m_ViewWidth - half, m_ViewHeight), Vec3(offset, 0.0f, 0.0f),
               m_Settings.m_Viewer.m_FieldOfView);
    }
    else
    {
        d.eyeIndex = 0;
        d.Pass(camera, d.view, place(0, m_ViewWidth, m_ViewHeight), Vec3(0.0f), 0.0f);
    }
}

// Completes the view: overlays, and in stereo the lens pass from `eyes` into `view`. The view is
// ready to be read or presented afterwards. A second call without a new BeginFrame does nothing.
void RenderDevice::EndFrame()
{
    Impl& d = *m_Impl;
    if (!d.frameOpen)
    {
        return;
    }
    d.frameOpen = false;
    if (!m_Settings.m_Stereo)
    {
        d.Overlays({0, 0, m_ViewWidth, m_ViewHeight}, m_Settings);
    }
    else
    {
        const std::int32_t half = m_ViewWidth / 2;
        const PassRect eyeRects[2] = {{0, 0, half, m_ViewHeight},
                                      {half, 0, m_ViewWidth - half, m_ViewHeight}};
        for (int e = 0; e < 2; ++e)
        {
            // Drawn into `eyes` before the lens pass, so the overlays go through the same
            // distortion as the scene.
            d.eyeIndex = e;
            d.Overlays(eyeRects[e], m_Settings);
        }
        // The lens pass: each eye's picture onto its half of the view, through the distortion.
        const ViewerProfile& viewer = m_Settings.m_Viewer;
        // Half the picture's height at distance 1; 90 degrees gives 1. The clamp keeps the tangent
        // positive and finite.
        const float imageTan = std::tan(glm::radians(std::clamp(viewer.m_FieldOfView, 1.0f, 170.0f)) * 0.5f);
        // The screen edge that shows the picture's edge: solve t (1 + k1 t^2 + k2 t^4) = imageTan.
        float lo = 0.0f;
        // With coefficients of 0 or more the left side grows with t and reaches imageTan at t =
        // imageTan at the latest, so the solution lies between these bounds. Forty halvings go
        // beyond the precision of a float. For imageTan = 1, k1 = 0.2 and k2 = 0 the result is
        // about 0.869.
        float hi = imageTan;
        for (int i = 0; i < 40; ++i)
        {
            const float t = (lo + hi) * 0.5f;
            const float t2 = t * t;
            (t * (1.0f + viewer.m_K1 * t2 + viewer.m_K2 * t2 * t2) < imageTan ? lo : hi) = t;
        }
        const float screenTan = (lo + hi) * 0.5f;
        d.BindFramebuffer(d.view.framebuffer);
        d.UseProgram(d.distortProgram);
        d.BindVao(d.emptyVao);
        // The source is the eyes' texture and the destination the view: GL does not define the
        // result of sampling a texture that is being drawn into.
        d.BindTexture(d.eyes.colour);
        d.SetBlend(false);
        d.SetDepthTest(false);
        d.SetCull(false);
        glUniform2f(d.distortK, viewer.m_K1, viewer.m_K2);
        for (int e = 0; e < 2; ++e)
        {
            const PassRect& eye = eyeRects[e];
            d.eyeIndex = e;
            glViewport(eye.x, eye.y, eye.width, eye.height);
            const float aspect = static_cast<float>(eye.width) / static_cast<float>(eye.height);
            // x, y, width and height as fractions of the whole picture: the right half of an even
            // width is (0.5, 0, 0.5, 1).
            glUniform4f(d.distortEyeRect, static_cast<float>(eye.x) / static_cast<float>(m_ViewWidth), 0.0f,
                        static_cast<float>(eye.width) / static_cast<float>(m_ViewWidth), 1.0f);
            // Half the height times the aspect ratio gives half the width; the two uniforms below
            // must be scaled alike.
            glUniform2f(d.distortScreenTan, screenTan * aspect, screenTan);
            glUniform2f(d.distortImageTan, imageTan * aspect, imageTan);
            // One triangle without vertex data; the viewport confines it to this eye's half.
            glDrawArrays(GL_TRIANGLES, 0, 3);
            d.CountDraw();
            ++d.stats.triangles;
        }
    }
    // With no vertex array bound, index buffers that other code binds after the frame cannot
    // change one of these.
    d.BindVao(0);
    // Copied only when the frame is complete, so the last statistics never show part of a frame.
    m_LastStats = d.stats;
}

// Gives the view with the top row first, four bytes a pixel, and resizes `rgba` to fit. The stereo
// picture and the overlays are in the view only after EndFrame.
void RenderDevice::ReadViewPixels(std::vector<std::uint8_t>& rgba)
{
    Impl& d = *m_Impl;
    const std::size_t row = static_cast<std::size_t>(m_ViewWidth) * 4;
    rgba.resize(row * static_cast<std::size_t>(m_ViewHeight));
    glBindFramebuffer(GL_FRAMEBUFFER, d.view.framebuffer);
    d.boundFramebuffer = d.view.framebuffer;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_ViewWidth, m_ViewHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL gives the bottom row first.
    for (std::int32_t y = 0; y < m_ViewHeight / 2; ++y)
    {
        // With 5 rows, rows 0 and 4 and then 1 and 3 change places; row 2 is the middle one and
        // stays.
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(m_ViewHeight - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

// A null target means the view. The clear happens at once and covers the whole target, whatever a
// camera's rectangle was. When both flags are false nothing is cleared.
void RenderDevice::ClearTarget(const RenderTexture* target, bool clearDepth, bool clearColour,
                               const Colour& colour)
{
    Impl& d = *m_Impl;
    const GpuTarget& into = target ? d.TargetOf(*target) : d.view;
    d.BindFramebuffer(into.framebuffer);
    GLbitfield bits = 0;
    if (clearColour)
    {
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        d.SetDepthWrite(true);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits != 0)
    {
        glDisable(GL_SCISSOR_TEST);
        glClear(bits);
    }
}

// Copies a rectangle, measured from the lower left corner, to (destX, destY) in `texture` and
// clips it against both pictures. The result is true even when nothing is left to copy; the
// texture is then not marked as changed by the copy.
bool RenderDevice::CopyPixels(const RenderTexture* target, const Rect& source, Texture& texture,
                              std::int32_t destX, std::int32_t destY)
{
    Impl& d = *m_Impl;
    // In the stereo view the cameras draw both eyes side by side into the eyes' target, which the
    // lens pass turns into the view only when the frame ends: a picture taken when a camera has
    // drawn reads what it drew.
    const GpuTarget& from = target ? d.TargetOf(*target) : (m_Settings.m_Stereo ? d.eyes : d.view);
    // The rows below are placed by the texture's width and height, so pixels of another length are
    // made anew first.
    if (texture.m_Pixels.size() != static_cast<std::size_t>(std::max(texture.m_Width, 0)) *
                                       static_cast<std::size_t>(std::max(texture.m_Height, 0)) * 4)
    {
        texture.Resize(texture.m_Width, texture.m_Height);
    }
    // Clip the rectangle to the source and to the texture.
    std::int32_t x0 = static_cast<std::int32_t>(std::floor(source.x));
    std::int32_t y0 = static_cast<std::int32_t>(std::floor(source.y));
    std::int32_t w = static_cast<std::int32_t>(std::lround(source.width));
    std::int32_t h = static_cast<std::int32_t>(std::lround(source.height));
    // A cut on one side has to move the other side along. x0 = -10, w = 50, destX = -30 becomes x0
    // = 0, w = 40, destX = -20; the test of destX below then gives x0 = 20, w = 20, destX = 0. The
    // source is therefore treated before the destination.
    if (x0 < 0)
    {
        w += x0;
        destX -= x0;
        x0 = 0;
    }
    if (y0 < 0)
    {
        h += y0;
        destY -= y0;
        y0 = 0;
    }
    if (destX < 0)
    {
        w += destX;
        x0 -= destX;
        destX = 0;
    }
    if (destY < 0)
    {
        h += destY;
        y0 -= destY;
        destY = 0;
    }
    // Cuts what reaches past the far edges. A start beyond an edge gives a size of 0 or less,
    // which the next test catches.
    w = std::min({w, from.width - x0, texture.m_Width - destX});
    h = std::min({h, from.height - y0, texture.m_Height - destY});
    if (w > 0 && h > 0)
    {
        // Read through a buffer of its own, because the rectangle's rows follow each other
        // directly while the texture's rows lie a full width apart. Both run bottom up, so no row
        // changes its place.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, from.framebuffer);
        d.boundFramebuffer = from.framebuffer;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (std::int32_t y = 0; y < h; ++y)
        {
            std::memcpy(texture.m_Pixels.data() +
                            (static_cast<std::size_t>(destY + y) * static_cast<std::size_t>(texture.m_Width) +
                             static_cast<std::size_t>(destX)) *
                                4,
                        rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                        static_cast<std::size_t>(w) * 4);
        }
        texture.MarkChanged();
    }
    return true;
}

// Reads what the camera's last target holds now, from its lower left corner, including what later
// cameras drew there. In stereo that is the undistorted pair of eyes. Returns false for a camera
// that has not drawn yet and for sizes below 1.
bool RenderDevice::ReadPixels(const Camera& camera, std::int32_t width, std::int32_t height, Texture& into)
{
    Impl& d = *m_Impl;
    const auto found = d.cameraTargets.find(camera.GetInstanceId());
    if (found == d.cameraTargets.end() || width < 1 || height < 1)
    {
        return false;
    }
    const GpuTarget& from = *found->second;
    // Cut to the target, so `into` can come out smaller than asked.
    into.Resize(std::min(width, from.width), std::min(height, from.height));
    glBindFramebuffer(GL_FRAMEBUFFER, from.framebuffer);
    d.boundFramebuffer = from.framebuffer;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL's rows run bottom up, as a texture keeps them.
    glReadPixels(0, 0, into.m_Width, into.m_Height, GL_RGBA, GL_UNSIGNED_BYTE, into.m_Pixels.data());
    into.MarkChanged();
    return true;
}

std::vector<std::uint8_t> RenderDevice::EncodePng(const Texture& texture)
{
    return EncodeToPng(texture);
}

// Copies the view's colours into `framebuffer`, stretched to width x height with smoothing when
// the sizes differ. That framebuffer stays bound for reading and drawing, and the cached binding
// is forgotten, so the next BindFramebuffer reaches GL.
void RenderDevice::Present(std::uint32_t framebuffer, std::int32_t width, std::int32_t height)
{
    Impl& d = *m_Impl;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.view.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, m_ViewWidth, m_ViewHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    d.boundFramebuffer = ~0u;
}

} // namespace Platform
