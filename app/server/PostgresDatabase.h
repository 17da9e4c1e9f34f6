#pragma once
// The server's database in PostgreSQL, through libpq: one connection (re-established before a
// transaction when it was lost), text in UTF-8, values sent apart from the SQL. For an
// organisation whose sites keep their results and hits in one shared database.

#include "app/server/Database.h"

struct pg_conn;

namespace TrussTrainer::Server
{

class PostgresDatabase final : public Database
{
public:
    // `address` is libpq's connection address ("postgresql://user@host:port/database?..."); a
    // password comes from it, from PGPASSWORD or from the password file. Connects (giving up
    // after 10 seconds unless the address sets connect_timeout) and brings the tables up to date.
    // Throws std::runtime_error naming the database (never the password) and the reason.
    explicit PostgresDatabase(const std::string& address);
    ~PostgresDatabase() override;

    SqlRows Run(std::string_view sql, std::initializer_list<SqlValue> values = {}) override;
    Kind GetKind() const override { return Kind::Postgres; }

    // "PostgreSQL database DB on HOST:PORT as USER" from the parts of `address` (no password);
    // throws std::runtime_error when libpq cannot read the address.
    static std::string Describe(const std::string& address);

private:
    void Begin() override;
    void Commit() override;
    void RollBack() noexcept override;
    void Execute(const char* sql) override;
    void LockForMigration() override;
    int ReadSchemaVersion() override;
    void WriteSchemaVersion(int version) override;

    [[noreturn]] void Fail(const std::string& what, const char* reason) const;

    pg_conn* m_Connection = nullptr;
};

} // namespace TrussTrainer::Server
