/*
 * Hears both the pause and the resume of its loop and raises m_EventTriggered for the one that
 * m_LoopType selects; the choice is read at each call, so changing it needs no new binding.
 */
#include "framework/core/LoopEvent.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void LoopEvent::OnPaused()
{
    if (m_LoopType == LoopEventType::Paused)
    {
        m_EventTriggered.Invoke();
    }
}

void LoopEvent::OnResumed()
{
    if (m_LoopType == LoopEventType::Resumed)
    {
        m_EventTriggered.Invoke();
    }
}

void LoopEvent::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::LoopEventType", LoopEventType, Paused, Resumed);
    auto type = registry.Component<LoopEvent>("Corvane::LoopEvent").Base<CorvaneBehaviour>();
    REFLECT_FIELD(type, m_LoopType);
    REFLECT_FIELD(type, m_EventTriggered);
}

} // namespace Corvane
