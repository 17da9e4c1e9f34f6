// The HTTP client against real servers on loopback: what it sends, what it reports for each
// kind of failure, and that frames go on while a transfer runs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "support/Fixture.h"
#include "support/LoopbackServer.h"

using namespace Platform;
using TestSupport::LoopbackServer;

namespace
{

// Each test gets its own server and the world's client. The handlers are registered before Start,
// and every request goes over a real socket. As a member of the derived class, the server is
// destroyed before the base fixture's members are.
class HttpClientTest : public TestSupport::WorldFixture
{
protected:
    HttpClientTest()
    {
        server.Handlers().Get("/hello", [](const httplib::Request&, httplib::Response& r)
                              { r.set_content("hello there", "text/plain"); });
        server.Handlers().Post("/echo", [](const httplib::Request& q, httplib::Response& r)
                               { r.set_content(q.body, "text/plain"); });
        server.Handlers().Get("/fail",
                              [](const httplib::Request&, httplib::Response& r)
                              {
                                  r.status = 500;
                                  r.set_content("broken", "text/plain");
                              });
        server.Handlers().Get("/moved", [](const httplib::Request&, httplib::Response& r)
                              { r.set_redirect("/hello"); });
        // The gate keeps this reply back until a test calls OpenGate, so a test can decide when
        // the transfer may end.
        server.Handlers().Get("/held",
                              [this](const httplib::Request&, httplib::Response& r)
                              {
                                  server.WaitAtGate();
                                  r.set_content("late", "text/plain");
                              });
        // Promises 1000 bytes, sends 10 and hangs up.
        server.Handlers().Get("/cut",
                              [](const httplib::Request&, httplib::Response& r)
                              {
                                  r.set_content_provider(1000, "text/plain",
                                                         [](size_t offset, size_t, httplib::DataSink& sink)
                                                         {
                                                             // httplib calls the provider again with the offset
                                                             // moved on by what was written: the first call has
                                                             // offset 0 and sends ten bytes, the second has
                                                             // offset 10 and returns false, which aborts the
                                                             // reply with 990 bytes still owed.
                                                             if (offset == 0)
                                                             {
                                                                 sink.write("0123456789", 10);
                                                                 return true;
                                                             }
                                                             return false;
                                                         });
                              });
        server.Start();
        // With no grace period, a transfer that a test leaves unfinished, such as one held at the
        // gate, does not delay the end of that test.
        world.Http().SetShutdownGrace(0.0f);
    }

    HttpHandle Get(const std::string& url)
    {
        HttpRequest request;
        request.url = url;
        return world.Http().Send(std::move(request));
    }
    // Runs frames until the handle is done. The frames are needed because a transfer's completion
    // is only reported in one; waiting on the handle without stepping would not end.
    bool Finish(const HttpHandle& handle)
    {
        return TestSupport::StepWhileWaiting(world, [&] { return handle->IsDone(); });
    }

    LoopbackServer server;
};

TEST_F(HttpClientTest, GetKeepsTheWholeReplyAndCompletesInThePollStep)
{
    const HttpHandle handle = Get(server.Url("/hello"));
    int completions = 0;
    // The listener is bound as a member function plus an object, so the count sits behind a
    // pointer in a local object that outlives the request.
    struct Counter
    {
        int* count;
        void OnDone(AsyncOperation*) { ++*count; }
    } counter{&completions};
    // Adding the listener after Send misses nothing, since no frame has run yet in which the
    // request could complete.
    handle->OnCompleted().AddListener<&Counter::OnDone>(&counter);
    EXPECT_FALSE(handle->IsDone()); // nothing completes outside a frame
    ASSERT_TRUE(Finish(handle));
    EXPECT_EQ(handle->GetResult(), HttpResult::Success);
    EXPECT_EQ(handle->GetResponseCode(), 200);
    EXPECT_EQ(handle->GetText(), "hello there");
    EXPECT_FALSE(handle->HasFailed());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.Http().GetInFlightCount(), 0u);
    // Stops the test here if nothing was recorded, because the next line indexes the first
    // request.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
}

