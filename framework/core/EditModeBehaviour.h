#pragma once
// Two relatives of CorvaneBehaviour.
//
// EditModeCorvaneBehaviour: the same fields, lifecycle, Bind() and Cleanup() as
// CorvaneBehaviour (six handlers in the same order), bound through CorvaneLoop's forwarding
// operations. Its OnResumed() and OnTimeModifierChanged() are not virtual; they are the bound
// resume and time-modifier handlers. Its when-destroyed handler is the platform's OnDestroy.
//
// EditModeBehaviour: a plain base whose platform calls are forwarded: created → RuntimeAwake(),
// first frame → RuntimeStart(), each frame (the platform's call, not a loop) → RuntimeUpdate().
// The Editor… operations belong to the authoring tool and are never called at run time.

#include "framework/core/CorvaneLoop.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane
{

class EditModeCorvaneBehaviour : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<CorvaneLoop> m_TickLoop;
    bool m_RequiresCleanup = false;
    bool m_Started = false;

    void Bind();
    virtual void Cleanup();

    void OnResumed() {}
    void OnTimeModifierChanged(float newTimeModifier) { (void)newTimeModifier; }

protected:
    virtual void OnPaused() {}
    virtual void RuntimeAwake() {}
    virtual void RuntimeEnable() {}
    virtual void RuntimeStart() {}
    virtual void RuntimeFixedUpdate(float delta) { (void)delta; }
    virtual void RuntimeLateUpdate(float delta) { (void)delta; }
    virtual void RuntimeUpdate(float delta) { (void)delta; }

    void OnDestroy() override { Cleanup(); }
    void OnCreate() override { RuntimeAwake(); }
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override { Cleanup(); }
};

class EditModeBehaviour : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

protected:
    virtual void EditorAwake() {}
    virtual void EditorStart() {}
    virtual void EditorUpdate() {}
    virtual void RuntimeAwake() {}
    virtual void RuntimeStart() {}
    virtual void RuntimeUpdate() {}

    void OnCreate() override { RuntimeAwake(); }
    void OnFirstFrame() override { RuntimeStart(); }
    void OnFrame() override { RuntimeUpdate(); }

    EditModeBehaviour() = default;
};

} // namespace Corvane
