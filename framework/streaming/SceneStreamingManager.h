#pragma once
// The scene streaming manager: loads and unloads scenes additively on request, together with
// the content bundles they live in or need.
//
// Requests only queue. When nothing else is going on, one frame takes every queued request in
// as a batch; the following frames work the batch off in a fixed order: content bundle loads
// (one at a time), scene unloads, scene loads (one at a time, each held at the activation
// point), then one common activation. The frame after the last streaming work fires
// m_OnLoadingFinishedEvent. Requests made while a batch runs wait for the next batch.
//
// Driven by the platform's per-frame call, timed with the scaled frame delta. The slot tables
// are allocated when the component is created; a frame with nothing to do allocates nothing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/Hooks.h"
#include "framework/streaming/AssetBundleManager.h"
#include "framework/streaming/StreamingSceneObject.h"
#include "platform/event/AsyncOperation.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{
class SceneManager;
}

namespace Corvane
{

enum class StreamingJobStatus
{
    PendingStart = 0,
    InProgress = 1,
    WaitingToActivate = 2,
    PendingCompletion = 3,
    Inactive = 4,
};

enum class StreamingManagerState
{
    AllowStreaming = 0,
    BlockStreaming = 1,
};

enum class StreamingType
{
    Load = 0,
    Unload = 1,
};

// One queued request.
struct PendingJob
{
    PendingJob() = default;
    PendingJob(StreamingSceneObject* theScene, StreamingType jobType) : m_Scene(theScene), m_Type(jobType) {}

    Platform::Ref<StreamingSceneObject> m_Scene;
    StreamingType m_Type = StreamingType::Load;
};

// One slot of a slot table.
struct StreamingJob
{
    explicit StreamingJob(StreamingJobStatus status = StreamingJobStatus::Inactive) : m_Status(status) {}

    // The slot gets the record and waits to be started.
    void PrepareStream(StreamingSceneObject* scene);
    // Starts the scene's additive load with its activation held back. Throws std::out_of_range
    // when the scene is not in the catalogue (the status is left as it was).
    void StartLoad(StreamingSceneObject* scene, Platform::SceneManager& scenes);
    void StartUnload(StreamingSceneObject* scene, Platform::SceneManager& scenes);

    Platform::AsyncHandle m_AsyncOperation;
    StreamingJobStatus m_Status = StreamingJobStatus::Inactive;
    Platform::Ref<StreamingSceneObject> m_SceneToStream;
};

class SceneStreamingManager : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    using SceneList = std::vector<Platform::Ref<StreamingSceneObject>>;
    using AreaList = std::vector<Platform::Ref<StreamingAreaObject>>;

    // --- Authored ----------------------------------------------------------------------------
    StreamingManagerState m_CurrentManagerState = StreamingManagerState::AllowStreaming;
    SceneList m_PersistentScenes; // never unloaded by UnloadAllExcept
    Events::VoidEvent m_OnLoadingFinishedEvent;
    float m_MinimumLoadingTime = 3.0f;
    bool m_UseMinimumLoadingTime = false;
    std::int32_t m_SceneLoadCap = 20; // slots per table; not negative
    bool m_PreventSceneActivation = false;

    static inline Platform::Ref<SceneStreamingManager> s_Instance;

    // --- Requests (queued for the next intake) -----------------------------------------------
    void LoadScene(StreamingSceneObject* theSceneObject);
    void UnloadScene(StreamingSceneObject* theSceneObject);
    void LoadScenes(const SceneList& theScenes);
    void UnloadScenes(const SceneList& theScenes);
    void LoadArea(StreamingAreaObject* theArea);
    void UnloadArea(StreamingAreaObject* theArea);
    void LoadAreas(const AreaList& theAreas);
    void UnloadAreas(const AreaList& theAreas);
    // An unload, then a load, of the same scene.
    void ReloadScene(StreamingSceneObject* theSceneObject);
    // Unload requests for every open scene this manager loaded, except the persistent ones and
    // those named by `scenesToKeep`.
    void UnloadAllExcept(const SceneList& scenesToKeep);

