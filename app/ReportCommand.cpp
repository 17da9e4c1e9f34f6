/*
 * Adds the `report` subcommand and prints usage figures from the stored analytics hits. The
 * constructor ties the command-line options to the fields, Parsed() tells the caller whether the
 * subcommand was chosen, and Run() hands the options to Report(), which finds the database, builds
 * the report and writes it as text or JSON.
 */
#include "app/ReportCommand.h"

#include <filesystem>
#include <ostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/ServeCommand.h"
#include "app/server/Database.h"
#include "app/server/HitStore.h"
#include "app/server/UsageReport.h"
#include "platform/io/Files.h"
#include "platform/reflect/JsonText.h"

namespace TrussTrainer
{

// CLI11 keeps references to the fields of m_Options and fills them while parsing, so this object
// must stay where it is until then.
ReportCommand::ReportCommand(CLI::App& app)
{
    m_Command = app.add_subcommand(
        "report",
        "Print launches, closes, time per page, idle periods and events per day from the analytics hits");
    m_Command->add_option(
        "--data-dir", m_Options.dataDir,
        "Folder of the database of `serve` (default: " + Platform::Files::GetPersistentDataPath() + ")");
    m_Command->add_flag("--json", m_Options.json, "Print the report as JSON");
    AddDatabaseOption(*m_Command, m_Options.database, "Read the analytics hits from PostgreSQL");
}

bool ReportCommand::Parsed() const
{
    return m_Command->parsed();
}

int ReportCommand::Run(std::ostream& out, std::ostream& err) const
{
    return Report(m_Options, out, err);
}

int Report(const ReportOptions& options, std::ostream& out, std::ostream& err)
{
    try
    {
        // A given database address wins; the data folder is then not looked at.
        std::string location = options.database;
        if (location.empty())
        {
            const std::filesystem::path data = std::filesystem::path(
                options.dataDir.empty() ? Platform::Files::GetPersistentDataPath() : options.dataDir);
            const std::filesystem::path file = data / "results.db";
            // With an error code, a missing or unreadable path counts as no file instead of
            // throwing.
            std::error_code ec;
            // The report reads; it makes no database where `serve` has never run.
            if (!std::filesystem::is_regular_file(file, ec))
            {
                err << "truss-trainer: report: there is no database in \"" << data.string()
                    << "\" (results.db); `truss-trainer serve` makes it there, or name the folder with "
                       "--data-dir\n";
                return 1;
            }
            location = file.string();
        }
        const std::unique_ptr<Server::Database> database = Server::Database::Open(location);
        // The store works on the open database, which is declared first and so outlives it.
        const Server::HitStore hits(*database);
        const Server::UsageReport report = Server::MakeUsageReport(hits);
        if (options.json)
        {
            out << Platform::WriteJsonText(Server::UsageJson(report), 2) << "\n";
        }
        else
        {
            out << Server::FormatUsageText(report);
        }
        return 0;
    }
    catch (const std::exception& e)
    {
        // Failures to open or read end up here as one line and exit code 1.
        err << "truss-trainer: report: " << e.what() << "\n";
        return 1;
    }
}

} // namespace TrussTrainer
