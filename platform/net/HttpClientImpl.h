#pragma once
// What HttpClient's two back ends (libcurl natively, the browser's fetch in the web build)
// share with its front: a request handed over, and the outcome of a finished one.

#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace Platform
{

struct HttpFinished
{
    HttpHandle operation;
    HttpResult result = HttpResult::ConnectionError;
    long code = 0;
    std::string text;
    std::string error;
};

struct HttpClient::Impl
{
    Impl();
    // Waits up to `grace` seconds for running transfers, then abandons them.
    void Stop(float grace);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Starts the transfer of `request` for `operation` in the background.
    void Submit(HttpHandle operation, HttpRequest request, float timeoutSeconds);
    // Moves the finished transfers into `into` (empty on entry); false when there were none.
    bool TakeFinished(std::vector<HttpFinished>& into);

    struct State;
    std::shared_ptr<State> m_State;
    std::vector<HttpFinished> m_Completing; // the main thread's half of the hand-over
};

} // namespace Platform
