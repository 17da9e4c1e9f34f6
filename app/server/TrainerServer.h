#pragma once
// The HTTPS server of `truss-trainer serve`: the web build for phones, the results boards they
// post at the end of a lesson, the analytics hits of the lesson (both kept in SQLite or
// PostgreSQL), and the trainer's page.
//
//   GET  /              the web folder's index.html; any other path is a file of the web folder
//   POST /api/results   one board as `truss-trainer --json` prints it (application/json)
//   GET  /api/results   every stored board, oldest first, as JSON
//   POST /collect       one analytics hit (app/server/Collector.h)
//   GET  /trainer       the trainer's page: the finished lessons and the use of the lesson
//
// Bad requests get a 4xx with a one-line plain-text reason and the server goes on. An answered
// POST is committed to the database file before the answer is sent.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/server/Certificate.h"

namespace httplib
{
class Server;
}

namespace TrussTrainer::Server
{

class Collector;
class Database;
class HitStore;
class ResultsStore;
class WebFolder;

struct ServerOptions
{
    std::string bind = "0.0.0.0"; // the address to listen on; "0.0.0.0" for every interface
    int port = 8443;              // 0: any free port (see TrainerServer::GetPort)
    std::filesystem::path webFolder;
    // The SQLite file of the results and hits, or a PostgreSQL address ("postgresql://...").
    std::string database;
    CertificateFiles certificate; // PEM files, checked with InspectCertificate
    // A client that sends nothing for this long is dropped (slow or stalled clients).
    std::chrono::milliseconds readTimeout{10000};
    std::chrono::milliseconds writeTimeout{10000};
    std::size_t maxBodyBytes = 256 * 1024; // larger request bodies get 413
    // Connections served at the same time: a phone's kept-alive connection holds its thread until
    // it closes, so a class of phones (and the lesson's analytics hits) needs more than a few.
    std::size_t threads = 64;
    // One line per stored board and per refused request, without a newline; may be empty.
    std::function<void(const std::string&)> log;
};

class TrainerServer
{
public:
    // Opens the database and the web folder and loads the certificate. Throws std::runtime_error
    // naming what cannot be used.
    explicit TrainerServer(ServerOptions options);
    ~TrainerServer();
    TrainerServer(const TrainerServer&) = delete;
    TrainerServer& operator=(const TrainerServer&) = delete;

    // The HTTP routes, for more handlers (registered before Start). The web folder's files are
    // matched after every other GET route.
    httplib::Server& Routes();
    // The results database, for the tables of more handlers (their steps in Schema.cpp).
    Database& GetDatabase() { return *m_Database; }

    // Binds the address and serves on a thread of its own. Throws std::runtime_error when the
    // address cannot be listened on.
    void Start();
    // The port listened on, after Start.
    int GetPort() const { return m_Port; }
    // Asks the server to stop taking connections; returns at once. Safe from any thread.
    void RequestStop();
    // Blocks until the server has stopped (after RequestStop) and the requests in flight are
    // answered. Only the thread that owns the server calls it.
    void Wait();
    // RequestStop and Wait.
    void Stop();

    // The server's receive time of a board: UTC, "YYYY-MM-DDTHH:MM:SSZ".
    static std::string Now();

private:
    void AddRoutes();
    void AddWebRoute();
    void Log(const std::string& line) const;

    ServerOptions m_Options;
    std::unique_ptr<Database> m_Database;
    std::unique_ptr<ResultsStore> m_Results;
    std::unique_ptr<HitStore> m_Hits;
    std::unique_ptr<Collector> m_Collector;
    std::unique_ptr<WebFolder> m_Web;
    std::unique_ptr<httplib::Server> m_Http;
    std::thread m_Thread;
    int m_Port = 0;
    bool m_Started = false;
};

} // namespace TrussTrainer::Server
