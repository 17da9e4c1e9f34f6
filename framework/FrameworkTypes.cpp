#include "framework/FrameworkTypes.h"

#include "framework/camera/CameraManager.h"
#include "framework/camera/TransformHelpers.h"
#include "framework/core/CorvaneBehaviour.h"
#include "framework/core/CorvaneButton.h"
#include "framework/core/CorvaneEvent.h"
#include "framework/core/CorvaneLoop.h"
#include "framework/core/Easing.h"
#include "framework/core/EditModeBehaviour.h"
#include "framework/core/LoopEvent.h"
#include "framework/core/LoopManager.h"
#include "framework/core/Timer.h"
#include "framework/core/TimerManager.h"
#include "framework/debug/BasicGizmo.h"
#include "framework/debug/DebugExtension.h"
#include "framework/debug/DebugFirstPersonCamera.h"
#include "framework/fade/FadeManager.h"
#include "framework/io/SaveController.h"
#include "framework/io/SettingsList.h"
#include "framework/library/ApplicationExtension.h"
#include "framework/library/LibraryRecords.h"
#include "framework/streaming/AssetBundleManager.h"
#include "framework/streaming/CorvaneSettingsObject.h"
#include "framework/streaming/GameSeed.h"
#include "framework/streaming/SceneListEvents.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "framework/streaming/StreamingEventsData.h"
#include "framework/streaming/StreamingSceneObject.h"
#include "framework/ui/StaticDataAssets.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void RegisterFrameworkTypes()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;

    // Each class describes itself beside its definition. Bases come before the types derived
    // from them, and this order is the order of the file schema.
    Platform::TypeRegistry& registry = Platform::TypeRegistry::Get();
    CorvaneLoop::Describe(registry);
    LoopManager::LoopWrapper::Describe(registry);
    LoopManager::Describe(registry);
    CorvaneBehaviour::Describe(registry);
    PauseableComponent::Describe(registry);
    EditModeCorvaneBehaviour::Describe(registry);
    EditModeBehaviour::Describe(registry);
    LoopEvent::Describe(registry);
    DescribeEasingFunctions(registry);
    Core::TimerManager::Describe(registry);
    Core::CustomTimerEvent::Describe(registry);
    Events::CorvaneEvent::Describe(registry);
    Events::EventRandomiser::Describe(registry);
    Events::BasicCountEvent::Describe(registry);
    Events::CorvaneButton::Describe(registry);
    Core::Timer::Describe(registry);
    DebugExtension::Describe(registry);
    ::BasicGizmo::Describe(registry);
    IO::BoolSetting::Describe(registry);
    IO::FloatSetting::Describe(registry);
    IO::IntSetting::Describe(registry);
    IO::StringSetting::Describe(registry);
    IO::SettingsList::Describe(registry);
    IO::SettingsObject::Describe(registry);
    IO::SaveController::Describe(registry);
    IO::SaveHelperObject::Describe(registry);
    ::StaticAnimationCurveData::Describe(registry);
    DataObjects::StaticBooleanData::Describe(registry);
    ::StaticButtonColoursData::Describe(registry);
    ::StaticColourData::Describe(registry);
    ::StaticFloatData::Describe(registry);
    ::StaticFloatRangeData::Describe(registry);
    ::StaticIntegerData::Describe(registry);
    ::StaticQuaternionData::Describe(registry);
    ::StaticRectData::Describe(registry);
    DataObjects::StaticSpriteArray::Describe(registry);
    DataObjects::StaticStringArray::Describe(registry);
    ::StaticStringData::Describe(registry);
    DataObjects::StaticTextureArray::Describe(registry);
    ::StaticTransformData::Describe(registry);
    ::StaticVector2Data::Describe(registry);
    ::StaticVector3Data::Describe(registry);
    ::StaticVector4Data::Describe(registry);
    ::StaticVoidData::Describe(registry);
    ::Offsets::Describe(registry);
    ::CameraSettings::Describe(registry);
    StreamingSceneObject::Describe(registry);
    StreamingAreaObject::Describe(registry);
    LocalisedScene::Describe(registry);
    LocalisedStreamingSceneObject::Describe(registry);
    AssetBundleManager::Describe(registry);
    SceneStreamingManager::Describe(registry);
    StreamingEventsData::Describe(registry);
    TemplateData::Describe(registry);
    LoadScenesAsyncEvent::Describe(registry);
    UnloadScenesAsyncEvent::Describe(registry);
    StreamingGroup::Describe(registry);
    GameSeed::Describe(registry);
    CorvaneSettings::Describe(registry);
    CorvaneSettingsObject::Describe(registry);
    FadeManager::Describe(registry);
    FadeHelperObject::Describe(registry);
    FadeWithCallback::Describe(registry);
    CameraLayer::Describe(registry);
    CameraManager::Describe(registry);
    CameraPossessor::Describe(registry);
    CameraInfo::Describe(registry);
    CameraTarget::Describe(registry);
    CameraResolutionObject::Describe(registry);
    ::FollowTransform::Describe(registry);
    ::Billboard::Describe(registry);
    ::TransformHelper::Describe(registry);
    ::ColliderHelper::Describe(registry);
    ::OverlapListener::Describe(registry);
    ::RenderTextureHelper::Describe(registry);
    ::SceneObjectExtension::Describe(registry);
    ::RigidbodyExtensions::Describe(registry);
    ::PreviewObject::Describe(registry);
    Physics::Trigger2DEvents::Describe(registry);
    ::DebugFirstPersonCamera::Describe(registry);
    ::DebugPhysicsPush::Describe(registry);
    ApplicationExtension::Describe(registry);
    ::VersionOutput::Describe(registry);
}

} // namespace Corvane
