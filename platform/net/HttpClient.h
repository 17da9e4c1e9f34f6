#pragma once
// HTTP requests (GET, and POST with a body) that run in the background and complete on the main
// thread, in the poll step of a frame (World.h). Sending never blocks: the transfer runs on the
// client's worker (natively) or in the browser (the web build), and the frame only picks up what
// has finished. A frame routine waits for a request with `co_await handle`.
//
// What every request does, whatever the caller: no "Expect: 100-continue" handshake, redirects
// are not followed (a redirect ends the request with an error; the browser build follows them,
// as browsers do), the whole reply is kept in memory, TLS peers are always verified (against
// the system's certificates, or the file a request names), only http:// and https:// addresses
// are accepted, and a transfer that takes longer than the client's time-out (10 s unless set)
// ends with an error.
//
// A request that its caller lets go of is not cancelled: it runs to its end and its outcome is
// dropped. When the client goes away, transfers still running get a short grace period
// (1 s unless set) to finish and are then abandoned.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/event/AsyncOperation.h"

namespace Platform
{

enum class HttpMethod : std::uint8_t
{
    Get,
    Post,
};

struct HttpRequest
{
    HttpMethod method = HttpMethod::Get;
    std::string url;         // http:// or https://
    std::string body;        // POST only
    std::string contentType; // POST only; empty: "application/x-www-form-urlencoded"
    // PEM file of the certificates to trust for an https:// address instead of the system's
    // (for a server with a self-signed certificate); empty: the system's.
    std::string certificateFile;
    // Requests waiting to start begin highest priority first (ties in the order sent).
    int priority = 0;
};

enum class HttpResult : std::uint8_t
{
    InProgress,
    Success,
    ConnectionError, // no reply: the address, the connection, TLS, a redirect or the time-out failed
    ProtocolError,   // the server answered with an error status (400 and above)
};

class HttpOperation final : public AsyncOperation
{
public:
    HttpResult GetResult() const { return m_Result; }
    // The reply's status code; 0 when there was no reply.
    long GetResponseCode() const { return m_ResponseCode; }
    // The reply's body (also of an error status).
    const std::string& GetText() const { return m_Text; }

private:
    friend class HttpClient;
    void Finish(HttpResult result, long code, std::string text, std::string error);

    HttpResult m_Result = HttpResult::InProgress;
    long m_ResponseCode = 0;
    std::string m_Text;
};

using HttpHandle = std::shared_ptr<HttpOperation>;

class HttpClient
{
public:
    static constexpr float kDefaultTimeout = 10.0f;
    static constexpr float kDefaultShutdownGrace = 1.0f;
    // The largest reply kept; a longer one ends the request with an error.
    static constexpr std::size_t kMaxReplyBytes = 64u << 20;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request and returns at once. An address that is not http:// or https:// fails the
    // operation at once (ConnectionError, the reason as its error text).
    HttpHandle Send(HttpRequest request);
    // Completes the operations whose transfers have finished (their OnCompleted is raised here).
    // Costs one atomic read when none has.
    void Poll();

    // Seconds a transfer may take in all, connecting included; applies to requests sent later.
    // Throws std::invalid_argument unless it is above 0.
    void SetTimeout(float seconds);
    float GetTimeout() const { return m_Timeout; }
    // Seconds the client waits on destruction for transfers still running (0: none).
    // Throws std::invalid_argument when negative.
    void SetShutdownGrace(float seconds);
    // Requests sent whose operations are not completed yet.
    std::size_t GetInFlightCount() const { return m_InFlight; }

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
    float m_Timeout = kDefaultTimeout;
    float m_ShutdownGrace = kDefaultShutdownGrace;
    std::size_t m_InFlight = 0;
};

namespace detail
{
// Why `url` cannot be requested (empty when it can): the scheme, and no spaces or control bytes.
std::string CheckHttpAddress(const std::string& url);
} // namespace detail

} // namespace Platform
