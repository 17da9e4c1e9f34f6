// The native back end of HttpClient: libcurl's multi interface on a worker thread of the
// client's own. The worker waits on the transfers' sockets (and on a wake-up when a request
// comes in or the client stops), and hands finished transfers to the main thread through a
// list under a lock that the frame's poll step takes only when something has finished.

#ifndef __EMSCRIPTEN__

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/net/HttpClientImpl.h"

namespace Platform
{

namespace
{

// Runs the global set-up once per process, however many clients there are. If it throws, the flag
// stays unset and the next client tries again.
void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
                       {
                           throw std::runtime_error("the HTTP library (libcurl) could not be initialised");
                       }
                   });
}

// One running transfer; lives on the worker.
struct Transfer
{
    HttpHandle operation;
    // Owned here for the whole transfer, because libcurl reads the POST body from this string
    // without copying it.
    HttpRequest request;
    long timeoutMs = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string reply;
    std::string statusLine; // the last "HTTP/..." line of the reply's headers
    bool replyTooLarge = false;
    // libcurl writes to this address while the transfer runs. This, and the pointers to the
    // Transfer set in Prepare, are why it is not copyable and is held by unique_ptr: its address
    // must not change.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The easy handle goes before the header list it refers to. A handle that was added to the
    // multi handle must have been removed from it by then, which Run does. Both may still be null
    // when Prepare failed early.
    ~Transfer()
    {
        if (easy)
        {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }
};

// libcurl calls this once for each piece of the body as it arrives. Returning anything but the
// number of bytes given ends the transfer.
std::size_t WriteReply(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Checked before appending, so the reply never grows past the limit: at 67,108,864 bytes (64
    // MiB) it is still accepted, and one byte more fails it.
    if (transfer.reply.size() + bytes > HttpClient::kMaxReplyBytes)
    {
        transfer.replyTooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer.reply.append(data, bytes);
    return bytes;
}

// Called once per header line. A reply may hold several status lines, such as "HTTP/1.1 100
// Continue" before "HTTP/1.1 404 Not Found"; each overwrites the one before, so the final one is
// left for Outcome's error text.
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/"))
    {
        std::size_t end = line.size();
        while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n'))
        {
            --end;
        }
        transfer.statusLine.assign(line.substr(0, end));
    }
    return bytes;
}

void Check(CURLcode code, const char* what)
{
    if (code != CURLE_OK)
    {
        throw std::runtime_error(std::string("the HTTP library refused ") + what + ": " +
                                 curl_easy_strerror(code));
    }
}

// Sets up the easy handle of a transfer with the request settings every request shares.
void Prepare(Transfer& t)
{
    // Stored in the Transfer at once, so that its destructor frees the handle when one of the
    // checks below throws.
    t.easy = curl_easy_init();
    if (!t.easy)
    {
        throw std::runtime_error("the HTTP library could not make a request");
    }
    CURL* e = t.easy;
    Check(curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str()), "the address");
    Check(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"), "the protocols");
    Check(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "the protocols");
    // Redirect limit 0: a redirect is an error rather than a reply.
    Check(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L), "the redirect setting");
    // With redirects merely switched off, a 302 would arrive as an ordinary reply and, being below
    // 400, Outcome would report it as a success.
    Check(curl_easy_setopt(e, CURLOPT_MAXREDIRS, 0L), "the redirect limit");
    // Keeps libcurl from using signals for its time-outs, which does not work reliably in a
    // program with several threads.
    Check(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L), "the signal setting");
    Check(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.timeoutMs), "the time-out");
    Check(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L), "peer verification");
    // The value 2 requires the certificate to name the host being contacted; the peer check above
    // only covers the chain of trust.
    Check(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L), "host verification");
    if (!t.request.certificateFile.empty())
    {
        Check(curl_easy_setopt(e, CURLOPT_CAINFO, t.request.certificateFile.c_str()), "the certificate file");
    }
    Check(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteReply), "the reply buffer");
    Check(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t), "the reply buffer");
    Check(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &ReadHeader), "the header reader");
    Check(curl_easy_setopt(e, CURLOPT_HEADERDATA, &t), "the header reader");
    Check(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer), "the error buffer");
    // Lets Run get from a finished easy handle back to its Transfer.
    Check(curl_easy_setopt(e, CURLOPT_PRIVATE, &t), "the transfer");
    // No 100-continue handshake: an empty "Expect:" removes the header libcurl would add.
    t.headers = curl_slist_append(t.headers, "Expect:");
    if (t.request.method == HttpMethod::Post)
    {
        const std::string type =
            t.request.contentType.empty() ? "application/x-www-form-urlencoded" : t.request.contentType;
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + type).c_str());
        Check(curl_easy_setopt(e, CURLOPT_POST, 1L), "the method");
        // Only the pointer is kept. The explicit size below lets the body hold zero bytes, where
        // libcurl would otherwise measure it with strlen.
        Check(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data()), "the body");
        Check(
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size())),
            "the body");
    }
    else
    {
        Check(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L), "the method");
    }
    if (!t.headers)
    {
        throw std::runtime_error("the HTTP library could not hold the request's headers");
    }
    Check(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers), "the headers");
}

