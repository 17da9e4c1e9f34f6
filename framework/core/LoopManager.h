#pragma once
// The framework's own main loop: an authored, ordered set of named loops, each of which can be
// paused and resumed and has a time modifier that scales every delta it hands out.
//
// The manager takes the platform's per-frame, after-frame and physics-step calls and forwards
// each to the matching list of every running loop, in the order of `m_TheLoops`, with the
// unscaled frame delta times that loop's modifier. Within a loop, authored listeners run
// first, then run-time handlers in the order bound. Handlers may bind and unbind during a
// dispatch: a handler bound during it is first called by the next dispatch; one unbound during
// it still receives it if not yet reached (EventHook's rules).
//
// Class-wide operations act on the record named by `theLoop->m_Identifier`. A loop the manager
// does not know throws std::out_of_range and changes nothing; using any operation before a
// manager has been initialised throws std::logic_error. Unbinding after the manager has been
// destroyed does nothing (its lists went with it), so components can clean up at shutdown in
// any order. `LoopIsRunning` never throws.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/CorvaneLoop.h"
#include "framework/core/Hooks.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{
class World;
}

namespace Corvane
{

class LoopManager final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // One named loop: its state and its six handler lists.
    class LoopWrapper
    {
    public:
        static void Describe(Platform::TypeRegistry& registry);

        Platform::Ref<CorvaneLoop> m_TheLoop;
        bool m_IsRunning = false;               // authored start state; false while paused
        float m_LoopTimeModifier = 0.0f;        // multiplies every delta of this loop
        bool m_AffectsDefaultTimeScale = false; // the modifier is also the platform's time scale
        Events::FloatEvent m_OnLoopFixedUpdateEvents;
        Events::FloatEvent m_OnLoopLateUpdateEvents;
        Events::FloatEvent m_OnLoopUpdateEvents;
        Events::FloatEvent m_OnTimeModifierSetEvents;
        Events::VoidEvent m_OnLoopPausedEvents;
        Events::VoidEvent m_OnLoopResumedEvents;

        float GetTimeModifier() const { return m_LoopTimeModifier; }
        // Both notify their handlers whatever the previous state was.
        void PauseLoop();
        void ResumeLoop();
        // Stores the modifier (and the platform's time scale when this loop affects it), then
        // notifies the time-modifier handlers. A negative modifier on a loop that affects the
        // time scale is refused (std::invalid_argument) before anything changes.
        void SetTimeModifier(float newModifier);

    private:
        friend class LoopManager;
        Platform::World* m_World = nullptr; // the manager's world, set by Init
    };

    // Authored; the order is the dispatch order.
    std::vector<LoopWrapper> m_TheLoops;

    // The manager that the class-wide operations use; set by Init.
    static Platform::Ref<LoopManager> s_Instance;

    // Fills the loop map and makes this the instance. Runs once, when the manager is created
    // or enabled, whichever comes first. Two loops with the same identifier throw
    // std::invalid_argument at the second; the loops before it stay registered.
    void Init();
    bool IsInitialised() const { return m_IsInitialised; }

    // --- Handlers -----------------------------------------------------------------------------
    // Binding appends (the same handler twice is called twice); unbinding removes every
    // registration of that handler (same instance, same operation).
    static void BindToUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler);
    static void UnbindFromUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler);
    static void BindToLateUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler);
    static void UnbindFromLateUpdateEvent(const CorvaneLoop* theLoop,
                                          const Events::FloatEvent::Handler& handler);
    static void BindToFixedUpdateEvent(const CorvaneLoop* theLoop,
                                       const Events::FloatEvent::Handler& handler);
    static void UnbindFromFixedUpdateEvent(const CorvaneLoop* theLoop,
                                           const Events::FloatEvent::Handler& handler);
    static void BindToOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                 const Events::FloatEvent::Handler& handler);
    static void UnbindFromOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                     const Events::FloatEvent::Handler& handler);
    static void BindToPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);
    static void UnbindFromPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);
    static void BindToResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);
    static void UnbindFromResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);

    // --- Loop state ---------------------------------------------------------------------------
    static void PauseLoop(const CorvaneLoop* theLoop);
    static void ResumeLoop(const CorvaneLoop* theLoop);
    static void SetTimeModifier(const CorvaneLoop* theLoop, float newTimeModifier);
    // The loop's modifier, also while it is paused.
    static float GetCurrentTimeModifier(const CorvaneLoop* theLoop);
    // `m_IsRunning` of the last record of `m_TheLoops` with the loop's identifier; false when
    // there is none or no manager. Never throws.
    static bool LoopIsRunning(const CorvaneLoop* theLoop);

    // Makes room for `extra` more per-frame handlers on every loop, so that binding that many
    // later allocates nothing (the timer manager reserves its pools' worth).
    static void ReserveUpdateListeners(std::size_t extra);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    using FloatList = Events::FloatEvent LoopWrapper::*;
    using VoidList = Events::VoidEvent LoopWrapper::*;

    // The record of `theLoop`; throws as described above. Null only when `forUnbind` is set
    // and the manager has been destroyed.
    static LoopWrapper* Find(const CorvaneLoop* theLoop, bool forUnbind = false);
    void Dispatch(FloatList list);

    std::unordered_map<std::string, LoopWrapper*> m_LoopDictionary;
    bool m_IsInitialised = false;
};

} // namespace Corvane