TEST_F(HttpClientTest, PostSendsItsBodyWithoutTheContinueHandshake)
{
    struct Case
    {
        std::string body;
        std::string contentType;
        // The type the server must see. With contentType left empty, the client is expected to
        // send the form type by itself.
        std::string sentType;
    };
    // The large body is one that libcurl would ask 100-continue for unless told not to (the
    // test server takes form bodies up to 8 KB only, hence its other type).
    const std::vector<Case> cases = {
        {"v=1", "", "application/x-www-form-urlencoded"},
        {std::string(2u << 20, 'x'), "application/octet-stream", "application/octet-stream"},
    };
    // The second body is 2 << 20 = 2,097,152 bytes long, and the echo must bring back the same
    // number.
    for (const Case& c : cases)
    {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = server.Url("/echo");
        request.body = c.body;
        request.contentType = c.contentType;
        const HttpHandle handle = world.Http().Send(std::move(request));
        ASSERT_TRUE(Finish(handle));
        EXPECT_EQ(handle->GetResult(), HttpResult::Success) << handle->GetError();
        EXPECT_EQ(handle->GetText().size(), c.body.size());
        // Each request is finished before the next one is sent, so the last one recorded belongs
        // to this case.
        const TestSupport::ReceivedRequest received = server.Requests().back();
        EXPECT_EQ(received.method, "POST");
        // Compared as a bool so that a mismatch prints the size received and not two megabytes of
        // text.
        EXPECT_TRUE(received.body == c.body) << received.body.size() << " bytes received";
        EXPECT_EQ(received.headers.count("expect"), 0u);
        ASSERT_EQ(received.headers.count("content-type"), 1u);
        EXPECT_EQ(received.headers.find("content-type")->second, c.sentType);
    }
}

TEST_F(HttpClientTest, EachFailureEndsTheRequestWithItsKindAndAReason)
{
    struct Case
    {
        const char* name;
        std::string url;
        float timeout;
        HttpResult result;
        long code;
        // A part of the message that must occur in it. "onnect" leaves out the first letter so
        // that either case of it matches.
        std::string errorHas;
    };
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(TestSupport::RefusingLoopbackPort()) + "/x", 10.0f,
         HttpResult::ConnectionError, 0, "onnect"},
        {"error status", server.Url("/fail"), 10.0f, HttpResult::ProtocolError, 500,
         "HTTP/1.1 500 Internal Server Error"},
        {"redirect", server.Url("/moved"), 10.0f, HttpResult::ConnectionError, 302, "redirect"},
        {"time-out", server.Url("/held"), 0.3f, HttpResult::ConnectionError, 0, "timed out"},
        {"cut short", server.Url("/cut"), 10.0f, HttpResult::ConnectionError, 200, "closed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The time-out belongs to the client, not to the request, so every row sets it before
        // sending. Otherwise the 0.3 seconds of the time-out row would still hold for the "cut
        // short" row.
        world.Http().SetTimeout(c.timeout);
        const HttpHandle handle = Get(c.url);
        ASSERT_TRUE(Finish(handle));
        EXPECT_EQ(handle->GetResult(), c.result);
        EXPECT_TRUE(handle->HasFailed());
        EXPECT_NE(handle->GetError().find(c.errorHas), std::string::npos) << handle->GetError();
        // An error status is still a complete reply, so its code and body stay readable although
        // the request counts as failed.
        if (c.result == HttpResult::ProtocolError)
        {
            EXPECT_EQ(handle->GetResponseCode(), c.code);
            EXPECT_EQ(handle->GetText(), "broken");
        }
    }
    // The redirect was not followed.
    for (const auto& received : server.Requests())
    {
        EXPECT_NE(received.target, "/hello");
    }
}

