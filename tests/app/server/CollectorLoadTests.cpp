// The collector under load: 20 client processes post 200 hits a second in all for 30 seconds to
// a real `truss-trainer serve`; every hit is stored exactly once and `truss-trainer report`
// counts what was sent. Runs on its own (ctest -L load).

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "app/server/CollectorFixture.h"
#include "app/server/Database.h"
#include "app/server/HitStore.h"

namespace
{

using CollectorTesting::ServeRun;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 20;
constexpr int kHitsPerClient = 300;                                   // 30 seconds ...
constexpr std::chrono::milliseconds kInterval{1000 * kClients / 200}; // ... at 200 hits a second in all
// A hit that leaves this much after its time means the collector did not keep up (a collector
// at half the rate falls 15 seconds behind).
constexpr std::chrono::milliseconds kMaxLag{5000};

struct PlannedHit
{
    const char* category;
    const char* action;
    std::string label;
    int value;
};

// The lesson's events in turn: a launch, two pages and their times, an idle period, a section
// and a close.
PlannedHit Plan(int i)
{
    switch (i % 8)
    {
    case 0:
        return {"App", "App+Launched", "App+Launched", 1};
    case 1:
        return {"Page", "Page+Loaded", "practice", 1};
    case 2:
        return {"Page", "Time+Spent+On+Page", "practice", i % 97};
    case 3:
        return {"Page", "Page+Loaded", "assessment", 1};
    case 4:
        return {"Page", "Time+Spent+On+Page", "assessment", i % 89};
    case 5:
        return {"App", "Time+App+Was+Active", "Time+App+Was+Active", 1};
    case 6:
        return {"Section", "User+Clicked+Section", "Rafters", 1};
    default:
        return {"App", "App+Closed", "App+Closed", 1};
    }
}

std::string TrackingId(int client, int hit)
{
    return "load-" + std::to_string(client) + "-" + std::to_string(hit);
}

// One client process: its hits at its pace on one kept-alive connection. Writes a line to
// `report` ("ok LAG_MS" or what went wrong) and exits 0 when every hit was answered 200 in time.
[[noreturn]] void RunClient(int client, int port, const std::string& certificate, Clock::time_point start,
                            const std::string& report)
{
    int code = 0;
    std::string line;
    {
        httplib::SSLClient http("127.0.0.1", port);
        http.set_ca_cert_path(certificate.c_str());
        http.enable_server_certificate_verification(true);
        http.set_keep_alive(true);
        http.set_url_encode(false); // the hit's address is escaped already
        http.set_connection_timeout(std::chrono::seconds(5));
        http.set_read_timeout(std::chrono::seconds(10));
        // Spread over the interval, so that the clients do not all send at the same moment.
        const Clock::time_point first = start + kInterval * client / kClients;
        Clock::duration worst{};
        for (int i = 0; i < kHitsPerClient && code == 0; ++i)
        {
            const Clock::time_point due = first + kInterval * i;
            std::this_thread::sleep_until(due);
            worst = std::max(worst, Clock::now() - due);
            const PlannedHit hit = Plan(i);
            const std::string path = "/collect?v=1&tid=" + TrackingId(client, i) +
                                     "&cid=Android&t=event&ec=" + hit.category + "&ea=" + hit.action +
                                     "&el=" + hit.label + "&ev=" + std::to_string(hit.value);
            const httplib::Result result =
                http.Post(path.c_str(), "v=1", "application/x-www-form-urlencoded");
            if (!result || result->status != 200)
            {
                line = "hit " + std::to_string(i) + ": " +
                       (result ? std::to_string(result->status) + " " + result->body
                               : httplib::to_string(result.error()));
                code = 1;
            }
        }
        const auto lag = std::chrono::duration_cast<std::chrono::milliseconds>(worst);
        if (code == 0)
        {
            line = "ok " + std::to_string(lag.count());
            code = lag > kMaxLag ? 2 : 0;
        }
    }
    if (FILE* file = std::fopen(report.c_str(), "w"))
    {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
    std::fflush(nullptr);
    ::_exit(code);
}

TEST(CollectorLoad, TwentyClientsAt200HitsPerSecondForThirtySecondsEveryHitStoredOnce)
{
    const ServerTesting::ScratchFolder scratch("collector-load");
    ServerTesting::WriteFile(scratch.path / "web" / "index.html", "<p>lesson</p>");
    const std::filesystem::path data = scratch.path / "data";
    ServeRun serve({"--data-dir", data.string(), "--web", (scratch.path / "web").string()}, scratch.path);
    const std::string certificate = (data / "server-cert.pem").string();

    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(500);
    std::vector<pid_t> clients;
    for (int c = 0; c < kClients; ++c)
    {
        const std::string report = (scratch.path / ("client-" + std::to_string(c))).string();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            RunClient(c, serve.GetPort(), certificate, start, report);
        }
        clients.push_back(pid);
    }
    int worstLag = 0;
    for (int c = 0; c < kClients; ++c)
    {
        int status = 0;
        ::waitpid(clients[static_cast<std::size_t>(c)], &status, 0);
        const std::string line = ServerTesting::ReadFile(scratch.path / ("client-" + std::to_string(c)));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client " << c << ": " << line;
        if (line.starts_with("ok "))
        {
            worstLag = std::max(worstLag, std::stoi(line.substr(3)));
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "%d hits from %d clients in %.1f s (%.0f a second); the latest hit left %d ms after its time\n",
        kClients * kHitsPerClient, kClients, seconds, kClients * kHitsPerClient / seconds, worstLag);

    // Every hit exactly once.
    const auto database = TrussTrainer::Server::Database::Open((data / "results.db").string());
    std::map<std::string, int> stored;
    for (const TrussTrainer::Server::StoredHit& hit : TrussTrainer::Server::HitStore(*database).List())
    {
        ++stored[hit.hit.trackingId];
    }
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(kClients * kHitsPerClient));
    for (int c = 0; c < kClients; ++c)
    {
        for (int i = 0; i < kHitsPerClient; ++i)
        {
            const auto found = stored.find(TrackingId(c, i));
            EXPECT_TRUE(found != stored.end() && found->second == 1) << TrackingId(c, i);
        }
    }

    // The report counts what was sent.
    std::map<std::string, std::int64_t> sent; // "category|action|label" -> count, and the seconds
    for (int c = 0; c < kClients; ++c)
    {
        for (int i = 0; i < kHitsPerClient; ++i)
        {
            const PlannedHit hit = Plan(i);
            ++sent[std::string(hit.action)];
            if (std::string(hit.action) == "Time+Spent+On+Page")
            {
                sent["seconds " + hit.label] += hit.value;
                ++sent["visits " + hit.label];
            }
            if (std::string(hit.action) == "Page+Loaded")
            {
                ++sent["loads " + hit.label];
            }
        }
    }
    const CollectorTesting::Outcome report =
        CollectorTesting::RunTrainer({"report", "--data-dir", data.string(), "--json"}, scratch.path);
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const nlohmann::json json = nlohmann::json::parse(report.out);
    std::map<std::string, std::int64_t> counted;
    for (const auto& day : json["days"]) // one day, or two around midnight
    {
        counted["App+Launched"] += day["launches"].get<std::int64_t>();
        counted["App+Closed"] += day["closes"].get<std::int64_t>();
        counted["Time+App+Was+Active"] += day["idlePeriods"].get<std::int64_t>();
        for (const auto& page : day["pages"])
        {
            const std::string name = page["page"];
            counted["Page+Loaded"] += page["loads"].get<std::int64_t>();
            counted["Time+Spent+On+Page"] += page["visits"].get<std::int64_t>();
            counted["loads " + name] += page["loads"].get<std::int64_t>();
            counted["visits " + name] += page["visits"].get<std::int64_t>();
            counted["seconds " + name] += page["seconds"].get<std::int64_t>();
        }
        for (const auto& event : json["days"][0]["events"])
        {
            EXPECT_EQ(event["action"], "User Clicked Section");
        }
        for (const auto& event : day["events"])
        {
            counted["User+Clicked+Section"] += event["count"].get<std::int64_t>();
        }
    }
    EXPECT_EQ(counted, sent);
    EXPECT_EQ(json["hits"], kClients * kHitsPerClient);
    EXPECT_EQ(json["refused"], 0);

    const int stopped = serve.Signal(SIGTERM);
    EXPECT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0);
}

} // namespace
