#pragma once
// Measures how long the application has run since it started or last came back to the
// foreground, declares it idle after m_TimeBeforeIdle seconds or when it loses focus or is
// paused, and then reports the inactivity event (sent only above 300 seconds). Nothing but
// regaining focus or resuming restarts the count; input does not. Counts scaled frame time.

#include "platform/scene/SceneComponent.h"

namespace Corvane::GoogleAnalytics
{

class GoogleAnalyticsIdleTracker : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_TimeBeforeIdle = 600.0f;
    bool m_IsIdle = false;                   // run-time state
    float m_TimeSinceLastInteraction = 0.0f; // seconds since the last reset; whole seconds once idle

    static inline Platform::Ref<GoogleAnalyticsIdleTracker> m_Instance;

    // The registered tracker becomes idle, rounds its count to whole seconds (ties to even) and
    // reports it through GoogleAnalytics::Event_AppWentInactive; every call reports again.
    static void SetToIdle();
    // The registered tracker's count restarts at 0 and it is no longer idle.
    static void ResetIdle();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
};

} // namespace Corvane::GoogleAnalytics
