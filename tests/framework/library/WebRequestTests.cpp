// The library's web request routines against a server on loopback.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/library/CorvaneLibrary.h"
#include "support/Fixture.h"
#include "support/LoopbackServer.h"

namespace
{

// Adds nothing to SceneComponent; it gives the tests a component of their own to start routines on
// and to destroy.
class Host final : public Platform::SceneComponent
{
};

// The server, the world and the journal of callbacks are set up afresh for each test. The three
// routes cover a plain reply, an echo of the posted body and an error status without a body.
class WebRequestTest : public TestSupport::WorldFixture
{
protected:
    WebRequestTest()
    {
        server.Handlers().Get("/text", [](const httplib::Request&, httplib::Response& r)
                              { r.set_content("some text", "text/plain"); });
        server.Handlers().Post("/form", [](const httplib::Request& q, httplib::Response& r)
                               { r.set_content("got " + q.body, "text/plain"); });
        server.Handlers().Get("/missing",
                              [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        server.Start();
        world.Http().SetShutdownGrace(0.0f);
        host = Make("Host")->AddComponent<Host>();
    }
    CorvaneLibrary::WebRequestCallback Record()
    {
        // Captures the fixture, so the calls land in the order in which the routines finish.
        return [this](const std::string& result, bool wasError) { calls.push_back({result, wasError}); };
    }
    bool Done(std::size_t count)
    {
        // The count is a running total, not the number of new calls. A surplus call still ends the
        // wait; the exact comparison in the test catches it.
        return TestSupport::StepWhileWaiting(world, [&] { return calls.size() >= count; });
    }

    TestSupport::LoopbackServer server;
    Host* host = nullptr;
    std::vector<std::pair<std::string, bool>> calls;
};

TEST_F(WebRequestTest, EachRoutineCallsBackOnceWithTheReplyOrTheError)
{
    host->StartRoutine(CorvaneLibrary::WebGetRequest(server.Url("/text"), Record(), 0));
    // Waiting for each reply before starting the next request fixes the order of both the calls
    // and the server's request list.
    ASSERT_TRUE(Done(1));
    host->StartRoutine(
        CorvaneLibrary::WebPostRequest(server.Url("/form"), {{"v", "1"}, {"name", "a b"}}, Record(), 0));
    ASSERT_TRUE(Done(2));
    host->StartRoutine(CorvaneLibrary::WebGetRequest(server.Url("/missing"), Record(), 0));
    ASSERT_TRUE(Done(3));
    // These extra frames give a routine the chance to call back a second time, which would
    // lengthen the list compared below.
    Step(3);
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::string, bool>>{
                  {"some text", false}, {"got v=1&name=a+b", false}, {"HTTP/1.1 404 Not Found", true}}));
    // Index 1 is the form post, the second request made.
    EXPECT_EQ(server.Requests()[1].headers.find("content-type")->second, "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, ACallbackThatThrowsIsLoggedAndTheRoutineEnds)
{
    host->StartRoutine(CorvaneLibrary::WebPostRequest(
        server.Url("/form"), {}, [](const std::string&, bool) { throw std::runtime_error("callback broke"); },
        0));
    // This callback records nothing, so the wait watches the number of requests in flight instead
    // of the journal.
    ASSERT_TRUE(TestSupport::StepWhileWaiting(world, [&] { return world.Http().GetInFlightCount() == 0; }));
    Step();
    const auto exceptions = log.Texts(Platform::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("callback broke"), std::string::npos) << exceptions[0];
}

TEST_F(WebRequestTest, ARoutineEndsWithItsOwnerWithoutCallingBack)
{
    host->StartRoutine(CorvaneLibrary::WebGetRequest(server.Url("/text"), Record(), 0));
    // No frame is stepped between the start and the destruction, so the owner goes before any
    // frame could deliver the reply.
    world.Destroy(host);
    Step();
    // An empty journal proves something only once the request itself is over, hence the wait
    // before the check.
    ASSERT_TRUE(TestSupport::StepWhileWaiting(world, [&] { return world.Http().GetInFlightCount() == 0; }));
    Step(2);
    EXPECT_TRUE(calls.empty());
}

} // namespace
