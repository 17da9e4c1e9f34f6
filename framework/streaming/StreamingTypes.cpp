/*
 * Describes the start-up and scene streaming types to the shared type registry, so that code which
 * knows them only by name can find their fields and callable operations. One function makes a
 * chain of calls per type: the kind of type and its full name first, then its base where one is
 * given, then fields and operations. The order runs from scene records and enums through the
 * streaming components to the start-up and settings types. No streaming happens here and no object
 * of these types is created. The one rule about values is a check on SceneStreamingManager, which
 * throws when it fails.
 */
#include "framework/streaming/StreamingTypes.h"

#include <stdexcept>

#include "framework/streaming/AssetBundleManager.h"
#include "framework/streaming/CorvaneSettingsObject.h"
#include "framework/streaming/GameSeed.h"
#include "framework/streaming/SceneListEvents.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "framework/streaming/StreamingEventsData.h"
#include "framework/streaming/StreamingSceneObject.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

// Names are written as strings beside member pointers, and the compiler checks only the pointers.
// Renaming a member in C++ therefore stops the build here, while its string stays as it was until
// someone changes it, along with whatever looks the type up by that string.
void RegisterStreamingTypes()
{
    using Platform::DataAsset;
    using Platform::SceneComponent;
    // Held by reference, so the entries go into the registry that other callers of Get() see and
    // not into a copy.
    Platform::TypeRegistry& r = Platform::TypeRegistry::Get();

    // Each field takes its type from the member pointer, so changing a member from a string to a
    // list, say, needs no edit here but does change what is described.
    r.Asset<StreamingSceneObject>("Corvane::StreamingSceneObject")
        .Base<DataAsset>()
        .Field("m_SceneName", &StreamingSceneObject::m_SceneName)
        .Field("m_ContainingAssetBundle", &StreamingSceneObject::m_ContainingAssetBundle)
        .Field("m_Dependencies", &StreamingSceneObject::m_Dependencies);
    r.Asset<StreamingAreaObject>("Corvane::StreamingAreaObject")
        .Base<DataAsset>()
        .Field("m_ScenesInArea", &StreamingAreaObject::m_ScenesInArea);
    // A record and not an asset: it derives from nothing and has no identity of its own, so it is
    // described without a base and lives inside the list of LocalisedStreamingSceneObject below.
    r.Record<LocalisedScene>("Corvane::LocalisedScene")
        .Field("m_Scene", &LocalisedScene::m_Scene)
        .Field("m_LanguageCode", &LocalisedScene::m_LanguageCode);
    r.Asset<LocalisedStreamingSceneObject>("Corvane::LocalisedStreamingSceneObject")
        .Base<DataAsset>()
        .Field("m_LocalisedScenes", &LocalisedStreamingSceneObject::m_LocalisedScenes);

    // The enumerators are listed by hand. One added to the enum but not here still compiles, and
    // then has no name in the registry.
    r.Enum<StreamingManagerState>("Corvane::StreamingManagerState",
                                  {{"AllowStreaming", StreamingManagerState::AllowStreaming},
                                   {"BlockStreaming", StreamingManagerState::BlockStreaming}});
    r.Enum<StreamingJobStatus>("Corvane::StreamingJobStatus",
                               {{"PendingStart", StreamingJobStatus::PendingStart},
                                {"InProgress", StreamingJobStatus::InProgress},
                                {"WaitingToActivate", StreamingJobStatus::WaitingToActivate},
                                {"PendingCompletion", StreamingJobStatus::PendingCompletion},
                                {"Inactive", StreamingJobStatus::Inactive}});
    r.Enum<StreamingType>("Corvane::StreamingType",
                          {{"Load", StreamingType::Load}, {"Unload", StreamingType::Unload}});

    // Only the name and the base are given: the component takes part in scenes but offers no
    // fields or operations through the registry.
    r.Component<AssetBundleManager>("Corvane::AssetBundleManager").Base<SceneComponent>();

    // Operations are passed as template arguments, which works while each name stands for a single
    // function. A second LoadScene overload would make &SceneStreamingManager::LoadScene ambiguous
    // and stop the build until a cast picks one.
    r.Component<SceneStreamingManager>("Corvane::SceneStreamingManager")
        .Base<SceneComponent>()
        .Field("m_CurrentManagerState", &SceneStreamingManager::m_CurrentManagerState)
        .Field("m_PersistentScenes", &SceneStreamingManager::m_PersistentScenes)
        .Field("m_OnLoadingFinishedEvent", &SceneStreamingManager::m_OnLoadingFinishedEvent)
        .Field("m_MinimumLoadingTime", &SceneStreamingManager::m_MinimumLoadingTime)
        .Field("m_UseMinimumLoadingTime", &SceneStreamingManager::m_UseMinimumLoadingTime)
        .Field("m_SceneLoadCap", &SceneStreamingManager::m_SceneLoadCap)
        .Field("m_PreventSceneActivation", &SceneStreamingManager::m_PreventSceneActivation)
        .Operation<&SceneStreamingManager::LoadScene>("LoadScene")
        .Operation<&SceneStreamingManager::UnloadScene>("UnloadScene")
        .Operation<&SceneStreamingManager::LoadArea>("LoadArea")
        .Operation<&SceneStreamingManager::UnloadArea>("UnloadArea")
        .Operation<&SceneStreamingManager::ReloadScene>("ReloadScene")
        .Validate(
            [](const SceneStreamingManager& m)
            {
                // Zero passes and any negative cap is refused: -1 throws with the text
                // "m_SceneLoadCap must not be negative, got -1". The check reads only the instance
                // it is handed and captures nothing, so it can run on any manager at any time.
                if (m.m_SceneLoadCap < 0)
                {
                    throw std::invalid_argument("m_SceneLoadCap must not be negative, got " +
                                                std::to_string(m.m_SceneLoadCap));
                }
            });

    // This asset offers operations and no fields, so through the registry it acts purely as a set
    // of triggers.
    r.Asset<StreamingEventsData>("Corvane::StreamingEventsData")
        .Base<DataAsset>()
        .Operation<&StreamingEventsData::TriggerLoadScene>("TriggerLoadScene")
        .Operation<&StreamingEventsData::TriggerUnloadScene>("TriggerUnloadScene")
        .Operation<&StreamingEventsData::TriggerReloadScene>("TriggerReloadScene")
        .Operation<&StreamingEventsData::TriggerLoadArea>("TriggerLoadArea")
        .Operation<&StreamingEventsData::TriggerUnloadArea>("TriggerUnloadArea");
    r.Asset<TemplateData>("Corvane::TemplateData")
        .Base<DataAsset>()
        .Field("m_TemplateObject", &TemplateData::m_TemplateObject)
        .Field("m_Scale", &TemplateData::m_Scale);

    // The load and unload events are described alike, a scene list, a finishing hook and
    // TriggerEvent, and differ only in the name of the list field.
    r.Component<LoadScenesAsyncEvent>("Corvane::LoadScenesAsyncEvent")
        .Base<SceneComponent>()
        .Field("m_ScenesToLoad", &LoadScenesAsyncEvent::m_ScenesToLoad)
        .Field("m_OnStreamingFinished", &LoadScenesAsyncEvent::m_OnStreamingFinished)
        .Operation<&LoadScenesAsyncEvent::TriggerEvent>("TriggerEvent");
    r.Component<UnloadScenesAsyncEvent>("Corvane::UnloadScenesAsyncEvent")
        .Base<SceneComponent>()
        .Field("m_ScenesToUnload", &UnloadScenesAsyncEvent::m_ScenesToUnload)
        .Field("m_OnStreamingFinished", &UnloadScenesAsyncEvent::m_OnStreamingFinished)
        .Operation<&UnloadScenesAsyncEvent::TriggerEvent>("TriggerEvent");

    // Held by value in data, like LocalisedScene, hence a record with no base.
    r.Record<StreamingGroup>("Corvane::StreamingGroup")
        .Field("m_Scenes", &StreamingGroup::m_Scenes)
        .Field("m_Areas", &StreamingGroup::m_Areas);
    r.Component<GameSeed>("Corvane::GameSeed")
        .Base<SceneComponent>()
        .Field("m_CoreScene", &GameSeed::m_CoreScene)
        .Field("m_StreamingGroups", &GameSeed::m_StreamingGroups)
        .Field("m_EntryPointSceneObject", &GameSeed::m_EntryPointSceneObject)
        .Field("m_StreamingEvents", &GameSeed::m_StreamingEvents)
        .Field("m_OnCoreLoaded", &GameSeed::m_OnCoreLoaded)
        .Operation<&GameSeed::SproutGame>("SproutGame");

    // The settings are one record of four lists by value type. The asset after it adds only the
    // wrapper that makes the record an asset.
    r.Record<CorvaneSettings>("Corvane::CorvaneSettings")
        .Field("m_StringSettings", &CorvaneSettings::m_StringSettings)
        .Field("m_FloatSettings", &CorvaneSettings::m_FloatSettings)
        .Field("m_IntSettings", &CorvaneSettings::m_IntSettings)
        .Field("m_BoolSettings", &CorvaneSettings::m_BoolSettings);
    r.Asset<CorvaneSettingsObject>("Corvane::CorvaneSettingsObject")
        .Base<DataAsset>()
        .Field("m_CorvaneSettings", &CorvaneSettingsObject::m_CorvaneSettings);
}

} // namespace Corvane
