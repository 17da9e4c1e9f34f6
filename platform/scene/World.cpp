/*
 * Drives the life of a world's components from creation to teardown, one frame per Step().
 * Attaching an object tree registers its components in m_Components. UpdateNotification() then
 * makes the OnCreate, OnEnable and OnDisable calls, and RunFirstFrames() moves waiting components
 * into the per-call lists that ForEachListed() walks. Component code may create or destroy objects
 * during these walks, so slots that go away are set to null and the lists are closed up only
 * between walks. Destroy() merely flags and queues; ProcessDestroyQueue() does the work at the end
 * of the frame.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneLoader.h"

namespace Platform
{

namespace
{
// Every world that exists, oldest first; the last one is the current world.
std::vector<World*>& LiveWorlds()
{
    // Built on first use, so a world constructed during static initialisation in another file
    // still finds a ready list.
    static std::vector<World*> worlds;
    return worlds;
}
// Shared by all worlds, so Step(), ResumeRoutines() and StartRoutine() set it to their own world's
// frame count before routine code runs.
std::uint64_t g_RoutineFrame = 0;
World::RenderStep g_RenderStep = nullptr;
World::PhysicsStep g_PhysicsStep = nullptr;
// With the default step of 0.02 s this covers 0.16 s of scaled time in one frame; Step() discards
// what is left beyond that.
constexpr int kMaxPhysicsStepsPerFrame = 8;

std::string TypeNameOf(const Object& o)
{
    // Falls back to the base class name, so that an error from a component without type
    // information can still be logged.
    const TypeInfo* type = o.GetType();
    return type ? type->GetName() : std::string("SceneComponent");
}
} // namespace

namespace detail
{
std::uint64_t CurrentFrameForRoutines()
{
    return g_RoutineFrame;
}
} // namespace detail

void World::SetRenderStep(RenderStep step)
{
    g_RenderStep = step;
}

void World::SetPhysicsStep(PhysicsStep step)
{
    g_PhysicsStep = step;
}

// Needs a component that already sits on an object, as m_Object is followed without a test.
World& SceneComponent::GetWorld() const
{
    return m_Object->GetWorld();
}

void SceneComponent::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
    {
        return;
    }
    m_Enabled = enabled;
    // Without an object only the flag is kept. AttachObjectTrees() sets m_Object later and passes
    // the component to UpdateNotification(), which reads the flag then.
    if (m_Object)
    {
        m_Object->GetWorld().UpdateNotification(*this);
    }
}

void SceneComponent::StartRoutine(FrameRoutine routine)
{
    GetWorld().StartRoutine(*this, std::move(routine));
}

// m_Bundles is given m_Scenes, which works because m_Scenes is declared, and therefore
// constructed, before it.
World::World() : m_Scenes(*this), m_Bundles(m_Scenes)
{
    LiveWorlds().push_back(this);
    m_Components.reserve(256);
    m_PendingFirstFrame.reserve(64);
    m_PendingScratch.reserve(64);
    m_DestroyQueue.reserve(16);
}

World::~World()
{
    // Runs while this world is still listed, so code called during the shutdown can still find it
    // through LiveWorlds().
    Shutdown();
    std::erase(LiveWorlds(), this);
}

World* World::Current()
{
    return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

void World::SetTimeScale(float scale)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    // Zero is allowed and stops scaled time, and with it the physics steps.
    if (!(scale >= 0.0f))
    {
        throw std::invalid_argument("time scale must be 0 or more");
    }
    m_Time.timeScale = scale;
}

void World::SetFixedDeltaTime(float seconds)
{
    // Zero is refused because Step() subtracts this length from the accumulator: a step of 0 would
    // never use up any time.
    if (!(seconds > 0.0f))
    {
        throw std::invalid_argument("physics step length must be above 0");
    }
    m_Time.fixedDeltaTime = seconds;
}

// Runs one lifecycle call and turns any exception into a log line naming the type and the call, so
// the caller's walk carries on with the next component.
template <class F>
void World::Guarded(SceneComponent& component, const char* call, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        Log::Exception(TypeNameOf(component) + "." + call + ": " + e.what(), &component);
    }
    catch (...)
    {
        Log::Exception(TypeNameOf(component) + "." + call + ": an exception of unknown type", &component);
    }
}

// Calls `f` on the started components that are enabled and not about to be destroyed. Normally it
// walks the list kept for this call; the other branch walks m_Components and leaves the lists as
// they are.
template <class F>
void World::ForEachListed(SceneComponent::FrameCall call, const char* name, F&& f)
{
    if (m_WalkEveryComponent)
    {
        // The count is fixed before the walk and the slots are read by index, because a call may
        // create components: m_Components then grows and may move its buffer, and the newcomers
        // are not visited.
        const std::size_t count = m_Components.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            SceneComponent* c = m_Components[i];
            // m_Started has to be tested here, since m_Components also holds components still
            // waiting for OnFirstFrame.
            if (c && c->m_Started && c->m_Notified && !c->IsDestroyRequested())
            {
                Guarded(*c, name, [&] { f(*c); });
            }
        }
        return;
    }
    std::vector<SceneComponent*>& list = m_CallLists[call];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        SceneComponent* c = list[i]; // listed: started
        if (c && c->m_Notified && !c->IsDestroyRequested())
        {
            Guarded(*c, name, [&] { f(*c); });
            // The slot is checked first: the call may have taken `c` down at once.
            if (list[i] == c && c->m_DefaultReached[call])
            {
                // Its class does not override the call: no further walk visits it.
                list[i] = nullptr;
                // The index is cleared together with the slot, so ReleaseComponent() later finds
                // nothing to unlist for this call. The slot itself stays until
                // CompactComponents(), as erasing it now would shift the entries still to be
                // walked.
                c->m_CallIndex[call] = UINT32_MAX;
                m_HasHoles = true;
            }
        }
    }
}

void World::Step(float deltaSeconds)
{
    if (!(deltaSeconds >= 0.0f))
    {
        throw std::invalid_argument("frame delta must be 0 or more");
    }
    // 1. input, 2. time
    ++m_Time.frameCount;
    // Set before anything else runs in the frame, so that routines suspending during this step
    // note the right frame.
    g_RoutineFrame = m_Time.frameCount;
    m_Input.BeginFrame(m_Time.frameCount);
    m_Time.unscaledDeltaTime = deltaSeconds;
    // Only the scaled delta feeds physics and the waits of routines. For example, 0.02 s at a time
    // scale of 0.5 gives a deltaTime of 0.01 s.
    m_Time.deltaTime = deltaSeconds * m_Time.timeScale;
    m_Time.unscaledTime += deltaSeconds;
    m_Time.time += m_Time.deltaTime;

    // 3. poll
    m_Scenes.Poll();
    m_Bundles.Poll();
    m_Http.Poll();

    // 4. physics
    m_PhysicsAccumulator += m_Time.deltaTime;
    int steps = 0;
    // Time left over is carried to the next frame. With steps of 0.02 s, a delta of 0.05 s runs
    // two steps and keeps about 0.01 s; a delta of 0.01 s on its own runs none.
    while (m_PhysicsAccumulator >= m_Time.fixedDeltaTime && steps < kMaxPhysicsStepsPerFrame)
    {
        m_PhysicsAccumulator -= m_Time.fixedDeltaTime;
        ++steps;
        m_Time.inPhysicsStep = true;
        ForEachListed(SceneComponent::kPhysicsStepCall, "OnPhysicsStep",
                      [](SceneComponent& c) { c.OnPhysicsStep(); });
        if (g_PhysicsStep)
        {
            g_PhysicsStep(*this, m_Time.fixedDeltaTime);
        }
        m_Time.inPhysicsStep = false;
    }
    if (steps == kMaxPhysicsStepsPerFrame)
    {
        // A delta of 1 s with steps of 0.02 s runs 8 steps, which use 0.16 s, and the remaining
        // 0.84 s is never simulated.
        m_PhysicsAccumulator = 0.0f; // a long frame: drop the backlog rather than spiral
    }

    // 5. first frame, 6. frame, 7. routines, 8. after frame
    RunFirstFrames();
    ForEachListed(SceneComponent::kFrameCall, "OnFrame", [](SceneComponent& c) { c.OnFrame(); });
    ResumeRoutines();
    ForEachListed(SceneComponent::kAfterFrameCall, "OnAfterFrame",
                  [](SceneComponent& c) { c.OnAfterFrame(); });

    // 9. render
    if (g_RenderStep)
    {
        g_RenderStep(*this);
    }

    // 10. end of frame
    ProcessDestroyQueue();
    // Comes after the destroy queue, and compaction comes after both, so that slots emptied in
    // either step are closed up before the next frame walks the lists.
    m_Scenes.FinishFrame();
    CompactComponents();
}

// Stores the slot in the component itself, so that it can be taken off the list without a search.
void World::AddPending(SceneComponent& c)
{
    c.m_PendingIndex = static_cast<std::uint32_t>(m_PendingFirstFrame.size());
    m_PendingFirstFrame.push_back(&c);
}

// Gives OnFirstFrame to the waiting components. The swap leaves the emptied list of the previous
// frame to collect new arrivals, and both buffers are reused from frame to frame.
void World::RunFirstFrames()
{
    // Components enabled during this walk land in the fresh list and wait for the next frame.
    std::swap(m_PendingFirstFrame, m_PendingScratch);
    for (std::size_t i = 0; i < m_PendingScratch.size(); ++i)
    {
        SceneComponent* c = m_PendingScratch[i];
        if (!c || c->m_PendingIndex != i)
        {
            continue; // went away, or already waiting in the fresh list
        }
        // A component created in frame 5, or between the steps of frames 5 and 6, has
        // m_CreatedFrame 5: it waits while frameCount is 5 and starts in frame 6. Disabled
        // components are carried over from frame to frame without losing their claim to a first
        // frame.
        if (!c->m_Notified || c->IsDestroyRequested() || c->m_CreatedFrame >= m_Time.frameCount)
        {
            AddPending(*c); // not yet: keep waiting
            continue;
        }
        c->m_PendingIndex = UINT32_MAX;
        // Set before the call: if OnFirstFrame disables and re-enables its own component,
        // UpdateNotification() sees it as started and does not queue it a second time.
        c->m_Started = true;
        ListForFrameCalls(*c); // before the call, which may take it down again
        Guarded(*c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
    }
    m_PendingScratch.clear();
    // Sorted here, after the walk and before the OnFrame walk of the same frame, so that
    // components started just now are already called in creation order.
    if (m_CallListsUnordered)
    {
        OrderCallLists();
    }
}

// Resumes the routines whose wait is over, then removes those that ended. Routines started by
// resumed code lie beyond `count` and have their first turn in the next frame.
void World::ResumeRoutines()
{
    g_RoutineFrame = m_Time.frameCount;
    const std::size_t count = m_Routines.size();
    bool finishedAny = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        Routine& r = m_Routines[i];
        SceneComponent* owner = r.owner.Get();
        if (!owner || owner->IsDestroyRequested())
        {
            // The routine is dropped without being resumed, so its code does not run on behalf of
            // an owner that is gone or about to go.
            r.routine = FrameRoutine();
            finishedAny = true;
            continue;
        }
        if (r.routine.IsFinished())
        {
            finishedAny = true;
            continue;
        }
        auto& promise = r.routine.GetHandle().promise();
        bool ready = false;
        switch (promise.wait)
        {
        case FrameRoutine::Wait::None:
        case FrameRoutine::Wait::NextFrame:
            // Compares frames so that a routine suspended earlier in this frame is not resumed in
            // it: suspended in frame 10, it continues in frame 11.
            ready = promise.suspendedFrame < m_Time.frameCount;
            break;
        case FrameRoutine::Wait::Seconds:
            if (promise.suspendedFrame < m_Time.frameCount)
            {
                // The frame of suspension is not counted. A wait of 0.05 s begun in frame 10 with
                // a delta of 0.02 s falls to 0.03, 0.01 and -0.01, and so ends in frame 13. The
                // delta is scaled, so a time scale of 0 holds the wait.
                promise.seconds -= m_Time.deltaTime;
            }
            ready = promise.seconds <= 0.0f;
            break;
        case FrameRoutine::Wait::Operation:
            // No frame is compared here: an operation that is already done lets the routine go on
            // in the same frame. A missing operation counts as done.
            ready = !promise.operation || promise.operation->IsDone();
            break;
        }
        if (!ready)
        {
            continue;
        }
        // Cleared before the resume, because the resumed code may put its next wait into this same
        // promise; clearing afterwards would wipe that out.
        promise.wait = FrameRoutine::Wait::None;
        promise.operation.reset();
        FrameRoutine::Handle handle = r.routine.GetHandle();
        handle.resume(); // may start further routines: m_Routines can grow, `r` can move
        if (handle.done())
        {
            LogRoutineError(*owner, handle);
            finishedAny = true;
        }
    }
    if (finishedAny)
    {
        // Removal waits until the walk is over, since erasing earlier would shift the routines not
        // yet visited.
        std::erase_if(m_Routines, [](const Routine& r) { return r.routine.IsFinished() || !r.owner; });
    }
}

// Runs the routine at once, inside the caller, up to its first suspension. Only a routine that is
// still unfinished then is stored for ResumeRoutines(); one that ends straight away is just
// checked for an error. An empty routine is ignored.
void World::StartRoutine(SceneComponent& owner, FrameRoutine routine)
{
    if (!routine.IsValid())
    {
        return;
    }
    // The routine's waits note this world's frame, whichever world stepped last.
    const std::uint64_t outerFrame = g_RoutineFrame;
    g_RoutineFrame = m_Time.frameCount;
    FrameRoutine::Handle handle = routine.GetHandle();
    handle.promise().suspendedFrame = m_Time.frameCount;
    handle.resume();
    // Restored because the call may come from code running in the step of another world, whose
    // later waits must note that world's frame.
    g_RoutineFrame = outerFrame;
    if (handle.done())
    {
        LogRoutineError(owner, handle);
        return;
    }
    m_Routines.push_back({Ref<SceneComponent>(&owner), std::move(routine)});
}

void World::LogRoutineError(SceneComponent& owner, FrameRoutine::Handle handle)
{
    if (!handle.promise().error)
    {
        return;
    }
    try
    {
        // The stored exception can be examined only by throwing it again, hence the local try
        // block.
        std::rethrow_exception(handle.promise().error);
    }
    catch (const std::exception& e)
    {
        Log::Exception(TypeNameOf(owner) + " routine: " + e.what(), &owner);
    }
    catch (...)
    {
        Log::Exception(TypeNameOf(owner) + " routine: an exception of unknown type", &owner);
    }
}

// Appends to the end of m_Components, which makes m_WorldIndex grow with creation order. The call
// lists are sorted by it, and compaction keeps the relative order.
void World::RegisterComponent(SceneComponent& component)
{
    component.m_CreatedFrame = m_Time.frameCount;
    component.m_WorldIndex = static_cast<std::uint32_t>(m_Components.size());
    m_Components.push_back(&component);
}

// Enters a newly started component in the list of each frame call not yet known to reach the
// default.
void World::ListForFrameCalls(SceneComponent& c)
{
    for (int call = 0; call < SceneComponent::kFrameCallCount; ++call)
    {
        if (c.m_DefaultReached[call])
        {
            continue;
        }
        std::vector<SceneComponent*>& list = m_CallLists[call];
        // Mostly the newest component starts: appending keeps the lists in creation order. An
        // older one (an object activated late) is put in its place once the first frames are done.
        if (!list.empty() && (!list.back() || list.back()->m_WorldIndex > c.m_WorldIndex))
        {
            // If the last entry has index 12 and a component with index 7 starts, the list is out
            // of order. A null last entry cannot be compared, so it counts as out of order as
            // well.
            m_CallListsUnordered = true;
        }
        c.m_CallIndex[call] = static_cast<std::uint32_t>(list.size());
        list.push_back(&c);
    }
}

void World::OrderCallLists()
{
    for (int call = 0; call < SceneComponent::kFrameCallCount; ++call)
    {
        std::vector<SceneComponent*>& list = m_CallLists[call];
        // Nulls go first, as the comparison below reads through the pointers. m_HasHoles is left
        // alone, because m_Components may still have empty slots.
        std::erase(list, nullptr);
        // A listed component is registered: its index in m_Components is its creation rank.
        std::sort(list.begin(), list.end(),
                  [](const SceneComponent* a, const SceneComponent* b)
                  { return a->m_WorldIndex < b->m_WorldIndex; });
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            list[i]->m_CallIndex[call] = static_cast<std::uint32_t>(i);
        }
    }
    m_CallListsUnordered = false;
}

// Compares what the component has been told with its present state and makes the calls that are
// due, so calling it again without a change does nothing. Components not attached or not
// registered are left for AttachObjectTrees().
void World::UpdateNotification(SceneComponent& c)
{
    if (!c.m_Object || !c.m_Object->m_Attached || c.m_WorldIndex == UINT32_MAX)
    {
        return;
    }
    const bool active = c.m_Object->m_ActiveInHierarchy && !c.IsDestroyRequested();
    if (active && !c.m_Created)
    {
        // Set before the call, so that a nested update coming from OnCreate does not create the
        // component again.
        c.m_Created = true;
        c.m_CreatedFrame = m_Time.frameCount; // its first frame is the next one
        Guarded(c, "OnCreate", [&] { c.OnCreate(); });
    }
    // m_Enabled is read after OnCreate, so a component that disables itself there gets no
    // OnEnable.
    const bool want = active && c.m_Enabled;
    if (want && !c.m_Notified)
    {
        c.m_Notified = true;
        // A component re-enabled after its first frame is not queued again, and one re-enabled
        // while still waiting keeps the place it has.
        if (!c.m_Started && c.m_PendingIndex == UINT32_MAX)
        {
            AddPending(c);
        }
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    }
    else if (!want && c.m_Notified)
    {
        c.m_Notified = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void World::AttachObjectTree(SceneObject& root)
{
    SceneObject* roots[] = {&root};
    AttachObjectTrees(roots);
}

void World::AttachObjectTrees(std::span<SceneObject* const> roots)
{
    // Mark the trees as part of the world and register their components, then create every
    // component before enabling any, so that OnEnable can rely on its neighbours' OnCreate
    // (across every root of a scene file). The trees' components are the ones registered here,
    // the end of the world's list: a slot that reads null went away during a call.
    const std::size_t first = m_Components.size();
    std::vector<SceneObject*> stack;
    for (SceneObject* root : roots)
    {
        // Worked out before any call is made, since both loops below decide by
        // m_ActiveInHierarchy. A root without a parent counts as having an active one.
        root->UpdateActiveInHierarchy(root->m_Parent ? root->m_Parent->m_ActiveInHierarchy : true);
        stack.push_back(root);
        while (!stack.empty())
        {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->m_Attached = true;
            for (auto& c : o->m_Components)
            {
                c->m_Object = o;
                RegisterComponent(*c);
            }
            // Pushed in reverse so that the first child is popped first. Components are thus
            // registered parent before child and siblings in order, which becomes their call
            // order.
            for (auto it = o->m_Children.rbegin(); it != o->m_Children.rend(); ++it)
            {
                stack.push_back(it->get());
            }
        }
    }
    // Components registered by an OnCreate call below lie beyond this mark; the attach call that
    // registered them also handles them.
    const std::size_t last = m_Components.size();
    for (std::size_t i = first; i < last; ++i)
    {
        SceneComponent* c = m_Components[i];
        if (c && c->m_Object->m_ActiveInHierarchy && !c->m_Created && !c->IsDestroyRequested())
        {
            c->m_Created = true;
            c->m_CreatedFrame = m_Time.frameCount;
            Guarded(*c, "OnCreate", [c] { c->OnCreate(); });
        }
    }
    for (std::size_t i = first; i < last; ++i)
    {
        if (SceneComponent* c = m_Components[i])
        {
            // Also creates components whose object became active only after the loop above had
            // passed them.
            UpdateNotification(*c);
        }
    }
}

// A given parent decides the scene, and `scene` is then ignored. The new object has no components
// yet, so setting its flags here is enough and no attach walk is needed. The parent or the scene
// owns it; the caller gets a plain pointer.
SceneObject* World::CreateObject(const std::string& name, SceneObject* parent, Scene* scene)
{
    if (!parent && !scene)
    {
        scene = m_Scenes.GetActiveScene();
        if (!scene)
        {
            throw std::logic_error("no open scene to create \"" + name + "\" in");
        }
    }
    std::unique_ptr<SceneObject> object(new SceneObject(*this));
    SceneObject* raw = object.get();
    raw->SetName(name);
    if (parent)
    {
        raw->m_Parent = parent;
        raw->m_Scene = parent->m_Scene;
        raw->m_ActiveInHierarchy = parent->m_ActiveInHierarchy;
        raw->m_Attached = parent->m_Attached;
        parent->m_Children.push_back(std::move(object));
    }
    else
    {
        raw->m_Scene = scene;
        raw->m_Attached = true;
        scene->m_Roots.push_back(std::move(object));
    }
    return raw;
}

// Places the copy completely before attaching it, so that OnCreate and OnEnable already see its
// parent and scene. For an active copy both calls have been made by the time this returns.
SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent)
{
    SceneObject* place = parent ? parent : original.GetParent();
    Scene* scene = original.GetScene();
    PreparedScene copy = SceneLoader::PrepareCopy(*this, original);
    std::unique_ptr<SceneObject> root = std::move(copy.roots.front());
    SceneObject* raw = root.get();
    raw->TransformChanged(); // copied from where it stood, placed anew
    if (place)
    {
        raw->m_Parent = place;
        raw->SetSceneRecursive(place->m_Scene);
        place->m_Children.push_back(std::move(root));
    }
    else
    {
        if (!scene)
        {
            scene = m_Scenes.GetActiveScene();
        }
        if (!scene)
        {
            throw std::logic_error("no open scene to instantiate \"" + original.GetName() + "\" in");
        }
        raw->SetSceneRecursive(scene);
        scene->m_Roots.push_back(std::move(root));
    }
    AttachObjectTree(*raw);
    return raw;
}

void World::Destroy(Object* object)
{
    // A repeated request is ignored, which also covers a component or child already flagged
    // through its object.
    if (!object || object->m_DestroyRequested)
    {
        return;
    }
    if (auto* o = dynamic_cast<SceneObject*>(object))
    {
        // Every object of the tree is queued after its root: one that is moved out of the tree
        // before the end of the frame is still destroyed, as its flags already say.
        m_DestroyQueue.push_back(Ref<Object>(object));
        std::vector<SceneObject*> stack{o};
        while (!stack.empty())
        {
            SceneObject* n = stack.back();
            stack.pop_back();
            // The flags take effect at once: the frame walks skip flagged components and
            // ResumeRoutines() drops their routines, although the memory stays until the queue is
            // worked off.
            n->m_DestroyRequested = true;
            if (n != o)
            {
                m_DestroyQueue.push_back(Ref<Object>(n));
            }
            for (auto& c : n->m_Components)
            {
                c->m_DestroyRequested = true;
            }
            for (auto& child : n->m_Children)
            {
                stack.push_back(child.get());
            }
        }
        return;
    }
    if (dynamic_cast<SceneComponent*>(object))
    {
        object->m_DestroyRequested = true;
    }
    else
    {
        throw std::invalid_argument("only scene objects and components can be destroyed");
    }
    m_DestroyQueue.push_back(Ref<Object>(object));
}

// Makes OnDisable and OnDestroy only where the matching OnEnable and OnCreate took place. Each
// flag is cleared before its call, so a second teardown does not repeat it.
void World::TearDownComponent(SceneComponent& c)
{
    if (c.m_Notified)
    {
        c.m_Notified = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.m_Created)
    {
        c.m_Created = false;
        Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    ReleaseComponent(c);
}

namespace
{
// Clears `c`'s entry at `index` of `list` (when it is there) and the index.
bool Unlist(std::vector<SceneComponent*>& list, std::uint32_t& index, const SceneComponent& c)
{
    // The slot must really hold `c`: the index may belong to another list, where the same position
    // holds a different component.
    const bool found = index < list.size() && list[index] == &c;
    if (found)
    {
        list[index] = nullptr;
    }
    index = UINT32_MAX;
    return found;
}
} // namespace

void World::ReleaseComponent(SceneComponent& c)
{
    // Unlist() stands on the left because || stops at the first true value: the other way round,
    // an existing hole would keep the component from being unlisted.
    m_HasHoles = Unlist(m_Components, c.m_WorldIndex, c) || m_HasHoles;
    for (int call = 0; call < SceneComponent::kFrameCallCount; ++call)
    {
        m_HasHoles = Unlist(m_CallLists[call], c.m_CallIndex[call], c) || m_HasHoles;
    }
    // While the first frames are walked, a waiting component is in the list being walked (or,
    // waiting again, in the fresh one: its index is then the fresh one's).
    if (c.m_PendingIndex != UINT32_MAX)
    {
        // A copy is used because Unlist() resets the index it is given, and the second call still
        // needs the real one.
        std::uint32_t scratchIndex = c.m_PendingIndex;
        Unlist(m_PendingScratch, scratchIndex, c);
        Unlist(m_PendingFirstFrame, c.m_PendingIndex, c);
    }
}

// Tears down the components of the whole tree, parents before children, and frees the objects
// afterwards, so that OnDestroy can still reach the other objects of the tree.
void World::DestroyNow(SceneObject& object)
{
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty())
    {
        SceneObject* n = stack.back();
        stack.pop_back();
        n->m_DestroyRequested = true;
        order.push_back(n);
        for (auto& child : n->m_Children)
        {
            stack.push_back(child.get());
        }
    }
    for (SceneObject* n : order)
    {
        // The size is read anew on each pass, as teardown calls may change the component list.
        for (std::size_t i = 0; i < n->m_Components.size(); ++i)
        {
            n->m_Components[i]->m_DestroyRequested = true;
            TearDownComponent(*n->m_Components[i]);
        }
    }
    // The parent or the scene holds the owning pointer. An object that has neither is not freed
    // here.
    if (object.m_Parent || object.m_Scene)
    {
        std::unique_ptr<SceneObject> owned = object.DetachFromSiblings();
        owned.reset();
    }
}

void World::ProcessDestroyQueue()
{
    // Destruction can request more destruction; work until the queue stays empty.
    for (int round = 0; !m_DestroyQueue.empty() && round < 64; ++round)
    {
        std::vector<Ref<Object>> batch;
        // Swapped out so that requests made by OnDisable or OnDestroy go into a fresh queue
        // instead of changing the one being walked.
        batch.swap(m_DestroyQueue);
        for (const Ref<Object>& ref : batch)
        {
            Object* object = ref.Get();
            if (!object)
            {
                continue; // went away with its parent
            }
            if (auto* o = dynamic_cast<SceneObject*>(object))
            {
                DestroyNow(*o);
            }
            else if (auto* c = dynamic_cast<SceneComponent*>(object))
            {
                TearDownComponent(*c);
                auto& list = c->m_Object->m_Components;
                // Erasing the owning pointer frees the component, so this has to follow its
                // teardown.
                std::erase_if(list, [c](const auto& p) { return p.get() == c; });
            }
        }
        // Done only when the queue is empty, because the swapped buffer is cleared and new
        // requests would be lost with it.
        if (m_DestroyQueue.empty() && m_DestroyQueue.capacity() < batch.capacity())
        {
            m_DestroyQueue.swap(batch); // keep the larger buffer
            m_DestroyQueue.clear();
        }
    }
}

// Closes the gaps and renumbers: with slots 0 and 2 filled and slot 1 null, the last component
// moves from index 2 to 1. It must not run during a walk, whose positions would then be wrong.
void World::CompactComponents()
{
    if (!m_HasHoles)
    {
        return;
    }
    std::erase(m_Components, nullptr);
    for (std::size_t i = 0; i < m_Components.size(); ++i)
    {
        m_Components[i]->m_WorldIndex = static_cast<std::uint32_t>(i);
    }
    for (int call = 0; call < SceneComponent::kFrameCallCount; ++call)
    {
        std::vector<SceneComponent*>& list = m_CallLists[call];
        std::erase(list, nullptr);
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            list[i]->m_CallIndex[call] = static_cast<std::uint32_t>(i);
        }
    }
    m_HasHoles = false;
}

// Reaches disabled components as well, since having been created is the only condition.
void World::NotifyPause(bool paused)
{
    const std::size_t count = m_Components.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (SceneComponent* c = m_Components[i]; c && c->m_Created)
        {
            Guarded(*c, "OnPause", [&] { c->OnPause(paused); });
        }
    }
}

void World::NotifyFocus(bool focused)
{
    const std::size_t count = m_Components.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (SceneComponent* c = m_Components[i]; c && c->m_Created)
        {
            Guarded(*c, "OnFocus", [&] { c->OnFocus(focused); });
        }
    }
}

void World::Shutdown()
{
    if (m_ShutDown)
    {
        return;
    }
    // Set first, so that the destructor, or a call made from OnQuit, does not shut the world down
    // a second time.
    m_ShutDown = true;
    const std::size_t count = m_Components.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (SceneComponent* c = m_Components[i]; c && c->m_Created)
        {
            Guarded(*c, "OnQuit", [&] { c->OnQuit(); });
        }
    }
    // OnQuit has been sent while the scenes were still open. Routines go before the scenes so that
    // none outlives its owner, and bundles go after the scenes.
    m_Routines.clear();
    m_Scenes.CloseAll();
    m_Bundles.UnloadAll();
    m_DestroyQueue.clear();
    CompactComponents();
}

} // namespace Platform
