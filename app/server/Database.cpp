/*
 * Holds the parts of the storage layer that both backends share: reading typed values out of text
 * rows, choosing the backend from the location, checking that the calling thread holds the
 * connection, and bringing the tables up to date. The backend supplies the virtual calls that
 * Migrate makes inside one transaction.
 */
#include "app/server/Database.h"

#include <charconv>
#include <stdexcept>

#include "app/server/PostgresDatabase.h"
#include "app/server/Schema.h"
#include "app/server/SqliteDatabase.h"

namespace TrussTrainer::Server
{

// ---- SqlRows -------------------------------------------------------------------------------

const std::optional<std::string>& SqlRows::At(std::size_t row, std::size_t column) const
{
    if (row >= m_Rows.size() || column >= m_Rows[row].size())
    {
        throw std::out_of_range("no column " + std::to_string(column) + " in row " + std::to_string(row) +
                                " of " + std::to_string(m_Rows.size()));
    }
    return m_Rows[row][column];
}

std::optional<std::string> SqlRows::Optional(std::size_t row, std::size_t column) const
{
    return At(row, column);
}

std::string SqlRows::Text(std::size_t row, std::size_t column) const
{
    const std::optional<std::string>& value = At(row, column);
    return value ? *value : std::string();
}

std::int64_t SqlRows::Int(std::size_t row, std::size_t column) const
{
    // The whole text must be the number: "12a" stops early, "" has no digits, and a value beyond
    // 64 bits gives a range error, so all three end in the throw below, as null does.
    const std::optional<std::string>& value = At(row, column);
    std::int64_t number = 0;
    if (value)
    {
        const char* end = value->data() + value->size();
        const auto [stop, error] = std::from_chars(value->data(), end, number);
        if (error == std::errc() && stop == end && !value->empty())
        {
            return number;
        }
    }
    throw std::runtime_error("the database gave " + (value ? "\"" + value->substr(0, 40) + "\"" : "null") +
                             " where a whole number was expected");
}

// ---- Database ------------------------------------------------------------------------------

bool Database::IsPostgresAddress(std::string_view location)
{
    // The match is case-sensitive and needs the full prefix; any other spelling is taken as a file
    // path.
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<Database> Database::Open(const std::string& location)
{
    if (IsPostgresAddress(location))
    {
        return std::make_unique<PostgresDatabase>(location);
    }
    return std::make_unique<SqliteDatabase>(location);
}

Database::~Database() = default;

int Database::GetSchemaVersion()
{
    // Read takes the connection's mutex, which is not recursive, so this must not be called from
    // inside Transaction or Read.
    return Read([&] { return ReadSchemaVersion(); });
}

void Database::CheckHeld() const
{
    // Hold stores the thread's id while it has the mutex and resets it to the default id, which no
    // running thread has. The id is atomic because other threads may compare it meanwhile.
    if (m_Holder.load() != std::this_thread::get_id())
    {
        throw std::logic_error("a statement on the database \"" + m_Name +
                               "\" outside Database::Transaction or Database::Read");
    }
}

void Database::Migrate()
{
    // The stored version is an index into this list, so the order of steps already applied
    // somewhere must not change; new steps go at the end.
    const std::span<const SchemaStep> steps = SchemaSteps();
    Transaction(
        [&]
        {
            // The lock comes before the read: otherwise two servers starting together could see
            // the same version and both apply the same steps.
            LockForMigration();
            const int version = ReadSchemaVersion();
            if (version < 0 || static_cast<std::size_t>(version) > steps.size())
            {
                throw std::runtime_error("cannot open the database \"" + m_Name +
                                         "\": its tables are at version " + std::to_string(version) +
                                         ", newer than this truss-trainer knows (" +
                                         std::to_string(steps.size()) + ")");
            }
            // With version 2 and four steps, the steps at index 2 and 3 run and the version is
            // written as 3, then 4. When the version equals the number of steps, nothing runs.
            for (std::size_t i = static_cast<std::size_t>(version); i < steps.size(); ++i)
            {
                try
                {
                    Execute(GetKind() == Kind::Postgres ? steps[i].postgres : steps[i].sql);
                    WriteSchemaVersion(static_cast<int>(i + 1));
                }
                catch (const std::exception& e)
                {
                    // Leaving the lambda by an exception makes Transaction roll back, which also
                    // undoes the steps this run had already applied.
                    throw std::runtime_error(std::string("cannot add the ") + steps[i].what + ": " +
                                             e.what());
                }
            }
        });
}

} // namespace TrussTrainer::Server
