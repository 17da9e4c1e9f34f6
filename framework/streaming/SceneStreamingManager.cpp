/*
 * Works off queued requests to load and unload scenes, one stage per frame, and fires an event
 * once everything is drained. Requests only join m_PendingJobs; when the other stages are idle,
 * StepIntake turns them into slots of two fixed-size tables and names the bundles they need.
 * OnFrame favours bundles, then unloads, loads and activation, so bundles are registered before
 * the scene loads start. Loaded scenes wait at their activation point until no load is left to
 * run. m_CurrentJobIndex, shared by the unload and load stages, is the slot being worked on, or
 * -1.
 */
#include "framework/streaming/SceneStreamingManager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "framework/library/CorvaneLibrary.h"
#include "platform/core/Log.h"
#include "platform/reflect/ObjectText.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane
{

namespace
{
// Serves CheckSceneIsLoaded, which is static and so has no component to ask for its world.
Platform::SceneManager& CurrentScenes()
{
    Platform::World* world = Platform::World::Current();
    if (!world)
    {
        throw std::logic_error("no world is running");
    }
    return world->Scenes();
}
} // namespace

// --- StreamingJob ----------------------------------------------------------------------------

void StreamingJob::PrepareStream(StreamingSceneObject* scene)
{
    // m_AsyncOperation may still hold the operation of the slot's previous job until a start
    // method replaces it, so m_Status alone tells what the slot is doing.
    m_SceneToStream = scene;
    m_Status = StreamingJobStatus::PendingStart;
}

void StreamingJob::StartLoad(StreamingSceneObject* scene, Platform::SceneManager& scenes)
{
    // This call may throw std::out_of_range. The slot then keeps PendingStart, and StepLoads has
    // to free it, or it would be tried again on the next frame.
    Platform::AsyncHandle operation = scenes.LoadSceneAsync(scene->m_SceneName);
    // Holds the scene at its activation point until StepActivation releases it, so that scenes
    // loaded in turn activate together.
    operation->SetAllowSceneActivation(false);
    m_AsyncOperation = std::move(operation);
    m_Status = StreamingJobStatus::InProgress;
}

void StreamingJob::StartUnload(StreamingSceneObject* scene, Platform::SceneManager& scenes)
{
    // StepUnloads sees the end of the unload from the scene's loaded state, not from this
    // operation.
    m_AsyncOperation = scenes.UnloadSceneAsync(scene->m_SceneName);
    m_Status = StreamingJobStatus::InProgress;
}

// --- Requests --------------------------------------------------------------------------------

void SceneStreamingManager::LoadScene(StreamingSceneObject* theSceneObject)
{
    // Only queues the request. StepIntake takes it up when no other stage has work, so a request
    // made during a running batch waits until that batch has been activated.
    m_PendingJobs.emplace_back(theSceneObject, StreamingType::Load);
}

void SceneStreamingManager::UnloadScene(StreamingSceneObject* theSceneObject)
{
    m_PendingJobs.emplace_back(theSceneObject, StreamingType::Unload);
}

void SceneStreamingManager::LoadScenes(const SceneList& theScenes)
{
    for (const auto& scene : theScenes)
    {
        LoadScene(scene.Get());
    }
}

void SceneStreamingManager::UnloadScenes(const SceneList& theScenes)
{
    for (const auto& scene : theScenes)
    {
        UnloadScene(scene.Get());
    }
}

void SceneStreamingManager::LoadArea(StreamingAreaObject* theArea)
{
    // An area is flattened into single scene requests. A scene shared by two areas is therefore
    // queued twice, and StepIntake gives the second request no slot.
    LoadScenes(theArea->m_ScenesInArea);
}

void SceneStreamingManager::UnloadArea(StreamingAreaObject* theArea)
{
    UnloadScenes(theArea->m_ScenesInArea);
}

void SceneStreamingManager::LoadAreas(const AreaList& theAreas)
{
    for (const auto& area : theAreas)
    {
        LoadArea(area.Get());
    }
}

void SceneStreamingManager::UnloadAreas(const AreaList& theAreas)
{
    for (const auto& area : theAreas)
    {
        UnloadArea(area.Get());
    }
}

void SceneStreamingManager::ReloadScene(StreamingSceneObject* theSceneObject)
{
    // Both requests reach the same intake, but the unload table is worked off first, so the load
    // finds the scene closed. The order matters for bundles: the last request for a bundle wins,
    // so one that is already loaded stays loaded.
    UnloadScene(theSceneObject);
    LoadScene(theSceneObject);
}

void SceneStreamingManager::UnloadAllExcept(const SceneList& scenesToKeep)
{
    Platform::SceneManager& scenes = GetWorld().Scenes();
    const std::size_t count = scenes.GetSceneCount();
    // This walk only queues requests and closes no scene, so the count and the indexes stay valid.
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::string& name = scenes.GetSceneAt(i)->GetName();
        auto named = [&](const Platform::Ref<StreamingSceneObject>& record)
        { return record && record->m_SceneName == name; };
        if (std::any_of(m_PersistentScenes.begin(), m_PersistentScenes.end(), named) ||
            std::any_of(scenesToKeep.begin(), scenesToKeep.end(), named))
        {
            continue;
        }
        // A scene without an entry in m_LoadedScenes, which StepActivation fills, has no record to
        // unload it by and stays open.
        if (auto it = m_LoadedScenes.find(name); it != m_LoadedScenes.end())
        {
            UnloadScene(it->second.Get());
        }
    }
}

