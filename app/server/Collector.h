#pragma once
// The collector of analytics hits: POST /collect on the server of `truss-trainer serve`. A hit
// (app/server/Hit.h) is stored with the time it arrived and the sender's address, and committed
// before the answer 200; a request that is not a hit is answered 400 (413 when its body is too
// large, 415 for a body that is not a form) and counted, its fields not kept; 503 when the
// database cannot take it. Answers allow any origin, so that the browser build can read them.

#include <cstddef>
#include <functional>
#include <string>

namespace httplib
{
class Server;
struct Request;
} // namespace httplib

namespace TrussTrainer::Server
{

class HitStore;

class Collector
{
public:
    // A hit's body is the form "v=1"; anything much longer is not a hit.
    static constexpr std::size_t kMaxBodyBytes = 1024;

    // `log` gets one line per stored hit and per refused request; may be empty.
    Collector(HitStore& hits, std::function<void(const std::string&)> log);

    void AddRoutes(httplib::Server& http);
    // Counts a request to the collector that the server refused before it reached the route
    // (a body over the server's limit, an address too long).
    void CountRefused(const httplib::Request& request, const std::string& reason);

private:
    void Log(const std::string& line) const;

    HitStore& m_Hits;
    std::function<void(const std::string&)> m_Log;
};

} // namespace TrussTrainer::Server
