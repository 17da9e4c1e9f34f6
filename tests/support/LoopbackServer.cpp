/*
 * Runs a cpp-httplib server on a thread of its own and records what it receives for the test
 * thread to inspect. Start wraps the test's handlers: a hook before routing appends each request
 * and wakes waiting threads, and a hook after it adds the body. The records and the gate are
 * shared between threads under m_Mutex, and one condition variable serves both kinds of waiting.
 * Handlers are set first, then Start is called once; the destructor opens the gate, stops the
 * server and joins the thread.
 */
#include "support/LoopbackServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace TestSupport
{

LoopbackServer::LoopbackServer() : m_Server(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const std::string& certificateFile, const std::string& keyFile)
    : m_Server(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), m_Tls(true)
{
    // A certificate or key that cannot be loaded shows up here, before a test waits for
    // connections that could not succeed.
    if (!m_Server->is_valid())
    {
        throw std::runtime_error("the test server cannot use " + certificateFile + " and " + keyFile);
    }
}

LoopbackServer::~LoopbackServer()
{
    // The gate opens first: a handler still waiting there would hold up the join until its limit
    // ran out.
    OpenGate();
    m_Server->stop();
    // The thread does not exist if Start was never called or threw while binding.
    if (m_Thread.joinable())
    {
        m_Thread.join();
    }
}

void LoopbackServer::Start()
{
    m_Server->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response&)
        {
            ReceivedRequest received{request.method, request.target, request.body, {}};
            for (const auto& [name, value] : request.headers)
            {
                std::string lower = name;
                for (char& c : lower)
                {
                    // The cast to unsigned char is needed because tolower is undefined for
                    // negative values other than EOF.
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                received.headers.emplace(lower, value);
            }
            {
                std::lock_guard lock(m_Mutex);
                // The size before the push is the index of the new record: 0 for the first
                // request. An index stays right when the vector grows and moves its elements,
                // which a pointer would not.
                m_Open[&request] = m_Requests.size();
                m_Requests.push_back(std::move(received));
            }
            m_Changed.notify_all();
            // Unhandled lets routing go on to the test's own handlers.
            return httplib::Server::HandlerResponse::Unhandled;
        });
    // The body is read after routing: it joins the record once the handler has run.
    m_Server->set_post_routing_handler(
        [this](const httplib::Request& request, httplib::Response&)
        {
            std::lock_guard lock(m_Mutex);
            if (const auto it = m_Open.find(&request); it != m_Open.end())
            {
                m_Requests[it->second].body = request.body;
                m_Open.erase(it);
            }
        });
    // One request per connection: no idle keep-alive connection holds the server's end.
    m_Server->set_keep_alive_max_count(1);
    // The system picks a free port, so test processes running side by side do not collide. Binding
    // here, before the thread starts, makes the port known to Url once Start returns.
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
    if (m_Port <= 0)
    {
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    }
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    while (!m_Server->is_running())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string LoopbackServer::Url(const std::string& path, const std::string& host) const
{
    return std::string(m_Tls ? "https://" : "http://") + host + ":" + std::to_string(m_Port) + path;
}

std::vector<ReceivedRequest> LoopbackServer::Requests() const
{
    std::lock_guard lock(m_Mutex);
    return m_Requests;
}

std::size_t LoopbackServer::RequestCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Requests.size();
}

// Counts requests as they arrive, before their handlers have run, so the last one may still lack
// its body. The condition is checked before waiting, so requests that have already come are not
// missed.
bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_Mutex);
    return m_Changed.wait_for(lock, timeout, [&] { return m_Requests.size() >= count; });
}

// Returns on the time limit as well, without telling the two apart. The gate is never closed
// again, so later calls pass straight through.
void LoopbackServer::WaitAtGate(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait_for(lock, limit, [&] { return m_GateOpen; });
}

void LoopbackServer::OpenGate()
{
    {
        // Setting the flag under the mutex keeps a waiter from checking it, finding it false and
        // then missing the notification.
        std::lock_guard lock(m_Mutex);
        m_GateOpen = true;
    }
    m_Changed.notify_all();
}

int RefusingLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
    {
        throw std::runtime_error("no socket for a free port");
    }
    // The zeroed port asks the system to choose one; getsockname then writes the choice into
    // `address`, in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd); // bound, never listened: nothing accepts on it now
    return ntohs(address.sin_port);
}

} // namespace TestSupport
