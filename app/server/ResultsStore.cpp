/*
 * Stores each board whole, as JSON text, with its two scores copied into columns of their own, and
 * lists the rows in id order. Add prepares the texts first and then inserts them in one
 * transaction; the sender's User-Agent passes through DeviceName on the way.
 */
#include "app/server/ResultsStore.h"

#include <nlohmann/json.hpp>

#include "app/server/Database.h"

namespace TrussTrainer::Server
{

std::int64_t ResultsStore::Add(const nlohmann::ordered_json& board, const std::string& device,
                               const std::string& receivedAt)
{
    // Named locals, because the values given to Run are views of text and must outlive the call.
    const std::string text = board.dump();
    const std::string deviceName = DeviceName(device);
    const auto& scores = board.at("scores");
    // A score that is not a string, such as null before a submission, is stored as NULL. The view
    // points into the board, and a missing name makes at() throw, which abandons the insert.
    const auto score = [&](const char* name) -> SqlValue
    {
        const auto& value = scores.at(name);
        return value.is_string() ? SqlValue(std::string_view(value.get_ref<const std::string&>())) : nullptr;
    };
    return m_Database.Transaction(
        [&]
        {
            return m_Database
                .Run("INSERT INTO results (received_at, device, location_score, order_score, board) "
                     "VALUES ($1, $2, $3, $4, $5) RETURNING id",
                     {receivedAt, deviceName, score("location"), score("order"), text})
                .Int(0, 0);
        });
}

std::vector<StoredResult> ResultsStore::List() const
{
    const SqlRows rows = m_Database.Read(
        [&]
        {
            return m_Database.Run("SELECT id, received_at, device, location_score, order_score, board "
                                  "FROM results ORDER BY id");
        });
    std::vector<StoredResult> results;
    results.reserve(rows.Count());
    for (std::size_t i = 0; i < rows.Count(); ++i)
    {
        StoredResult r;
        r.id = rows.Int(i, 0);
        r.receivedAt = rows.Text(i, 1);
        r.device = rows.Text(i, 2);
        r.locationScore = rows.Optional(i, 3);
        r.orderScore = rows.Optional(i, 4);
        r.board = rows.Text(i, 5);
        results.push_back(std::move(r));
    }
    return results;
}

std::int64_t ResultsStore::Count() const
{
    return m_Database.Read([&] { return m_Database.Run("SELECT count(*) FROM results").Int(0, 0); });
}

std::string ResultsStore::DeviceName(const std::string& userAgent)
{
    std::string name;
    for (const char c : userAgent)
    {
        if (name.size() == kMaxDeviceLength)
        {
            break;
        }
        name += c >= 0x20 && c < 0x7f ? c : '?';
    }
    return name.empty() ? "unknown device" : name;
}

} // namespace TrussTrainer::Server
