#pragma once
// An authored one-shot or repeating timer on a loop. While triggered it advances by the loop's
// delta, reports curve(t) and curve(1 − t) of its normalised time t through two hooks, fires
// custom hooks when t crosses their times, and fires m_OnTimerFinished when it reaches its
// length. The finishing step reports curve(1) and curve(0) (when m_CallTimeEventsAtFinish)
// but looks at no custom event. The count is stored after every hook of a step has run.

#include <string>
#include <vector>

#include "framework/core/CorvaneBehaviour.h"
#include "framework/core/Hooks.h"
#include "platform/anim/AnimationCurve.h"

namespace Corvane::Core
{

// A hook fired when a timer's normalised time crosses m_EventNormalisedTime.
struct CustomTimerEvent
{
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_EventDescription;
    Events::VoidEvent m_OnFiredEvent;
    float m_EventNormalisedTime = 0.0f; // 0 to 1
};

class Timer : public CorvaneBehaviour
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_TimerDescription;
    float m_TimerLength = 1.0f;
    bool m_LoopTimer = false;
    bool m_CallTimeEventsAtFinish = true;
    Platform::AnimationCurve m_OutputCurve = Platform::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    Events::TimerEvent m_OnNormalisedTime;
    Events::TimerEvent m_OnInverseNormalisedTime;
    std::vector<CustomTimerEvent> m_CustomTimerEvents;
    Events::VoidEvent m_OnTimerFinished;

    // Starts from 0.
    virtual void TriggerTimer();
    // Stops; the count stays.
    void StopTimer() { m_TimerIsTriggered = false; }
    // Back to 0; running or not as before.
    void ResetTimer() { m_CurrentCount = 0.0f; }
    void SetCanUpdateTimer(bool value) { m_CanUpdateTimer = value; }

    float GetCurrentCount() const { return m_CurrentCount; }
    bool IsTimerTriggered() const { return m_TimerIsTriggered; }

protected:
    void RuntimeUpdate(float delta) override;

    float m_CurrentCount = 0.0f;
    bool m_TimerIsTriggered = false;
    bool m_CanUpdateTimer = true;
};

} // namespace Corvane::Core
