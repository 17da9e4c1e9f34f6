#pragma once
// The running application: scenes and their objects, assets, time, input, random numbers and
// frame routines. One frame is one Step(delta), always in this order:
//
//   1. input        the input source reports this frame's keys and mouse
//   2. time         frame count, scaled and unscaled delta, time
//   3. poll         scene loads and unloads, content bundle reads and HTTP requests (and other
//                   asynchronous operations) advance
//   4. physics      zero or more fixed steps: OnPhysicsStep, then the simulation (bodies
//                   move, contacts are found and their enter / stay / exit calls made)
//   5. first frame  OnFirstFrame of components created in an earlier frame
//   6. frame        OnFrame
//   7. routines     frame routines whose wait is over resume
//   8. after frame  OnAfterFrame
//   9. render       every enabled camera renders, then Camera::OnRendered is raised for it;
//                   then renderers that came into or went out of view are announced
//                   (OnBecameVisible / OnBecameInvisible)
//  10. end          deferred destruction, then activation of loaded scenes
//
// Walks over components are guarded: a component created during a walk is first called on
// the next frame, a destroyed one is skipped and goes away in step 10. Enabling, disabling
// and activation take effect (OnEnable / OnDisable) at once. Steps 4, 6 and 8 walk lists of
// the components whose class overrides the call, in the order the components were created.
//
// Nothing here reads the wall clock; the front end or the test passes the delta.
// An exception thrown by a lifecycle call, a frame routine or a listener of the platform's own
// notifications (scene loaded or unloaded, operation completed, camera rendered) is logged as an
// exception line and the frame goes on.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/bundle/ContentBundle.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/FrameRoutine.h"
#include "platform/scene/SceneManager.h"

namespace Platform
{

struct FrameTime
{
    float deltaTime = 0.0f; // scaled
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;       // global time scale
    float fixedDeltaTime = 0.02f; // length of one physics step (scaled time)
    double time = 0.0;            // scaled time since start
    double unscaledTime = 0.0;
    std::uint64_t frameCount = 0; // frames stepped so far; the frame being stepped inside Step
    bool inPhysicsStep = false;
};

class World
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world most recently made (and not yet gone); the home of class-wide conveniences.
    static World* Current();

    // --- Frame -------------------------------------------------------------------------------
    void Step(float deltaSeconds);
    const FrameTime& Time() const { return m_Time; }
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds);

    // The render step (9.) of every world: set once by the render layer when it registers its
    // types; until then a frame renders nothing.
    using RenderStep = void (*)(World&);
    static void SetRenderStep(RenderStep step);
    // The physics simulation of one fixed step (4.), run after that step's OnPhysicsStep calls:
    // set once by the physics layer when it registers its types; until then nothing moves.
    using PhysicsStep = void (*)(World&, float fixedDeltaSeconds);
    static void SetPhysicsStep(PhysicsStep step);

    Input& GetInput() { return m_Input; }
    Random& GetRandom() { return m_Random; }
    SceneManager& Scenes() { return m_Scenes; }
    AssetDatabase& Assets() { return m_Assets; }
    ContentBundles& Bundles() { return m_Bundles; }
    // The world's HTTP requests; they complete in the poll step.
    HttpClient& Http() { return m_Http; }

    // --- Objects -----------------------------------------------------------------------------
    // A new object at the origin, a root of `scene` (the active scene when null) or a child of
    // `parent`. Throws std::logic_error when there is no scene to put it in.
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr, Scene* scene = nullptr);
    // A copy of `original` with its children and components (fields copied, references inside
    // the copy redirected to the copy), placed under `parent` or beside the original.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Destroys a scene object (with its children) or a component at the end of the frame.
    void Destroy(Object* object);

    // --- Application -------------------------------------------------------------------------
    // Asks the front end to stop; OnQuit is broadcast by Shutdown. A quit asked of the
    // application (Application::Quit) counts for every world.
    void Quit() { m_QuitRequested = true; }
    bool IsQuitRequested() const { return m_QuitRequested || Application::IsQuitRequested(); }
    // Broadcasts OnQuit, then closes every scene (OnDisable and OnDestroy of every component).
    void Shutdown();
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);

    // --- Internals used by the scene layer ---------------------------------------------------
    void RegisterComponent(SceneComponent& component);
    void AttachObjectTree(SceneObject& root);
    // Several trees at once (the roots of a scene): every component is created before any is enabled.
    void AttachObjectTrees(std::span<SceneObject* const> roots);
    void UpdateNotification(SceneComponent& component);
    void StartRoutine(SceneComponent& owner, FrameRoutine routine);
    void DestroyNow(SceneObject& object);
    std::size_t GetComponentCount() const { return m_Components.size(); }
    // Steps 4, 6 and 8 walk every started component instead of the lists of those whose class
    // overrides the call: the reference the lists are checked and measured against.
    void SetWalkEveryComponent(bool every) { m_WalkEveryComponent = every; }

private:
    template <class F>
    void Guarded(SceneComponent& component, const char* call, F&& f);
    template <class F>
    void ForEachListed(SceneComponent::FrameCall call, const char* name, F&& f);
    void AddPending(SceneComponent& component);
    void ListForFrameCalls(SceneComponent& component);
    void OrderCallLists();
    void RunFirstFrames();
    void ResumeRoutines();
    void LogRoutineError(SceneComponent& owner, FrameRoutine::Handle handle);
    void ProcessDestroyQueue();
    void TearDownComponent(SceneComponent& component);
    void ReleaseComponent(SceneComponent& component);
    void CompactComponents();

    struct Routine
    {
        Ref<SceneComponent> owner;
        FrameRoutine routine;
    };

    FrameTime m_Time;
    float m_PhysicsAccumulator = 0.0f;
    Input m_Input;
    Random m_Random;
    AssetDatabase m_Assets;
    SceneManager m_Scenes;
    ContentBundles m_Bundles; // after m_Scenes: unloading a bundle takes its scenes out of the catalogue
    HttpClient m_Http;
    std::vector<SceneComponent*> m_Components; // creation order; null where one went away
    // Per frame call, the started components whose class may override it (every one until its
    // call reaches the default), in creation order; null where one went away.
    std::vector<SceneComponent*> m_CallLists[SceneComponent::kFrameCallCount];
    // Waiting for a first frame, in the order they were enabled; null where one went away.
    std::vector<SceneComponent*> m_PendingFirstFrame;
    std::vector<SceneComponent*> m_PendingScratch;
    std::vector<Routine> m_Routines;
    std::vector<Ref<Object>> m_DestroyQueue;
    bool m_HasHoles = false;
    bool m_CallListsUnordered = false; // a component older than the last listed one started
    bool m_WalkEveryComponent = false;
    bool m_QuitRequested = false;
    bool m_ShutDown = false;
};

} // namespace Platform
