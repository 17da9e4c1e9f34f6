#include "framework/streaming/GameSeed.h"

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
    scenes.OnSceneLoaded().AddListener<&GameSeed::OnFinishedLoadingCore>(this);
    scenes.LoadScene(m_CoreScene->m_SceneName);
}

void GameSeed::OnFinishedLoadingCore(Platform::Scene* scene)
{
    (void)scene;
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
    GetWorld().Scenes().UnloadSceneAsync(m_EntryPointSceneObject->m_SceneName);
}

} // namespace Corvane
