// The whole path of the lesson's analytics: a headless run of the shipped lesson sends its
// hits to a real `truss-trainer serve` on loopback (trusting the server's self-signed
// certificate), and `truss-trainer report` shows the launch, the pages and the close, on SQLite
// and on PostgreSQL.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/server/CollectorFixture.h"

namespace
{

using CollectorTesting::Backend;
using CollectorTesting::CollectorServer;
using CollectorTesting::RunTrainer;
using CollectorTesting::ServeRun;
using PlainJson = nlohmann::json;

class LessonToCollector : public CollectorServer
{
};

TEST_P(LessonToCollector, TheShippedLessonsLaunchPagesSectionsAndCloseReachServeAndTheReport)
{
    m_Server.reset();
    const std::filesystem::path data = m_Scratch.path / "served";
    std::vector<std::string> storage = {"--data-dir", data.string()};
    if (m_Postgres)
    {
        storage = {"--database", m_Postgres->Address()};
    }
    std::vector<std::string> serveArgs = {"--data-dir", data.string(), "--web", m_Web.string()};
    if (m_Postgres)
    {
        serveArgs.insert(serveArgs.end(), {"--database", m_Postgres->Address()});
    }
    ServeRun serve(serveArgs, m_Scratch.path);

    const std::string collector = "https://localhost:" + std::to_string(serve.GetPort()) + "/collect";
    const CollectorTesting::Outcome run =
        RunTrainer({"--data-dir", (m_Scratch.path / "trainee").string(), "--json", "--collector", collector,
                    "--collector-ca", (data / "server-cert.pem").string()},
                   m_Scratch.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ServerTesting::PrintedBoard()) << "the board is the same with a collector";

    std::vector<std::string> reportArgs = {"report", "--json"};
    reportArgs.insert(reportArgs.end(), storage.begin(), storage.end());
    const CollectorTesting::Outcome report = RunTrainer(reportArgs, m_Scratch.path);
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const PlainJson shown = PlainJson::parse(report.out);
    ASSERT_EQ(shown["refused"], 0) << report.out;
    ASSERT_EQ(shown["days"].size(), 1u) << report.out;
    const PlainJson& day = shown["days"][0];
    EXPECT_EQ(day["launches"], 1) << report.out;
    EXPECT_EQ(day["closes"], 1) << report.out;
    std::vector<std::string> pages;
    for (const PlainJson& page : day["pages"])
    {
        pages.push_back(page["page"].get<std::string>());
        EXPECT_EQ(page["loads"], 1) << page;
        EXPECT_EQ(page["visits"], 1) << page;
        EXPECT_GE(page["seconds"].get<double>(), 0.0) << page;
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"Assessment", "Practice", "Results"})) << report.out;
    std::vector<std::string> sections;
    for (const PlainJson& event : day["events"])
    {
        if (event["category"] == "Section")
        {
            sections.push_back(event["label"].get<std::string>());
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"Assessment", "Practice"})) << report.out;
    // Every hit of the run: launch, close, three pages loaded and timed, two sections.
    EXPECT_EQ(shown["hits"], 10) << report.out;
}

INSTANTIATE_TEST_SUITE_P(Backends, LessonToCollector, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         CollectorTesting::BackendName);

} // namespace