    // The same on the manager's instance. Throw std::logic_error when there is none.
    static void TriggerLoadScene(StreamingSceneObject* sceneToLoad);
    static void TriggerLoadScenes(const SceneList& scenesToLoad);
    static void TriggerLoadArea(StreamingAreaObject* areaToLoad);
    static void TriggerLoadAreas(const AreaList& areasToLoad);
    static void TriggerUnloadScene(StreamingSceneObject* sceneToUnload);
    static void TriggerUnloadScenes(const SceneList& scenesToUnload);
    static void TriggerUnloadArea(StreamingAreaObject* areaToUnload);
    static void TriggerUnloadAreas(const AreaList& areasToUnload);
    static void TriggerReloadScene(StreamingSceneObject* sceneToReload);
    static void TriggerUnloadAllExcept(const SceneList& scenesToKeep);

    static void BindToFinishedLoading(const Events::VoidEvent::Handler& callback);
    static void UnbindFromFinishedLoading(const Events::VoidEvent::Handler& callback);
    // Whether the platform reports the open scene of that name as loaded.
    static bool CheckSceneIsLoaded(const StreamingSceneObject* sceneToCheck);

    // Overall progress of the load table (0 to 1), leaving out the scene named `sceneToIgnore`.
    float GetStreamingProgress(const std::string& sceneToIgnore = std::string()) const;

    // Queues a bundle load unless the bundle is registered already.
    void LoadAssetBundle(const std::string& assetBundle);
    void LoadAssetBundles(const std::vector<std::string>& assetBundles);

    // --- Inspection --------------------------------------------------------------------------
    const std::vector<PendingJob>& GetPendingJobs() const { return m_PendingJobs; }
    const std::map<std::string, Platform::Ref<StreamingSceneObject>>& GetLoadedScenes() const
    {
        return m_LoadedScenes;
    }
    const std::vector<std::string>& GetJobNames() const { return m_JobNames; }
    const std::vector<StreamingJob>& GetLoadSlots() const { return m_ScenesToLoad; }
    const std::vector<StreamingJob>& GetUnloadSlots() const { return m_ScenesToUnload; }
    const std::vector<AssetBundleJob>& GetBundlesToLoad() const { return m_BundlesToLoad; }
    float GetCurrentLoadingTime() const { return m_CurrentLoadingTime; }
    std::int32_t GetCurrentJobIndex() const { return m_CurrentJobIndex; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    static SceneStreamingManager& Instance();
    static bool CheckForJobsWithStatus(const std::vector<StreamingJob>& jobsToCheck,
                                       StreamingJobStatus statusToCheckFor);
    static bool CheckForJobsWithEitherStatus(const std::vector<StreamingJob>& jobsToCheck,
                                             StreamingJobStatus statusOne, StreamingJobStatus statusTwo);
    static bool CheckForValidIndex(const std::vector<StreamingJob>& currentJobs,
                                   const StreamingSceneObject* theScene, std::int32_t& validIndex);

    void StepBundles();
    void StepUnloads(float deltaTime);
    void StepLoads(float deltaTime);
    void StepActivation(float deltaTime);
    void StepIntake();
    void RebuildJobNames();

    std::vector<PendingJob> m_PendingJobs;
    std::map<std::string, Platform::Ref<StreamingSceneObject>> m_LoadedScenes;
    std::vector<AssetBundleJob> m_BundlesToLoad;
    std::vector<std::string> m_JobNames;
    float m_CurrentLoadingTime = 0.0f;
    std::vector<StreamingJob> m_ScenesToLoad;
    std::vector<StreamingJob> m_ScenesToUnload;
    std::int32_t m_CurrentJobIndex = -1;
    bool m_WasStreamingLastFrame = false;
};

} // namespace Corvane
