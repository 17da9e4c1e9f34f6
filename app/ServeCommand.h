#pragma once
// `truss-trainer serve`: the web build for phones over HTTPS on the local network, the results
// boards they post, the lesson's analytics hits, and the trainer's page
// (app/server/TrainerServer.h).

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
class Option;
} // namespace CLI

namespace TrussTrainer
{

struct ServeOptions
{
    int port = 8443;
    std::string bind = "0.0.0.0"; // every interface
    std::string certificate;      // PEM files given on the command line; both or neither
    std::string key;
    std::string dataDir;  // the results database and the self-signed certificate; empty: the user's
    std::string webDir;   // the web build; empty: the folder "web" beside the executable
    std::string database; // a PostgreSQL address; empty: results.db in the data folder
};

// The "serve" subcommand of `app`, with its options.
class ServeCommand
{
public:
    explicit ServeCommand(CLI::App& app);
    bool Parsed() const;
    // Serves until SIGINT or SIGTERM; returns the exit code (1 after one error line on `err`).
    int Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* m_Command = nullptr;
    ServeOptions m_Options;
};

// Adds "--database URL" to `command`: a PostgreSQL address instead of the SQLite file, with
// `purpose` ("Keep results ... in PostgreSQL") as the start of its help.
CLI::Option* AddDatabaseOption(CLI::App& command, std::string& database, const std::string& purpose);

// Serves with `options` until SIGINT or SIGTERM. Prints the addresses to open and a QR code of
// the first on `out`, one line per stored board or refused request while it runs, and returns 0
// after a clean stop; 1 after one error line on `err` when it cannot start.
int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err);

} // namespace TrussTrainer
