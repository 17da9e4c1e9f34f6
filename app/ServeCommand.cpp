/*
 * Adds the `serve` subcommand and runs the HTTPS server until it is told to stop. ServeCommand
 * only collects and checks options; Serve() does the work in a fixed order: block the stop
 * signals, check the folders, settle addresses and certificate, start the server, print how to
 * reach it, then wait for a signal. The server's threads share the output stream with this thread,
 * so log lines and the banner go through one mutex. AddDatabaseOption() is kept apart from the
 * class so that another subcommand can offer the same option.
 */
#include "app/ServeCommand.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <unistd.h>

#include "app/server/Addresses.h"
#include "app/server/Certificate.h"
#include "app/server/Database.h"
#include "app/server/TrainerServer.h"
#include "platform/io/Files.h"

namespace TrussTrainer
{

namespace
{

// Looks for "web" beside the running program, found through Linux's /proc link: /opt/app/trainer
// gives /opt/app/web. If the link cannot be read, the current folder is used instead.
std::filesystem::path DefaultWebFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path() : exe.parent_path()) / "web";
}

bool ListensEverywhere(const std::string& bind)
{
    return bind == "0.0.0.0" || bind == "::";
}

std::string Url(const std::string& address, int port)
{
    const bool v6 = address.find(':') != std::string::npos;
    return "https://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

} // namespace

