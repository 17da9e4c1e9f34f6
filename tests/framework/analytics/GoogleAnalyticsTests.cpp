// The analytics sender against a collector on loopback: the hits it posts, its guards, its
// information lines, the failure line of each kind of broken collector, and its routines
// ending with it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/analytics/GoogleAnalytics.h"
#include "framework/analytics/GoogleAnalyticsHelper.h"
#include "support/Fixture.h"
#include "support/LoopbackServer.h"

using Corvane::GoogleAnalytics::GoogleAnalytics;
using Corvane::GoogleAnalytics::GoogleAnalyticsHelper;
using Platform::LogLevel;
using TestSupport::LoopbackServer;

namespace
{

// The start shared by hits from MakeSender's default sender; UA-1 must match the m_TrackingID set
// there.
constexpr const char* kHitQuery = "?v=1&tid=UA-1&cid=Android&t=event";

// A world, a log and a collector on loopback for each test. Handlers are added before the
// collector starts, a sender is made by MakeSender, events are raised, and Settle steps the world
// until the replies are in; then the collector's requests and the log are compared with what was
// expected.
class GoogleAnalyticsTest : public TestSupport::WorldFixture
{
protected:
    GoogleAnalyticsTest()
    {
        collector.Handlers().Post("/collect",
                                  [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
        // Holds the reply until OpenGate, so a test can act while a hit is surely in flight.
        collector.Handlers().Post("/held",
                                  [this](const httplib::Request&, httplib::Response& r)
                                  {
                                      collector.WaitAtGate();
                                      r.status = 204;
                                  });
        collector.Start();
        world.Http().SetShutdownGrace(0.0f);
        // The override is static and outlives a test, so it is cleared here and again in the
        // destructor.
        GoogleAnalytics::ClearCollectorOverride();
    }
    ~GoogleAnalyticsTest() override { GoogleAnalytics::ClearCollectorOverride(); }

    // A sender posting to the test collector; `configure` sets fields before it is created.
    template <class F>
    GoogleAnalytics* MakeSender(F&& configure, const std::string& path = "/collect")
    {
        // The object stays inactive until the fields are set: the launch hit goes out on
        // activation and would otherwise use the defaults.
        Platform::SceneObject* object = MakeInactive("Analytics");
        GoogleAnalytics* sender = object->AddComponent<GoogleAnalytics>();
        sender->m_TrackingID = "UA-1";
        sender->m_CollectorAddress = collector.Url(path);
        // Runs after the two lines above, so a test can replace the tracking ID or the address.
        configure(*sender);
        object->SetActive(true);
        return sender;
    }
    GoogleAnalytics* MakeSender()
    {
        return MakeSender([](GoogleAnalytics&) {});
    }
    // Frames until every hit sent is answered and its routine has logged.
    bool Settle()
    {
        // Replies are handled as the world steps, so waiting alone would not do; callers check the
        // result before they look at the log.
        return TestSupport::StepWhileWaiting(world, [&] { return world.Http().GetInFlightCount() == 0; });
    }
    // Targets in the order the collector got them. Hits in flight together may arrive in any
    // order, so tests that send several sort the list first.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const auto& r : collector.Requests())
        {
            targets.push_back(r.target);
        }
        return targets;
    }
    // Hit("&ec=App") gives /collect?v=1&tid=UA-1&cid=Android&t=event&ec=App, so it fits the
    // default path and tracking ID only.
    static std::string Hit(const std::string& rest) { return "/collect" + std::string(kHitQuery) + rest; }

    LoopbackServer collector;
};

TEST_F(GoogleAnalyticsTest, TheLaunchHitGoesOnCreationAsTheFormV1)
{
    GoogleAnalytics* sender = MakeSender();
    EXPECT_EQ(GoogleAnalytics::s_Instance.Get(), sender);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Targets(), std::vector<std::string>{Hit("&ec=App&ea=App+Launched&el=App+Launched&ev=1")});
    const TestSupport::ReceivedRequest hit = collector.Requests()[0];
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.body, "v=1");
    EXPECT_EQ(hit.headers.find("content-type")->second, "application/x-www-form-urlencoded");
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(LogLevel::Info).empty()); // debugging is off
}

TEST_F(GoogleAnalyticsTest, TheCloseHitGoesOnDestructionWithoutAwaitingItsReply)
{
    GoogleAnalytics* sender = MakeSender(
        [](GoogleAnalytics& s)
        {
            s.m_HandleLaunchEvent = false;
            s.m_EnableDebugging = true;
        });
    Step();
    EXPECT_EQ(collector.RequestCount(), 0u);
    world.Destroy(&sender->GetObject());
    Step();
    ASSERT_TRUE(collector.WaitForRequests(1));
    EXPECT_EQ(Targets(), std::vector<std::string>{Hit("&ec=App&ea=App+Closed&el=App+Closed&ev=1")});
    EXPECT_TRUE(Settle());
    Step(3);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "<GoogleAnalytics> Sending Action: App Closed | Label: App Closed | Value: 1",
                               "<GoogleAnalytics> Event_AppClosed()",
                           })); // no reply line: the routine ended with its sender
}

