#pragma once
// A forwarding asset: authored hooks in any scene call these operations to request streaming
// from the scene streaming manager without a reference to its component.

#include "framework/streaming/SceneStreamingManager.h"
#include "platform/core/Math.h"
#include "platform/scene/DataAsset.h"

namespace Corvane
{

class StreamingEventsData : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    using SceneList = SceneStreamingManager::SceneList;
    using AreaList = SceneStreamingManager::AreaList;

    void TriggerLoadScene(StreamingSceneObject* sceneToLoad);
    void TriggerUnloadScene(StreamingSceneObject* sceneToUnload);
    void TriggerReloadScene(StreamingSceneObject* sceneToReload);
    void TriggerLoadScenes(const SceneList& scenesToLoad);
    void TriggerUnloadScenes(const SceneList& scenesToUnload);
    void TriggerLoadArea(StreamingAreaObject* areaToLoad);
    void TriggerUnloadArea(StreamingAreaObject* areaToUnload);
    void TriggerLoadAreas(const AreaList& areasToLoad);
    void TriggerUnloadAreas(const AreaList& areasToUnload);
    void TriggerUnloadAllExcept(const SceneList& scenesToKeep);
    void BindToFinishedLoading(const Events::VoidEvent::Handler& callback);
    void UnbindFromFinishedLoading(const Events::VoidEvent::Handler& callback);
};

// An object template and a scale; a record for authored data (nothing here reads it).
class TemplateData : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Object> m_TemplateObject;
    Platform::Vec3 m_Scale{1.0f, 1.0f, 1.0f};
};

} // namespace Corvane
