// `truss-trainer report` and the trainer's page from a known set of hits, on SQLite and on
// PostgreSQL: launches, closes, time per page, idle periods and other events per day, and the
// refused requests.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/server/CollectorFixture.h"
#include "app/server/HitStore.h"
#include "app/server/UsageReport.h"

namespace
{

using CollectorTesting::Backend;
using CollectorTesting::CollectorServer;
using CollectorTesting::RunTrainer;
using Json = nlohmann::ordered_json;
using TrussTrainer::Server::HitStore;

class Report : public CollectorServer
{
protected:
    // The hits of one day of two trainees, and two requests that are not hits.
    void PostKnownHits()
    {
        const std::vector<std::string> hits = {
            "ec=App&ea=App+Launched&el=App+Launched&ev=1",
            "ec=App&ea=App+Launched&el=App+Launched&ev=1",
            "ec=App&ea=App+Launched&el=App+Launched&ev=1",
            "ec=App&ea=App+Closed&el=App+Closed&ev=1",
            "ec=App&ea=App+Closed&el=App+Closed&ev=1",
            "ec=App&ea=Time+App+Was+Active&el=Time+App+Was+Active&ev=1",
            "ec=Page&ea=Page+Loaded&el=practice&ev=1",
            "ec=Page&ea=Page+Loaded&el=practice&ev=1",
            "ec=Page&ea=Page+Loaded&el=assessment&ev=1",
            "ec=Page&ea=Time+Spent+On+Page&el=practice&ev=12",
            "ec=Page&ea=Time+Spent+On+Page&el=practice&ev=14",
            "ec=Page&ea=Time+Spent+On+Page&el=assessment&ev=30",
            "ec=Section&ea=User+Clicked+Section&el=Rafters&ev=1",
            "ec=Section&ea=User+Clicked+Section&el=Rafters&ev=1",
            "ec=Section&ea=User+Clicked+Section&el=%3cb%3ebold%3c%2fb%3e&ev=1",
            "ec=App&ea=Score&el=Location&ev=5",
            "ec=App&ea=Score&el=Location&ev=7",
            "ec=Video&ea=User+Played+Video&el=%1b%5b31mred&ev=1",
        };
        for (const std::string& fields : hits)
        {
            const std::string query = "v=1&tid=UA-1&cid=Android&t=event&" + fields;
            const httplib::Result result = PostHit(query);
            ASSERT_TRUE(result) << query;
            ASSERT_EQ(result->status, 200) << query << ": " << result->body;
        }
        ASSERT_EQ(PostHit("v=1&t=event")->status, 400);
        ASSERT_EQ(PostHit("v=1&tid=UA-1&cid=Android&t=event&ec=App&ea=Go&el=&ev=x")->status, 400);
        m_Day = HitStore::Now().substr(0, 10);
    }

    // `truss-trainer report` on this test's database.
    std::vector<std::string> ReportArguments() const
    {
        std::vector<std::string> args = {"report"};
        const std::vector<std::string> storage = StorageArguments();
        args.insert(args.end(), storage.begin(), storage.end());
        return args;
    }

