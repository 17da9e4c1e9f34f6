// The general web requests: GET and POST routines on the current world's HTTP client.

#include "framework/analytics/GoogleAnalytics.h"
#include "framework/library/CorvaneLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/World.h"

namespace
{

// Reads the current world at the time of the call and turns a missing one into an exception that
// names the operation.
Platform::HttpClient& RequireClient(const char* operation)
{
    Platform::World* world = Platform::World::Current();
    if (!world)
    {
        throw std::logic_error(std::string(operation) + ": there is no world to send the request from");
    }
    return world->Http();
}

// Suspends until the request is done, then calls back once with its outcome.
Platform::FrameRoutine Perform(Platform::HttpRequest request, CorvaneLibrary::WebRequestCallback callback,
                               const char* operation)
{
    // The request and callback are taken by value so that the coroutine owns them across its
    // suspension; `operation` is a bare pointer, and the callers pass string literals.
    const Platform::HttpHandle handle = RequireClient(operation).Send(std::move(request));
    co_await Platform::AsyncHandle(handle);
    const bool failed = handle->GetResult() == Platform::HttpResult::ConnectionError ||
                        handle->GetResult() == Platform::HttpResult::ProtocolError;
    // An empty callback is allowed: the request is still sent and awaited. On failure the first
    // argument is the error text instead of the response text.
    if (callback)
    {
        callback(failed ? handle->GetError() : handle->GetText(), failed);
    }
}

} // namespace

std::string CorvaneLibrary::EncodeForm(const WebForm& form)
{
    std::string body;
    for (const auto& [name, value] : form)
    {
        // A finished pair leaves at least its "=" in the body, so this test separates pairs
        // correctly even after an empty name and value. Two pairs a, 1 and b, 2 give "a=1&b=2"; an
        // empty form gives an empty body.
        if (!body.empty())
        {
            body += '&';
        }
        Corvane::GoogleAnalytics::detail::AppendEscaped(body, name);
        body += '=';
        Corvane::GoogleAnalytics::detail::AppendEscaped(body, value);
    }
    return body;
}

Platform::FrameRoutine CorvaneLibrary::WebGetRequest(std::string url, WebRequestCallback callback,
                                                     int priority)
{
    Platform::HttpRequest request;
    request.method = Platform::HttpMethod::Get;
    request.url = std::move(url);
    request.priority = priority;
    return Perform(std::move(request), std::move(callback), "WebGetRequest");
}

Platform::FrameRoutine CorvaneLibrary::WebPostRequest(std::string url, WebForm form,
                                                      WebRequestCallback callback, int priority)
{
    Platform::HttpRequest request;
    request.method = Platform::HttpMethod::Post;
    request.url = std::move(url);
    // The form is encoded here, before Perform takes over the request, so the routine does not
    // need the form itself.
    request.body = EncodeForm(form);
    request.priority = priority;
    return Perform(std::move(request), std::move(callback), "WebPostRequest");
}
