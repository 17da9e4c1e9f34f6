#pragma once
// `truss-trainer report`: what the collected analytics hits say, per day (app/server/UsageReport.h),
// from the database that `truss-trainer serve` keeps them in.

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}

namespace TrussTrainer
{

struct ReportOptions
{
    std::string dataDir;  // the folder of results.db; empty: the user's data folder
    std::string database; // a PostgreSQL address instead of results.db
    bool json = false;
};

// The "report" subcommand of `app`, with its options.
class ReportCommand
{
public:
    explicit ReportCommand(CLI::App& app);
    bool Parsed() const;
    int Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* m_Command = nullptr;
    ReportOptions m_Options;
};

// Prints the report on `out` (text tables, or JSON with `options.json`) and returns 0; 1 after one
// error line on `err` when there is no database or it cannot be read.
int Report(const ReportOptions& options, std::ostream& out, std::ostream& err);

} // namespace TrussTrainer
