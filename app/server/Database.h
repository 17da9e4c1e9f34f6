#pragma once
// The server's SQLite database: one connection in write-ahead-log mode with full synchronous
// commits (an answered request is on disk), prepared statements with bound values only, and
// every change in a transaction. The tables are created from the list in Schema.cpp.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace TrussTrainer::Server
{

class Database;

// One prepared statement; values are bound by position (1-based), never written into the SQL.
class Statement
{
public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t value);
    Statement& BindNull(int index);
    // Runs to the next row: true while there is one, false when done. Throws on an error.
    bool Step();
    // Columns of the current row (0-based).
    std::int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    std::optional<std::string> ColumnOptionalText(int column) const;

private:
    Database& m_Database;
    sqlite3_stmt* m_Statement = nullptr;
};

class Database
{
public:
    // Opens (creating when missing, readable by the owner only) and brings the tables up to
    // date. Throws std::runtime_error naming the file and SQLite's reason.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs `work` in one immediate transaction under the connection's lock: committed when it
    // returns, rolled back when it throws (the exception goes on).
    template <class F>
    auto Transaction(F&& work) -> decltype(work())
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Execute("BEGIN IMMEDIATE");
        try
        {
            if constexpr (std::is_void_v<decltype(work())>)
            {
                work();
                Execute("COMMIT");
            }
            else
            {
                auto result = work();
                Execute("COMMIT");
                return result;
            }
        }
        catch (...)
        {
            RollBack();
            throw;
        }
    }

    // Runs `work` under the connection's lock, for reads (one statement reads a consistent state).
    template <class F>
    auto Read(F&& work) -> decltype(work())
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return work();
    }

    std::int64_t LastInsertId() const;
    // The version the tables are at (the number of schema steps applied).
    int GetSchemaVersion();
    const std::string& GetPath() const { return m_Path; }

    // Throws std::runtime_error with SQLite's message of the last error, prefixed by `what`.
    [[noreturn]] void Fail(const std::string& what) const;

private:
    friend class Statement;
    // Runs fixed SQL that takes no values.
    void Execute(const char* sql);
    void RollBack() noexcept;
    void Migrate();

    std::string m_Path;
    sqlite3* m_Connection = nullptr;
    std::mutex m_Mutex;
};

} // namespace TrussTrainer::Server
