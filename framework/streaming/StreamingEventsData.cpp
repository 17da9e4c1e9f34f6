#include "framework/streaming/StreamingEventsData.h"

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
void StreamingEventsData::TriggerUnloadAllExcept(const SceneList& scenesToKeep)
{
    SceneStreamingManager::TriggerUnloadAllExcept(scenesToKeep);
}
void StreamingEventsData::BindToFinishedLoading(const Events::VoidEvent::Handler& callback)
{
    SceneStreamingManager::BindToFinishedLoading(callback);
}
void StreamingEventsData::UnbindFromFinishedLoading(const Events::VoidEvent::Handler& callback)
{
    SceneStreamingManager::UnbindFromFinishedLoading(callback);
}

} // namespace Corvane