SceneStreamingManager& SceneStreamingManager::Instance()
{
    SceneStreamingManager* instance = s_Instance.Get();
    if (!instance)
    {
        throw std::logic_error("no SceneStreamingManager has been created");
    }
    return *instance;
}

// The static Trigger functions forward to the one instance, for callers that hold no reference to
// the manager; before OnCreate has run they throw std::logic_error.
void SceneStreamingManager::TriggerLoadScene(StreamingSceneObject* sceneToLoad)
{
    Instance().LoadScene(sceneToLoad);
}
void SceneStreamingManager::TriggerLoadScenes(const SceneList& scenesToLoad)
{
    Instance().LoadScenes(scenesToLoad);
}
void SceneStreamingManager::TriggerLoadArea(StreamingAreaObject* areaToLoad)
{
    Instance().LoadArea(areaToLoad);
}
void SceneStreamingManager::TriggerLoadAreas(const AreaList& areasToLoad)
{
    Instance().LoadAreas(areasToLoad);
}
void SceneStreamingManager::TriggerUnloadScene(StreamingSceneObject* sceneToUnload)
{
    Instance().UnloadScene(sceneToUnload);
}
void SceneStreamingManager::TriggerUnloadScenes(const SceneList& scenesToUnload)
{
    Instance().UnloadScenes(scenesToUnload);
}
void SceneStreamingManager::TriggerUnloadArea(StreamingAreaObject* areaToUnload)
{
    Instance().UnloadArea(areaToUnload);
}
void SceneStreamingManager::TriggerUnloadAreas(const AreaList& areasToUnload)
{
    Instance().UnloadAreas(areasToUnload);
}
void SceneStreamingManager::TriggerReloadScene(StreamingSceneObject* sceneToReload)
{
    Instance().ReloadScene(sceneToReload);
}
void SceneStreamingManager::TriggerUnloadAllExcept(const SceneList& scenesToKeep)
{
    Instance().UnloadAllExcept(scenesToKeep);
}

void SceneStreamingManager::BindToFinishedLoading(const Events::VoidEvent::Handler& callback)
{
    // The callback runs inside OnFrame at the end of a batch. It may queue new requests, which
    // begin another batch.
    Instance().m_OnLoadingFinishedEvent.AddListener(callback);
}

void SceneStreamingManager::UnbindFromFinishedLoading(const Events::VoidEvent::Handler& callback)
{
    Instance().m_OnLoadingFinishedEvent.RemoveListener(callback);
}

bool SceneStreamingManager::CheckSceneIsLoaded(const StreamingSceneObject* sceneToCheck)
{
    // Asks the platform rather than m_LoadedScenes, so a scene opened by other means counts too.
    const Platform::Scene* scene = CurrentScenes().GetSceneByName(sceneToCheck->m_SceneName);
    return scene && scene->IsLoaded();
}

