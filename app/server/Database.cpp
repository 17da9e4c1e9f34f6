#include "app/server/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "app/server/Schema.h"

namespace TrussTrainer::Server
{

// ---- Statement -----------------------------------------------------------------------------

Statement::Statement(Database& database, std::string_view sql) : m_Database(database)
{
    if (sqlite3_prepare_v2(database.m_Connection, sql.data(), static_cast<int>(sql.size()), &m_Statement,
                           nullptr) != SQLITE_OK)
    {
        database.Fail("cannot prepare a statement");
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_Statement);
}

Statement& Statement::Bind(int index, std::string_view text)
{
    if (sqlite3_bind_text(m_Statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
    {
        m_Database.Fail("cannot bind a value");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_Statement, index, value) != SQLITE_OK)
    {
        m_Database.Fail("cannot bind a value");
    }
    return *this;
}

Statement& Statement::BindNull(int index)
{
    if (sqlite3_bind_null(m_Statement, index) != SQLITE_OK)
    {
        m_Database.Fail("cannot bind a value");
    }
    return *this;
}

bool Statement::Step()
{
    const int status = sqlite3_step(m_Statement);
    if (status == SQLITE_ROW)
    {
        return true;
    }
    if (status == SQLITE_DONE)
    {
        return false;
    }
    m_Database.Fail("cannot run a statement");
}

std::int64_t Statement::ColumnInt(int column) const
{
    return sqlite3_column_int64(m_Statement, column);
}

std::string Statement::ColumnText(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    const int size = sqlite3_column_bytes(m_Statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::optional<std::string> Statement::ColumnOptionalText(int column) const
{
    if (sqlite3_column_type(m_Statement, column) == SQLITE_NULL)
    {
        return std::nullopt;
    }
    return ColumnText(column);
}

// ---- Database ------------------------------------------------------------------------------

Database::Database(const std::string& path) : m_Path(path)
{
    // Results name devices and people's scores: a new database is the owner's alone. SQLite
    // gives its journal files the database file's permissions.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
    {
        ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &m_Connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
    {
        const std::string reason = m_Connection ? sqlite3_errmsg(m_Connection) : "out of memory";
        sqlite3_close(m_Connection);
        throw std::runtime_error("cannot open the database \"" + path + "\": " + reason);
    }
    try
    {
        sqlite3_extended_result_codes(m_Connection, 1);
        sqlite3_busy_timeout(m_Connection, 5000);
        {
            Statement journal(*this, "PRAGMA journal_mode=WAL");
            if (!journal.Step() || journal.ColumnText(0) != "wal")
            {
                throw std::runtime_error("cannot open the database \"" + path +
                                         "\": it cannot be put in write-ahead-log mode");
            }
        }
        Execute("PRAGMA synchronous=FULL");
        Execute("PRAGMA foreign_keys=ON");
        Migrate();
    }
    catch (...)
    {
        sqlite3_close(m_Connection);
        throw;
    }
}

Database::~Database()
{
    // The last connection to close checkpoints the log into the database file.
    sqlite3_close(m_Connection);
}

std::int64_t Database::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_Connection);
}

int Database::GetSchemaVersion()
{
    return Read(
        [&]
        {
            Statement version(*this, "PRAGMA user_version");
            version.Step();
            return static_cast<int>(version.ColumnInt(0));
        });
}

void Database::Fail(const std::string& what) const
{
    throw std::runtime_error("database \"" + m_Path + "\": " + what + ": " + sqlite3_errmsg(m_Connection));
}

void Database::Execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_Connection, sql, nullptr, nullptr, &message) != SQLITE_OK)
    {
        const std::string reason = message ? message : sqlite3_errmsg(m_Connection);
        sqlite3_free(message);
        throw std::runtime_error("database \"" + m_Path + "\": " + reason);
    }
}

void Database::RollBack() noexcept
{
    sqlite3_exec(m_Connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Migrate()
{
    const std::span<const SchemaStep> steps = SchemaSteps();
    const int version = GetSchemaVersion();
    if (version < 0 || static_cast<std::size_t>(version) > steps.size())
    {
        throw std::runtime_error("cannot open the database \"" + m_Path + "\": its tables are at version " +
                                 std::to_string(version) + ", newer than this truss-trainer knows (" +
                                 std::to_string(steps.size()) + ")");
    }
    for (std::size_t i = static_cast<std::size_t>(version); i < steps.size(); ++i)
    {
        try
        {
            Transaction(
                [&]
                {
                    Execute(steps[i].sql);
                    // The version is our own number, not outside input; PRAGMA takes no bound values.
                    Execute(("PRAGMA user_version=" + std::to_string(i + 1)).c_str());
                });
        }
        catch (const std::exception& e)
        {
            throw std::runtime_error(std::string("cannot add the ") + steps[i].what + ": " + e.what());
        }
    }
}

} // namespace TrussTrainer::Server
