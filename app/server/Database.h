#pragma once
// The server's storage: one connection to a SQLite file (the default) or to a PostgreSQL
// database, behind one interface. Statements take bound values only ($1, $2, ... in the SQL,
// never text written into it), every change runs in a transaction that is committed before the
// caller answers, and the tables are created and brought up to date from the list in Schema.cpp.
//
// The stores above it (ResultsStore, HitStore) write their SQL once, in the part of SQL both
// databases speak alike; only the tables' definitions differ per database.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace TrussTrainer::Server
{

// A value bound to a statement: null, an integer or a text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

// The rows a statement gave, every column as text (or null).
class SqlRows
{
public:
    using Row = std::vector<std::optional<std::string>>;

    std::size_t Count() const { return m_Rows.size(); }
    bool Empty() const { return m_Rows.empty(); }
    void Add(Row row) { m_Rows.push_back(std::move(row)); }

    std::optional<std::string> Optional(std::size_t row, std::size_t column) const;
    // The text of a column; a null reads as "".
    std::string Text(std::size_t row, std::size_t column) const;
    // A column of integers; throws std::runtime_error when it holds something else.
    std::int64_t Int(std::size_t row, std::size_t column) const;

private:
    const std::optional<std::string>& At(std::size_t row, std::size_t column) const;

    std::vector<Row> m_Rows;
};

class Database
{
public:
    enum class Kind
    {
        Sqlite,
        Postgres,
    };

    // "postgresql://..." or "postgres://..." opens a PostgreSQL database (libpq's connection
    // address; a password comes from it or from libpq's environment and password file); anything
    // else is the path of a SQLite file, created when missing. Throws std::runtime_error naming
    // the database (never its password) and the reason.
    static std::unique_ptr<Database> Open(const std::string& location);
    static bool IsPostgresAddress(std::string_view location);

    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs `work` in one transaction under the connection's lock: committed when it returns,
    // rolled back when it throws (the exception goes on).
    template <class F>
    auto Transaction(F&& work) -> decltype(work())
    {
        const Hold hold(*this);
        Begin();
        try
        {
            if constexpr (std::is_void_v<decltype(work())>)
            {
                work();
                Commit();
            }
            else
            {
                auto result = work();
                Commit();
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
        const Hold hold(*this);
        return work();
    }

    // Runs one statement with `values` bound to $1, $2, ... in order. Only inside Transaction or
    // Read (std::logic_error otherwise). Throws std::runtime_error with the database's reason.
    virtual SqlRows Run(std::string_view sql, std::initializer_list<SqlValue> values = {}) = 0;

    // The version the tables are at (the number of schema steps applied).
    int GetSchemaVersion();
    virtual Kind GetKind() const = 0;
    // The database for messages: the SQLite file's path, or PostgreSQL's host, port, database and
    // user (no password).
    const std::string& GetName() const { return m_Name; }

protected:
    explicit Database(std::string name) : m_Name(std::move(name)) {}

    // Creates the tables or adds what they lack; the backend's constructor calls it last.
    void Migrate();
    // Throws std::logic_error unless this thread holds the connection's lock.
    void CheckHeld() const;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void RollBack() noexcept = 0;
    // Runs fixed SQL that takes no values (one or more statements).
    virtual void Execute(const char* sql) = 0;
    // Inside the migration's transaction, before the version is read: whatever keeps two servers
    // that start at once from both creating the tables.
    virtual void LockForMigration() {}
    virtual int ReadSchemaVersion() = 0;
    virtual void WriteSchemaVersion(int version) = 0;

private:
    struct Hold
    {
        explicit Hold(Database& database) : lock(database.m_Mutex), owner(database.m_Holder)
        {
            owner.store(std::this_thread::get_id());
        }
        ~Hold() { owner.store(std::thread::id()); }
        std::lock_guard<std::mutex> lock;
        std::atomic<std::thread::id>& owner;
    };

    std::string m_Name;
    std::mutex m_Mutex;
    std::atomic<std::thread::id> m_Holder;
};

} // namespace TrussTrainer::Server
