// The server's storage on SQLite and on PostgreSQL alike: boards through the server, values kept
// exactly as bound, transactions all or nothing, tables brought up to date from an older
// database, and servers that open one new database at the same time.

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/server/CollectorFixture.h"
#include "app/server/HitStore.h"
#include "app/server/ResultsStore.h"
#include "app/server/Schema.h"

namespace
{

using CollectorTesting::Backend;
using CollectorTesting::CollectorServer;
using Json = nlohmann::ordered_json;
using TrussTrainer::Server::Database;
using TrussTrainer::Server::SqlRows;

// Every TEST_P on this class runs once for each backend listed in INSTANTIATE_TEST_SUITE_P at the
// end; GetParam tells which one is in use.
class Storage : public CollectorServer
{
};

TEST_P(Storage, BoardsArePostedListedAndKeptAcrossARestart)
{
    Json named = Json::parse(ServerTesting::PrintedBoard());
    // Both kinds of quote would break text pasted into SQL or JSON instead of bound or escaped.
    named["device"] = "Trainee's phone \"3\"";
    ASSERT_EQ(PostBoard(ServerTesting::PrintedBoard())->status, 201);
    ASSERT_EQ(PostBoard(named.dump())->status, 201);
    RestartServer();
    const Json list = ListResults();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], 1);
    EXPECT_EQ(list[0]["device"], "TestPhone/1.0");
    EXPECT_EQ(list[0]["board"], Json::parse(ServerTesting::PrintedBoard()));
    EXPECT_EQ(list[1]["id"], 2);
    EXPECT_EQ(list[1]["device"], "Trainee's phone \"3\"");

    const auto database = OpenDatabase();
    const TrussTrainer::Server::ResultsStore results(*database);
    EXPECT_EQ(results.Count(), 2);
    const auto stored = results.List();
    ASSERT_EQ(stored.size(), 2u);
    const Json& scores = named["scores"];
    // A board's score is text or null, and null must come back as no value, not as empty text.
    EXPECT_EQ(stored[1].locationScore, scores["location"].is_string()
                                           ? std::optional(scores["location"].get<std::string>())
                                           : std::nullopt);
}