TEST_F(HttpClientTest, AddressesOtherThanHttpFailAtOnce)
{
    // In turn: an empty address, two other schemes, a space in the host, and a path with neither
    // scheme nor host.
    for (const std::string url : {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "http://a b/", "/collect"})
    {
        SCOPED_TRACE(url);
        const HttpHandle handle = Get(url);
        // No frame is stepped between Send and this check, unlike for requests that go out to a
        // server.
        EXPECT_TRUE(handle->IsDone());
        EXPECT_EQ(handle->GetResult(), HttpResult::ConnectionError);
        EXPECT_FALSE(handle->GetError().empty());
    }
    EXPECT_EQ(world.Http().GetInFlightCount(), 0u);
}

TEST_F(HttpClientTest, FramesGoOnWhileTheServerHoldsTheReply)
{
    const HttpHandle handle = Get(server.Url("/held"));
    // Makes sure the request has reached the server before frames are counted; otherwise the
    // frames could all pass before the server had anything to hold. The test steps no frame up to
    // here, so sending does not depend on one.
    ASSERT_TRUE(server.WaitForRequests(1));
    // Were a frame to wait for the reply, these would not return before the gate gives up.
    Step(30);
    EXPECT_FALSE(handle->IsDone());
    EXPECT_EQ(world.Http().GetInFlightCount(), 1u);
    // Has to come before Finish, since the reply cannot be completed while the gate is shut.
    server.OpenGate();
    ASSERT_TRUE(Finish(handle));
    EXPECT_EQ(handle->GetText(), "late");
}

TEST_F(HttpClientTest, ARequestLetGoOfStillReachesTheServer)
{
    Get(server.Url("/hello")); // handle dropped at once
    EXPECT_TRUE(server.WaitForRequests(1));
    // With the handle gone, the in-flight count is the only sign left that the client has finished
    // with the transfer.
    EXPECT_TRUE(TestSupport::StepWhileWaiting(world, [&] { return world.Http().GetInFlightCount() == 0; }));
}

// Uses clients of its own in inner scopes instead of the fixture's, so that each destructor runs
// at a known point between the checks.
TEST(HttpClientShutdown, TransfersStartedJustBeforeTheEndAreSentAndStuckOnesAbandoned)
{
    LoopbackServer server;
    server.Handlers().Get("/hello", [](const httplib::Request&, httplib::Response& r)
                          { r.set_content("hi", "text/plain"); });
    server.Handlers().Get("/held",
                          [&](const httplib::Request&, httplib::Response& r)
                          {
                              server.WaitAtGate();
                              r.set_content("late", "text/plain");
                          });
    server.Start();
    {
        // Keeps the default grace period, which the first half of the test relies on.
        HttpClient client;
        HttpRequest request;
        request.url = server.Url("/hello");
        client.Send(request);
        // Gone before any frame: the grace period lets the request go out.
    }
    EXPECT_TRUE(server.WaitForRequests(1));
    {
        HttpClient client;
        client.SetShutdownGrace(0.1f);
        HttpRequest request;
        request.url = server.Url("/held");
        client.Send(request);
        // The count runs over the server's whole life: /hello was the first request, /held is the
        // second. Waiting for it ensures that the client is destroyed with a transfer really under
        // way.
        ASSERT_TRUE(server.WaitForRequests(2));
        // Held by the server: the client gives up after its grace period instead of waiting.
    }
    // Releases the handler that may still be waiting at the gate before the server itself is
    // destroyed.
    server.OpenGate();
}

TEST(HttpClientSettings, TimeOutAndGraceRefuseNonsense)
{
    HttpClient client;
    EXPECT_THROW(client.SetTimeout(0.0f), std::invalid_argument);
    EXPECT_THROW(client.SetTimeout(-1.0f), std::invalid_argument);
    EXPECT_THROW(client.SetShutdownGrace(-0.5f), std::invalid_argument);
    // Zero is a valid grace period, meaning no waiting at all, whereas a time-out of zero is
    // refused above. A throw here would fail the test.
    client.SetShutdownGrace(0.0f);
    client.SetTimeout(2.5f);
    EXPECT_EQ(client.GetTimeout(), 2.5f);
}

} // namespace
