#include "lesson/CorvaneScreenshotter.h"

#include <exception>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/gallery/Gallery.h"
#include "platform/render/FrameCapture.h"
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
    // The picture has the size of the render texture; a camera without one draws the view.
    const Platform::Texture* target = m_RenderTexture.Get();
    const std::int32_t width = target ? target->m_Width : Platform::Screen::GetWidth();
    const std::int32_t height = target ? target->m_Height : Platform::Screen::GetHeight();
    Platform::FrameCapture* capture = Platform::FrameCapture::GetCurrent();
    std::vector<std::uint8_t> png;
    {
        Platform::Texture picture;
        if (!capture)
        {
            Platform::Log::Warning(
                "<CorvaneScreenshotter> No picture: nothing renders pixels that can be read back", this);
        }
        else if (width < 1 || height < 1)
        {
            Platform::Log::Warning("<CorvaneScreenshotter> No picture: the render texture has no size", this);
        }
        else if (!capture->ReadPixels(*m_Camera, width, height, picture))
        {
            Platform::Log::Warning("<CorvaneScreenshotter> No picture: the camera's pixels could not be read",
                                   this);
        }
        else
        {
            png = capture->EncodePng(picture);
        }
    }
    if (!png.empty())
    {
        if (Gallery::CheckPermission() == GalleryPermission::ShouldAsk)
        {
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