float SceneStreamingManager::GetStreamingProgress(const std::string& sceneToIgnore) const
{
    // Averages the occupied load slots, with 0 for a slot not yet started and 1 for one at or past
    // its activation point. Three slots, one at 0.5, one waiting to activate and one not started,
    // give (0.5 + 1 + 0) / 3 = 0.5. Bundles, unloads and requests still in the queue do not count.
    int count = 0;
    float sum = 0.0f;
    for (const StreamingJob& job : m_ScenesToLoad)
    {
        const StreamingSceneObject* record = job.m_SceneToStream.Get();
        if ((record && record->m_SceneName == sceneToIgnore) || job.m_Status == StreamingJobStatus::Inactive)
        {
            continue;
        }
        ++count;
        if (job.m_Status == StreamingJobStatus::InProgress)
        {
            sum += job.m_AsyncOperation ? job.m_AsyncOperation->GetProgress() : 0.0f;
        }
        else if (job.m_Status == StreamingJobStatus::WaitingToActivate ||
                 job.m_Status == StreamingJobStatus::PendingCompletion)
        {
            sum += 1.0f;
        }
    }
    // With no slot to count the result is 1, which also avoids a division by zero. A fresh request
    // therefore still reads as 1 until its intake.
    return count < 1 ? 1.0f : sum / static_cast<float>(count);
}

void SceneStreamingManager::LoadAssetBundle(const std::string& assetBundle)
{
    if (AssetBundleManager::AssetBundleIsLoaded(assetBundle))
    {
        return;
    }
    // A name left pending by an earlier unload would make the bundle manager's next pass erase the
    // registration this job is going to make.
    AssetBundleManager::PreventUnload(assetBundle);
    m_BundlesToLoad.emplace_back(assetBundle);
}

void SceneStreamingManager::LoadAssetBundles(const std::vector<std::string>& assetBundles)
{
    for (const std::string& name : assetBundles)
    {
        LoadAssetBundle(name);
    }
}

// --- Slot tables -----------------------------------------------------------------------------

bool SceneStreamingManager::CheckForJobsWithStatus(const std::vector<StreamingJob>& jobsToCheck,
                                                   StreamingJobStatus statusToCheckFor)
{
    return std::any_of(jobsToCheck.begin(), jobsToCheck.end(),
                       [&](const StreamingJob& job) { return job.m_Status == statusToCheckFor; });
}

bool SceneStreamingManager::CheckForJobsWithEitherStatus(const std::vector<StreamingJob>& jobsToCheck,
                                                         StreamingJobStatus statusOne,
                                                         StreamingJobStatus statusTwo)
{
    return std::any_of(jobsToCheck.begin(), jobsToCheck.end(),
                       [&](const StreamingJob& job)
                       { return job.m_Status == statusOne || job.m_Status == statusTwo; });
}

bool SceneStreamingManager::CheckForValidIndex(const std::vector<StreamingJob>& currentJobs,
                                               const StreamingSceneObject* theScene, std::int32_t& validIndex)
{
    validIndex = -1;
    bool alreadyActive = false;
    // The walk goes on after a free slot is found, because the same scene may sit further back.
    // With slots [inactive, scene A], a request for A sets validIndex to 0 but still returns
    // false.
    for (std::size_t i = 0; i < currentJobs.size(); ++i)
    {
        const StreamingJob& job = currentJobs[i];
        // A freed slot still names its previous scene, so only slots in use are compared with
        // theScene.
        if (job.m_Status == StreamingJobStatus::Inactive)
        {
            if (validIndex < 0)
            {
                validIndex = static_cast<std::int32_t>(i);
            }
        }
        else if (job.m_SceneToStream.Get() == theScene)
        {
            alreadyActive = true;
        }
    }
    return validIndex >= 0 && !alreadyActive;
}

// --- Frame -----------------------------------------------------------------------------------

void SceneStreamingManager::OnCreate()
{
    s_Instance = this;
    // A negative cap is taken as 0, since the cast would turn -1 into the largest size_t. The cap
    // is the number of slots in each table, not of loads running at once.
    const auto cap = static_cast<std::size_t>(std::max(m_SceneLoadCap, 0));
    m_ScenesToLoad.assign(cap, StreamingJob(StreamingJobStatus::Inactive));
    m_ScenesToUnload.assign(cap, StreamingJob(StreamingJobStatus::Inactive));
}

