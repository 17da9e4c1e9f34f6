/*
 * Adds up frame time until it passes a threshold, then stays idle until a focus or resume callback
 * resets it. The frame, focus and pause callbacks all work through SetToIdle and ResetIdle, which
 * act on the tracker in m_Instance, the last one created, rather than on the object that was
 * called.
 */
#include "framework/analytics/GoogleAnalyticsIdleTracker.h"

#include "framework/analytics/GoogleAnalytics.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane::GoogleAnalytics
{

void GoogleAnalyticsIdleTracker::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<GoogleAnalyticsIdleTracker>("Corvane::GoogleAnalytics::GoogleAnalyticsIdleTracker")
            .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_TimeBeforeIdle);
    REFLECT_NOT_AUTHORED(type, m_IsIdle);
    REFLECT_NOT_AUTHORED(type, m_TimeSinceLastInteraction);
}

void GoogleAnalyticsIdleTracker::OnCreate()
{
    m_Instance = this;
}

void GoogleAnalyticsIdleTracker::OnFirstFrame()
{
    m_TimeSinceLastInteraction = 0.0f;
    m_IsIdle = false;
}

void GoogleAnalyticsIdleTracker::OnFrame()
{
    if (m_IsIdle)
    {
        return;
    }
    m_TimeSinceLastInteraction += GetWorld().Time().deltaTime;
    // Strict, so a count of exactly m_TimeBeforeIdle is not idle yet.
    if (m_TimeBeforeIdle < m_TimeSinceLastInteraction)
    {
        SetToIdle();
    }
}

void GoogleAnalyticsIdleTracker::OnFocus(bool focused)
{
    if (focused)
    {
        ResetIdle();
    }
    else
    {
        SetToIdle();
    }
}

void GoogleAnalyticsIdleTracker::OnPause(bool paused)
{
    if (paused)
    {
        SetToIdle();
    }
    else
    {
        ResetIdle();
    }
}

void GoogleAnalyticsIdleTracker::SetToIdle()
{
    GoogleAnalyticsIdleTracker* tracker = m_Instance.Get();
    if (!tracker)
    {
        return;
    }
    tracker->m_IsIdle = true;
    // Rounding comes before the report and so affects its 300-second limit: 300.4 becomes 300 and
    // is not sent, 300.6 becomes 301 and is.
    tracker->m_TimeSinceLastInteraction =
        static_cast<float>(detail::RoundSeconds(tracker->m_TimeSinceLastInteraction));
    GoogleAnalytics::Event_AppWentInactive(tracker->m_TimeSinceLastInteraction);
}

void GoogleAnalyticsIdleTracker::ResetIdle()
{
    GoogleAnalyticsIdleTracker* tracker = m_Instance.Get();
    if (!tracker)
    {
        return;
    }
    tracker->m_TimeSinceLastInteraction = 0.0f;
    tracker->m_IsIdle = false;
}

} // namespace Corvane::GoogleAnalytics
