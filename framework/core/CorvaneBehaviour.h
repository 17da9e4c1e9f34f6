#pragma once
// Bases for components driven by a named loop of the loop manager instead of by the
// platform's own per-frame calls.
//
// CorvaneBehaviour binds six handlers (its overrides of the Runtime… and On… operations below)
// to the loop `m_TickLoop` on its first frame, unbinds them when disabled or destroyed, and
// binds them again when re-enabled after having started. Every delta a subclass receives is
// the loop's: scaled by the loop's time modifier, and absent while the loop is paused.
//
// Lifecycle (the base handles the platform's calls; subclasses override the Runtime… ones):
//   created       RuntimeAwake()
//   enabled       RuntimeEnable(), then Bind() when already started
//   first frame   started; Bind(); RuntimeStart()
//   disabled      Cleanup()
//   destroyed     Cleanup()

#include "framework/core/CorvaneLoop.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

class CorvaneBehaviour : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<CorvaneLoop> m_TickLoop; // the loop whose events drive this component
    bool m_RequiresCleanup = false;        // the handlers are bound to the loop
    bool m_Started = false;                // the first frame has happened

    // Sets m_RequiresCleanup, then binds the six handlers, in this order: physics step,
    // per-frame, late, pause, resume, time modifier. Does not look at m_RequiresCleanup: a
    // second call without Cleanup() in between binds every handler again. An unknown loop
    // throws the loop manager's error and leaves m_RequiresCleanup set.
    void Bind();

    // --- Virtual operations, in this order ----------------------------------------------------
    // Unbinds every registration of the six handlers, in the order of Bind(), when bound.
    virtual void Cleanup();

protected:
    virtual void OnPaused() {}
    virtual void OnResumed() {}
    virtual void OnTimeModifierChanged(float newTimeModifier) { (void)newTimeModifier; }
    virtual void RuntimeAwake() {}
    virtual void RuntimeEnable() {}
    virtual void RuntimeStart() {}
    virtual void RuntimeFixedUpdate(float delta) { (void)delta; }
    virtual void RuntimeLateUpdate(float delta) { (void)delta; }
    virtual void RuntimeUpdate(float delta) { (void)delta; }

    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

    CorvaneBehaviour() = default;
};

// A CorvaneBehaviour that turns the loop's pause, resume and time-modifier notifications into
// one speed: 0 on pause, the modifier of `m_UpdateLoop` on resume, the new modifier when set.
// The notifications come from m_TickLoop; scenes set both fields to the same loop.
class PauseableComponent : public CorvaneBehaviour
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<CorvaneLoop> m_UpdateLoop; // the loop whose modifier is read on resume

    virtual void UpdateSpeed(float speed) = 0;

protected:
    void OnPaused() override;
    void OnResumed() override;
    void OnTimeModifierChanged(float newTimeModifier) override;
};

} // namespace Corvane
