/*
 * Runs the server's SQL on one libpq connection. The constructor connects and brings the tables up
 * to date; after that, Run sends statements with their values and copies the answer into SqlRows,
 * so nothing returned depends on libpq's memory. Begin, Commit and RollBack frame the
 * transactions, and Begin is also where a lost connection is renewed. Failures become
 * std::runtime_error with the database's name and the first line of libpq's reason.
 */
#include "app/server/PostgresDatabase.h"

#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace TrussTrainer::Server
{

namespace
{

// Frees a result on every way out of a scope, including the exceptions thrown by Fail.
struct ClearResult
{
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// libpq's messages end with a newline and may add lines of detail; the first line says it.
std::string FirstLine(const char* message)
{
    std::string text = message ? message : "";
    // Without a newline, find gives npos and the whole text stays. A null, empty or newline-led
    // message ends up empty and gets the substitute text.
    text = text.substr(0, text.find('\n'));
    return text.empty() ? "no reason given" : text;
}

// The lock that keeps two servers from creating the tables at the same time (any fixed number
// that other programs on the database are unlikely to use).
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7143315260414587)";

} // namespace

// Only parses the address, without connecting. The constructor calls it to name the base class, so
// an unreadable address throws before a connection is tried. The password option is passed over
// and never reaches the text.
std::string PostgresDatabase::Describe(const std::string& address)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
    if (!options)
    {
        // Copied before the next line frees libpq's message.
        const std::string reason = FirstLine(error);
        PQfreemem(error);
        throw std::runtime_error("the PostgreSQL address cannot be read: " + reason);
    }
    std::string host, port, database, user;
    // The array ends with an entry whose keyword is null; options that the address leaves out have
    // a null value.
    for (PQconninfoOption* option = options; option->keyword; ++option)
    {
        const std::string keyword = option->keyword;
        const std::string value = option->val ? option->val : "";
        // A host name wins over hostaddr, which counts only while no host has been found.
        if (keyword == "host" || (keyword == "hostaddr" && host.empty()))
        {
            host = value;
        }
        else if (keyword == "port")
        {
            port = value;
        }
        else if (keyword == "dbname")
        {
            database = value;
        }
        else if (keyword == "user")
        {
            user = value;
        }
    }
    PQconninfoFree(options);
    // Host db, port 5433, database lessons and user app give "PostgreSQL database lessons on
    // db:5433 as app"; an address with none of them gives "PostgreSQL database (the user's) on the
    // local socket".
    return "PostgreSQL database " + (database.empty() ? std::string("(the user's)") : database) + " on " +
           (host.empty() ? std::string("the local socket") : host) + (port.empty() ? "" : ":" + port) +
           (user.empty() ? "" : " as " + user);
}

PostgresDatabase::PostgresDatabase(const std::string& address) : Database(Describe(address))
{
    // Defaults before the address, which overrides them; the encoding after it.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                                    nullptr};
    const char* const values[] = {"10", "truss-trainer", address.c_str(), "UTF8", nullptr};
    // The 1 tells libpq to expand the dbname value as a whole connection string. Keywords and
    // values pair up by position and end at the null, so both arrays must change together.
    m_Connection = PQconnectdbParams(keywords, values, 1);
    if (!m_Connection)
    {
        throw std::runtime_error("cannot open the " + GetName() + ": out of memory");
    }
    // A failed attempt still returns a connection object, which holds the reason and has to be
    // finished after the reason is copied.
    if (PQstatus(m_Connection) != CONNECTION_OK)
    {
        const std::string reason = FirstLine(PQerrorMessage(m_Connection));
        PQfinish(m_Connection);
        throw std::runtime_error("cannot open the " + GetName() + ": " + reason);
    }
    // The server's notices ("already exists, skipping") are not for the user.
    PQsetNoticeProcessor(
        m_Connection, [](void*, const char*) {}, nullptr);
    // The destructor does not run when a constructor throws, so the connection is closed here.
    // Migrate comes after the base class is built, when virtual calls reach this class's
    // overrides.
    try
    {
        Migrate();
    }
    catch (...)
    {
        PQfinish(m_Connection);
        throw;
    }
}

PostgresDatabase::~PostgresDatabase()
{
    PQfinish(m_Connection);
}

