// The idle tracker stepped in whole seconds: when it goes idle, what it reports, and what
// restarts its count. A report that sends shows as the sender's "Sending Action" line.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "framework/analytics/GoogleAnalytics.h"
#include "framework/analytics/GoogleAnalyticsIdleTracker.h"
#include "support/Fixture.h"

using Corvane::GoogleAnalytics::GoogleAnalytics;
using Corvane::GoogleAnalytics::GoogleAnalyticsIdleTracker;

namespace
{

// The value is the fixed 1, not the idle time. The seconds show up in a separate
// Event_AppWentInactive line, which the tests look for on its own.
constexpr const char* kSent =
    "<GoogleAnalytics> Sending Action: Time App Was Active | Label: Time App Was Active | "
    "Value: 1";

class IdleTrackerTest : public TestSupport::WorldFixture
{
protected:
    // The sender is filled in while its object is inactive, so it wakes with these settings.
    // Launch and closed events are off to keep the log to the hits the tracker causes, and
    // debugging is on because the tests read that log.
    IdleTrackerTest()
    {
        world.Http().SetShutdownGrace(0.0f);
        Platform::SceneObject* object = MakeInactive("Analytics");
        GoogleAnalytics* sender = object->AddComponent<GoogleAnalytics>();
        sender->m_HandleLaunchEvent = false;
        sender->m_HandleClosedEvent = false;
        sender->m_EnableDebugging = true;
        // Nothing listens here; the hits' replies do not matter to these tests.
        sender->m_CollectorAddress = "http://127.0.0.1:9/collect";
        object->SetActive(true);
    }
    // The limit is set before the object wakes. The default of 600 lies well above the 300 second
    // reporting threshold, so a test can reach either one separately.
    GoogleAnalyticsIdleTracker* MakeTracker(float timeBeforeIdle = 600.0f)
    {
        Platform::SceneObject* object = MakeInactive("Idle");
        GoogleAnalyticsIdleTracker* tracker = object->AddComponent<GoogleAnalyticsIdleTracker>();
        tracker->m_TimeBeforeIdle = timeBeforeIdle;
        object->SetActive(true);
        return tracker;
    }
    // Counts whole lines that equal kSent. The log is not cleared between calls, so the number is
    // a running total for the test.
    long Reports() const
    {
        const auto texts = log.Texts();
        return std::count(texts.begin(), texts.end(), std::string(kSent));
    }
    // Turns a duration into a number of frames: 3 seconds at a delta of 0.25 are 12 steps. The
    // quotient is cut to an int, so a delta that does not divide the time evenly covers less than
    // asked.
    void Seconds(int seconds, float delta = 1.0f)
    {
        Step(static_cast<int>(static_cast<float>(seconds) / delta), delta);
    }
};

TEST_F(IdleTrackerTest, LosingFocusGoesIdleAndReportsOnlyAbove300Seconds)
{
    GoogleAnalyticsIdleTracker* tracker = MakeTracker();
    // The static instance is in place as soon as the object is active, before any frame has run.
    EXPECT_EQ(GoogleAnalyticsIdleTracker::m_Instance.Get(), tracker);
    Seconds(120);
    world.NotifyFocus(false);
    EXPECT_TRUE(tracker->m_IsIdle);
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 120.0f);
    // 120 seconds is below the threshold, so the tracker goes idle but sends nothing.
    EXPECT_EQ(Reports(), 0);
    Seconds(10);
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 120.0f); // idle: the count stands still
    // Getting focus back zeroes the count, which is why the next report says 450 and not 570.
    world.NotifyFocus(true);
    EXPECT_FALSE(tracker->m_IsIdle);
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 0.0f);

    // 450 lies between the threshold of 300 and the limit of 600: the tracker is still active
    // until the focus goes, and then has enough to report.
    Seconds(450);
    world.NotifyFocus(false);
    EXPECT_EQ(Reports(), 1);
    EXPECT_TRUE(log.Contains("<GoogleAnalytics> Event_AppWentInactive('450')"));
}

TEST_F(IdleTrackerTest, PassingTheLimitReportsOnceAndPausingReportsAgain)
{
    GoogleAnalyticsIdleTracker* tracker = MakeTracker(600.0f);
    Seconds(600);
    EXPECT_FALSE(tracker->m_IsIdle); // 600 is not past the limit
    Seconds(1);
    EXPECT_TRUE(tracker->m_IsIdle);
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 601.0f);
    EXPECT_EQ(Reports(), 1);
    // Idle frames neither count nor report again, so the total stays at 1 and the count at 601.
    Seconds(30);
    EXPECT_EQ(Reports(), 1);
    // A pause reports even though the tracker is already idle, and it sends the held count of 601.
    world.NotifyPause(true);
    EXPECT_EQ(Reports(), 2);
    EXPECT_TRUE(log.Contains("<GoogleAnalytics> Event_AppWentInactive('601')"));
    world.NotifyPause(false);
    EXPECT_FALSE(tracker->m_IsIdle);
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 0.0f);
}

TEST_F(IdleTrackerTest, ALimitBelow300GoesIdleWithoutAHit)
{
    GoogleAnalyticsIdleTracker* tracker = MakeTracker(200.0f);
    // 201 passes the limit of 200 but not the reporting threshold of 300, so the two checks are
    // independent.
    Seconds(201);
    EXPECT_TRUE(tracker->m_IsIdle);
    EXPECT_EQ(Reports(), 0);
}

TEST_F(IdleTrackerTest, TheCountIsRoundedHalfToEvenWhenItGoesIdle)
{
    GoogleAnalyticsIdleTracker* tracker = MakeTracker();
    // Quarter seconds add up exactly in binary, so 50 steps give a true tie at 12.5, which goes to
    // the even 12.
    Step(50, 0.25f); // 12.5 s
    GoogleAnalyticsIdleTracker::SetToIdle();
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 12.0f);
    // Without this reset the second run would not start from zero and could not end on the 13.5
    // tie that rounds up to 14.
    GoogleAnalyticsIdleTracker::ResetIdle();
    Step(54, 0.25f); // 13.5 s
    GoogleAnalyticsIdleTracker::SetToIdle();
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 14.0f);
}

TEST_F(IdleTrackerTest, TheCountFollowsScaledTime)
{
    GoogleAnalyticsIdleTracker* tracker = MakeTracker();
    world.SetTimeScale(0.5f);
    // 100 frames of one second at half speed add 50 to the count.
    Seconds(100);
    EXPECT_EQ(tracker->m_TimeSinceLastInteraction, 50.0f);
}

} // namespace