void SceneStreamingManager::OnFrame()
{
    // While streaming is blocked, requests are still accepted and listed, and the stages stay
    // where they were.
    if (m_CurrentManagerState != StreamingManagerState::BlockStreaming)
    {
        const float deltaTime = GetWorld().Time().deltaTime;
        // A stage runs only if those above it have nothing to do. With no bundles and no minimum
        // time, one scene takes a frame for the intake, then StepLoads until it is ready, a frame
        // to allow activation, at least one more to see it loaded, and a last one for the event.
        if (!m_BundlesToLoad.empty())
        {
            StepBundles();
        }
        else if (CheckForJobsWithEitherStatus(m_ScenesToUnload, StreamingJobStatus::PendingStart,
                                              StreamingJobStatus::InProgress))
        {
            StepUnloads(deltaTime);
        }
        else if (CheckForJobsWithEitherStatus(m_ScenesToLoad, StreamingJobStatus::PendingStart,
                                              StreamingJobStatus::InProgress))
        {
            StepLoads(deltaTime);
        }
        else if (CheckForJobsWithEitherStatus(m_ScenesToLoad, StreamingJobStatus::WaitingToActivate,
                                              StreamingJobStatus::PendingCompletion))
        {
            StepActivation(deltaTime);
        }
        else if (!m_PendingJobs.empty())
        {
            StepIntake();
        }
        else if (m_WasStreamingLastFrame)
        {
            // Each stage sets this flag, so the event fires once per batch and not on idle frames.
            // The timer restarts here as well, which makes the minimum loading time apply to a
            // batch as a whole.
            m_WasStreamingLastFrame = false;
            m_CurrentLoadingTime = 0.0f;
            m_OnLoadingFinishedEvent.Invoke();
        }
    }
    RebuildJobNames();
}

void SceneStreamingManager::StepBundles()
{
    m_WasStreamingLastFrame = true;
    // Bundles load one at a time in queue order. Starting and registering are separate cases, so
    // each bundle takes at least two frames.
    AssetBundleJob& job = m_BundlesToLoad.front();
    switch (job.GetStatus())
    {
    case AssetBundleStatus::Finished:
        // A bundle that failed to load is registered as null, which lets the queue move on.
        AssetBundleManager::AddAssetBundle(job.m_BundleName, job.FetchAssetBundle());
        // Invalidates job, so it must not be used after this.
        m_BundlesToLoad.erase(m_BundlesToLoad.begin());
        break;
    case AssetBundleStatus::WaitingToStart:
        job.LoadAssetBundle();
        break;
    case AssetBundleStatus::Loading:
        break;
    }
}

void SceneStreamingManager::StepUnloads(float deltaTime)
{
    m_CurrentLoadingTime += deltaTime;
    m_WasStreamingLastFrame = true;
    Platform::SceneManager& scenes = GetWorld().Scenes();
    bool started = false;
    // Starting an unload sets m_CurrentJobIndex, which ends the walk; the next frame skips the
    // walk and only clears the index. With slots 0 and 1 pending, frame 1 starts slot 0, frame 2
    // clears the index, and frame 3 checks slot 0 and starts slot 1.
    for (std::size_t i = 0; i < m_ScenesToUnload.size() && m_CurrentJobIndex < 0; ++i)
    {
        StreamingJob& job = m_ScenesToUnload[i];
        StreamingSceneObject* record = job.m_SceneToStream.Get();
        if (job.m_Status == StreamingJobStatus::InProgress)
        {
            if (!CheckSceneIsLoaded(record))
            {
                // The entry goes only when the scene is really closed; until then UnloadAllExcept
                // can still find its record.
                m_LoadedScenes.erase(record->m_SceneName);
                m_CurrentJobIndex = -1;
                job.m_Status = StreamingJobStatus::Inactive;
            }
        }
        else if (job.m_Status == StreamingJobStatus::PendingStart)
        {
            if (CheckSceneIsLoaded(record))
            {
                job.StartUnload(record, scenes);
                m_CurrentJobIndex = static_cast<std::int32_t>(i);
                started = true;
            }
            else
            {
                Platform::Log::Warning("Attempting to unload " + Platform::ObjectText(record) +
                                       " but it's already unloaded");
                // Freed at once, because a slot left pending here would keep OnFrame from reaching
                // the loads.
                job.m_Status = StreamingJobStatus::Inactive;
            }
        }
    }
    if (!started)
    {
        m_CurrentJobIndex = -1;
    }
}