SqlRows PostgresDatabase::Run(std::string_view sql, std::initializer_list<SqlValue> values)
{
    CheckHeld();
    // Values go as text; the server reads each as the type its place in the statement needs.
    std::vector<std::string> texts;
    texts.reserve(values.size());
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    for (const SqlValue& value : values)
    {
        if (const auto* text = std::get_if<std::string_view>(&value))
        {
            texts.emplace_back(*text);
        }
        else if (const auto* number = std::get_if<std::int64_t>(&value))
        {
            texts.push_back(std::to_string(*number));
        }
        else
        {
            // An empty entry for a null keeps texts in step with values, since the next loop uses
            // the same index for both.
            texts.emplace_back();
        }
    }
    // The pointers are taken in a second pass, once texts has stopped growing: moving a short
    // string would leave an earlier c_str() dangling.
    std::size_t i = 0;
    for (const SqlValue& value : values)
    {
        const bool isNull = std::holds_alternative<std::nullptr_t>(value);
        // A null pointer is SQL NULL, while a pointer to an empty text is an empty string.
        pointers.push_back(isNull ? nullptr : texts[i].c_str());
        lengths.push_back(static_cast<int>(texts[i].size()));
        ++i;
    }
    // A string_view need not end with a zero, which libpq expects of the command.
    const std::string command(sql);
    const Result result(PQexecParams(m_Connection, command.c_str(), static_cast<int>(values.size()), nullptr,
                                     pointers.data(), lengths.data(), nullptr, 0));
    // Without a result there is no status to ask for; the reason is then in the connection, which
    // is why the error below has two sources.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    // TUPLES_OK also covers a query that finds no rows; COMMAND_OK is for statements that return
    // none, for which the loops below add nothing.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    {
        Fail("cannot run a statement",
             result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_Connection));
    }
    SqlRows rows;
    const int count = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    for (int r = 0; r < count; ++r)
    {
        SqlRows::Row row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
        {
            // PQgetvalue gives an empty string for NULL as well, so NULL has to be asked for
            // first.
            if (PQgetisnull(result.get(), r, c))
            {
                row.emplace_back();
            }
            else
            {
                row.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                             static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
            }
        }
        rows.Add(std::move(row));
    }
    return rows;
}

void PostgresDatabase::Begin()
{
    // A connection lost since the last transaction (the database restarted, or ended the session)
    // is made again; libpq notices the loss only when it is used, so a failed BEGIN is tried once
    // more on a new connection. Nothing of the transaction has been sent then.
    for (int attempt = 0;; ++attempt)
    {
        if (PQstatus(m_Connection) != CONNECTION_OK)
        {
            // Reconnects within the same object and with the same settings, so m_Connection stays
            // valid.
            PQreset(m_Connection);
            if (PQstatus(m_Connection) != CONNECTION_OK)
            {
                Fail("cannot reconnect", PQerrorMessage(m_Connection));
            }
        }
        const Result result(PQexec(m_Connection, "BEGIN"));
        if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        {
            return;
        }
        // Typical path after a restart: the status still looks good, BEGIN fails and marks the
        // connection bad, and the second pass resets it and tries again. When BEGIN fails on a
        // good connection, or for the second time, a new connection is not tried.
        if (attempt > 0 || PQstatus(m_Connection) == CONNECTION_OK)
        {
            Fail("cannot begin a transaction",
                 result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_Connection));
        }
    }
}

void PostgresDatabase::Commit()
{
    const Result result(PQexec(m_Connection, "COMMIT"));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
    {
        Fail("cannot commit", result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_Connection));
    }
    // A transaction that failed inside answers COMMIT with ROLLBACK.
    if (std::string(PQcmdStatus(result.get())) != "COMMIT")
    {
        // Thrown so that the caller does not take rows that were dropped for stored ones.
        throw std::runtime_error(GetName() + ": the transaction was rolled back");
    }
}

void PostgresDatabase::RollBack() noexcept
{
    // The outcome is ignored because nothing may be thrown here; on a lost connection the server
    // drops the open transaction itself. PQclear accepts null.
    PQclear(PQexec(m_Connection, "ROLLBACK"));
}

// PQexec takes several statements in one text, which PQexecParams in Run does not. Schema steps
// that create more than one table or index need this.
void PostgresDatabase::Execute(const char* sql)
{
    const Result result(PQexec(m_Connection, sql));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    {
        Fail("cannot run a statement",
             result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_Connection));
    }
}

void PostgresDatabase::LockForMigration()
{
    // The lock lasts until the transaction ends, so this must run inside one. It comes first
    // because two sessions can collide even on CREATE TABLE IF NOT EXISTS.
    Execute(kMigrationLock);
    Execute("CREATE TABLE IF NOT EXISTS truss_schema (version INTEGER NOT NULL)");
    if (Run("SELECT count(*) FROM truss_schema").Int(0, 0) == 0)
    {
        // WriteSchemaVersion only updates, so a row has to exist; 0 means that no step has been
        // applied.
        Execute("INSERT INTO truss_schema (version) VALUES (0)");
    }
}

int PostgresDatabase::ReadSchemaVersion()
{
    const SqlRows version = Run("SELECT max(version) FROM truss_schema");
    return static_cast<int>(version.Int(0, 0));
}

void PostgresDatabase::WriteSchemaVersion(int version)
{
    Run("UPDATE truss_schema SET version = $1", {std::int64_t{version}});
}

void PostgresDatabase::Fail(const std::string& what, const char* reason) const
{
    // The reason may point into a result that the caller still holds; it is copied into the
    // exception before unwinding frees that result.
    throw std::runtime_error(GetName() + ": " + what + ": " + FirstLine(reason));
}

} // namespace TrussTrainer::Server
