// The browser back end of HttpClient: the browser's fetch(), through app/web/http.js. The
// browser runs the transfer and calls back on the main thread between frames; the outcome waits
// in a list until the frame's poll step completes the operation, so that operations complete in
// the same place of the frame as natively. The browser follows redirects itself and has no
// request priority.

#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/net/HttpClientImpl.h"

extern "C"
{
    // app/web/http.js: starts the request of `transfer` (a FetchTransfer, the script's number
    // for the request); its outcome comes back through truss_http_reply and truss_http_done
    // below, each called once.
    void truss_http_send(void* transfer, int post, const char* url, const char* contentType, const char* body,
                         int bodyLength, int timeoutMs);
}

namespace Platform
{

struct HttpClient::Impl::State
{
    std::vector<HttpFinished> finished;
    bool stopped = false;
};

namespace
{

// Lives from the start of a request to its outcome.
struct FetchTransfer
{
    std::shared_ptr<HttpClient::Impl::State> state;
    HttpHandle operation;
    HttpRequest request;
    std::string contentType;
    std::string reply; // the message (the status text, or why there was no reply), then the reply
    std::size_t messageLength = 0;
    bool tooLarge = false;
};

HttpFinished Outcome(FetchTransfer& transfer, int status)
{
    HttpFinished out;
    out.operation = std::move(transfer.operation);
    out.code = status;
    const std::string message = transfer.reply.substr(0, transfer.messageLength);
    if (transfer.tooLarge)
    {
        out.error = "the reply is larger than " + std::to_string(HttpClient::kMaxReplyBytes) + " bytes";
        return out;
    }
    out.text = std::move(transfer.reply);
    out.text.erase(0, transfer.messageLength);
    if (status == 0)
    {
        out.result = HttpResult::ConnectionError;
        out.error = message.empty() ? std::string("the request failed") : message;
    }
    else if (status >= 400)
    {
        out.result = HttpResult::ProtocolError;
        out.error = "HTTP " + std::to_string(status) + (message.empty() ? std::string() : " " + message);
    }
    else
    {
        out.result = HttpResult::Success;
    }
    return out;
}

} // namespace

} // namespace Platform

extern "C"
{
    // Room for the outcome of `transfer`: the message's bytes, then the reply's. Null when the
    // reply is larger than a client keeps (the request then fails).
    EMSCRIPTEN_KEEPALIVE char* truss_http_reply(void* transfer, int messageLength, int replyLength)
    {
        auto& t = *static_cast<Platform::FetchTransfer*>(transfer);
        if (static_cast<std::size_t>(replyLength) > Platform::HttpClient::kMaxReplyBytes)
        {
            t.tooLarge = true;
            return nullptr;
        }
        t.messageLength = static_cast<std::size_t>(messageLength);
        t.reply.resize(t.messageLength + static_cast<std::size_t>(replyLength));
        return t.reply.data();
    }

    // `transfer` has ended with `status` (0: no reply); the script lets go of it.
    EMSCRIPTEN_KEEPALIVE void truss_http_done(void* transfer, int status)
    {
        const std::unique_ptr<Platform::FetchTransfer> t(static_cast<Platform::FetchTransfer*>(transfer));
        if (!t->state->stopped)
        {
            t->state->finished.push_back(Platform::Outcome(*t, status));
        }
    }
}

namespace Platform
{

HttpClient::Impl::Impl() : m_State(std::make_shared<State>()) {}

void HttpClient::Impl::Stop(float)
{
    // The browser finishes what is under way on its own; outcomes that arrive later are dropped.
    m_State->stopped = true;
}

HttpClient::Impl::~Impl()
{
    Stop(0.0f);
}

void HttpClient::Impl::Submit(HttpHandle operation, HttpRequest request, float timeoutSeconds)
{
    auto transfer = std::make_unique<FetchTransfer>();
    transfer->state = m_State;
    transfer->operation = std::move(operation);
    transfer->request = std::move(request);
    const HttpRequest& r = transfer->request;
    transfer->contentType = r.contentType.empty() ? "application/x-www-form-urlencoded" : r.contentType;
    const int timeoutMs = static_cast<int>(std::lround(std::min(timeoutSeconds, 2.0e6f) * 1000.0f));
    // The script holds the transfer until truss_http_done.
    FetchTransfer* started = transfer.release();
    truss_http_send(started, r.method == HttpMethod::Post ? 1 : 0, r.url.c_str(),
                    started->contentType.c_str(), r.body.data(), static_cast<int>(r.body.size()), timeoutMs);
}

bool HttpClient::Impl::TakeFinished(std::vector<HttpFinished>& into)
{
    if (m_State->finished.empty())
    {
        return false;
    }
    into.swap(m_State->finished);
    return true;
}

} // namespace Platform

#endif