void SceneStreamingManager::StepLoads(float deltaTime)
{
    m_CurrentLoadingTime += deltaTime;
    m_WasStreamingLastFrame = true;
    Platform::SceneManager& scenes = GetWorld().Scenes();
    bool touched = false; // a slot was current or started during the walk
    // One load runs at a time: the current slot holds the others back until its scene is ready or
    // has failed. A later slot can then start in the same walk, so when slot 0 becomes ready, slot
    // 1 starts in that frame.
    for (std::size_t i = 0; i < m_ScenesToLoad.size(); ++i)
    {
        StreamingJob& job = m_ScenesToLoad[i];
        const auto index = static_cast<std::int32_t>(i);
        if (m_CurrentJobIndex < 0 && job.m_Status == StreamingJobStatus::PendingStart)
        {
            StreamingSceneObject* record = job.m_SceneToStream.Get();
            if (CheckSceneIsLoaded(record))
            {
                Platform::Log::Warning("Attempting to load " + record->m_SceneName +
                                       " but it's already loaded");
                // The scene needs no activation, so the slot skips that stage. It is not entered
                // in m_LoadedScenes either.
                job.m_Status = StreamingJobStatus::Inactive;
                continue;
            }
            try
            {
                job.StartLoad(record, scenes);
            }
            catch (const std::out_of_range& e)
            {
                // A scene the catalogue does not know (a wrong name, or a bundle that failed to
                // load) would never reach its activation point; the slot is dropped instead.
                Platform::Log::Error("<SceneStreamingManager> Cannot load " + record->m_SceneName + ": " +
                                     e.what());
                job.m_Status = StreamingJobStatus::Inactive;
                continue;
            }
            m_CurrentJobIndex = index;
            touched = true;
        }
        // A slot started just above also passes through here, so a load that fails or is ready at
        // once gives up the index in the same frame.
        if (index == m_CurrentJobIndex)
        {
            touched = true;
            if (job.m_AsyncOperation && job.m_AsyncOperation->HasFailed())
            {
                // The platform has logged why; a failed load never activates.
                job.m_Status = StreamingJobStatus::Inactive;
                m_CurrentJobIndex = -1;
            }
            else if (CorvaneLibrary::CheckAsyncOperationIsReadyToActivate(job.m_AsyncOperation))
            {
                // The operation stays in the slot, because StepActivation needs it to release the
                // scene.
                job.m_Status = StreamingJobStatus::WaitingToActivate;
                m_CurrentJobIndex = -1;
            }
        }
    }
    if (!touched)
    {
        m_CurrentJobIndex = -1;
    }
}

void SceneStreamingManager::StepActivation(float deltaTime)
{
    m_WasStreamingLastFrame = true;
    // The timer already holds the time spent on unloads and loads, but not on bundles. With a
    // minimum of 2.0 s, 1.5 s on the timer and frames of 0.25 s, two frames wait here and the
    // third goes on.
    if (m_UseMinimumLoadingTime && m_CurrentLoadingTime < m_MinimumLoadingTime)
    {
        m_CurrentLoadingTime += deltaTime;
        return;
    }
    // Holds the whole stage, so slots that were already allowed to activate are not freed either
    // until the flag is cleared.
    if (m_PreventSceneActivation)
    {
        return;
    }
    // Each slot needs at least two walks, one to allow activation and a later one to see the scene
    // loaded. The first walk releases the waiting slots in the same frame.
    for (StreamingJob& job : m_ScenesToLoad)
    {
        if (job.m_Status == StreamingJobStatus::WaitingToActivate)
        {
            if (job.m_AsyncOperation && !job.m_AsyncOperation->GetAllowSceneActivation())
            {
                job.m_Status = StreamingJobStatus::PendingCompletion;
                job.m_AsyncOperation->SetAllowSceneActivation(true);
            }
        }
        else if (job.m_Status == StreamingJobStatus::PendingCompletion)
        {
            StreamingSceneObject* record = job.m_SceneToStream.Get();
            if (CheckSceneIsLoaded(record))
            {
                // Recorded only once the scene is loaded; a name that is already listed gets the
                // newer record.
                m_LoadedScenes.insert_or_assign(record->m_SceneName, job.m_SceneToStream);
                job.m_Status = StreamingJobStatus::Inactive;
            }
        }
    }
}

