/*
 * Brings the application from its entry scene to the core scene and then requests the authored
 * streaming groups. SproutGame reaches FinishLoading directly when the core scene is open, and
 * otherwise through the scene manager's loaded notification.
 */
#include "framework/streaming/GameSeed.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane
{

void CorvaneInitialiser::OnBeforeSceneLoadRuntimeMethod()
{
    // The framework's tiered log wrappers are switched off; the line is composed for them.
    const std::string line = "<CorvaneInitialiser> OnBeforeSceneLoadRuntimeMethod()";
    (void)line;
    Platform::World* world = Platform::World::Current();
    const Platform::Scene* active = world ? world->Scenes().GetActiveScene() : nullptr;
    // Stays empty when there is no world or no active scene.
    m_SceneOnInitialised = active ? active->GetName() : std::string();
}

void GameSeed::SproutGame()
{
    Platform::SceneManager& scenes = GetWorld().Scenes();
    const Platform::Scene* core = scenes.GetSceneByName(m_CoreScene->m_SceneName);
    if (core && core->IsLoaded())
    {
        FinishLoading();
        return;
    }
    // The listener is attached before the load is requested, so that the notification cannot come
    // too early for it.
    scenes.OnSceneLoaded().AddListener<&GameSeed::OnFinishedLoadingCore>(this);
    scenes.LoadScene(m_CoreScene->m_SceneName);
}

void GameSeed::OnFinishedLoadingCore(Platform::Scene* scene)
{
    (void)scene;
    // Detached first, so that scenes loaded later do not run FinishLoading again.
    GetWorld().Scenes().OnSceneLoaded().RemoveListener<&GameSeed::OnFinishedLoadingCore>(this);
    FinishLoading();
}

void GameSeed::FinishLoading()
{
    m_OnCoreLoaded.Invoke();
    for (const StreamingGroup& group : m_StreamingGroups)
    {
        m_StreamingEvents->TriggerLoadScenes(group.m_Scenes);
        m_StreamingEvents->TriggerLoadAreas(group.m_Areas);
    }
    // Comes last because this component lives in the entry scene, and the steps above still read
    // its fields.
    GetWorld().Scenes().UnloadSceneAsync(m_EntryPointSceneObject->m_SceneName);
}

void StreamingGroup::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<StreamingGroup>("Corvane::StreamingGroup");
    REFLECT_FIELD(type, m_Scenes);
    REFLECT_FIELD(type, m_Areas);
}

void GameSeed::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<GameSeed>("Corvane::GameSeed").Base<SceneComponent>();
    REFLECT_FIELD(type, m_CoreScene);
    REFLECT_FIELD(type, m_StreamingGroups);
    REFLECT_FIELD(type, m_EntryPointSceneObject);
    REFLECT_FIELD(type, m_StreamingEvents);
    REFLECT_FIELD(type, m_OnCoreLoaded);
    REFLECT_OPERATION(type, SproutGame);
}

} // namespace Corvane
