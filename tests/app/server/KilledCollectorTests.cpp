// A real `truss-trainer serve` killed with SIGKILL while clients post hits to it: every hit it
// acknowledged is in the database afterwards, exactly once, on SQLite and on PostgreSQL.

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "app/server/CollectorFixture.h"
#include "app/server/HitStore.h"

namespace
{

using CollectorTesting::Backend;
using CollectorTesting::CollectorServer;
using CollectorTesting::ServeRun;

class KilledCollector : public CollectorServer
{
};

TEST_P(KilledCollector, KeepsEveryHitItAcknowledged)
{
    m_Server.reset();
    const std::filesystem::path data = m_Scratch.path / "killed";
    std::vector<std::string> args = {"--data-dir", data.string(), "--web", m_Web.string()};
    if (m_Postgres)
    {
        args.insert(args.end(), {"--database", m_Postgres->Address()});
    }
    auto serve = std::make_unique<ServeRun>(args, m_Scratch.path);
    const int port = serve->GetPort();
    const std::string certificate = (data / "server-cert.pem").string();

    constexpr int kClients = 4;
    std::mutex mutex;
    std::set<std::string> sent;         // every tracking id that left a client
    std::set<std::string> acknowledged; // those answered 200
    std::atomic<int> answered = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
    {
        clients.emplace_back(
            [&, c]
            {
                httplib::SSLClient client("127.0.0.1", port);
                client.set_ca_cert_path(certificate.c_str());
                client.enable_server_certificate_verification(true);
                client.set_keep_alive(true);
                client.set_url_encode(false);
                client.set_connection_timeout(std::chrono::seconds(2));
                client.set_read_timeout(std::chrono::seconds(5));
                for (int i = 0;; ++i)
                {
                    const std::string id = "client-" + std::to_string(c) + "-hit-" + std::to_string(i);
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        sent.insert(id);
                    }
                    const httplib::Result result =
                        client.Post(("/collect?v=1&tid=" + id +
                                     "&cid=Android&t=event&ec=App&ea=Tick&el=&ev=" + std::to_string(i))
                                        .c_str(),
                                    "v=1", "application/x-www-form-urlencoded");
                    if (!result || result->status != 200)
                    {
                        return; // the server is gone
                    }
                    const std::lock_guard<std::mutex> lock(mutex);
                    acknowledged.insert(id);
                    ++answered;
                }
            });
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answered < 200 && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int status = serve->Signal(SIGKILL); // while the clients go on posting
    for (std::thread& client : clients)
    {
        client.join();
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(acknowledged.size(), 200u);

    const auto database = TrussTrainer::Server::Database::Open(m_Postgres ? m_Postgres->Address()
                                                                          : (data / "results.db").string());
    std::map<std::string, int> stored;
    for (const TrussTrainer::Server::StoredHit& hit : TrussTrainer::Server::HitStore(*database).List())
    {
        ++stored[hit.hit.trackingId];
    }
    for (const std::string& id : acknowledged)
    {
        EXPECT_EQ(stored.count(id), 1u) << id << " was acknowledged but is not stored";
    }
    std::size_t unanswered = 0;
    for (const auto& [id, count] : stored)
    {
        EXPECT_EQ(count, 1) << id;
        EXPECT_EQ(sent.count(id), 1u) << id;
        unanswered += acknowledged.count(id) == 0 ? 1 : 0;
    }
    // Beyond the acknowledged ones, at most the hit each client had in flight.
    EXPECT_LE(unanswered, static_cast<std::size_t>(kClients));

    // The database takes hits again after the kill.
    serve = std::make_unique<ServeRun>(args, m_Scratch.path);
    httplib::SSLClient client("127.0.0.1", serve->GetPort());
    client.set_ca_cert_path(certificate.c_str());
    client.enable_server_certificate_verification(true);
    client.set_url_encode(false);
    const httplib::Result again =
        client.Post("/collect?v=1&tid=after&cid=Android&t=event&ec=App&ea=App+Launched&el=App+Launched&ev=1",
                    "v=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(TrussTrainer::Server::HitStore(*database).Count(),
              static_cast<std::int64_t>(stored.size() + 1));
    const int stopped = serve->Signal(SIGTERM);
    EXPECT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledCollector, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         CollectorTesting::BackendName);

} // namespace