// Moves the operation and reply out of the transfer, which is of no use afterwards. Must run while
// the easy handle and the error buffer still exist.
HttpFinished Outcome(Transfer& t, CURLcode code)
{
    HttpFinished out;
    out.operation = std::move(t.operation);
    if (code != CURLE_OK)
    {
        out.result = HttpResult::ConnectionError;
        // libcurl only knows that the write callback failed, so the flag is tested first to give
        // the real reason.
        if (t.replyTooLarge)
        {
            out.error = "the reply is larger than " + std::to_string(HttpClient::kMaxReplyBytes) + " bytes";
        }
        else
        {
            // libcurl does not fill the buffer for every error; the general text for the code
            // stands in when it is empty.
            out.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
        }
        return out;
    }
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &out.code);
    out.text = std::move(t.reply);
    // The body is kept for error statuses too. Everything below 400 that gets here, such as a 304,
    // counts as a success.
    if (out.code >= 400)
    {
        out.result = HttpResult::ProtocolError;
        out.error = t.statusLine.empty() ? "HTTP " + std::to_string(out.code) : t.statusLine;
    }
    else
    {
        out.result = HttpResult::Success;
    }
    return out;
}

} // namespace

struct HttpClient::Impl::State
{
    struct Queued
    {
        HttpHandle operation;
        HttpRequest request;
        long timeoutMs = 0;
    };

    CURLM* multi = nullptr;
    std::thread worker;
    std::mutex mutex;
    std::vector<Queued> queue;          // guarded by mutex
    std::vector<HttpFinished> finished; // guarded by mutex
    // Lets TakeFinished skip the lock in the usual case of nothing finished. It is changed only
    // while the mutex is held, so it agrees with the list.
    std::atomic<bool> hasFinished{false};
    bool stopping = false; // guarded by mutex
    // Guarded by the mutex as well; it has a meaning only once stopping is set.
    std::chrono::steady_clock::time_point stopBy;

    void Run();
    void Finish(HttpFinished outcome)
    {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(outcome));
        hasFinished.store(true, std::memory_order_release);
    }
};