    std::string m_Day;
};

TEST_P(Report, CountsAKnownSetOfHitsAsTextAsJsonAndOnTheTrainersPage)
{
    PostKnownHits();

    std::vector<std::string> args = ReportArguments();
    const CollectorTesting::Outcome text = RunTrainer(args, m_Scratch.path);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    // Names are shown without their control characters (the escape byte as "?").
    EXPECT_EQ(text.out, "Analytics hits: 18 stored, 2 refused. Days are UTC.\n"
                        "\n" +
                            m_Day +
                            ": 18 hits, 2 refused\n"
                            "  Launches      3\n"
                            "  Closes        2\n"
                            "  Idle periods  1\n"
                            "\n"
                            "  Page        Loads  Visits  Seconds\n"
                            "  assessment      1       1       30\n"
                            "  practice        2       2       26\n"
                            "\n"
                            "  Category  Action                Label        Count  Total\n"
                            "  App       Score                 Location         2     12\n"
                            "  Section   User Clicked Section  <b>bold</b>      1      1\n"
                            "  Section   User Clicked Section  Rafters          2      2\n"
                            "  Video     User Played Video     ?[31mred         1      1\n");

    args.push_back("--json");
    const CollectorTesting::Outcome json = RunTrainer(args, m_Scratch.path);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json expected = {
        {"hits", 18},
        {"refused", 2},
        {"days",
         {{{"day", m_Day},
           {"hits", 18},
           {"refused", 2},
           {"launches", 3},
           {"closes", 2},
           {"idlePeriods", 1},
           {"pages",
            {{{"page", "assessment"}, {"loads", 1}, {"visits", 1}, {"seconds", 30}},
             {{"page", "practice"}, {"loads", 2}, {"visits", 2}, {"seconds", 26}}}},
           {"events",
            {{{"category", "App"}, {"action", "Score"}, {"label", "Location"}, {"count", 2}, {"total", 12}},
             {{"category", "Section"},
              {"action", "User Clicked Section"},
              {"label", "<b>bold</b>"},
              {"count", 1},
              {"total", 1}},
             {{"category", "Section"},
              {"action", "User Clicked Section"},
              {"label", "Rafters"},
              {"count", 2},
              {"total", 2}},
             {{"category", "Video"},
              {"action", "User Played Video"},
              {"label", "\x1b[31mred"},
              {"count", 1},
              {"total", 1}}}}}}}};
    EXPECT_EQ(Json::parse(json.out), expected) << json.out;

    const httplib::Result page = Client()->Get("/trainer");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string& html = page->body;
    EXPECT_NE(html.find("<h1>Use of the lesson</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("<h2>" + m_Day +
                        "</h2>\n<p>18 hits &#xB7; Launches: <b>3</b> &#xB7; Closes: <b>2</b> "
                        "&#xB7; Idle periods: <b>1</b> &#xB7; Refused: 2</p>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<tr><td>practice</td><td>2</td><td>2</td><td>26</td></tr>"), std::string::npos);
    EXPECT_NE(html.find("<td>&lt;b&gt;bold&lt;/b&gt;</td>"), std::string::npos);
    EXPECT_EQ(html.find("<b>bold</b>"), std::string::npos);
}

TEST_P(Report, WithoutHitsSaysSoAndWithoutADatabaseIsOneErrorLine)
{
    std::vector<std::string> args = ReportArguments();
    const CollectorTesting::Outcome empty = RunTrainer(args, m_Scratch.path);
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "No analytics hits have been collected yet.\n");
    args.push_back("--json");
    const CollectorTesting::Outcome emptyJson = RunTrainer(args, m_Scratch.path);
    EXPECT_EQ(Json::parse(emptyJson.out), Json::parse(R"({"hits": 0, "refused": 0, "days": []})"));

    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::string nowhere = (m_Scratch.path / "nowhere").string();
    const std::vector<Case> cases = {
        {{"report", "--data-dir", nowhere},
         1,
         "truss-trainer: report: there is no database in \"" + nowhere + "\" (results.db)"},
        {{"report", "--database", "mysql://localhost/truss"}, 105, "--database takes a PostgreSQL address"},
        // Nothing listens on port 1; the message names the database, never a password.
        {{"report", "--database", "postgresql://trainer:secret-word@127.0.0.1:1/truss"},
         1,
         "truss-trainer: report: cannot open the PostgreSQL database truss on 127.0.0.1:1 as trainer: "},
    };
    for (const Case& c : cases)
    {
        const CollectorTesting::Outcome run = RunTrainer(c.args, m_Scratch.path);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("secret-word"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(UsageReport, SumsStopAtTheEndsOfThe64BitRange)
{
    using TrussTrainer::Server::HitTally;
    const std::vector<HitTally> tallies = {
        {"2026-01-02", "App", "Score", "high", INT64_MAX, 2},
        {"2026-01-02", "App", "Score", "low", INT64_MIN, 1},
        {"2026-01-02", "App", "Score", "low", -1, 1},
        {"2026-01-01", "Page", "Time Spent On Page", "practice", 4611686018427387904, 3},
    };
    const TrussTrainer::Server::UsageReport report = TrussTrainer::Server::MakeUsageReport(tallies, {});
    ASSERT_EQ(report.days.size(), 2u);
    EXPECT_EQ(report.days[0].day, "2026-01-01");
    ASSERT_EQ(report.days[0].pages.size(), 1u);
    EXPECT_EQ(report.days[0].pages[0].seconds, INT64_MAX);
    ASSERT_EQ(report.days[1].events.size(), 2u);
    EXPECT_EQ(report.days[1].events[0].total, INT64_MAX);
    EXPECT_EQ(report.days[1].events[0].count, 2);
    EXPECT_EQ(report.days[1].events[1].total, INT64_MIN);
    EXPECT_EQ(report.hits, 7);
}

INSTANTIATE_TEST_SUITE_P(Backends, Report, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         CollectorTesting::BackendName);

} // namespace
