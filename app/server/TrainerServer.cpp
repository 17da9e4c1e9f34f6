/*
 * Sets up an HTTPS server on httplib, registers its routes and runs it on a thread of its own. The
 * constructor opens the web folder, database and certificate and adds the fixed routes; Start adds
 * the catch-all file route, binds and launches the loop. A posted board passes the media type
 * test, the depth-limited parse and CheckBoard before it is stored, and each failure ends the
 * request with its own status. Handlers run on pool threads and reach the stores through the
 * server object, so the loop must have ended before the members go; the destructor sees to that.
 */
#include "app/server/TrainerServer.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include "app/server/BoardCheck.h"
#include "app/server/Collector.h"
#include "app/server/Database.h"
#include "app/server/HitStore.h"
#include "app/server/ResultsStore.h"
#include "app/server/TrainerPage.h"
#include "app/server/UsageReport.h"
#include "app/server/WebFolder.h"

namespace TrussTrainer::Server
{

namespace
{

using Json = nlohmann::ordered_json;

// A board is a few levels deep; deeper documents are refused while they are parsed.
constexpr int kMaxJsonDepth = 8;

// Thrown by the parse callback to break off. It does not derive from Json::exception, so the
// handler for malformed JSON lets it through to the one with the depth message.
struct TooDeep
{
};

void SetText(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

// "application/json", with or without parameters such as "; charset=utf-8".
bool IsJson(const std::string& contentType)
{
    // Without a ';' find gives npos and substr keeps the whole value. "Application/JSON ;
    // charset=utf-8" is cut to "Application/JSON " and ends as "application/json" once the blank
    // is dropped and the letters are lowered.
    const std::string type = contentType.substr(0, contentType.find(';'));
    std::string trimmed;
    for (const char c : type)
    {
        if (c != ' ' && c != '\t')
        {
            trimmed += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return trimmed == "application/json";
}

// The text of a status the library answers by itself, for the body of its answer.
std::string StatusText(int status, std::size_t maxBody)
{
    switch (status)
    {
    case 400:
        return "bad request: the request cannot be read";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 413:
        return "payload too large: a request body may have at most " + std::to_string(maxBody) + " bytes";
    case 414:
        return "the request's address is too long";
    case 416:
        return "the requested range is not in the file";
    default:
        return "error " + std::to_string(status);
    }
}

} // namespace

TrainerServer::TrainerServer(ServerOptions options) : m_Options(std::move(options))
{
    // The folder and the certificate come before the database, so a throw from either leaves the
    // database unopened. The stores are built on *m_Database and the collector on *m_Hits; the
    // members are declared in that same order, so they are destroyed in reverse and the database
    // outlives its users.
    m_Web = std::make_unique<WebFolder>(m_Options.webFolder);
    InspectCertificate(m_Options.certificate);
    m_Database = Database::Open(m_Options.database);
    m_Results = std::make_unique<ResultsStore>(*m_Database);
    m_Hits = std::make_unique<HitStore>(*m_Database);
    m_Collector = std::make_unique<Collector>(*m_Hits, [this](const std::string& line) { Log(line); });

    const std::string certificate = m_Options.certificate.certificate;
    const std::string key = m_Options.certificate.key;
    // The setup callback runs inside the SSLServer constructor, so capturing the two local paths
    // by reference is enough. If it returns false the server object still exists but is not valid,
    // which the test after it turns into an exception.
    m_Http = std::make_unique<httplib::SSLServer>(
        [&](SSL_CTX& context)
        {
            SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
            // An encrypted key would ask for its pass phrase on the terminal; it is refused instead.
            SSL_CTX_set_default_passwd_cb(&context, [](char*, int, int, void*) { return -1; });
            // The order matters: the last call compares the private key with the certificate
            // loaded before it, so a key belonging to another certificate fails here and not at
            // the first handshake.
            return SSL_CTX_use_certificate_chain_file(&context, certificate.c_str()) == 1 &&
                   SSL_CTX_use_PrivateKey_file(&context, key.c_str(), SSL_FILETYPE_PEM) == 1 &&
                   SSL_CTX_check_private_key(&context) == 1;
        });
    if (!m_Http->is_valid())
    {
        throw std::runtime_error("cannot use the certificate \"" + certificate + "\" with the key \"" + key +
                                 "\"");
    }

    // A pool without workers would accept connections and never serve them, so 0 is raised to 1.
    // The library owns and deletes the queue that the factory returns.
    const std::size_t threads = m_Options.threads == 0 ? 1 : m_Options.threads;
    m_Http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    m_Http->set_read_timeout(m_Options.readTimeout);
    m_Http->set_write_timeout(m_Options.writeTimeout);
    // The library takes whole seconds here: 10000 ms gives 10, while 500 ms would give 0 and is
    // raised to 1.
    m_Http->set_keep_alive_timeout(std::max<time_t>(1, m_Options.readTimeout.count() / 1000));
    // A phone sends its analytics hits and fetches the lesson's files over one connection rather
    // than a new TLS handshake every few requests.
    m_Http->set_keep_alive_max_count(100);
    m_Http->set_payload_max_length(m_Options.maxBodyBytes);
    // "no-cache" lets a browser keep a copy but makes it ask again before using it, so phones pick
    // up a changed web build; "nosniff" holds browsers to the media type sent.
    m_Http->set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-cache"}});
    m_Http->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& request, httplib::Response& response)
        {
            // Also called after a route's own 4xx answer, which keeps its text.
            const bool answered = !response.body.empty() || response.content_provider_;
            // A streamed answer has an empty body but a content provider, so both are looked at
            // before the library's own refusal gets a text.
            if (!answered)
            {
                SetText(response, response.status, StatusText(response.status, m_Options.maxBodyBytes));
            }
            // Refused hits go to the collector's count and skip the general log line below.
            if (request.path == "/collect")
            {
                // The collector's own refusals are counted already.
                if (!answered)
                {
                    // Reached when the library refused the request before a handler wrote an
                    // answer, for instance a body over the limit with 413.
                    m_Collector->CountRefused(request, StatusText(response.status, m_Options.maxBodyBytes));
                }
                return httplib::Server::HandlerResponse::Handled;
            }
            // The path comes from the client and can be very long, so the log line takes at most
            // 200 characters of it.
            Log("refused " + request.method + " " + request.path.substr(0, 200) + " from " +
                request.remote_addr + ": " + std::to_string(response.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_Http->set_exception_handler(
        [this](const httplib::Request& request, httplib::Response& response, std::exception_ptr error)
        {
            std::string reason = "unknown error";
            try
            {
                // An exception_ptr cannot be inspected directly; throwing it again is the way to
                // reach its message. Something thrown that is not a std::exception keeps "unknown
                // error".
                std::rethrow_exception(error);
            }
            catch (const std::exception& e)
            {
                reason = e.what();
            }
            catch (...)
            {
            }
            Log("error in " + request.method + " " + request.path.substr(0, 200) + ": " + reason);
            SetText(response, 500, "internal error: " + reason);
        });
    AddRoutes();
}

TrainerServer::~TrainerServer()
{
    // Destroying a std::thread that is still joinable ends the program, so the loop is stopped and
    // joined first. On a server that was never started this does nothing.
    Stop();
}

httplib::Server& TrainerServer::Routes()
{
    return *m_Http;
}

void TrainerServer::AddRoutes()
{
    m_Collector->AddRoutes(*m_Http);

    m_Http->Post(
        "/api/results",
        [this](const httplib::Request& request, httplib::Response& response)
        {
            // Checked before the body is looked at, so a form post or plain text gets 415 and not
            // a parse error.
            if (!IsJson(request.get_header_value("Content-Type")))
            {
                SetText(response, 415, "unsupported media type: a board is sent as application/json");
                return;
            }
            Json board;
            try
            {
                board = Json::parse(request.body,
                                    [](int depth, Json::parse_event_t, Json&)
                                    {
                                        // The callback runs for each parse event. Throwing
                                        // abandons the document at the first value that is too
                                        // deep; returning false would only drop that value and let
                                        // the parse go on with a board that has a hole.
                                        if (depth > kMaxJsonDepth)
                                        {
                                            throw TooDeep{};
                                        }
                                        return true;
                                    });
            }
            catch (const Json::exception& e) // also numbers beyond the double range
            {
                SetText(response, 400, std::string("malformed JSON: ") + e.what());
                return;
            }
            catch (const TooDeep&)
            {
                SetText(response, 400,
                        "malformed board: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
                return;
            }
            try
            {
                // Has to pass before the board is used: the code below takes "device" as a string
                // and "scores" as an object without testing them again.
                CheckBoard(board);
            }
            catch (const BoardShapeError& e)
            {
                SetText(response, 400,
                        std::string("not a results board as truss-trainer --json prints it: ") + e.what());
                return;
            }
            // A board that names no device is filed under the browser's User-Agent, which is an
            // empty string when the header is absent.
            const std::string device = board.contains("device") ? board["device"].get<std::string>()
                                                                : request.get_header_value("User-Agent");
            // Taken once, so the time in the answer is the very time that was stored.
            const std::string receivedAt = Now();
            std::int64_t id = 0;
            try
            {
                // A std::runtime_error from the store is answered with 503, which tells the phone
                // that sending the same board again later makes sense. Other exceptions go on to
                // the exception handler and become a 500.
                id = m_Results->Add(board, device, receivedAt);
            }
            catch (const std::runtime_error& e)
            {
                Log(std::string("cannot store a board: ") + e.what());
                SetText(response, 503, "the board cannot be stored now; send it again later");
                return;
            }
            const auto& scores = board["scores"];
            // A score that is not a string, such as null, is logged as "-"; calling
            // get<std::string>() on it would throw after the board had already been stored.
            Log("stored board " + std::to_string(id) + " from " + ResultsStore::DeviceName(device) +
                ": location " +
                (scores["location"].is_string() ? scores["location"].get<std::string>() : "-") + ", order " +
                (scores["order"].is_string() ? scores["order"].get<std::string>() : "-"));
            response.status = 201;
            response.set_content(Json{{"id", id}, {"receivedAt", receivedAt}}.dump() + "\n",
                                 "application/json");
        });

    m_Http->Get("/api/results",
                [this](const httplib::Request&, httplib::Response& response)
                {
                    Json list = Json::array();
                    // The stored board is text; parsing it nests it in the answer as an object,
                    // where adding the text itself would give one long quoted string.
                    for (const StoredResult& result : m_Results->List())
                    {
                        list.push_back({{"id", result.id},
                                        {"receivedAt", result.receivedAt},
                                        {"device", result.device},
                                        {"board", Json::parse(result.board)}});
                    }
                    response.set_content(list.dump() + "\n", "application/json");
                });

    m_Http->Get("/trainer",
                [this](const httplib::Request&, httplib::Response& response)
                {
                    // Forbids the page to load or run anything and excepts only inline styles,
                    // which the page's own <style> block needs.
                    response.set_header("Content-Security-Policy",
                                        "default-src 'none'; style-src 'unsafe-inline'");
                    // Both parts are read from the database for each request, so the page's
                    // periodic reload shows lessons and hits that came in since.
                    response.set_content(RenderTrainerPage(m_Results->List(), MakeUsageReport(*m_Hits)),
                                         "text/html; charset=utf-8");
                });
}

void TrainerServer::AddWebRoute()
{
    // The library tries GET routes in the order they were added and this pattern matches every
    // path, so it must be added last. That is why Start adds it and not the constructor: handlers
    // added through Routes() before Start still win.
    m_Http->Get(".*",
                [this](const httplib::Request& request, httplib::Response& response)
                {
                    const WebFolder::Lookup found = m_Web->Find(request.path);
                    switch (found.outcome)
                    {
                    case WebFolder::Outcome::BadPath:
                        SetText(response, 400, "bad path: it leads outside the web folder");
                        return;
                    case WebFolder::Outcome::Outside:
                        SetText(response, 403, "forbidden: the file is outside the web folder");
                        return;
                    case WebFolder::Outcome::NotFound:
                        SetText(response, 404, "not found: " + request.path.substr(0, 200));
                        return;
                    case WebFolder::Outcome::Found:
                        break;
                    }
                    // Shared because the provider below is kept in a std::function, which must be
                    // copyable, and a stream is not. It also keeps the file open after this
                    // handler has returned, while the body is still being sent.
                    auto file = std::make_shared<std::ifstream>(found.file, std::ios::binary);
                    std::error_code ec;
                    const std::uintmax_t size = std::filesystem::file_size(found.file, ec);
                    // The file can disappear or be unreadable between the lookup and the opening;
                    // that is answered like a missing file.
                    if (!*file || ec)
                    {
                        SetText(response, 404, "not found: " + request.path.substr(0, 200));
                        return;
                    }
                    // Streamed in pieces: a large file is never held in memory whole.
                    response.set_content_provider(
                        static_cast<std::size_t>(size), WebFolder::MediaType(found.file),
                        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink)
                        {
                            char buffer[64 * 1024];
                            // A read that reached the end of the file leaves the stream in a
                            // failed state, in which further reads fail, so the state is reset
                            // before seeking.
                            file->clear();
                            // The offset counts from the start of the file, so the same code
                            // serves whole files and range requests.
                            file->seekg(static_cast<std::streamoff>(offset));
                            // The library calls again with a higher offset until the length is
                            // sent: a file of 150000 bytes goes out as 65536, 65536 and 18928.
                            const std::size_t piece = std::min(length, sizeof buffer);
                            file->read(buffer, static_cast<std::streamsize>(piece));
                            const std::streamsize got = file->gcount();
                            // Nothing read means the file became shorter than the size already
                            // announced; returning false ends the transfer, where true would have
                            // the library ask for the same piece again.
                            return got > 0 && sink.write(buffer, static_cast<std::size_t>(got));
                        });
                });
}

void TrainerServer::Start()
{
    // m_Started is never reset, so a stopped server cannot be started again. Assigning to m_Thread
    // while it is still joinable would end the program.
    if (m_Started)
    {
        throw std::logic_error("the server has been started already");
    }
    AddWebRoute();
    // Cleared so that a failure that sets no errno is not reported with the reason of some earlier
    // call.
    errno = 0;
    if (m_Options.port == 0)
    {
        m_Port = m_Http->bind_to_any_port(m_Options.bind);
    }
    else
    {
        m_Port = m_Http->bind_to_port(m_Options.bind, m_Options.port) ? m_Options.port : -1;
    }
    if (m_Port < 0)
    {
        // Saved before the message is put together, since building strings may change errno.
        const int error = errno;
        m_Port = 0;
        throw std::runtime_error("cannot listen on " + m_Options.bind + ":" + std::to_string(m_Options.port) +
                                 (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    }
    // Set only once the address is bound, so RequestStop has no effect on a server whose Start
    // failed.
    m_Started = true;
    m_Thread = std::thread([this] { m_Http->listen_after_bind(); });
    // A stop asked for before the loop runs would be missed.
    while (!m_Http->is_running())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TrainerServer::RequestStop()
{
    if (m_Started)
    {
        m_Http->stop();
    }
}

void TrainerServer::Stop()
{
    // The order is fixed: Wait joins the server thread and would block for as long as nobody asked
    // the loop to stop.
    RequestStop();
    Wait();
}

void TrainerServer::Wait()
{
    // False before Start and after an earlier join, so Wait may be called repeatedly and the
    // destructor may follow an explicit Stop.
    if (m_Thread.joinable())
    {
        m_Thread.join();
    }
}

std::string TrainerServer::Now()
{
    const std::time_t now = std::time(nullptr);
    // Filled by gmtime_r and not std::gmtime, whose result lives in one shared buffer that
    // handlers on other threads could overwrite.
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    // The format gives 20 characters and a terminating zero for a four-digit year, well within the
    // buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

void TrainerServer::Log(const std::string& line) const
{
    // Calling an empty std::function throws, so a server without a log callback skips the line.
    // Handlers call this too, so the callback must cope with running on several threads at once.
    if (m_Options.log)
    {
        m_Options.log(line);
    }
}

} // namespace TrussTrainer::Server