// The worker's loop. Each round takes the queued requests, starts them by priority, moves all
// transfers on, hands over the finished ones and then sleeps until a socket, a wake-up or the wait
// limit ends the sleep. Only this thread uses the multi handle while it runs, apart from
// curl_multi_wakeup, which libcurl allows from other threads.
void HttpClient::Impl::State::Run()
{
    std::vector<std::unique_ptr<Transfer>> running;
    std::vector<Queued> taken;
    for (;;)
    {
        bool stop = false;
        std::chrono::steady_clock::time_point deadline;
        {
            std::lock_guard lock(mutex);
            // Swapping with the empty list keeps the lock short: setting up requests happens after
            // it is released, so Submit does not wait for it.
            taken.swap(queue);
            stop = stopping;
            deadline = stopBy;
        }
        // Highest priority first; the sort is stable, so equal priorities keep their order.
        std::stable_sort(taken.begin(), taken.end(),
                         [](const Queued& a, const Queued& b)
                         { return a.request.priority > b.request.priority; });
        for (Queued& q : taken)
        {
            auto t = std::make_unique<Transfer>();
            t->operation = std::move(q.operation);
            t->request = std::move(q.request);
            t->timeoutMs = q.timeoutMs;
            try
            {
                Prepare(*t);
                if (const CURLMcode added = curl_multi_add_handle(multi, t->easy); added != CURLM_OK)
                {
                    throw std::runtime_error(std::string("the HTTP library could not start the request: ") +
                                             curl_multi_strerror(added));
                }
                running.push_back(std::move(t));
            }
            catch (const std::exception& e)
            {
                // The operation is still in the transfer, since neither Prepare nor the add moves
                // it. The result stays at its default, ConnectionError with code 0, and one bad
                // request does not end the worker.
                HttpFinished out;
                out.operation = std::move(t->operation);
                out.error = e.what();
                Finish(std::move(out));
            }
        }
        taken.clear();
        // Tested after the queue was emptied, so requests sent before the stop are at least set
        // up. With a grace of 0 the deadline has already passed and the loop ends here, whatever
        // is running.
        if (stop && (running.empty() || std::chrono::steady_clock::now() >= deadline))
        {
            break;
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
            {
                continue;
            }
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            // Copied now, because the message is no longer valid once its handle is removed from
            // the multi handle.
            const CURLcode code = message->data.result;
            // Must come before the erase below, which destroys the Transfer and with it the easy
            // handle.
            curl_multi_remove_handle(multi, message->easy_handle);
            Finish(Outcome(*done, code));
            std::erase_if(running, [&](const std::unique_ptr<Transfer>& t) { return t.get() == done; });
        }
        if (stop && running.empty())
        {
            continue; // one more round takes what was queued meanwhile, then ends
        }
        int waitMs = 1000;
        if (stop)
        {
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // While stopping, the sleep must not outlast the grace period: with 300 ms left it
            // waits at most 300 ms, and past the deadline 0, so the next round ends the loop.
            waitMs = static_cast<int>(std::clamp<long long>(remaining.count(), 0, 1000));
        }
        // A wake-up sent before this call is remembered and makes it return at once, so a request
        // queued during the round is not left until the limit.
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }
    // Abandoned at the end of the grace period: their operations are never completed.
    for (const std::unique_ptr<Transfer>& t : running)
    {
        curl_multi_remove_handle(multi, t->easy);
    }
}

HttpClient::Impl::Impl() : m_State(std::make_shared<State>())
{
    InitialiseCurlOnce();
    m_State->multi = curl_multi_init();
    if (!m_State->multi)
    {
        throw std::runtime_error("the HTTP library could not start");
    }
    // Started last, when the multi handle is ready. The bare pointer is enough because the
    // destructor joins the thread before the State goes.
    m_State->worker = std::thread([state = m_State.get()] { state->Run(); });
}

void HttpClient::Impl::Stop(float grace)
{
    // Already stopped: the client's destructor stops with its grace period, then ~Impl calls this
    // again with 0.
    if (!m_State->worker.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(m_State->mutex);
        m_State->stopping = true;
        m_State->stopBy = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(grace * 1000.0f));
    }
    // Without this the worker could sleep for up to a second before it noticed the stop.
    curl_multi_wakeup(m_State->multi);
    m_State->worker.join();
}

HttpClient::Impl::~Impl()
{
    Stop(0.0f);
    // Only after the join in Stop: the worker has then removed every easy handle and no longer
    // uses the multi handle.
    curl_multi_cleanup(m_State->multi);
}

void HttpClient::Impl::Submit(HttpHandle operation, HttpRequest request, float timeoutSeconds)
{
    {
        std::lock_guard lock(m_State->mutex);
        // The time-out is fixed here, in whole milliseconds (10 s becomes 10000), so later changes
        // to the client's setting do not touch this request.
        m_State->queue.push_back({std::move(operation), std::move(request),
                                  static_cast<long>(std::lround(timeoutSeconds * 1000.0f))});
    }
    curl_multi_wakeup(m_State->multi);
}

bool HttpClient::Impl::TakeFinished(std::vector<HttpFinished>& into)
{
    // Pairs with the release store in State::Finish. A finish missed by this read is picked up by
    // a later poll.
    if (!m_State->hasFinished.load(std::memory_order_acquire))
    {
        return false;
    }
    std::lock_guard lock(m_State->mutex);
    // The caller's empty list becomes the worker's new one, so the lock is held for a swap and not
    // while operations complete.
    into.swap(m_State->finished);
    m_State->hasFinished.store(false, std::memory_order_relaxed);
    return !into.empty();
}

} // namespace Platform

#endif