TEST_F(GoogleAnalyticsTest, EventsSendTheirCategoryActionLabelAndValue)
{
    MakeSender([](GoogleAnalytics& s) { s.m_HandleLaunchEvent = false; });
    GoogleAnalytics::Event_PageLoaded("Practice");
    GoogleAnalytics::Event_PageUnloaded("Practice", 12.5f);
    // Seconds are rounded to a whole number with halves going to the even one: 12.5 gives 12 above
    // and 13.5 gives 14 here.
    GoogleAnalytics::Event_PageUnloaded("Assessment", 13.5f);
    // Above 300 s the event is sent, but with the value 1 and not the time: ev=1 below.
    GoogleAnalytics::Event_AppWentInactive(301.0f);
    GoogleAnalytics::Event_UserPlayedVideo("Intro");
    // The ampersand has to arrive as %26, or it would start a new query parameter; spaces become
    // plus signs.
    GoogleAnalytics::Event_UserClickedSection("Roof & Walls");
    GoogleAnalytics::Event_CustomAppEvent("Score", "High", -5);
    GoogleAnalytics::Event_CustomPageEvent("Seen", "", 0);
    GoogleAnalytics::Event_CustomVideoEvent("Paused", "Intro", 3);
    // The largest 64-bit integer has to arrive digit for digit; through a double it would become
    // 9223372036854775808.
    GoogleAnalytics::Event_CustomSectionEvent("Opened", "Truss", 9223372036854775807);
    ASSERT_TRUE(Settle());
    std::vector<std::string> targets = Targets();
    // Ten hits are in flight together, so both lists are sorted before they are compared.
    std::sort(targets.begin(), targets.end());
    std::vector<std::string> expected = {
        Hit("&ec=Page&ea=Page+Loaded&el=Practice&ev=1"),
        Hit("&ec=Page&ea=Time+Spent+On+Page&el=Practice&ev=12"),
        Hit("&ec=Page&ea=Time+Spent+On+Page&el=Assessment&ev=14"),
        Hit("&ec=App&ea=Time+App+Was+Active&el=Time+App+Was+Active&ev=1"),
        Hit("&ec=Video&ea=User+Played+Video&el=Intro&ev=1"),
        Hit("&ec=Section&ea=User+Clicked+Section&el=Roof+%26+Walls&ev=1"),
        Hit("&ec=App&ea=Score&el=High&ev=-5"),
        Hit("&ec=Page&ea=Seen&el=&ev=0"),
        Hit("&ec=Video&ea=Paused&el=Intro&ev=3"),
        Hit("&ec=Section&ea=Opened&el=Truss&ev=9223372036854775807"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets, expected);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(GoogleAnalyticsTest, GuardsDropTheEventAndItsLine)
{
    MakeSender(
        [](GoogleAnalytics& s)
        {
            s.m_HandleLaunchEvent = false;
            s.m_EnableDebugging = true;
        });
    GoogleAnalytics::Event_PageLoaded("");
    GoogleAnalytics::Event_PageUnloaded("", 40.0f);
    // 300 is itself dropped, so the limit is exclusive: the test above sends at 301.
    GoogleAnalytics::Event_AppWentInactive(300.0f);
    GoogleAnalytics::Event_AppWentInactive(12.0f);
    GoogleAnalytics::Event_UserPlayedVideo("");
    GoogleAnalytics::Event_UserClickedSection("");
    GoogleAnalytics::Event_CustomAppEvent("", "label", 1);
    GoogleAnalytics::Event_CustomSectionEvent("", "label", 1);
    Step(3);
    EXPECT_EQ(world.Http().GetInFlightCount(), 0u);
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(collector.RequestCount(), 0u);
}

TEST_F(GoogleAnalyticsTest, DebuggingLinesFollowEachEventAndItsReply)
{
    MakeSender([](GoogleAnalytics& s) { s.m_EnableDebugging = true; });
    // The line of the event keeps the time as given, 12.5, while the hit and its Sending line
    // carry the rounded 12.
    GoogleAnalytics::Event_PageUnloaded("Practice", 12.5f);
    GoogleAnalytics::Event_AppWentInactive(450.25f);
    GoogleAnalytics::Event_CustomAppEvent("Score", "High", 7);
    ASSERT_TRUE(Settle());
    // Sending and event lines are written during the calls, replies later while Settle steps, so
    // the replies come last. The launch and three events make four, all with the same text, so
    // their arrival order does not matter.
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{
                  "<GoogleAnalytics> Sending Action: App Launched | Label: App Launched | Value: 1",
                  "<GoogleAnalytics> Event_AppLaunched()",
                  "<GoogleAnalytics> Sending Action: Time Spent On Page | Label: Practice | Value: 12",
                  "<GoogleAnalytics> Event_PageUnloaded('12.5', 'Practice')",
                  "<GoogleAnalytics> Sending Action: Time App Was Active | Label: Time App Was "
                  "Active | Value: 1",
                  "<GoogleAnalytics> Event_AppWentInactive('450.25')",
                  "<GoogleAnalytics> Sending Action: Score | Label: High | Value: 7",
                  "<GoogleAnalytics> Event_Score('High')",
                  "<GoogleAnalytics> Request responded with: 204",
                  "<GoogleAnalytics> Request responded with: 204",
                  "<GoogleAnalytics> Request responded with: 204",
                  "<GoogleAnalytics> Request responded with: 204",
              }));
}

