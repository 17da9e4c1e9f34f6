/*
 * Runs the server's SQL on one SQLite connection. The constructor creates the file if needed, sets
 * up locking and durability, and only then brings the tables up to date. Run prepares, binds and
 * steps a single statement with values, while Execute takes plain SQL that may hold several
 * statements. Failures of SQLite become std::runtime_error; a mismatch between a statement and its
 * values is a std::logic_error.
 */
#include "app/server/SqliteDatabase.h"

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace TrussTrainer::Server
{

namespace
{

// How long a statement waits for another connection's lock.
constexpr int kBusyTimeoutMs = 5000;

// Finalizes the statement on every way out, exceptions included; sqlite3_close refuses to close a
// connection that still has one.
struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

} // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) : Database(path)
{
    // Results name devices and people's scores: a new database is the owner's alone. SQLite
    // gives its journal files the database file's permissions.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A failure is not reported here, since opening the same path below gives the reason. The mode
    // applies only to a file created now; an existing one keeps its permissions and content.
    if (fd >= 0)
    {
        ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &m_Connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
    {
        // SQLite normally provides a connection even when opening fails, to carry the message, and
        // it must still be closed. The message is copied before that.
        const std::string reason = m_Connection ? sqlite3_errmsg(m_Connection) : "out of memory";
        sqlite3_close(m_Connection);
        throw std::runtime_error("cannot open the database \"" + path + "\": " + reason);
    }
    try
    {
        sqlite3_extended_result_codes(m_Connection, 1);
        // Set before the first statement that can meet another connection's lock.
        sqlite3_busy_timeout(m_Connection, kBusyTimeoutMs);
        SwitchToWriteAheadLog();
        // Syncs the log at each commit, so a hit or result reported as stored survives a power
        // cut. This and the next setting belong to the connection and cannot be changed inside a
        // transaction, so they precede Migrate.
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

void SqliteDatabase::SwitchToWriteAheadLog()
{
    // Another connection that opens the new file at the same moment can hold the lock that the
    // switch needs; SQLite then answers "busy" at once instead of waiting, so the wait is here.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;)
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_Connection, "PRAGMA journal_mode=WAL", -1, &raw, nullptr) != SQLITE_OK)
        {
            Fail("cannot prepare a statement");
        }
        const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
        const int status = sqlite3_step(raw);
        if (status == SQLITE_ROW)
        {
            const unsigned char* mode = sqlite3_column_text(raw, 0);
            if (mode && std::string(reinterpret_cast<const char*>(mode)) == "wal")
            {
                return;
            }
            throw std::runtime_error("cannot open the database \"" + GetName() +
                                     "\": it cannot be put in write-ahead-log mode");
        }
        // Extended codes are on, and their low byte is the basic code: 261 & 0xff is 5,
        // SQLITE_BUSY.
        if ((status & 0xff) != SQLITE_BUSY && (status & 0xff) != SQLITE_LOCKED)
        {
            Fail("cannot run a statement");
        }
        // Checked after an attempt, so at least one is made; with pauses of 10 ms, about 500 fit
        // into the 5000 ms.
        if (std::chrono::steady_clock::now() >= end)
        {
            Fail("cannot put it in write-ahead-log mode");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SqliteDatabase::~SqliteDatabase()
{
    // The last connection to close checkpoints the log into the database file.
    sqlite3_close(m_Connection);
}

SqlRows SqliteDatabase::Run(std::string_view sql, std::initializer_list<SqlValue> values)
{
    CheckHeld();
    sqlite3_stmt* raw = nullptr;
    // The length is passed because the view need not end with a zero. Only the first statement in
    // the text is compiled.
    if (sqlite3_prepare_v2(m_Connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK)
    {
        Fail("cannot prepare a statement");
    }
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
    // A name used twice counts once, so this compares distinct parameters with values. Without it,
    // a parameter that was given no value would be NULL.
    if (static_cast<std::size_t>(sqlite3_bind_parameter_count(raw)) != values.size())
    {
        throw std::logic_error("a statement on \"" + GetName() + "\" takes " +
                               std::to_string(sqlite3_bind_parameter_count(raw)) + " values, given " +
                               std::to_string(values.size()));
    }
    int position = 0;
    for (const SqlValue& value : values)
    {
        ++position;
        // "$1" is a named parameter to SQLite: found by its name, so the SQL may use it in any order.
        const std::string name = "$" + std::to_string(position);
        const int index = sqlite3_bind_parameter_index(raw, name.c_str());
        if (index == 0)
        {
            throw std::logic_error("a statement on \"" + GetName() + "\" has no " + name);
        }
        int status = SQLITE_OK;
        if (const auto* text = std::get_if<std::string_view>(&value))
        {
            // SQLITE_TRANSIENT makes SQLite copy the text during the call.
            status =
                sqlite3_bind_text(raw, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        }
        else if (const auto* number = std::get_if<std::int64_t>(&value))
        {
            status = sqlite3_bind_int64(raw, index, *number);
        }
        else
        {
            status = sqlite3_bind_null(raw, index);
        }
        if (status != SQLITE_OK)
        {
            Fail("cannot bind a value");
        }
    }
    SqlRows rows;
    const int columns = sqlite3_column_count(raw);
    for (;;)
    {
        const int status = sqlite3_step(raw);
        // Stepping goes on until DONE, which completes the statement; one that yields no rows gets
        // here on the first step and returns empty rows.
        if (status == SQLITE_DONE)
        {
            return rows;
        }
        if (status != SQLITE_ROW)
        {
            Fail("cannot run a statement");
        }
        SqlRows::Row row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
        {
            // The type is asked before the text is read, because reading may convert the value.
            if (sqlite3_column_type(raw, c) == SQLITE_NULL)
            {
                row.emplace_back();
                continue;
            }
            // Text first, then size: this call turns a number into text, and the size is then that
            // of the text, 2 for the number 42.
            const unsigned char* text = sqlite3_column_text(raw, c);
            const int size = sqlite3_column_bytes(raw, c);
            row.emplace_back(
                text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                     : std::string());
        }
        rows.Add(std::move(row));
    }
}

void SqliteDatabase::Begin()
{
    // Takes the write lock at the start, where the busy timeout applies. A plain BEGIN that reads
    // first and writes later can be refused at once when another connection has written in
    // between.
    Execute("BEGIN IMMEDIATE");
}

void SqliteDatabase::Commit()
{
    Execute("COMMIT");
}

void SqliteDatabase::RollBack() noexcept
{
    // The outcome is ignored: after some errors SQLite has already rolled back, and this then
    // fails without effect.
    sqlite3_exec(m_Connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteDatabase::Execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_Connection, sql, nullptr, nullptr, &message) != SQLITE_OK)
    {
        // Copied before the message, which SQLite allocated, is freed.
        const std::string reason = message ? message : sqlite3_errmsg(m_Connection);
        sqlite3_free(message);
        throw std::runtime_error("database \"" + GetName() + "\": " + reason);
    }
}

int SqliteDatabase::ReadSchemaVersion()
{
    // Kept in the file's header and 0 in a new database, so no table is needed for it.
    const SqlRows version = Run("PRAGMA user_version");
    return static_cast<int>(version.Int(0, 0));
}

void SqliteDatabase::WriteSchemaVersion(int version)
{
    // The version is our own number, not outside input; PRAGMA takes no bound values.
    Execute(("PRAGMA user_version=" + std::to_string(version)).c_str());
}

void SqliteDatabase::Fail(const std::string& what) const
{
    // sqlite3_errmsg describes the latest call on the connection, so Fail has to come directly
    // after the call that failed.
    throw std::runtime_error("database \"" + GetName() + "\": " + what + ": " + sqlite3_errmsg(m_Connection));
}

} // namespace TrussTrainer::Server
