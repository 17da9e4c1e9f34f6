#pragma once
// What the collector's tests share: the two databases a server can keep its tables in (SQLite,
// and PostgreSQL from the cluster the ctest fixture starts, a schema of its own per test), the
// in-process server on either, and a real `truss-trainer serve` process to kill.

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/server/Database.h"
#include "app/server/ServerFixture.h"

namespace CollectorTesting
{

enum class Backend
{
    Sqlite,
    Postgres,
};

// "SQLite" or "PostgreSQL", the last part of a test's name.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
void PrintTo(Backend backend, std::ostream* out);

// A schema of its own in the test cluster, dropped with this. The cluster's address and password
// are in the folder the ctest fixture writes (scripts/postgres-test.sh); the password is put
// into PGPASSWORD for this process and the programs it starts.
class PostgresSchema
{
public:
    explicit PostgresSchema(const std::string& name);
    ~PostgresSchema();
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;

    // The cluster's address with the schema as the search path.
    const std::string& Address() const { return m_Address; }

private:
    std::string m_Base;
    std::string m_Schema;
    std::string m_Address;
};

// The server of ServerFixture on the backend of the test's parameter.
class CollectorServer : public ServerTesting::ServerFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // POSTs to "/collect?" + query, exactly as given (no escaping by the client).
    httplib::Result PostHit(const std::string& query, const std::string& body = "v=1",
                            const std::string& contentType = "application/x-www-form-urlencoded") const;
    // The server's database, opened a second time (SQLite file or PostgreSQL schema).
    std::unique_ptr<TrussTrainer::Server::Database> OpenDatabase() const;
    // --data-dir or --database for `truss-trainer report` and `serve`, for this backend.
    std::vector<std::string> StorageArguments() const;

    std::unique_ptr<PostgresSchema> m_Postgres;
};

struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `truss-trainer ARGS` to its end.
Outcome RunTrainer(const std::vector<std::string>& args, const std::filesystem::path& scratch);

// A `truss-trainer serve` process on 127.0.0.1 and a free port, its output in files.
class ServeRun
{
public:
    ServeRun(const std::vector<std::string>& args, const std::filesystem::path& scratch);
    ~ServeRun();
    ServeRun(const ServeRun&) = delete;
    ServeRun& operator=(const ServeRun&) = delete;

    int GetPort() const { return m_Port; }
    // Sends `signal` and waits; returns the wait status.
    int Signal(int signal);
    std::string Output() const;

private:
    int m_Pid = -1;
    int m_Port = 0;
    std::filesystem::path m_Out;
};

} // namespace CollectorTesting