TEST_P(Storage, ValuesAreKeptExactlyAndATransactionIsAllOrNothing)
{
    const auto database = OpenDatabase();
    // Holds what a careless layer would act on: a closing quote with a statement behind it, a
    // comment mark, multi-byte UTF-8 and the placeholder forms $1 and ?.
    const std::string text = "Robert'); DROP TABLE results; -- \xc3\xa9\xe2\x9c\x94 $1 ?";
    database->Transaction(
        [&]
        {
            database->Run("INSERT INTO hits (received_at, address, tracking_id, client_id, category, action, "
                          "label, value) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                          {"2026-01-01T00:00:00.000Z", "::1", "", "Android", text, "$2", "", INT64_MIN});
            database->Run(
                "INSERT INTO results (received_at, device, location_score, order_score, board) VALUES "
                "($1, $2, $3, $4, $5)",
                {"2026-01-01T00:00:00Z", "phone", nullptr, "3/7", "{}"});
        });
    const SqlRows rows = database->Read(
        [&]
        { return database->Run("SELECT category, action, label, value FROM hits WHERE value < $1", {0}); });
    ASSERT_EQ(rows.Count(), 1u);
    EXPECT_EQ(rows.Text(0, 0), text);
    EXPECT_EQ(rows.Text(0, 1), "$2");
    EXPECT_EQ(rows.Optional(0, 2), std::optional<std::string>(""));
    // INT64_MIN is the lowest value a 64-bit column holds; a 32-bit one anywhere on the way would
    // lose it.
    EXPECT_EQ(rows.Int(0, 3), std::numeric_limits<std::int64_t>::min());
    const SqlRows scores =
        database->Read([&] { return database->Run("SELECT location_score, order_score FROM results"); });
    EXPECT_EQ(scores.Optional(0, 0), std::nullopt);
    EXPECT_EQ(scores.Text(0, 1), "3/7");
    // 3/7 starts with a digit but is no integer; Int throws instead of returning 3.
    EXPECT_THROW(scores.Int(0, 1), std::runtime_error);

    // A failure inside the transaction leaves nothing of it behind.
    EXPECT_THROW(
        database->Transaction(
            [&]
            {
                // This row is valid by itself. The next one binds a NULL reason, which the table
                // refuses, and the count of 0 below shows that the first was undone with it.
                database->Run("INSERT INTO refused_hits (received_at, address, reason) VALUES ($1, $2, $3)",
                              {"2026-01-01T00:00:00.000Z", "::1", "first"});
                database->Run("INSERT INTO refused_hits (received_at, address, reason) VALUES ($1, $2, $3)",
                              {"2026-01-01T00:00:00.000Z", "::1", nullptr});
            }),
        std::runtime_error);
    EXPECT_EQ(TrussTrainer::Server::HitStore(*database).CountRefused(), 0);
    // The connection goes on after the failure, and statements need the connection's lock.
    EXPECT_EQ(TrussTrainer::Server::HitStore(*database).Count(), 1);
    EXPECT_THROW(database->Run("SELECT 1"), std::logic_error);
}

TEST_P(Storage, AnOlderDatabaseGainsTheNewTablesAndANewerOneIsRefused)
{
    // The schema version equals the number of steps applied, so a current database stands at this
    // count.
    const std::size_t steps = TrussTrainer::Server::SchemaSteps().size();
    {
        const auto database = OpenDatabase();
        EXPECT_EQ(database->GetSchemaVersion(), static_cast<int>(steps));
        // Back to the tables of the first release: the boards only.
        database->Transaction(
            [&]
            {
                database->Run("DROP TABLE refused_hits");
                database->Run("DROP TABLE hits");
                database->Run(GetParam() == Backend::Sqlite ? "PRAGMA user_version=1"
                                                            : "UPDATE truss_schema SET version = 1");
            });
        EXPECT_EQ(database->GetSchemaVersion(), 1);
    }
    m_Server.reset();
    // Starting on a version 1 database has to add the dropped tables again before the hit below
    // can be stored.
    StartServer();
    ASSERT_EQ(PostBoard(ServerTesting::PrintedBoard())->status, 201);
    ASSERT_EQ(PostHit("v=1&tid=&cid=Android&t=event&ec=App&ea=App+Launched&el=App+Launched&ev=1")->status,
              200);
    m_Server.reset();
    {
        const auto database = OpenDatabase();
        EXPECT_EQ(database->GetSchemaVersion(), static_cast<int>(steps));
        EXPECT_EQ(TrussTrainer::Server::HitStore(*database).Count(), 1);
        database->Transaction(
            [&]
            {
                database->Run(GetParam() == Backend::Sqlite ? "PRAGMA user_version=99"
                                                            : "UPDATE truss_schema SET version = 99");
            });
    }
    // EXPECT_THROW would not show the message, so the exception is caught by hand. FAIL returns
    // from the test rather than throwing, so the handler sees what OpenDatabase threw.
    try
    {
        OpenDatabase();
        FAIL() << "a database of a later release was opened";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(
            std::string(e.what()).find("its tables are at version 99, newer than this truss-trainer knows (" +
                                       std::to_string(steps) + ")"),
            std::string::npos)
            << e.what();
    }
}

TEST_P(Storage, ServersOpeningANewDatabaseAtOnceAllGetItsTables)
{
    m_Server.reset();
    // A database without tables: a new SQLite file, a new PostgreSQL schema.
    std::unique_ptr<CollectorTesting::PostgresSchema> fresh;
    std::string location = (m_Data / "fresh.db").string();
    if (GetParam() == Backend::Postgres)
    {
        fresh = std::make_unique<CollectorTesting::PostgresSchema>("fresh");
        location = fresh->Address();
    }
    std::vector<std::thread> servers;
    // One slot for each thread, all made before the first starts: no two threads write the same
    // string and the vector is not moved under them.
    std::vector<std::string> failures(6);
    for (std::size_t i = 0; i < failures.size(); ++i)
    {
        // i is copied because the loop changes it while the threads run.
        servers.emplace_back(
            [&, i]
            {
                try
                {
                    const auto database = Database::Open(location);
                    // Counting reads the hits table, so an open that returned before the tables
                    // were there would throw here.
                    TrussTrainer::Server::HitStore(*database).Count();
                }
                catch (const std::exception& e)
                {
                    // An exception leaving a thread's function would end the whole program, so its
                    // text is kept for the check after the joins.
                    failures[i] = e.what();
                }
            });
    }
    for (std::thread& server : servers)
    {
        server.join();
    }
    for (const std::string& failure : failures)
    {
        EXPECT_EQ(failure, "");
    }
    EXPECT_EQ(Database::Open(location)->GetSchemaVersion(),
              static_cast<int>(TrussTrainer::Server::SchemaSteps().size()));
}

TEST(PostgreSQLStorage, ASessionEndedByTheDatabaseIsOpenedAgainForTheNextTransaction)
{
    const CollectorTesting::PostgresSchema schema("reconnect");
    // The process id makes the session name unique, so the queries below neither count nor end the
    // session of another test program.
    const std::string name = "truss_reconnect_" + std::to_string(::getpid());
    const auto database = Database::Open(schema.Address() + "&application_name=" + name);
    TrussTrainer::Server::HitStore hits(*database);
    hits.AddRefused("2026-01-01T00:00:00.000Z", "::1", "before");

    // As when the database restarts: the server ends the session, the client learns it on use.
    const auto admin = Database::Open(schema.Address());
    // Counts the live sessions under that name. The admin connection does not carry it, so it is
    // not counted and does not end itself.
    const auto sessions = [&]
    {
        return admin->Read(
            [&]
            {
                return admin->Run("SELECT count(*) FROM pg_stat_activity WHERE application_name = $1", {name})
                    .Int(0, 0);
            });
    };
    ASSERT_EQ(sessions(), 1);
    admin->Read(
        [&]
        {
            admin->Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1",
                       {name});
        });
    // pg_terminate_backend just signals the session, which ends a little later; 500 waits of 10 ms
    // allow it about 5 s.
    for (int i = 0; i < 500 && sessions() > 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(sessions(), 0);

    // The first use of the lost connection: it has to be opened again and the statement run
    // without an error reaching the caller.
    hits.AddRefused("2026-01-01T00:00:01.000Z", "::1", "after");
    // Two rows mean that the one from before survived and the new one was written once.
    EXPECT_EQ(hits.CountRefused(), 2);
}

// The reconnect test is a plain TEST and is not repeated for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, Storage, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         CollectorTesting::BackendName);

} // namespace
