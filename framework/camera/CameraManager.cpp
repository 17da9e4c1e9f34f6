/*
 * Keeps a list of camera layers and lets a possessor put its camera in charge of one. A
 * CameraPossessor switches its own camera off on its first frame and, if set to auto-possess,
 * passes it to the CameraManager, which records it on the matching layers and moves their real
 * camera to its position. The static operations go through s_Instance, so a manager's OnCreate
 * must have run before them.
 */
#include "framework/camera/CameraManager.h"

#include <stdexcept>
#include <string>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Corvane
{

void CameraManager::OnCreate()
{
    s_Instance = this;
}

// The operation name serves only the error text: a call from GetCamera without a manager throws
// "CameraManager.GetCamera: no camera manager has been created".
CameraManager& CameraManager::Instance(const char* operation)
{
    CameraManager* manager = s_Instance.Get();
    if (!manager)
    {
        throw std::logic_error(std::string("CameraManager.") + operation +
                               ": no camera manager has been created");
    }
    return *manager;
}

// The loop does not stop at a match, so with duplicate layers the last entry wins. Null means no
// entry matched or the matching entry has no camera.
Platform::Camera* CameraManager::GetCamera(CameraLayerNames cameraLayer)
{
    Platform::Camera* found = nullptr;
    for (const CameraLayer& layer : Instance("GetCamera").m_CameraLayers)
    {
        if (layer.m_Layer == cameraLayer)
        {
            found = layer.m_Camera.Get();
        }
    }
    return found;
}

void CameraManager::PossessCamera(CameraLayerNames layer, Platform::Camera* cameraToPossess)
{
    for (CameraLayer& entry : Instance("PossessCamera").m_CameraLayers)
    {
        if (entry.m_Layer != layer)
        {
            continue;
        }
        // Done for a null camera as well, in which case the real camera stays where it is.
        entry.SetCurrentCamera(cameraToPossess);
        if (Platform::Camera* real = entry.m_Camera.Get(); real && cameraToPossess)
        {
            // Copies the position once, at possession; rotation is left alone and later movement
            // is not followed here.
            real->GetObject().SetPosition(cameraToPossess->GetObject().GetPosition());
        }
    }
}

Platform::Camera* CameraPossessor::GetCamera()
{
    // The lookup is cached, and repeated on the next call as long as it finds nothing.
    if (!m_Camera)
    {
        m_Camera = GetObject().GetComponent<Platform::Camera>();
    }
    return m_Camera.Get();
}

void CameraPossessor::PossessCamera()
{
    CameraManager::PossessCamera(m_Layer, GetCamera());
}

void CameraPossessor::OnFirstFrame()
{
    // Happens for both possession types, so a possessor that waits also has its camera off until
    // then.
    if (Platform::Camera* camera = GetCamera())
    {
        camera->SetEnabled(false);
    }
    if (m_PossessionType == CameraPossessionType::AutoPossess)
    {
        PossessCamera();
    }
}

// A snapshot of the transform alone; the lens and screen fields of the target are not included.
CameraInfo CameraTarget::GetCameraInfo() const
{
    const Platform::SceneObject& o = GetObject();
    return CameraInfo(o.GetPosition(), o.GetRotation(), o.GetLocalScale());
}

void CameraLayer::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::CameraLayerNames", CameraLayerNames, Background, Middleground,
                 Foreground, Fade);
    auto type = registry.Record<CameraLayer>("Corvane::CameraLayer");
    REFLECT_FIELD(type, m_Layer);
    REFLECT_FIELD(type, m_Camera);
    // Left out of the authored data, as possession sets the layer's current camera at run time.
    REFLECT_NOT_AUTHORED(type, m_CurrentCamera);
}

void CameraManager::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<CameraManager>("Corvane::CameraManager").Base<SceneComponent>();
    REFLECT_FIELD(type, m_CameraLayers);
    REFLECT_FIELD(type, m_CurrentCamera);
}

void CameraPossessor::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::CameraPossessionType", CameraPossessionType, AutoPossess,
                 WaitForPossession);
    auto type = registry.Component<CameraPossessor>("Corvane::CameraPossessor").Base<SceneComponent>();
    REFLECT_FIELD(type, m_PossessionType);
    REFLECT_FIELD(type, m_Layer);
    REFLECT_NOT_AUTHORED(type, m_Camera);
    REFLECT_OPERATION(type, PossessCamera);
}

void CameraInfo::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<CameraInfo>("Corvane::CameraInfo");
    REFLECT_FIELD(type, m_Position);
    REFLECT_FIELD(type, m_Rotation);
    REFLECT_FIELD(type, m_Scale);
}

void CameraTarget::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<CameraTarget>("Corvane::CameraTarget").Base<SceneComponent>();
    REFLECT_FIELD(type, m_ScreenWidth);
    REFLECT_FIELD(type, m_ScreenHeight);
    REFLECT_FIELD(type, m_FarClipPlane);
    REFLECT_FIELD(type, m_NearClipPlane);
    REFLECT_FIELD(type, m_IsOrthographic);
    REFLECT_FIELD(type, m_OrthographicSize);
    REFLECT_FIELD(type, m_FOV);
}

void CameraResolutionObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<CameraResolutionObject>("Corvane::CameraResolutionObject").Base<DataAsset>();
    REFLECT_FIELD(type, m_Width);
    REFLECT_FIELD(type, m_Height);
}

} // namespace Corvane
