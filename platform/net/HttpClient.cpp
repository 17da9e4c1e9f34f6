/*
 * Checks and sends requests and completes them on the thread that calls Poll. Send turns a bad
 * address down on the spot; otherwise it creates the back end on first use, counts the request in
 * m_InFlight and hands it over. Poll later collects what has finished and passes each outcome to
 * HttpOperation::Finish, which stores the reply and raises completion. Without calls to Poll, no
 * submitted request ever completes.
 */
#include "platform/net/HttpClient.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/net/HttpClientImpl.h"

namespace Platform
{

namespace detail
{

std::string CheckHttpAddress(const std::string& url)
{
    const auto startsWith = [&](const char* scheme)
    {
        const std::string_view prefix(scheme);
        if (url.size() <= prefix.size())
        {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i)
        {
            const char c = url[i];
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            if (lower != prefix[i])
            {
                return false;
            }
        }
        return true;
    };
    if (url.empty())
    {
        return "the address is empty";
    }
#ifdef __EMSCRIPTEN__
    const bool sameOrigin =
        url.size() > 1 && url[0] == '/' && url[1] != '/'; // a path on the page's own server
#else
    const bool sameOrigin = false;
#endif
    if (!sameOrigin && !startsWith("http://") && !startsWith("https://"))
    {
        return "the address \"" + url + "\" is not an http:// or https:// address";
    }
    for (const char c : url)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
        // and count as control characters.
        if (byte <= 0x20 || byte == 0x7F)
        {
            return "the address \"" + url + "\" holds a space or a control character";
        }
    }
    return {};
}

} // namespace detail

void HttpOperation::Finish(HttpResult result, long code, std::string text, std::string error)
{
    // The outcome is stored before Complete or Fail, so that listeners already read the final
    // values.
    m_Result = result;
    m_ResponseCode = code;
    m_Text = std::move(text);
    if (result == HttpResult::Success)
    {
        Complete();
    }
    else
    {
        Fail(std::move(error));
    }
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient()
{
    if (m_Impl)
    {
        // The grace only lets transfers end: no Poll follows, so outcomes arriving now are never
        // delivered.
        m_Impl->Stop(m_ShutdownGrace);
    }
}

HttpHandle HttpClient::Send(HttpRequest request)
{
    auto operation = std::make_shared<HttpOperation>();
    operation->SetPriority(request.priority);
    if (std::string problem = detail::CheckHttpAddress(request.url); !problem.empty())
    {
        // Finished before the caller has the handle; it never enters m_InFlight and Poll never
        // sees it.
        operation->Finish(HttpResult::ConnectionError, 0, {}, std::move(problem));
        return operation;
    }
    if (!m_Impl)
    {
        m_Impl = std::make_unique<Impl>(); // the background part starts with the first request
    }
    ++m_InFlight;
    m_Impl->Submit(operation, std::move(request), m_Timeout);
    return operation;
}

void HttpClient::Poll()
{
    if (!m_Impl || !m_Impl->TakeFinished(m_Impl->m_Completing))
    {
        return;
    }
    for (HttpFinished& finished : m_Impl->m_Completing)
    {
        // Counted down first, so a listener asking for the number in flight no longer finds this
        // request in it.
        --m_InFlight;
        // Raising OnCompleted may run listeners; the operation is kept alive through it.
        const HttpHandle operation = std::move(finished.operation);
        operation->Finish(finished.result, finished.code, std::move(finished.text),
                          std::move(finished.error));
    }
    // TakeFinished needs an empty list on entry, because it swaps.
    m_Impl->m_Completing.clear();
}

void HttpClient::SetTimeout(float seconds)
{
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
    {
        throw std::invalid_argument("the HTTP time-out must be a number of seconds above 0");
    }
    m_Timeout = seconds;
}

void HttpClient::SetShutdownGrace(float seconds)
{
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
    {
        throw std::invalid_argument("the HTTP shutdown grace must be a number of seconds, 0 or more");
    }
    m_ShutdownGrace = seconds;
}

} // namespace Platform