void SceneStreamingManager::StepIntake()
{
    m_WasStreamingLastFrame = true;
    std::vector<std::pair<std::string, StreamingType>> bundles; // in the order first named
    // A bundle named by several requests keeps its first place but takes the type of the last. If
    // scene A is unloaded and then scene B loaded, and both need bundle X, X ends as Load. Listing
    // X once also keeps an intake from queuing two jobs for it, the second of which would throw on
    // registration.
    auto name = [&](const std::string& bundle, StreamingType type)
    {
        auto it =
            std::find_if(bundles.begin(), bundles.end(), [&](const auto& b) { return b.first == bundle; });
        if (it == bundles.end())
        {
            bundles.emplace_back(bundle, type);
        }
        else
        {
            it->second = type;
        }
    };
    for (const PendingJob& request : m_PendingJobs)
    {
        StreamingSceneObject* record = request.m_Scene.Get();
        if (!record)
        {
            continue; // the record asset went away before the intake
        }
        // Dependencies are named before the containing bundle, so when both are new to the list
        // they load first.
        for (const std::string& dependency : record->m_Dependencies)
        {
            name(dependency, request.m_Type);
        }
        if (!record->m_ContainingAssetBundle.empty())
        {
            name(record->m_ContainingAssetBundle, request.m_Type);
        }
        std::vector<StreamingJob>& table =
            request.m_Type == StreamingType::Load ? m_ScenesToLoad : m_ScenesToUnload;
        std::int32_t slot = -1;
        // No slot is given when the scene is already in this table or the table is full. The
        // request's bundles have been named above all the same.
        if (CheckForValidIndex(table, record, slot))
        {
            table[static_cast<std::size_t>(slot)].PrepareStream(record);
        }
    }
    // Bundles are unloaded right here, while loads only join m_BundlesToLoad, which OnFrame works
    // off before it turns to the scene tables.
    for (const auto& [bundle, type] : bundles)
    {
        if (type == StreamingType::Unload)
        {
            AssetBundleManager::UnloadAssetBundle(bundle);
        }
        else
        {
            LoadAssetBundle(bundle);
        }
    }
    m_PendingJobs.clear();
}

void SceneStreamingManager::RebuildJobNames()
{
    // m_JobNames mirrors m_PendingJobs index by index, and resizing reuses the strings of the last
    // frame. A queued load of a scene called Town reads "Town Load"; if its record is gone, only "
    // Load" remains.
    m_JobNames.resize(m_PendingJobs.size());
    for (std::size_t i = 0; i < m_PendingJobs.size(); ++i)
    {
        const StreamingSceneObject* record = m_PendingJobs[i].m_Scene.Get();
        std::string& entry = m_JobNames[i];
        entry = record ? record->m_SceneName : std::string();
        entry += m_PendingJobs[i].m_Type == StreamingType::Load ? " Load" : " Unload";
    }
}

void SceneStreamingManager::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::StreamingManagerState", StreamingManagerState, AllowStreaming,
                 BlockStreaming);
    REFLECT_ENUM(registry, "Corvane::StreamingJobStatus", StreamingJobStatus, PendingStart, InProgress,
                 WaitingToActivate, PendingCompletion, Inactive);
    REFLECT_ENUM(registry, "Corvane::StreamingType", StreamingType, Load, Unload);
    auto type =
        registry.Component<SceneStreamingManager>("Corvane::SceneStreamingManager").Base<SceneComponent>();
    // Only the authored settings and the event are registered; the slots, the queue and the timer
    // are run-time state.
    REFLECT_FIELD(type, m_CurrentManagerState);
    REFLECT_FIELD(type, m_PersistentScenes);
    REFLECT_FIELD(type, m_OnLoadingFinishedEvent);
    REFLECT_FIELD(type, m_MinimumLoadingTime);
    REFLECT_FIELD(type, m_UseMinimumLoadingTime);
    REFLECT_FIELD(type, m_SceneLoadCap);
    REFLECT_FIELD(type, m_PreventSceneActivation);
    REFLECT_OPERATION(type, LoadScene);
    REFLECT_OPERATION(type, UnloadScene);
    REFLECT_OPERATION(type, LoadArea);
    REFLECT_OPERATION(type, UnloadArea);
    REFLECT_OPERATION(type, ReloadScene);
    // Turns a negative cap into an error that names the value; the clamp in OnCreate covers a cap
    // that did not pass through this check.
    type.Validate(
        [](const SceneStreamingManager& m)
        {
            if (m.m_SceneLoadCap < 0)
            {
                throw std::invalid_argument("m_SceneLoadCap must not be negative, got " +
                                            std::to_string(m.m_SceneLoadCap));
            }
        });
}

} // namespace Corvane
