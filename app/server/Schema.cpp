/*
 * Defines the tables as an ordered list of steps, each written once for SQLite and once for
 * PostgreSQL, and hands the list out as a view. The stores send the same SQL to either database,
 * so both texts of a step must give the same table and column names.
 */
#include "app/server/Schema.h"

namespace TrussTrainer::Server
{

namespace
{
// A step's place is its version: with these two, a database at version 1 lacks only the hits
// tables, and one at 2 lacks nothing. Inserting or reordering entries would shift that count. The
// types differ where the databases do: INTEGER holds 64 bits in SQLite but 32 in PostgreSQL, hence
// BIGINT for the hit's value and BIGSERIAL for the ids.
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
    )sql",
     R"sql(
        CREATE TABLE results (
            id BIGSERIAL PRIMARY KEY,
            received_at TEXT NOT NULL,
            device TEXT NOT NULL,
            location_score TEXT,
            order_score TEXT,
            board TEXT NOT NULL
        );
    )sql"},
    {"analytics hits tables", R"sql(
        CREATE TABLE hits (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            received_at TEXT NOT NULL,    -- UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ"
            address TEXT NOT NULL,        -- the sender's IP address
            tracking_id TEXT NOT NULL,    -- the hit's fields, decoded: tid, cid, ec, ea, el, ev
            client_id TEXT NOT NULL,
            category TEXT NOT NULL,
            action TEXT NOT NULL,
            label TEXT NOT NULL,
            value INTEGER NOT NULL
        );
        CREATE INDEX hits_by_time ON hits (received_at);
        -- Requests to the collector that were not a hit: counted, their fields not kept.
        CREATE TABLE refused_hits (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            received_at TEXT NOT NULL,
            address TEXT NOT NULL,
            reason TEXT NOT NULL          -- the server's own words, as answered
        );
    )sql",
     R"sql(
        CREATE TABLE hits (
            id BIGSERIAL PRIMARY KEY,
            received_at TEXT NOT NULL,
            address TEXT NOT NULL,
            tracking_id TEXT NOT NULL,
            client_id TEXT NOT NULL,
            category TEXT NOT NULL,
            action TEXT NOT NULL,
            label TEXT NOT NULL,
            value BIGINT NOT NULL
        );
        CREATE INDEX hits_by_time ON hits (received_at);
        CREATE TABLE refused_hits (
            id BIGSERIAL PRIMARY KEY,
            received_at TEXT NOT NULL,
            address TEXT NOT NULL,
            reason TEXT NOT NULL
        );
    )sql"},
};
} // namespace

std::span<const SchemaStep> SchemaSteps()
{
    // The span takes its length from the array, so a new entry needs no other change here, and the
    // array lasts as long as the program, so callers may keep the view.
    return kSteps;
}

} // namespace TrussTrainer::Server