TEST_F(GoogleAnalyticsTest, WithAnalyticsOffTheLineIsWrittenButNothingIsSent)
{
    MakeSender(
        [](GoogleAnalytics& s)
        {
            // Turning analytics off stops the hit and its Sending line, while the event line still
            // appears as long as debugging is on.
            s.m_AnalyticsEnabled = false;
            s.m_EnableDebugging = true;
        });
    GoogleAnalytics::Event_PageLoaded("Results");
    Step(3);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"<GoogleAnalytics> Event_AppLaunched()",
                                                     "<GoogleAnalytics> Event_PageLoaded('Results')"}));
    EXPECT_EQ(world.Http().GetInFlightCount(), 0u);
    EXPECT_EQ(collector.RequestCount(), 0u);
}

TEST_F(GoogleAnalyticsTest, WithoutASenderEventsDoNothing)
{
    GoogleAnalytics::s_Instance = nullptr;
    GoogleAnalytics::Event_AppLaunched();
    GoogleAnalytics::Event_PageLoaded("Practice");
    GoogleAnalytics::Event_AppWentInactive(500.0f);
    Step(3);
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(world.Http().GetInFlightCount(), 0u);
    // A sender that is gone counts as none.
    GoogleAnalytics* sender = MakeSender(
        [](GoogleAnalytics& s)
        {
            s.m_HandleLaunchEvent = false;
            // Both hits of the sender's own are off, so the collector must stay at 0 requests
            // through its creation and destruction.
            s.m_HandleClosedEvent = false;
            s.m_EnableDebugging = true;
        });
    world.Destroy(&sender->GetObject());
    Step();
    // s_Instance was not cleared by hand this time; the destroyed sender must be noticed through
    // it.
    GoogleAnalytics::Event_PageLoaded("Practice");
    Step();
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(collector.RequestCount(), 0u);
}

TEST_F(GoogleAnalyticsTest, TheTrackingIdentifierIsSentAsAuthoredAndAnEmptyAddressSendsNothing)
{
    // The tracking ID goes into the query untouched, unlike labels: encoding would turn + into %2B
    // and the existing %41 into %2541.
    MakeSender([](GoogleAnalytics& s) { s.m_TrackingID = "UA-1+2/3:4%41"; });
    ASSERT_TRUE(Settle());
    ASSERT_EQ(collector.RequestCount(), 1u);
    EXPECT_EQ(
        collector.Requests()[0].target,
        "/collect?v=1&tid=UA-1+2/3:4%41&cid=Android&t=event&ec=App&ea=App+Launched&el=App+Launched&ev=1");

    MakeSender([](GoogleAnalytics& s) { s.m_CollectorAddress.clear(); });
    GoogleAnalytics::Event_PageLoaded("Practice");
    Step(3);
    EXPECT_EQ(world.Http().GetInFlightCount(), 0u);
    // Still 1: the second sender has taken over the static events, for the first would have sent
    // the page hit and made it 2.
    EXPECT_EQ(collector.RequestCount(), 1u);
}

