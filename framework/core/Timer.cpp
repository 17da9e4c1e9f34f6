#include "framework/core/Timer.h"

namespace Corvane::Core
{

void Timer::TriggerTimer()
{
    m_CurrentCount = 0.0f;
    m_TimerIsTriggered = true;
}

void Timer::RuntimeUpdate(float delta)
{
    if (!m_TimerIsTriggered || !m_CanUpdateTimer)
    {
        return;
    }
    const float length = m_TimerLength;
    const float oldCount = m_CurrentCount;
    const float newCount = oldCount + delta;
    float count = newCount;
    if (newCount >= length)
    {
        if (m_LoopTimer)
        {
            count = 0.0f; // the overshoot is dropped
        }
        else
        {
            count = length;
            m_TimerIsTriggered = false;
        }
        if (m_CallTimeEventsAtFinish)
        {
            m_OnNormalisedTime.Invoke(m_OutputCurve.Evaluate(1.0f));
            m_OnInverseNormalisedTime.Invoke(m_OutputCurve.Evaluate(0.0f));
        }
        m_OnTimerFinished.Invoke();
    }
    else
    {
        const float oldTime = oldCount / length;
        const float newTime = newCount / length;
        // By index: a hook may not add events, but stays safe if the array is the same.
        for (std::size_t i = 0; i < m_CustomTimerEvents.size(); ++i)
        {
            CustomTimerEvent& e = m_CustomTimerEvents[i];
            if (oldTime < e.m_EventNormalisedTime && e.m_EventNormalisedTime <= newTime)
            {
                e.m_OnFiredEvent.Invoke();
            }
        }
        m_OnNormalisedTime.Invoke(m_OutputCurve.Evaluate(newTime));
        m_OnInverseNormalisedTime.Invoke(m_OutputCurve.Evaluate(1.0f - newTime));
    }
    m_CurrentCount = count;
}

} // namespace Corvane::Core
