/*
 * Steps a running timer along one of two paths. Below its length it fires the custom events just
 * crossed, then reports the curve values; at its length it reports the end values, if asked to,
 * and then announces the finish. RuntimeUpdate works on local copies of the count and length, so a
 * hook that changes either cannot alter the arithmetic of the step in progress.
 */
#include "framework/core/Timer.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane::Core
{

void Timer::TriggerTimer()
{
    m_CurrentCount = 0.0f;
    m_TimerIsTriggered = true;
}

void Timer::RuntimeUpdate(float delta)
{
    // Clearing m_CanUpdateTimer freezes the count but leaves the timer triggered, so setting it
    // again continues the same run.
    if (!m_TimerIsTriggered || !m_CanUpdateTimer)
    {
        return;
    }
    const float length = m_TimerLength;
    const float oldCount = m_CurrentCount;
    const float newCount = oldCount + delta;
    float count = newCount;
    // With a delta of zero or more, a length of 0 finishes here, so the divisions in the other
    // branch never see it.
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
            // Open on the left and closed on the right, so neighbouring steps cannot both fire an
            // event: going from 0.45 to 0.5 fires one at 0.5, and the next step from 0.5 does not.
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

void CustomTimerEvent::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<CustomTimerEvent>("Corvane::Core::CustomTimerEvent");
    REFLECT_FIELD(type, m_EventDescription);
    REFLECT_FIELD(type, m_OnFiredEvent);
    REFLECT_FIELD(type, m_EventNormalisedTime);
}

void Timer::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<Timer>("Corvane::Core::Timer").Base<CorvaneBehaviour>();
    REFLECT_FIELD(type, m_TimerDescription);
    REFLECT_FIELD(type, m_TimerLength);
    REFLECT_FIELD(type, m_LoopTimer);
    REFLECT_FIELD(type, m_CallTimeEventsAtFinish);
    REFLECT_FIELD(type, m_OutputCurve);
    REFLECT_FIELD(type, m_OnNormalisedTime);
    REFLECT_FIELD(type, m_OnInverseNormalisedTime);
    REFLECT_FIELD(type, m_CustomTimerEvents);
    REFLECT_FIELD(type, m_OnTimerFinished);
    REFLECT_FIELD(type, m_CurrentCount);
    REFLECT_FIELD(type, m_TimerIsTriggered);
    REFLECT_FIELD(type, m_CanUpdateTimer);
    REFLECT_OPERATION(type, TriggerTimer);
    REFLECT_OPERATION(type, StopTimer);
    REFLECT_OPERATION(type, ResetTimer);
    REFLECT_OPERATION(type, SetCanUpdateTimer);
}

} // namespace Corvane::Core
