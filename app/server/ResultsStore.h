#pragma once
// The results boards that phones post at the end of a lesson, kept in the server's database.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace TrussTrainer::Server
{

class Database;

struct StoredResult
{
    std::int64_t id = 0;
    std::string receivedAt; // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::string device;     // the sender's User-Agent as kept (see ResultsStore::DeviceName)
    std::optional<std::string> locationScore;
    std::optional<std::string> orderScore;
    std::string board; // the board's JSON, compact
};

class ResultsStore
{
public:
    static constexpr std::size_t kMaxDeviceLength = 256;

    explicit ResultsStore(Database& database) : m_Database(database) {}

    // Keeps a board that has passed CheckBoard; returns its id. Throws std::runtime_error when
    // the database refuses it (nothing is kept then).
    std::int64_t Add(const nlohmann::ordered_json& board, const std::string& device,
                     const std::string& receivedAt);
    // Every kept board, oldest first.
    std::vector<StoredResult> List() const;
    std::int64_t Count() const;

    // What is kept of a User-Agent: printable ASCII only (anything else becomes '?'), at most
    // kMaxDeviceLength characters; "unknown device" when there is none.
    static std::string DeviceName(const std::string& userAgent);

private:
    Database& m_Database;
};

} // namespace TrussTrainer::Server
