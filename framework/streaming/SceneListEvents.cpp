/*
 * Loads or unloads an authored list of scenes, with one state machine for each direction.
 * TriggerEvent resets the index and starts the first scene, and OnFrame then advances by at most
 * one list entry per frame. Loads are held at their activation point and released together after
 * the last one is ready; unloads simply follow one another. Both return to Idle before they fire
 * their hook.
 */
#include "framework/streaming/SceneListEvents.h"

#include <algorithm>
#include <stdexcept>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane
{

namespace
{
// An empty reference and a scene that the scene manager does not find both count as not loaded.
bool IsLoaded(Platform::World& world, const Platform::Ref<StreamingSceneObject>& record)
{
    if (!record)
    {
        return false;
    }
    const Platform::Scene* scene = world.Scenes().GetSceneByName(record->m_SceneName);
    return scene && scene->IsLoaded();
}
} // namespace

// --- LoadScenesAsyncEvent --------------------------------------------------------------------

void LoadScenesAsyncEvent::OnCreate()
{
    m_AsyncOperations.reserve(8);
}

void LoadScenesAsyncEvent::StartLoad(const StreamingSceneObject& scene)
{
    Platform::AsyncHandle operation = GetWorld().Scenes().LoadSceneAsync(scene.m_SceneName);
    // Without this the scene would activate as soon as it is ready, before the rest of the list.
    operation->SetAllowSceneActivation(false);
    m_AsyncOperations.push_back(std::move(operation));
}

void LoadScenesAsyncEvent::TriggerEvent()
{
    m_LoadingState = LoadingState::WaitingForLoad;
    m_CurrentLoadingIndex = 0;
    // An empty list has nothing to load and completes like a list of open scenes.
    if (m_ScenesToLoad.empty() || !m_ScenesToLoad.front() || IsLoaded(GetWorld(), m_ScenesToLoad.front()))
    {
        return;
    }
    StartLoad(*m_ScenesToLoad.front());
}

void LoadScenesAsyncEvent::OnFrame()
{
    switch (m_LoadingState)
    {
    case LoadingState::WaitingForLoad:
    {
        // Without an operation there is no progress to read, and back() on an empty vector is
        // undefined.
        if (m_AsyncOperations.empty())
        {
            m_LoadingState = LoadingState::WaitingToActivate;
            break;
        }
        // A load held back from activation is ready at 0.9, so waiting for 1.0 here would never
        // end.
        if (m_AsyncOperations.back()->GetProgress() < 0.9f)
        {
            break;
        }
        const auto count = static_cast<std::int32_t>(m_ScenesToLoad.size());
        if (m_CurrentLoadingIndex < count - 1)
        {
            ++m_CurrentLoadingIndex;
            const auto& next = m_ScenesToLoad[static_cast<std::size_t>(m_CurrentLoadingIndex)];
            // A scene that is already open starts no operation; back() is then still the previous,
            // finished one, so the next frame moves on. With A, B and C listed and B open, C
            // starts one frame after B is passed over.
            if (next && !IsLoaded(GetWorld(), next))
            {
                StartLoad(*next);
            }
            break;
        }
        for (const Platform::AsyncHandle& operation : m_AsyncOperations)
        {
            operation->SetAllowSceneActivation(true);
        }
        m_LoadingState = LoadingState::WaitingToActivate;
        break;
    }
    case LoadingState::WaitingToActivate:
    {
        Platform::World& world = GetWorld();
        const bool allLoaded = std::all_of(m_ScenesToLoad.begin(), m_ScenesToLoad.end(),
                                           [&](const auto& record) { return IsLoaded(world, record); });
        if (allLoaded)
        {
            // State and operations are reset before the hook fires, so a listener may call
            // TriggerEvent again without its new operation being cleared.
            m_LoadingState = LoadingState::Idle;
            m_AsyncOperations.clear();
            m_OnStreamingFinished.Invoke();
        }
        break;
    }
    case LoadingState::Idle:
        break;
    }
}

// --- UnloadScenesAsyncEvent ------------------------------------------------------------------

void UnloadScenesAsyncEvent::StartUnload(const StreamingSceneObject& scene)
{
    Platform::Scene* open = GetWorld().Scenes().GetSceneByName(scene.m_SceneName);
    if (open && open->IsLoaded())
    {
        GetWorld().Scenes().UnloadSceneAsync(open);
    }
    // A scene that is not open is passed over on the next frame.
}

void UnloadScenesAsyncEvent::TriggerEvent()
{
    m_UnloadingState = UnloadingState::WaitingForUnload;
    m_CurrentUnloadIndex = 0;
    if (!m_ScenesToUnload.empty() && m_ScenesToUnload.front())
    {
        StartUnload(*m_ScenesToUnload.front());
    }
}

void UnloadScenesAsyncEvent::OnFrame()
{
    if (m_UnloadingState != UnloadingState::WaitingForUnload)
    {
        return;
    }
    const auto count = static_cast<std::int32_t>(m_ScenesToUnload.size());
    // Waits while the current scene is still open. An empty list skips this test, as there is no
    // entry to index, and reaches the hook on the first frame.
    if (count > 0 && IsLoaded(GetWorld(), m_ScenesToUnload[static_cast<std::size_t>(m_CurrentUnloadIndex)]))
    {
        return;
    }
    if (m_CurrentUnloadIndex < count - 1)
    {
        ++m_CurrentUnloadIndex;
        if (const auto& next = m_ScenesToUnload[static_cast<std::size_t>(m_CurrentUnloadIndex)])
        {
            StartUnload(*next);
        }
        return;
    }
    // Idle is set first, so that a TriggerEvent call from a listener is not overwritten.
    m_UnloadingState = UnloadingState::Idle;
    m_OnStreamingFinished.Invoke();
}

void LoadScenesAsyncEvent::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<LoadScenesAsyncEvent>("Corvane::LoadScenesAsyncEvent").Base<SceneComponent>();
    REFLECT_FIELD(type, m_ScenesToLoad);
    REFLECT_FIELD(type, m_OnStreamingFinished);
    REFLECT_OPERATION(type, TriggerEvent);
}

void UnloadScenesAsyncEvent::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<UnloadScenesAsyncEvent>("Corvane::UnloadScenesAsyncEvent").Base<SceneComponent>();
    REFLECT_FIELD(type, m_ScenesToUnload);
    REFLECT_FIELD(type, m_OnStreamingFinished);
    REFLECT_OPERATION(type, TriggerEvent);
}

} // namespace Corvane
