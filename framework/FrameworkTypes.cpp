/*
 * Fills the process-wide type registry with the framework's types. One function fetches the
 * registry and passes the same reference to a fixed sequence of describe calls, so the entries
 * build up in one object in source order. The only other state is a flag local to that function,
 * which turns later calls into no-ops. The includes supply the declarations that the calls name,
 * so a new type needs both its header here and a line in the sequence.
 */
#include "framework/FrameworkTypes.h"

#include "framework/analytics/GoogleAnalytics.h"
#include "framework/analytics/GoogleAnalyticsHelper.h"
#include "framework/analytics/GoogleAnalyticsIdleTracker.h"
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
#include "framework/debug/DebugCommandReceiver.h"
#include "framework/debug/DebugConsole.h"
#include "framework/debug/DebugConsoleKeyboard.h"
#include "framework/debug/DebugExtension.h"
#include "framework/debug/DebugFirstPersonCamera.h"
#include "framework/fade/FadeManager.h"
#include "framework/fade/TimedTransitions.h"
#include "framework/io/Conditions.h"
#include "framework/io/IOFunctions.h"
#include "framework/io/JsonHelpers.h"
#include "framework/io/SaveController.h"
#include "framework/io/SettingHelpers.h"
#include "framework/io/SettingsList.h"
#include "framework/io/TypedSettings.h"
#include "framework/library/ApplicationExtension.h"
#include "framework/library/LibraryRecords.h"
#include "framework/media/AudioChannelObject.h"
#include "framework/media/AudioComponents.h"
#include "framework/media/CorvaneAnimator.h"
#include "framework/media/CorvaneAudioSource.h"
#include "framework/media/CorvaneVideo.h"
#include "framework/streaming/AssetBundleManager.h"
#include "framework/streaming/CorvaneSettingsObject.h"
#include "framework/streaming/GameSeed.h"
#include "framework/streaming/SceneListEvents.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "framework/streaming/StreamingEventsData.h"
#include "framework/streaming/StreamingSceneObject.h"
#include "framework/ui/KeyboardPopup.h"
#include "framework/ui/PopupManager.h"
#include "framework/ui/StaticDataAssets.h"
#include "framework/ui/UiHelpers.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

