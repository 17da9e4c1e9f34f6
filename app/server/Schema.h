#pragma once
// The tables of the server's database, as a list of steps applied in order. A database keeps the
// number of steps it has had (SQLite's user_version, PostgreSQL's table truss_schema); opening it
// applies the ones it lacks.

#include <span>

namespace TrussTrainer::Server
{

struct SchemaStep
{
    const char* what;     // for messages: "results table"
    const char* sql;      // SQLite: one or more statements, no values
    const char* postgres; // the same tables in PostgreSQL
};

// Every step so far, oldest first. New tables and columns are new steps at the end; a step
// that was released is never changed.
std::span<const SchemaStep> SchemaSteps();

} // namespace TrussTrainer::Server
