#pragma once
// Camera layers and possession. The framework renders through a fixed set of layers, each with
// one real camera held by the camera manager. Camera possessors are camera components that are
// switched off on their first frame and only mark where a layer's real camera should stand:
// possessing moves that layer's real camera to the possessor's position (nothing else of the
// real camera changes) and remembers the possessor as the layer's current camera.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/event/EventHook.h"
#include "platform/render/Camera.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

enum class CameraLayerNames : std::int32_t
{
    Background = 0,
    Middleground = 1,
    Foreground = 2,
    Fade = 3,
};

// One entry of the manager's list: a layer and its real camera.
struct CameraLayer
{
    static void Describe(Platform::TypeRegistry& registry);

    CameraLayerNames m_Layer = CameraLayerNames::Background;
    Platform::Ref<Platform::Camera> m_Camera;        // the layer's real camera
    Platform::Ref<Platform::Camera> m_CurrentCamera; // the possessor driving the layer; none at first

    void SetCurrentCamera(Platform::Camera* camera) { m_CurrentCamera = camera; }
};

class CameraManager : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<CameraLayer> m_CameraLayers;
    Platform::Ref<Platform::Camera> m_CurrentCamera; // authored; no operation reads it

    // The real camera of `cameraLayer`: that of the last entry for it; null when none is.
    // Throws std::logic_error when no manager has been created.
    static Platform::Camera* GetCamera(CameraLayerNames cameraLayer);
    // Every entry for `layer` takes `cameraToPossess` as its current camera, and its real
    // camera moves to `cameraToPossess`'s world position (rotation and settings unchanged).
    // Throws std::logic_error when no manager has been created.
    static void PossessCamera(CameraLayerNames layer, Platform::Camera* cameraToPossess);

    // The manager created last; null before the first (or once it is gone).
    static CameraManager* GetInstance() { return s_Instance.Get(); }

protected:
    void OnCreate() override;

private:
    static CameraManager& Instance(const char* operation);
    static inline Platform::Ref<CameraManager> s_Instance;
};

enum class CameraPossessionType : std::int32_t
{
    AutoPossess = 0,
    WaitForPossession = 1,
};

// A camera on this object that marks where a layer's camera should stand. On its first frame it
// switches its own camera off (a possessor never renders) and, with AutoPossess, possesses.
class CameraPossessor : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    CameraPossessionType m_PossessionType = CameraPossessionType::AutoPossess;
    CameraLayerNames m_Layer = CameraLayerNames::Background;
    Platform::Ref<Platform::Camera> m_Camera; // its own object's camera, found once and kept

    // Its own object's camera (looked up again when the kept one is unset or gone).
    Platform::Camera* GetCamera();
    // Possesses its layer with its camera; for authored hooks of WaitForPossession possessors.
    void PossessCamera();

protected:
    void OnFirstFrame() override;
};

// A pose and a scale.
struct CameraInfo
{
    static void Describe(Platform::TypeRegistry& registry);

    CameraInfo() = default;
    CameraInfo(const Platform::Vec3& position, const Platform::Quat& rotation, const Platform::Vec3& scale)
        : m_Position(position), m_Rotation(rotation), m_Scale(scale)
    {
    }

    Platform::Vec3 m_Position{0.0f};
    Platform::Quat m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Platform::Vec3 m_Scale{1.0f};
};

// A hook that passes a CameraInfo; offered for authored wiring.
using CameraEvent = Platform::EventHook<CameraInfo>;

// A scene marker that reports its pose; its view settings feed the authoring tool's preview.
class CameraTarget : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_ScreenWidth = 1920.0f;
    float m_ScreenHeight = 1080.0f;
    float m_FarClipPlane = 1000.0f;
    float m_NearClipPlane = 0.3f;
    bool m_IsOrthographic = true;
    float m_OrthographicSize = 5.4f;
    float m_FOV = 60.0f; // degrees

    // Its world position, its world rotation and its local scale.
    CameraInfo GetCameraInfo() const;
};

// A target resolution.
class CameraResolutionObject : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::int32_t m_Width = 2732;
    std::int32_t m_Height = 2048;
};

} // namespace Corvane
