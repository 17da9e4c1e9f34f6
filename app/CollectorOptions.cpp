/*
 * Redirects the analytics sender for the length of one run. AddCollectorOptions fills a
 * CollectorOptions during parsing; a CollectorRun built from it afterwards sets the override and
 * listens to the log, and its destructor undoes both.
 */
#include "app/CollectorOptions.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "framework/analytics/GoogleAnalytics.h"
#include "platform/core/Log.h"
#include "platform/event/EventHook.h"
#include "platform/net/HttpClient.h"

namespace TrussTrainer
{

void AddCollectorOptions(CLI::App& command, CollectorOptions& options)
{
    // An empty address skips the address check because it is a valid choice. The callback sets
    // `given`, which tells `--collector ""` (send nothing) from an absent option.
    CLI::Option* collector =
        command
            .add_option(
                "--collector", options.address,
                "Analytics collector for this run, e.g. https://localhost:8443/collect (\"\": send none)")
            ->check(CLI::Validator(
                [](std::string& url)
                { return url.empty() ? std::string() : Platform::detail::CheckHttpAddress(url); },
                "URL"))
            ->each([&options](const std::string&) { options.given = true; });
    command
        .add_option("--collector-ca", options.certificate,
                    "Certificate (PEM) to trust for --collector, e.g. the server-cert.pem of `serve`")
        ->check(CLI::ExistingFile)
        ->needs(collector);
}

CollectorRun::CollectorRun(const CollectorOptions& options, std::ostream& err) : m_Err(err)
{
    // Without the option m_Active stays false, so the destructor leaves the sender and the log
    // alone.
    if (!options.given)
    {
        return;
    }
    using Corvane::GoogleAnalytics::GoogleAnalytics;
    GoogleAnalytics::SetCollectorOverride(options.address, options.certificate);
    Platform::Log::OnLine().AddListener<&CollectorRun::OnLogLine>(this);
    m_Active = true;
}

CollectorRun::~CollectorRun()
{
    if (m_Active)
    {
        // The log holds `this`, so the listener must go before the object does.
        Platform::Log::OnLine().RemoveListener<&CollectorRun::OnLogLine>(this);
        Corvane::GoogleAnalytics::GoogleAnalytics::ClearCollectorOverride();
    }
}

void CollectorRun::OnLogLine(const Platform::LogLine& line)
{
    if (line.level != Platform::LogLevel::Info && line.text.starts_with("<GoogleAnalytics> "))
    {
        m_Err << "truss-trainer: " << line.text << "\n" << std::flush;
    }
}

} // namespace TrussTrainer