// The options write straight into m_Options during parsing, so this object must not move before
// that. The default folders in the help text are looked up when the command is built.
ServeCommand::ServeCommand(CLI::App& app)
{
    m_Command =
        app.add_subcommand("serve", "Serve the web build to phones over HTTPS and collect their results");
    m_Command->add_option("--port", m_Options.port, "Port to listen on (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    m_Command->add_option("--bind", m_Options.bind, "Address to listen on (default: every interface)")
        ->check(CLI::Validator(
            [](const std::string& text)
            {
                // The buffer has the size of an IPv6 address, which also holds the shorter IPv4
                // one. Only the verdict is used: inet_pton gives 1 for a valid address, and a host
                // name is refused. An empty string tells CLI11 that the value is accepted.
                unsigned char address[sizeof(in6_addr)];
                const bool ok = ::inet_pton(AF_INET, text.c_str(), address) == 1 ||
                                ::inet_pton(AF_INET6, text.c_str(), address) == 1;
                return ok ? std::string() : "\"" + text + "\" is not an IPv4 or IPv6 address";
            },
            "ADDRESS"));
    CLI::Option* certificate =
        m_Command
            ->add_option("--cert", m_Options.certificate, "Certificate (PEM) instead of a self-signed one")
            ->check(CLI::ExistingFile);
    CLI::Option* key =
        m_Command->add_option("--key", m_Options.key, "Private key (PEM, unencrypted) of --cert")
            ->check(CLI::ExistingFile);
    // Each option requires the other, so Serve() can test the certificate alone and rely on the
    // key being there too.
    certificate->needs(key);
    key->needs(certificate);
    m_Command->add_option("--data-dir", m_Options.dataDir,
                          "Folder of the results database and the self-signed certificate (default: " +
                              Platform::Files::GetPersistentDataPath() + ")");
    m_Command->add_option("--web", m_Options.webDir,
                          "Folder of the web build (default: " + DefaultWebFolder().string() + ")");
    AddDatabaseOption(*m_Command, m_Options.database, "Keep results and analytics hits in PostgreSQL");
}

// The address is written into the caller's string when parsing happens, so that string must live
// at least until then.
CLI::Option* AddDatabaseOption(CLI::App& command, std::string& database, const std::string& purpose)
{
    return command
        .add_option("--database", database,
                    purpose +
                        " (postgresql://USER@HOST:PORT/DATABASE; the password from PGPASSWORD or ~/.pgpass) "
                        "instead of results.db in the data folder")
        ->check(CLI::Validator(
            [](const std::string& text)
            {
                return Server::Database::IsPostgresAddress(text)
                           ? std::string()
                           : std::string("--database takes a PostgreSQL address (postgresql://...); the "
                                         "SQLite file is results.db in the data folder");
            },
            "URL"));
}

bool ServeCommand::Parsed() const
{
    return m_Command->parsed();
}

int ServeCommand::Run(std::ostream& out, std::ostream& err) const
{
    return Serve(m_Options, out, err);
}

int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    // The signals that stop the server are taken by this thread only (the server's threads
    // inherit the mask), so that a stop is an ordinary call and not work in a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previousMask);
    // Brings back the caller's whole mask on every way out. It stands outside the try block, so
    // the server inside has been destroyed before the signals are let through again.
    struct RestoreMask
    {
        sigset_t mask;
        ~RestoreMask() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previousMask};

    try
    {
        const std::filesystem::path web =
            options.webDir.empty() ? DefaultWebFolder() : std::filesystem::path(options.webDir);
        std::error_code ec;
        if (!std::filesystem::is_directory(web, ec))
        {
            err << "truss-trainer: serve: there is no web build in \"" << web.string()
                << "\"; build it with ./scripts/web.sh, or name its folder with --web DIR\n";
            return 1;
        }
        const std::filesystem::path data = std::filesystem::path(
            options.dataDir.empty() ? Platform::Files::GetPersistentDataPath() : options.dataDir);
        // As the error code is ignored, the next check decides; a folder that already exists
        // passes.
        std::filesystem::create_directories(data, ec);
        if (!std::filesystem::is_directory(data, ec))
        {
            err << "truss-trainer: serve: cannot make the data folder \"" << data.string() << "\"\n";
            return 1;
        }

        const std::vector<std::string> lan = Server::LanAddresses();
        // A wildcard address cannot be opened in a browser, so the machine's network addresses
        // take its place. The same list goes into a self-signed certificate and into the printed
        // links.
        std::vector<std::string> addresses =
            ListensEverywhere(options.bind) ? lan : std::vector{options.bind};

        Server::ServerOptions server;
        server.bind = options.bind;
        server.port = options.port;
        server.webFolder = web;
        server.database = options.database.empty() ? (data / "results.db").string() : options.database;
        // The log function holds references to this mutex and to the output stream. Both exist
        // before the server and outlive it, so its threads can log up to their end.
        std::mutex logMutex;
        server.log = [&](const std::string& line)
        {
            const std::lock_guard<std::mutex> lock(logMutex);
            out << line << std::endl;
        };
        if (options.certificate.empty())
        {
            Server::CertificateNames names;
            // A self-signed certificate has to name the addresses that phones will open, so the
            // list is settled before this point.
            names.ipAddresses = addresses;
            const Server::SelfSignedCertificate made =
                Server::EnsureSelfSignedCertificate(data.string(), names);
            if (made.created)
            {
                out << "Made a self-signed certificate (" << made.reason << "): " << made.files.certificate
                    << "\n";
            }
            server.certificate = made.files;
        }
        else
        {
            server.certificate = {options.certificate, options.key};
        }
        const Server::CertificateInfo info = Server::InspectCertificate(server.certificate);

        Server::TrainerServer trainer(server);
        trainer.Start();

        // Requests may already be logged from the server's threads.
        std::ostringstream banner;
        if (addresses.empty())
        {
            // From here on the list has at least one entry, which the front() calls below depend
            // on.
            addresses.push_back("127.0.0.1");
            banner << "No network address found: phones cannot reach this machine, only its own browser.\n";
        }
        banner << "Serving " << web.string() << " over HTTPS; results and analytics hits are kept in "
               << trainer.GetDatabase().GetName() << "\n";
        banner << "Certificate " << server.certificate.certificate << ", valid until " << info.expires
               << ", SHA-256 " << info.fingerprint << "\n";
        banner << "Open on the phone (on the same network; accept the certificate warning once):\n";
        for (const std::string& address : addresses)
        {
            // The port is asked from the started server, because the option may be 0, meaning any
            // free port.
            banner << "  " << Url(address, trainer.GetPort()) << "\n";
        }
        banner << Server::DrawQrCode(Url(addresses.front(), trainer.GetPort()), ::isatty(STDOUT_FILENO) == 1);
        banner << "Trainer's page: " << Url(addresses.front(), trainer.GetPort()) << "trainer\n";
        banner << "Analytics hits: " << Url(addresses.front(), trainer.GetPort()) << "collect\n";
        banner << "Press Ctrl+C to stop.\n";

        {
            const std::lock_guard<std::mutex> lock(logMutex);
            out << banner.str() << std::flush;
        }

        int signal = 0;
        // Sleeps until one of the two signals arrives. They must be blocked at this point, or
        // their default action would end the process without Stop() being called.
        sigwait(&stopSignals, &signal);
        trainer.Stop();
        out << "Stopped." << std::endl;
        return 0;
    }
    catch (const std::exception& e)
    {
        // Errors from the certificate, the database or the start of the server are reported as one
        // line, with exit code 1.
        err << "truss-trainer: serve: " << e.what() << "\n";
        return 1;
    }
}

} // namespace TrussTrainer