TEST_F(GoogleAnalyticsTest, TheRunsCollectorReplacesTheAuthoredOne)
{
    LoopbackServer other;
    other.Handlers().Post("/elsewhere",
                          [](const httplib::Request&, httplib::Response& r) { r.status = 200; });
    other.Start();
    GoogleAnalytics::SetCollectorOverride(other.Url("/elsewhere"), "");
    // MakeSender authors the address of the fixture's collector, so the hit at the other server
    // proves that the override wins.
    GoogleAnalytics* sender = MakeSender();
    EXPECT_EQ(sender->GetCollectorAddress(), other.Url("/elsewhere"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(collector.RequestCount(), 0u);
    ASSERT_EQ(other.RequestCount(), 1u);
    EXPECT_EQ(other.Requests()[0].target.rfind("/elsewhere?v=1&tid=UA-1&", 0), 0u);
}

TEST_F(GoogleAnalyticsTest, EachBrokenCollectorEndsTheHitWithTheFailureLine)
{
    LoopbackServer broken;
    broken.Handlers().Post("/500", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
    broken.Handlers().Post("/400", [](const httplib::Request&, httplib::Response& r) { r.status = 400; });
    // No redirect is followed, so the first one already ends the hit.
    broken.Handlers().Post("/moved",
                           [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/collect"); });
    broken.Handlers().Post("/slow",
                           [&](const httplib::Request&, httplib::Response& r)
                           {
                               broken.WaitAtGate();
                               r.status = 204;
                           });
    broken.Handlers().Post("/cut",
                           [](const httplib::Request&, httplib::Response& r)
                           {
                               // Promises 100 bytes, writes 3 at offset 0 and returns false on the
                               // next call, at offset 3, which closes the connection 97 bytes
                               // short.
                               r.set_content_provider(100, "text/plain",
                                                      [](size_t offset, size_t, httplib::DataSink& sink)
                                                      { return offset == 0 && sink.write("abc", 3); });
                           });
    broken.Start();
    struct Case
    {
        std::string address;
        std::string failure; // the start of the line after "Request Failed: "
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:" + std::to_string(TestSupport::RefusingLoopbackPort()) + "/collect",
         "Failed to connect"},
        {broken.Url("/500"), "HTTP/1.1 500 Internal Server Error"},
        {broken.Url("/400"), "HTTP/1.1 400 Bad Request"},
        {broken.Url("/moved"), "Maximum (0) redirects followed"},
        {broken.Url("/slow"), "Operation timed out"},
        {broken.Url("/cut"), "transfer closed"},
    };
    // Set for the slow case, whose gate stays shut during the loop; the hit ends after 0.3 s.
    world.Http().SetTimeout(0.3f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        log.Clear();
        Platform::SceneObject* object = MakeInactive("Analytics");
        GoogleAnalytics* sender = object->AddComponent<GoogleAnalytics>();
        sender->m_CollectorAddress = c.address;
        // Keeps destruction from sending another hit to the broken collector between cases.
        sender->m_HandleClosedEvent = false;
        object->SetActive(true); // the launch hit
        ASSERT_TRUE(Settle());
        Step();
        const std::vector<std::string> errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // rfind from position 0 finds a prefix only, so the rest of the line, such as measured
        // times, is free.
        EXPECT_EQ(errors[0].rfind("<GoogleAnalytics> Request Failed: " + c.failure, 0), 0u) << errors[0];
        EXPECT_EQ(log.Texts().size(), 1u);
        world.Destroy(object);
        Step();
    }
    // The slow handler still waits although its client gave up; it has to be released before the
    // server can finish.
    broken.OpenGate();
}

TEST_F(GoogleAnalyticsTest, HitsInFlightEndWithTheirSender)
{
    GoogleAnalytics* sender = MakeSender(
        [](GoogleAnalytics& s)
        {
            s.m_HandleClosedEvent = false;
            s.m_EnableDebugging = true;
        },
        "/held");
    GoogleAnalytics::Event_PageLoaded("Practice");
    // The launch hit and the page hit are both at the collector, held there, before the sender is
    // destroyed.
    ASSERT_TRUE(collector.WaitForRequests(2));
    Step(5); // frames go on while the collector holds both replies
    world.Destroy(&sender->GetObject());
    Step();
    // Opened only now, so both replies reach a world whose sender is gone.
    collector.OpenGate();
    ASSERT_TRUE(Settle());
    Step(3);
    for (const std::string& line : log.Texts())
    {
        // "Request " begins the text of the reply line and of the failure line alike; the Sending
        // lines do not contain it.
        EXPECT_EQ(line.find("Request "), std::string::npos) << line;
    }
}

TEST_F(GoogleAnalyticsTest, TheHelperSendsVideoAndSectionEvents)
{
    MakeSender([](GoogleAnalytics& s) { s.m_HandleLaunchEvent = false; });
    // The helper sits on an object of its own and is given no reference to the sender.
    GoogleAnalyticsHelper* helper = Make("Helper")->AddComponent<GoogleAnalyticsHelper>();
    helper->Analytics_PlayVideo("Safety Briefing");
    helper->Analytics_ClickSection("Assessment");
    helper->Analytics_ClickSection("");
    ASSERT_TRUE(Settle());
    std::vector<std::string> targets = Targets();
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{
                           Hit("&ec=Section&ea=User+Clicked+Section&el=Assessment&ev=1"),
                           Hit("&ec=Video&ea=User+Played+Video&el=Safety+Briefing&ev=1"),
                       }));
}

} // namespace
