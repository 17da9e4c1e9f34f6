// The browser back end of HttpClient: emscripten's fetch. The browser runs the transfer and
// calls back on the main thread between frames; the outcome waits in a list until the frame's
// poll step completes the operation, so that operations complete in the same place of the
// frame as natively. The browser follows redirects itself and has no request priority.

#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>

#include <cmath>
#include <cstring>

#include "platform/net/HttpClientImpl.h"

namespace Platform
{

struct HttpClient::Impl::State
{
    std::vector<HttpFinished> finished;
    bool stopped = false;
};

namespace
{

// Lives from the start of a fetch to its callback.
struct FetchTransfer
{
    std::shared_ptr<HttpClient::Impl::State> state;
    HttpHandle operation;
    HttpRequest request;
    std::string contentType;
};

void Finished(emscripten_fetch_t* fetch, bool success)
{
    std::unique_ptr<FetchTransfer> transfer(static_cast<FetchTransfer*>(fetch->userData));
    if (!transfer->state->stopped)
    {
        HttpFinished out;
        out.operation = std::move(transfer->operation);
        out.code = fetch->status;
        if (fetch->data && fetch->numBytes > 0)
        {
            out.text.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        }
        if (fetch->status == 0)
        {
            out.result = HttpResult::ConnectionError;
            out.error =
                fetch->statusText[0] ? std::string(fetch->statusText) : std::string("the request failed");
        }
        else if (fetch->status >= 400)
        {
            out.result = HttpResult::ProtocolError;
            out.error = "HTTP " + std::to_string(fetch->status) +
                        (fetch->statusText[0] ? " " + std::string(fetch->statusText) : std::string());
        }
        else
        {
            out.result = success ? HttpResult::Success : HttpResult::ConnectionError;
            if (!success)
            {
                out.error = "the request failed";
            }
        }
        transfer->state->finished.push_back(std::move(out));
    }
    emscripten_fetch_close(fetch);
}

void OnSuccess(emscripten_fetch_t* fetch)
{
    Finished(fetch, true);
}
void OnError(emscripten_fetch_t* fetch)
{
    Finished(fetch, false);
}

} // namespace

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
    const bool post = transfer->request.method == HttpMethod::Post;
    transfer->contentType = transfer->request.contentType.empty() ? "application/x-www-form-urlencoded"
                                                                  : transfer->request.contentType;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::lround(timeoutSeconds * 1000.0f));
    attr.onsuccess = &OnSuccess;
    attr.onerror = &OnError;
    const char* headers[] = {"Content-Type", transfer->contentType.c_str(), nullptr};
    if (post)
    {
        attr.requestHeaders = headers;
        attr.requestData = transfer->request.body.data();
        attr.requestDataSize = transfer->request.body.size();
    }
    attr.userData = transfer.get();
    const std::string url = transfer->request.url;
    FetchTransfer* started = transfer.release(); // the callback takes it back
    if (!emscripten_fetch(&attr, url.c_str()))
    {
        std::unique_ptr<FetchTransfer> back(started);
        HttpFinished out;
        out.operation = std::move(back->operation);
        out.error = "the browser refused the request";
        m_State->finished.push_back(std::move(out));
    }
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
