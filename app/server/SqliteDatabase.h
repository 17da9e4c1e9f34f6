#pragma once
// The server's database in a SQLite file: one connection in write-ahead-log mode with full
// synchronous commits (an answered request is on disk, and a killed server keeps every committed
// transaction), immediate transactions so that writers queue instead of failing.

#include "app/server/Database.h"

struct sqlite3;

namespace TrussTrainer::Server
{

class SqliteDatabase final : public Database
{
public:
    // Opens (creating when missing, readable by the owner only) and brings the tables up to
    // date. Throws std::runtime_error naming the file and SQLite's reason.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;

    SqlRows Run(std::string_view sql, std::initializer_list<SqlValue> values = {}) override;
    Kind GetKind() const override { return Kind::Sqlite; }

private:
    void Begin() override;
    void Commit() override;
    void RollBack() noexcept override;
    void Execute(const char* sql) override;
    int ReadSchemaVersion() override;
    void WriteSchemaVersion(int version) override;

    void SwitchToWriteAheadLog();
    // Throws std::runtime_error with SQLite's message of the last error, prefixed by `what`.
    [[noreturn]] void Fail(const std::string& what) const;

    sqlite3* m_Connection = nullptr;
};

} // namespace TrussTrainer::Server