// The list is written out by hand and nothing checks that it is complete: a class whose line is
// left out still compiles, but this function does not describe it. Code that looks framework types
// up in the registry has to run after this call.
void RegisterFrameworkTypes()
{
    // Starts false and lives as long as the process, so it is shared by all callers. It is a plain
    // bool with no lock, so the first call must have finished before another thread makes one.
    static bool registered = false;
    if (registered)
    {
        // A repeated call leaves the registry untouched, so several set-up paths can each call
        // this without describing a type twice.
        return;
    }
    // Set before the work, not after it, so a call that came back here from inside one of the
    // describe steps would return at once and not start the list again. It also means that if a
    // step throws, a later call does not resume the list.
    registered = true;

    // Each class describes itself beside its definition. Bases come before the types derived
    // from them, and this order is the order of the file schema.
    Platform::TypeRegistry& registry = Platform::TypeRegistry::Get();
    // The qualifiers matter. A name with a leading :: is a class in the global namespace, and
    // lookup skips Corvane; a name without it is searched for in Corvane first. Dropping or adding
    // the :: can therefore select a different class of the same name, or none.
    CorvaneLoop::Describe(registry);
    // A type nested in LoopManager, with its own entry ahead of the enclosing class. Describing
    // LoopManager does not replace this line; swapping the two would swap them in the schema.
    LoopManager::LoopWrapper::Describe(registry);
    LoopManager::Describe(registry);
    // The compiler does not enforce the order. Each line is an independent call, so a derived type
    // moved above its base still builds; check the class's declaration before moving a line.
    CorvaneBehaviour::Describe(registry);
    PauseableComponent::Describe(registry);
    EditModeCorvaneBehaviour::Describe(registry);
    EditModeBehaviour::Describe(registry);
    LoopEvent::Describe(registry);
    // A free function taking the registry, not a static member of a class. It holds its place in
    // the order like the other steps, but a search for "::Describe(" passes over it.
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
    // DebugConsole is used here as the scope of the console's types. The type that is itself
    // called DebugConsole comes after its options, colours, toggles and components, and is written
    // with the name doubled.
    DebugConsole::DebugConsoleCommand::Describe(registry);
    DebugConsole::DebugCommandReceiver::Describe(registry);
    DebugConsole::DebugOptions::Describe(registry);
    DebugConsole::DebugOutputElement::Describe(registry);
    DebugConsole::DebugConsoleColours::Describe(registry);
    DebugConsole::DebugConsoleToggles::Describe(registry);
    DebugConsole::DebugConsoleComponents::Describe(registry);
    DebugConsole::DebugConsole::Describe(registry);
    DebugConsole::DebugConsoleTester::Describe(registry);
    // The IO settings share short names with the CorvaneSettings ones further down: IO::IntSetting
    // and CorvaneSettings::IntSetting are separate types with separate describe calls. Keep the
    // qualifier when editing either run.
    IO::BoolSetting::Describe(registry);
    IO::FloatSetting::Describe(registry);
    IO::IntSetting::Describe(registry);
    IO::StringSetting::Describe(registry);
    IO::SettingsList::Describe(registry);
    IO::SettingsObject::Describe(registry);
    IO::SaveController::Describe(registry);
    IO::SaveHelperObject::Describe(registry);
    IO::IOFunctions::Describe(registry);
    // Eight setting types come first, from IntSetting to QuaternionSetting, and SettingValues
    // closes the run. Another kind of setting belongs ahead of SettingValues to keep that pattern.
    CorvaneSettings::IntSetting::Describe(registry);
    CorvaneSettings::FloatSetting::Describe(registry);
    CorvaneSettings::BoolSetting::Describe(registry);
    CorvaneSettings::StringSetting::Describe(registry);
    CorvaneSettings::Vector3Setting::Describe(registry);
    CorvaneSettings::Vector2Setting::Describe(registry);
    CorvaneSettings::ColorSetting::Describe(registry);
    CorvaneSettings::QuaternionSetting::Describe(registry);
    CorvaneSettings::SettingValues::Describe(registry);
    // The four single conditions precede the four condition groups, both in the order bool, float,
    // int, string. A condition for another value type takes two lines, one in each run.
    IO::BoolCondition::Describe(registry);
    IO::FloatCondition::Describe(registry);
    IO::IntCondition::Describe(registry);
    IO::StringCondition::Describe(registry);
    IO::BoolConditionGroup::Describe(registry);
    IO::FloatConditionGroup::Describe(registry);
    IO::IntConditionGroup::Describe(registry);
    IO::StringConditionGroup::Describe(registry);
    IO::BoolSettingHelper::Describe(registry);
    IO::FloatSettingHelper::Describe(registry);
    IO::IntSettingHelper::Describe(registry);
    IO::StringSettingHelper::Describe(registry);
    IO::JsonReader::Describe(registry);
    ::StaticAnimationCurveData::Describe(registry);
    // The static data types are split between DataObjects and the global namespace, so the prefix
    // changes from line to line although the names follow one pattern.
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
    UI::AutoCompleteObject::Describe(registry);
    UI::KeyboardPopup::Describe(registry);
    UI::KeyboardHelperObject::Describe(registry);
    ::KeyboardInput::Describe(registry);
    // Listed with the keyboard types, apart from the other DebugConsole types above. Moving it up
    // to join them would change its place in the schema.
    DebugConsole::DebugConsoleKeyboard::Describe(registry);
    ::KeyboardInputEvent::Describe(registry);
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
    // The doubled name selects the type CorvaneSettings from the scope of the same name, the one
    // that qualifies the setting types above. CorvaneSettingsObject on the next line is a
    // different type, outside that scope.
    CorvaneSettings::CorvaneSettings::Describe(registry);
    CorvaneSettingsObject::Describe(registry);
    FadeManager::Describe(registry);
    FadeHelperObject::Describe(registry);
    FadeWithCallback::Describe(registry);
    ::CanvasGroupTimer::Describe(registry);
    ::ImageFillLerp::Describe(registry);
    ::TransformLerp::Describe(registry);
    ::CanvasFill::Describe(registry);
    ::TransformStacker::Describe(registry);
    UI::PopupManager::Describe(registry);
    ::ButtonGroup::Describe(registry);
    ::ImageGroup::Describe(registry);
    ::SceneObjectGroup::Describe(registry);
    ::ImageHelper::Describe(registry);
    ::SpriteMatcherState::Describe(registry);
    ::ButtonSpriteMatcher::Describe(registry);
    ::FixedHandleSizeScrollView::Describe(registry);
    ::FixedScrollViewHelper::Describe(registry);
    // No leading :: here, unlike the lines around it. The prefix follows where a class is
    // declared, not the group it is listed with, so a neighbour's prefix cannot simply be copied.
    SliderListener::Describe(registry);
    ::CorvaneCanvasScaler::Describe(registry);
    ::StereoCanvasFit::Describe(registry);
    AutomaticCanvasResizer::Describe(registry);
    AutomaticOrthographicCameraResizer::Describe(registry);
    ::ForceAsFirstSibling::Describe(registry);
    ::DisableOnAwake::Describe(registry);
    ::InputFieldEvaluator::Describe(registry);
    ::InputFieldListener::Describe(registry);
    ::ReadOnlyAttribute::Describe(registry);
    ::Uneditable::Describe(registry);
    ::EnumMaskAttribute::Describe(registry);
    // As with the debug console, the first GoogleAnalytics is the scope and the second is the
    // type.
    GoogleAnalytics::GoogleAnalytics::Describe(registry);
    GoogleAnalytics::GoogleAnalyticsHelper::Describe(registry);
    GoogleAnalytics::GoogleAnalyticsIdleTracker::Describe(registry);
    AudioChannelObject::Describe(registry);
    CorvaneAudioClip::Describe(registry);
    AudioClipSettings::Describe(registry);
    CorvaneAudioClipSet::Describe(registry);
    AudioImportSettings::Describe(registry);
    CorvaneAudioSource::Describe(registry);
    AudioHelper::Describe(registry);
    TimelineAudioSource::Describe(registry);
    AudioChannelOnEnableEvent::Describe(registry);
    AnimationAudioEventListener::Describe(registry);
    AudioSourceHelper::Describe(registry);
    CorvaneVideo::Describe(registry);
    VideoImportTargetSettings::Describe(registry);
    VideoImportSettings::Describe(registry);
    ServerAsset::Describe(registry);
    ServerAudioAsset::Describe(registry);
    ServerVideoAsset::Describe(registry);
    ServerVideoPlayer::Describe(registry);
    CorvaneAnimator::Describe(registry);
    CorvaneClipAnimation::Describe(registry);
    SubstateMonitor::Describe(registry);
    SubstateListener::Describe(registry);
    SubstateIdentifierTracker::Describe(registry);
    CorvaneAnimationEvent::Describe(registry);
    HeroObject::Describe(registry);
    HeroObjectListener::Describe(registry);
    AnimationPreview::Describe(registry);
    SkeletonAnimationHelper::Describe(registry);
    SkeletonAnimationListener::Describe(registry);
    CameraLayer::Describe(registry);
    CameraManager::Describe(registry);
    CameraPossessor::Describe(registry);
    CameraInfo::Describe(registry);
    CameraTarget::Describe(registry);
    CameraResolutionObject::Describe(registry);
    AutoAssignCameraToCanvas::Describe(registry);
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
    // The list ends with the next call. A type added after it leaves the relative order of all the
    // entries above unchanged, while one inserted earlier moves everything below it down in the
    // schema.
    ApplicationExtension::Describe(registry);
    ::VersionOutput::Describe(registry);
}

} // namespace Corvane
