#pragma once
// Two self-contained components that load or unload an authored list of scenes one after the
// other, without the streaming manager, and fire a hook when done.

#include <cstdint>
#include <vector>

#include "framework/streaming/StreamingSceneObject.h"
#include "platform/event/AsyncOperation.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

enum class LoadingState
{
    Idle = 0,
    WaitingForLoad = 1,
    WaitingToActivate = 2,
};

// Loads the listed scenes one by one, each up to its activation point, then activates them
// together and fires m_OnStreamingFinished once all are loaded.
class LoadScenesAsyncEvent : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<StreamingSceneObject>> m_ScenesToLoad;
    Platform::EventHook<> m_OnStreamingFinished;

    void TriggerEvent();

    LoadingState GetLoadingState() const { return m_LoadingState; }
    std::size_t GetOperationCount() const { return m_AsyncOperations.size(); }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void StartLoad(const StreamingSceneObject& scene);

    std::vector<Platform::AsyncHandle> m_AsyncOperations;
    LoadingState m_LoadingState = LoadingState::Idle;
    std::int32_t m_CurrentLoadingIndex = 0;
};

enum class UnloadingState
{
    Idle = 0,
    WaitingForUnload = 1,
};

// Unloads the listed scenes one by one and fires m_OnStreamingFinished after the last.
class UnloadScenesAsyncEvent : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<StreamingSceneObject>> m_ScenesToUnload;
    Platform::EventHook<> m_OnStreamingFinished;

    void TriggerEvent();

    UnloadingState GetUnloadingState() const { return m_UnloadingState; }

protected:
    void OnFrame() override;

private:
    void StartUnload(const StreamingSceneObject& scene);

    UnloadingState m_UnloadingState = UnloadingState::Idle;
    std::int32_t m_CurrentUnloadIndex = 0;
};

} // namespace Corvane
