/*
 * Ties a component's loop handlers to its enabled state. The first enable only runs RuntimeEnable,
 * the first frame binds and starts, and later enables bind again, while disabling or destroying
 * goes through Cleanup. m_TickLoop has to stay the same between Bind and Cleanup, as the handlers
 * are removed from the loop it names at that moment.
 */
#include "framework/core/EditModeBehaviour.h"

#include "framework/core/LoopBinding.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

namespace
{
using Self = EditModeCorvaneBehaviour;
using Handlers = detail::LoopBinding<CorvaneLoop, Self>;
} // namespace

void EditModeCorvaneBehaviour::OnEnable()
{
    RuntimeEnable();
    if (m_Started)
    {
        Bind();
    }
}

void EditModeCorvaneBehaviour::OnFirstFrame()
{
    m_Started = true;
    // Bound before RuntimeStart, so a pause or modifier change made there already reaches this
    // component's handlers.
    Bind();
    RuntimeStart();
}

void EditModeCorvaneBehaviour::Bind()
{
    // Set before binding, so that Cleanup still attempts the removal if a registration throws
    // partway.
    m_RequiresCleanup = true;
    Handlers::Bind<&Self::RuntimeFixedUpdate, &Self::RuntimeUpdate, &Self::RuntimeLateUpdate, &Self::OnPaused,
                   &Self::OnResumed, &Self::OnTimeModifierChanged>(m_TickLoop.Get(), this);
}

void EditModeCorvaneBehaviour::Cleanup()
{
    if (!m_RequiresCleanup)
    {
        return;
    }
    // Cleared first, so a destroy that follows a disable finds nothing left to do.
    m_RequiresCleanup = false;
    Handlers::Unbind<&Self::RuntimeFixedUpdate, &Self::RuntimeUpdate, &Self::RuntimeLateUpdate,
                     &Self::OnPaused, &Self::OnResumed, &Self::OnTimeModifierChanged>(m_TickLoop.Get(), this);
}

void EditModeCorvaneBehaviour::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<EditModeCorvaneBehaviour>("Corvane::EditModeCorvaneBehaviour")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_TickLoop);
    REFLECT_NOT_AUTHORED(type, m_RequiresCleanup);
    REFLECT_NOT_AUTHORED(type, m_Started);
}

void EditModeBehaviour::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<EditModeBehaviour>("Corvane::EditModeBehaviour").Base<Platform::SceneComponent>();
}

} // namespace Corvane
