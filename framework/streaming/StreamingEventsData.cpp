/*
 * Forwards each request to the static function of the same name on SceneStreamingManager. The
 * assets hold no state of their own, so several instances all act on the same manager. Nothing is
 * caught here: when no manager exists, the std::logic_error from a load or unload trigger reaches
 * the caller. Describe decides which of the operations reflection knows about.
 */
#include "framework/streaming/StreamingEventsData.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void StreamingEventsData::TriggerLoadScene(StreamingSceneObject* sceneToLoad)
{
    SceneStreamingManager::TriggerLoadScene(sceneToLoad);
}
void StreamingEventsData::TriggerUnloadScene(StreamingSceneObject* sceneToUnload)
{
    SceneStreamingManager::TriggerUnloadScene(sceneToUnload);
}
// One call puts two requests in the queue, the unload ahead of the load.
void StreamingEventsData::TriggerReloadScene(StreamingSceneObject* sceneToReload)
{
    SceneStreamingManager::TriggerReloadScene(sceneToReload);
}
void StreamingEventsData::TriggerLoadScenes(const SceneList& scenesToLoad)
{
    SceneStreamingManager::TriggerLoadScenes(scenesToLoad);
}
void StreamingEventsData::TriggerUnloadScenes(const SceneList& scenesToUnload)
{
    SceneStreamingManager::TriggerUnloadScenes(scenesToUnload);
}
void StreamingEventsData::TriggerLoadArea(StreamingAreaObject* areaToLoad)
{
    SceneStreamingManager::TriggerLoadArea(areaToLoad);
}
void StreamingEventsData::TriggerUnloadArea(StreamingAreaObject* areaToUnload)
{
    SceneStreamingManager::TriggerUnloadArea(areaToUnload);
}
void StreamingEventsData::TriggerLoadAreas(const AreaList& areasToLoad)
{
    SceneStreamingManager::TriggerLoadAreas(areasToLoad);
}
void StreamingEventsData::TriggerUnloadAreas(const AreaList& areasToUnload)
{
    SceneStreamingManager::TriggerUnloadAreas(areasToUnload);
}
// The list names what stays, not what goes. With an empty list, only the manager's persistent
// scenes are spared among the open scenes it loaded.
void StreamingEventsData::TriggerUnloadAllExcept(const SceneList& scenesToKeep)
{
    SceneStreamingManager::TriggerUnloadAllExcept(scenesToKeep);
}
void StreamingEventsData::BindToFinishedLoading(const Events::VoidEvent::Handler& callback)
{
    SceneStreamingManager::BindToFinishedLoading(callback);
}
// Pass a handler made from the same method and object as the one given to BindToFinishedLoading.
void StreamingEventsData::UnbindFromFinishedLoading(const Events::VoidEvent::Handler& callback)
{
    SceneStreamingManager::UnbindFromFinishedLoading(callback);
}

// Only the five operations taking a single scene or area are registered. Those taking lists or
// handlers are left out, so a new operation needs its own line here to be known by name.
void StreamingEventsData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StreamingEventsData>("Corvane::StreamingEventsData").Base<DataAsset>();
    REFLECT_OPERATION(type, TriggerLoadScene);
    REFLECT_OPERATION(type, TriggerUnloadScene);
    REFLECT_OPERATION(type, TriggerReloadScene);
    REFLECT_OPERATION(type, TriggerLoadArea);
    REFLECT_OPERATION(type, TriggerUnloadArea);
}

void TemplateData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<TemplateData>("Corvane::TemplateData").Base<DataAsset>();
    REFLECT_FIELD(type, m_TemplateObject);
    REFLECT_FIELD(type, m_Scale);
}

} // namespace Corvane
