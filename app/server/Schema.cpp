#include "app/server/Schema.h"

namespace TrussTrainer::Server
{

namespace
{
constexpr SchemaStep kSteps[] = {
    {"results table", R"sql(
        CREATE TABLE results (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            received_at TEXT NOT NULL,    -- UTC, "YYYY-MM-DDTHH:MM:SSZ"
            device TEXT NOT NULL,         -- the sender's User-Agent, bounded and printable
            location_score TEXT,          -- the board's scores, null before a submission
            order_score TEXT,
            board TEXT NOT NULL           -- the board's JSON as received, compact
        );
    )sql"},
};
} // namespace

std::span<const SchemaStep> SchemaSteps()
{
    return kSteps;
}

} // namespace TrussTrainer::Server
