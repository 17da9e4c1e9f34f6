/*
 * Turns a request into one saved PNG across two moments. The request only sets a flag and hides
 * objects; the pixels are read later, inside the static camera-rendered event, which this
 * component listens to from creation to destruction. m_TakePicture links the two, and the capture
 * clears it after showing the objects again, whether or not a picture came out.
 */
#include "lesson/CorvaneScreenshotter.h"

#include <exception>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/gallery/Gallery.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/ImageCodec.h"
#include "platform/scene/SceneObject.h"

void CorvaneScreenshotter::OnCreate()
{
    Platform::Camera::OnRendered().AddListener<&CorvaneScreenshotter::OnCameraRendered>(this);
}

void CorvaneScreenshotter::OnDestroy()
{
    Platform::Camera::OnRendered().RemoveListener<&CorvaneScreenshotter::OnCameraRendered>(this);
}

void CorvaneScreenshotter::SaveImageAtRectTransform()
{
    m_TakePicture = true;
    SetObjectsActive(false);
}

std::string CorvaneScreenshotter::FileNameFor(std::uint64_t fileTime)
{
    return "Screenshot_" + std::to_string(fileTime) + ".png";
}

void CorvaneScreenshotter::OnCameraRendered(Platform::Camera* camera)
{
    // The event reports other cameras too. Testing for null first means an unset m_Camera never
    // matches, so Capture can dereference it.
    if (!camera || camera != m_Camera.Get())
    {
        return;
    }
    Platform::Log::Info("On post render", this);
    if (!m_TakePicture)
    {
        return;
    }
    Capture();
}

void CorvaneScreenshotter::Capture()
{
    using Platform::Gallery;
    using Platform::GalleryPermission;
    // The size comes from m_RenderTexture, but the pixels come from the camera's own target, so
    // the two should agree when both are set.
    const Platform::RenderTexture* size = m_RenderTexture.Get();
    const std::int32_t width = size ? size->m_Width : Platform::Screen::GetWidth();
    const std::int32_t height = size ? size->m_Height : Platform::Screen::GetHeight();
    std::vector<std::uint8_t> png;
    if (width < 1 || height < 1)
    {
        Platform::Log::Warning("<CorvaneScreenshotter> No picture: the render texture has no size", this);
    }
    else
    {
        Platform::Texture picture;
        // ReadPixels fills this texture from its corner at 0, 0, so it needs the full size
        // beforehand.
        picture.Resize(width, height);
        // The camera's own target is read: its render texture, or the view.
        Platform::RenderTexture* previous = Platform::RenderTexture::GetActive();
        Platform::RenderTexture::SetActive(m_Camera->m_TargetTexture.Get());
        const bool read =
            picture.ReadPixels({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, 0, 0);
        // Restored before the result is checked, so a failed read also leaves the previously
        // active target in place.
        Platform::RenderTexture::SetActive(previous);
        if (read)
        {
            png = Platform::EncodeToPng(picture);
        }
        else
        {
            Platform::Log::Warning(
                "<CorvaneScreenshotter> No picture: nothing is drawn that can be read back", this);
        }
    }
    // Empty bytes stand for any failure above and skip the gallery, permission prompt included.
    if (!png.empty())
    {
        if (Gallery::CheckPermission() == GalleryPermission::ShouldAsk)
        {
            // The answer is not examined here: saving is tried regardless, and the permission
            // logged afterwards is queried anew.
            Gallery::RequestPermission();
        }
        try
        {
            Gallery::SaveImage(png, kAlbum, FileNameFor(Gallery::GetFileTimeNow()));
        }
        catch (const std::exception& e)
        {
            Platform::Log::Error(std::string("<CorvaneScreenshotter> The picture was not saved: ") + e.what(),
                                 this);
        }
        Platform::Log::Info(
            std::string("Permission ") + Platform::GalleryPermissionName(Gallery::CheckPermission()), this);
    }
    // Also reached after a failed read or a caught save error, so the objects do not stay hidden.
    SetObjectsActive(true);
    m_TakePicture = false;
}

void CorvaneScreenshotter::SetObjectsActive(bool active)
{
    for (const auto& object : m_ObjectsToToggle)
    {
        if (Platform::SceneObject* o = object.Get())
        {
            o->SetActive(active);
        }
    }
}

void CorvaneScreenshotter::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<CorvaneScreenshotter>("CorvaneScreenshotter").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_TakePicture);
    REFLECT_FIELD(type, m_Camera);
    REFLECT_FIELD(type, m_ObjectsToToggle);
    REFLECT_FIELD(type, m_RenderTexture);
    REFLECT_OPERATION(type, SaveImageAtRectTransform);
}
