#include "app/server/ResultsStore.h"

#include <nlohmann/json.hpp>

#include "app/server/Database.h"

namespace TrussTrainer::Server
{

std::int64_t ResultsStore::Add(const nlohmann::ordered_json& board, const std::string& device,
                               const std::string& receivedAt)
{
    const std::string text = board.dump();
    const auto& scores = board.at("scores");
    return m_Database.Transaction(
        [&]
        {
            Statement insert(m_Database,
                             "INSERT INTO results (received_at, device, location_score, order_score, "
                             "board) VALUES (?1, ?2, ?3, ?4, ?5)");
            insert.Bind(1, receivedAt).Bind(2, DeviceName(device)).Bind(5, text);
            int column = 3;
            for (const char* name : {"location", "order"})
            {
                const auto& score = scores.at(name);
                if (score.is_string())
                {
                    insert.Bind(column, score.get_ref<const std::string&>());
                }
                else
                {
                    insert.BindNull(column);
                }
                ++column;
            }
            insert.Step();
            return m_Database.LastInsertId();
        });
}

std::vector<StoredResult> ResultsStore::List() const
{
    return m_Database.Read(
        [&]
        {
            std::vector<StoredResult> results;
            Statement select(m_Database, "SELECT id, received_at, device, location_score, order_score, board "
                                         "FROM results ORDER BY id");
            while (select.Step())
            {
                StoredResult r;
                r.id = select.ColumnInt(0);
                r.receivedAt = select.ColumnText(1);
                r.device = select.ColumnText(2);
                r.locationScore = select.ColumnOptionalText(3);
                r.orderScore = select.ColumnOptionalText(4);
                r.board = select.ColumnText(5);
                results.push_back(std::move(r));
            }
            return results;
        });
}

std::int64_t ResultsStore::Count() const
{
    return m_Database.Read(
        [&]
        {
            Statement count(m_Database, "SELECT count(*) FROM results");
            count.Step();
            return count.ColumnInt(0);
        });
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
