/*
 * Takes analytics hits over HTTP: the route checks body size, media type and query in turn, and
 * the first check that fails ends the request. A refused request is logged and counted through
 * CountRefused, then answered. An accepted one is parsed by ParseHit, handed to the HitStore and
 * answered only after the store call returns. Handlers use the store and the log function held by
 * the Collector.
 */
#include "app/server/Collector.h"

#include <httplib.h>

#include "app/server/Hit.h"
#include "app/server/HitStore.h"

namespace TrussTrainer::Server
{

namespace
{

void Answer(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_header("Access-Control-Allow-Origin", "*");
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

// The media type without parameters, in lower case.
std::string MediaType(const std::string& contentType)
{
    // Parameters and blanks are dropped so that the caller can compare plain strings: "Text/Plain;
    // charset=utf-8" gives "text/plain". Without a ";" find returns npos and substr takes the
    // whole text.
    std::string type;
    for (const char c : contentType.substr(0, contentType.find(';')))
    {
        if (c != ' ' && c != '\t')
        {
            type += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return type;
}

} // namespace

// Only a reference to the store is kept, so `hits` must outlive the collector.
Collector::Collector(HitStore& hits, std::function<void(const std::string&)> log)
    : m_Hits(hits), m_Log(std::move(log))
{
}

void Collector::AddRoutes(httplib::Server& http)
{
    // The handler captures `this`, so the collector must stay alive and in place as long as the
    // server can take requests.
    http.Post("/collect",
              [this](const httplib::Request& request, httplib::Response& response)
              {
                  const auto refuse = [&](int status, const std::string& reason)
                  {
                      CountRefused(request, reason);
                      Answer(response, status, reason);
                  };
                  // Checked before any parsing; a body of exactly kMaxBodyBytes still passes.
                  if (request.body.size() > kMaxBodyBytes)
                  {
                      refuse(413, "payload too large: a hit's body is the form v=1, at most " +
                                      std::to_string(kMaxBodyBytes) + " bytes");
                      return;
                  }
                  // The form as libcurl and HTML forms send it; a browser's fetch of a text body says
                  // text/plain or nothing.
                  const std::string type = MediaType(request.get_header_value("Content-Type"));
                  if (!type.empty() && type != "application/x-www-form-urlencoded" && type != "text/plain")
                  {
                      refuse(415, "unsupported media type: a hit's body is the form v=1 as "
                                  "application/x-www-form-urlencoded, not " +
                                      Printable(type, 60));
                      return;
                  }
                  // The target is the address as sent, with its escapes, which ParseHit decodes
                  // itself; an "&" escaped as "%26" thus stays inside its value.
                  const std::size_t question = request.target.find('?');
                  Hit hit;
                  try
                  {
                      if (question == std::string::npos)
                      {
                          throw HitFormatError(
                              "the address has no query; a hit's fields follow \"/collect?\"");
                      }
                      hit = ParseHit(std::string_view(request.target).substr(question + 1), request.body);
                  }
                  catch (const HitFormatError& e)
                  {
                      refuse(400, std::string("malformed hit: ") + e.what());
                      return;
                  }
                  const std::string receivedAt = HitStore::Now();
                  std::int64_t id = 0;
                  try
                  {
                      id = m_Hits.Add(hit, receivedAt, request.remote_addr);
                  }
                  catch (const std::runtime_error& e)
                  {
                      // A store failure is not counted as a refusal, since the hit itself was well
                      // formed.
                      Log(std::string("cannot store a hit: ") + e.what());
                      Answer(response, 503, "the hit cannot be stored now");
                      return;
                  }
                  // Printable turns a decoded line break into "?", which keeps each hit on one log
                  // line.
                  Log("hit " + std::to_string(id) + " from " + request.remote_addr + ": " +
                      Printable(hit.category) + " | " + Printable(hit.action) + " | " + Printable(hit.label) +
                      " | " + std::to_string(hit.value));
                  Answer(response, 200, "stored");
              });
}

void Collector::CountRefused(const httplib::Request& request, const std::string& reason)
{
    Log("refused a hit from " + request.remote_addr + ": " + reason);
    try
    {
        // A failure to count is only logged, so that the sender still gets the answer that follows
        // in the route.
        m_Hits.AddRefused(HitStore::Now(), request.remote_addr, reason);
    }
    catch (const std::runtime_error& e)
    {
        Log(std::string("cannot count a refused hit: ") + e.what());
    }
}

void Collector::Log(const std::string& line) const
{
    // Calling an empty std::function would throw. httplib runs handlers on several threads, so the
    // log function must stand concurrent calls.
    if (m_Log)
    {
        m_Log(line);
    }
}

} // namespace TrussTrainer::Server
