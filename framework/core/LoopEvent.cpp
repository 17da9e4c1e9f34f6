#include "framework/core/LoopEvent.h"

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

} // namespace Corvane
