/*
 * Gives the server tests a running HTTPS server and the helpers that talk to it. SetUp fills a
 * scratch folder with a small web tree and a certificate, records the settings in m_Options and
 * starts the server from them. Client asks the running server for its port, and PostBoard and
 * ListResults go through Client. A restart builds a new server from the same m_Options, so the
 * database path and the certificate stay the same.
 */
#include "app/server/ServerFixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "app/server/Certificate.h"

namespace ServerTesting
{

// The process id keeps two test programs running at once out of each other's folders: process 4242
// with the name board-run gets truss-server-test-4242-board-run.
ScratchFolder::ScratchFolder(const std::string& name)
    : path(std::filesystem::temp_directory_path() /
           ("truss-server-test-" + std::to_string(::getpid()) + "-" + name))
{
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder()
{
    // A destructor must not throw, so a failed removal is put in ec and ignored.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out)
    {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string& PrintedBoard()
{
    // Initialised once even when several threads call first; if the lambda throws, the next call
    // runs the program again.
    static const std::string board = []
    {
        const ScratchFolder data("board-run");
        const std::string command =
            std::string("'") + TRUSS_TRAINER_EXE + "' --json --data-dir '" + data.path.string() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
        {
            throw std::runtime_error("cannot run " + command);
        }
        std::string text;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        {
            text.append(buffer, n);
        }
        if (::pclose(pipe) != 0 || text.empty())
        {
            throw std::runtime_error("truss-trainer --json failed");
        }
        return text;
    }();
    return board;
}

// m_Web and m_Data are built from m_Scratch, so it must stay declared before them in the class.
ServerFixture::ServerFixture()
    : m_Scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()),
      m_Web(m_Scratch.path / "web"), m_Data(m_Scratch.path / "data")
{
}

void ServerFixture::SetUp()
{
    WriteFile(m_Web / "index.html", "<!DOCTYPE html><title>start</title>");
    WriteFile(m_Web / "app.js", "console.log('app');");
    WriteFile(m_Web / "lesson" / "index.html", "<p>lesson</p>");
    WriteFile(m_Scratch.path / "outside.txt", "not for phones");
    // The target is relative to the link's own folder, so it reaches outside.txt beside the web
    // folder.
    std::filesystem::create_symlink("../outside.txt", m_Web / "link.txt");
    std::filesystem::create_directory_symlink(m_Scratch.path, m_Web / "up");
    std::filesystem::create_directories(m_Data);

    m_Options.bind = "127.0.0.1";
    // Port 0 lets the system pick a free one; a restart may get another, so make a new Client
    // after it.
    m_Options.port = 0;
    m_Options.webFolder = m_Web;
    m_Options.database = m_Data / "results.db";
    m_Options.certificate = TrussTrainer::Server::EnsureSelfSignedCertificate(m_Data.string(), {}).files;
    m_Options.readTimeout = std::chrono::milliseconds(1000);
    m_Options.writeTimeout = std::chrono::milliseconds(1000);
    m_Options.maxBodyBytes = 64 * 1024;
    m_Options.threads = 4;
    StartServer();
}

void ServerFixture::TearDown()
{
    m_Server.reset();
}

void ServerFixture::StartServer()
{
    // Assigning alone would build the new server while the old one still existed, on the same
    // database.
    m_Server.reset();
    m_Server = std::make_unique<TrussTrainer::Server::TrainerServer>(m_Options);
    m_Server->Start();
}

void ServerFixture::RestartServer()
{
    m_Server->Stop();
    StartServer();
}

std::unique_ptr<httplib::SSLClient> ServerFixture::Client() const
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_Server->GetPort());
    // The client trusts exactly the server's own certificate and checks that it names 127.0.0.1.
    client->set_ca_cert_path(m_Options.certificate.certificate.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(std::chrono::seconds(5));
    client->set_read_timeout(std::chrono::seconds(5));
    return client;
}

httplib::Result ServerFixture::PostBoard(const std::string& body, const std::string& contentType,
                                         const std::string& userAgent) const
{
    return Client()->Post("/api/results", {{"User-Agent", userAgent}}, body, contentType.c_str());
}

nlohmann::ordered_json ServerFixture::ListResults() const
{
    const httplib::Result result = Client()->Get("/api/results");
    // A Result without a response must be tested before its status is read.
    if (!result || result->status != 200)
    {
        throw std::runtime_error("GET /api/results failed");
    }
    return nlohmann::ordered_json::parse(result->body);
}

} // namespace ServerTesting
