/*
 * Turns the platform's lifecycle calls into binding to and unbinding from one loop, and the loop's
 * notifications into a speed. Bind and Cleanup are paired through m_RequiresCleanup, and both use
 * the current m_TickLoop, so call Cleanup() before changing that field and Bind() afterwards.
 */
#include "framework/core/CorvaneBehaviour.h"

#include "framework/core/LoopBinding.h"
#include "framework/core/LoopManager.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

namespace
{
using Self = CorvaneBehaviour;
using Handlers = detail::LoopBinding<LoopManager, Self>;
} // namespace

void CorvaneBehaviour::OnCreate()
{
    RuntimeAwake();
}

void CorvaneBehaviour::OnEnable()
{
    RuntimeEnable();
    // The platform may enable a component before its first frame; binding then as well as in
    // OnFirstFrame would register every handler twice.
    if (m_Started)
    {
        Bind();
    }
}

void CorvaneBehaviour::OnFirstFrame()
{
    m_Started = true;
    Bind();
    RuntimeStart();
}

void CorvaneBehaviour::OnDisable()
{
    Cleanup();
}

void CorvaneBehaviour::OnDestroy()
{
    Cleanup();
}

void CorvaneBehaviour::Bind()
{
    m_RequiresCleanup = true;
    Handlers::Bind<&Self::RuntimeFixedUpdate, &Self::RuntimeUpdate, &Self::RuntimeLateUpdate, &Self::OnPaused,
                   &Self::OnResumed, &Self::OnTimeModifierChanged>(m_TickLoop.Get(), this);
}

// Being disabled and then destroyed calls this twice; the flag makes the second call return at
// once.
void CorvaneBehaviour::Cleanup()
{
    if (!m_RequiresCleanup)
    {
        return;
    }
    m_RequiresCleanup = false;
    Handlers::Unbind<&Self::RuntimeFixedUpdate, &Self::RuntimeUpdate, &Self::RuntimeLateUpdate,
                     &Self::OnPaused, &Self::OnResumed, &Self::OnTimeModifierChanged>(m_TickLoop.Get(), this);
}

void PauseableComponent::OnPaused()
{
    UpdateSpeed(0.0f);
}

void PauseableComponent::OnResumed()
{
    // The resume notification carries no value, so the modifier is read from the loop manager.
    UpdateSpeed(LoopManager::GetCurrentTimeModifier(m_UpdateLoop.Get()));
}

void PauseableComponent::OnTimeModifierChanged(float newTimeModifier)
{
    UpdateSpeed(newTimeModifier);
}

void CorvaneBehaviour::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<CorvaneBehaviour>("Corvane::CorvaneBehaviour").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_TickLoop);
    REFLECT_NOT_AUTHORED(type, m_RequiresCleanup);
    REFLECT_NOT_AUTHORED(type, m_Started);
}

void PauseableComponent::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<PauseableComponent>("Corvane::PauseableComponent").Base<CorvaneBehaviour>();
    REFLECT_FIELD(type, m_UpdateLoop);
    REFLECT_OPERATION(type, UpdateSpeed);
}

} // namespace Corvane
