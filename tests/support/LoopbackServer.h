#pragma once
// A real HTTP or HTTPS server on 127.0.0.1 for tests of what the application sends: handlers
// are cpp-httplib's, every request it receives is recorded, and a gate lets a handler hold its
// reply until the test opens it (so that a test can show that frames go on meanwhile).

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "platform/scene/World.h"

namespace TestSupport
{

struct ReceivedRequest
{
    std::string method;
    std::string target;                              // path and query, exactly as sent
    std::string body;                                // once the request's handler has run
    std::multimap<std::string, std::string> headers; // names in lower case
};

class LoopbackServer
{
public:
    // Plain HTTP.
    LoopbackServer();
    // HTTPS with a certificate and its key (PEM files).
    LoopbackServer(const std::string& certificateFile, const std::string& keyFile);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Set the handlers, then Start. Requests are recorded before their handler runs.
    httplib::Server& Handlers() { return *m_Server; }
    void Start();

    int GetPort() const { return m_Port; }
    // "http://127.0.0.1:<port><path>" (https:// for the HTTPS server; `host` instead of the address when
    // given).
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;

    std::vector<ReceivedRequest> Requests() const;
    std::size_t RequestCount() const;
    // Waits (wall time, for the server's threads) until `count` requests have come; false when they did not.
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // For handlers: waits until the gate opens (at most `limit`). Open releases every waiting handler.
    void WaitAtGate(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void OpenGate();

private:
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    bool m_Tls = false;
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::vector<ReceivedRequest> m_Requests;
    std::map<const httplib::Request*, std::size_t> m_Open; // requests whose body is not recorded yet
    bool m_GateOpen = false;
};

// Steps `world` one frame at a time (fixed `delta`), pausing a millisecond of wall time between
// frames, until `done` holds or `limit` has passed: the network runs in wall time, frames do not
// wait for it. False when `done` never held.
template <class F>
bool StepWhileWaiting(Platform::World& world, F&& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5), float delta = 1.0f / 60.0f)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        world.Step(delta);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A loopback port where nothing listens (connections to it are refused).
int RefusingLoopbackPort();

} // namespace TestSupport
