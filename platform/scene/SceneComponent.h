#pragma once
// The base of every script component. A component lives on one scene object, which owns it.
//
// Lifecycle, in this order (see World.h for the frame order):
//   OnCreate      once, when the component first exists in an active object (after a scene
//                 file's references are resolved: every object of the file exists by then)
//   OnEnable      each time it becomes enabled and active in the hierarchy
//   OnFirstFrame  once, on the first frame after it was created, before its first OnFrame
//   OnPhysicsStep each physics step     OnFrame each frame     OnAfterFrame after each frame's OnFrame
//   OnDisable     each time it stops being enabled and active (also before destruction)
//   OnDestroy     once, at the end of the frame in which it was destroyed
// OnQuit, OnPause and OnFocus are broadcast to every created component. OnBecameVisible and
// OnBecameInvisible reach the components of an object whose renderer changes visibility.
//
// The world calls OnPhysicsStep, OnFrame and OnAfterFrame only on components whose class
// overrides them. Whether a class does is found out by calling: a started component joins a
// list per call, and the first call that reaches the default here (which only notes that it
// was reached) takes it off that list for good. No build-time test is needed, and a class that
// overrides a call through any base is kept. The defaults are private so that no override can
// chain to them (that would take the overriding component off the list).

#include <cstdint>

#include "platform/core/Object.h"

namespace Platform
{

class SceneObject;
class World;
class FrameRoutine;

class SceneComponent : public Object
{
public:
    static void Describe(TypeRegistry& registry);

    SceneComponent() = default;
    ~SceneComponent() override = default;

    SceneObject& GetObject() const { return *m_Object; }
    World& GetWorld() const;

    bool IsEnabled() const { return m_Enabled; }
    // Enables or disables the component; OnEnable / OnDisable run at once when the object is active.
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const { return m_Notified; }
    bool HasStarted() const { return m_Started; }

    // Starts a frame routine owned by this component; it runs at once up to its first wait
    // and ends when it returns or when this component is destroyed.
    void StartRoutine(FrameRoutine routine);

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}
    virtual void OnPause(bool paused) { (void)paused; }
    virtual void OnFocus(bool focused) { (void)focused; }
    // A renderer of this component's object came into / went out of every camera's view
    // (see render/RendererVisibility.h); called in the render step of a frame.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

private:
    // The per-frame calls the world dispatches from its lists of overriding components.
    enum FrameCall : std::uint8_t
    {
        kPhysicsStepCall,
        kFrameCall,
        kAfterFrameCall,
        kFrameCallCount,
    };
    // Reached only when the class does not override the call: the world then drops it from
    // that call's list.
    virtual void OnPhysicsStep() { m_DefaultReached[kPhysicsStepCall] = true; }
    virtual void OnFrame() { m_DefaultReached[kFrameCall] = true; }
    virtual void OnAfterFrame() { m_DefaultReached[kAfterFrameCall] = true; }

    friend class World;
    friend class SceneObject;
    friend struct ObjectAccess;
    friend class RendererVisibility;

    SceneObject* m_Object = nullptr;
    std::uint64_t m_CreatedFrame = 0;
    std::uint32_t m_WorldIndex = UINT32_MAX;   // index in the world's component list
    std::uint32_t m_PendingIndex = UINT32_MAX; // index in the world's list waiting for a first frame
    std::uint32_t m_CallIndex[kFrameCallCount] = {UINT32_MAX, UINT32_MAX, UINT32_MAX}; // in the call lists
    bool m_DefaultReached[kFrameCallCount] = {}; // the call's default body has run
    bool m_Enabled = true;
    bool m_Created = false;  // OnCreate has run
    bool m_Notified = false; // OnEnable has run without a matching OnDisable
    bool m_Started = false;  // OnFirstFrame has run
};

} // namespace Platform
