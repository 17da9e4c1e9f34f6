#pragma once
// Start-up: CorvaneInitialiser records the scene the application started in; GameSeed, in the
// entry scene, loads the core scene, announces it, queues the authored streaming groups with
// the scene streaming manager and unloads the entry scene.

#include <string>
#include <vector>

#include "framework/streaming/StreamingEventsData.h"
#include "framework/streaming/StreamingSceneObject.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{
class Scene;
}

namespace Corvane
{

class CorvaneInitialiser
{
public:
    // The name of the scene that was active when the application started; empty before that.
    static inline std::string m_SceneOnInitialised;

    // Run once by the start-up, after the first scene has been opened and before any of its
    // components has had its first frame: logs and records the active scene's name.
    static void OnBeforeSceneLoadRuntimeMethod();
};

// Scenes and areas requested together once the core scene is ready.
struct StreamingGroup
{
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<StreamingSceneObject>> m_Scenes;
    std::vector<Platform::Ref<StreamingAreaObject>> m_Areas;
};

class GameSeed : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<StreamingSceneObject> m_CoreScene;
    std::vector<StreamingGroup> m_StreamingGroups;
    Platform::Ref<StreamingSceneObject> m_EntryPointSceneObject;
    Platform::Ref<StreamingEventsData> m_StreamingEvents;
    Platform::EventHook<> m_OnCoreLoaded;

    // Starts the start-up sequence; called by the entry scene's authored wiring.
    void SproutGame();

private:
    void OnFinishedLoadingCore(Platform::Scene* scene);
    void FinishLoading();
};

} // namespace Corvane
