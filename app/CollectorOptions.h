#pragma once
// The analytics collector of one run: `--collector URL` and `--collector-ca FILE` replace the
// address and certificate file the content authors for the analytics sender. While a run with
// them goes on, the sender's failure lines are shown on standard error (a run without them
// sends to the authored collector quietly).

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}

namespace Platform
{
struct LogLine;
}

namespace TrussTrainer
{

struct CollectorOptions
{
    std::string address;     // empty with `given`: send nothing
    std::string certificate; // PEM file to trust for the collector; empty: the system's
    bool given = false;      // --collector or --collector-ca was on the command line
};

// Adds --collector and --collector-ca to `command`.
void AddCollectorOptions(CLI::App& command, CollectorOptions& options);

// Applies the options for as long as it exists.
class CollectorRun
{
public:
    CollectorRun(const CollectorOptions& options, std::ostream& err);
    ~CollectorRun();
    CollectorRun(const CollectorRun&) = delete;
    CollectorRun& operator=(const CollectorRun&) = delete;

private:
    void OnLogLine(const Platform::LogLine& line);

    std::ostream& m_Err;
    bool m_Active = false;
};

} // namespace TrussTrainer
