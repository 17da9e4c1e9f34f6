#pragma once
// A real `truss-trainer serve` server on 127.0.0.1 and an ephemeral port, over a scratch folder:
// a small web folder (with a file and a link outside it), the data folder with a self-signed
// certificate, and an HTTPS client that checks the certificate.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/server/TrainerServer.h"

namespace ServerTesting
{

// A folder of its own below the system's temporary folder, removed with it.
struct ScratchFolder
{
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path path;
};

void WriteFile(const std::filesystem::path& file, const std::string& text);
std::string ReadFile(const std::filesystem::path& file);

// The board that `truss-trainer --json` prints for the built-in trainee (run once per program).
const std::string& PrintedBoard();

class ServerFixture : public ::testing::Test
{
protected:
    ServerFixture();
    void SetUp() override;
    void TearDown() override;

    void StartServer();
    // Stops the server and starts a new one on the same folders.
    void RestartServer();
    std::unique_ptr<httplib::SSLClient> Client() const;
    httplib::Result PostBoard(const std::string& body, const std::string& contentType = "application/json",
                              const std::string& userAgent = "TestPhone/1.0") const;
    // The stored boards, as GET /api/results gives them.
    nlohmann::ordered_json ListResults() const;

    ScratchFolder m_Scratch;
    std::filesystem::path m_Web;
    std::filesystem::path m_Data;
    TrussTrainer::Server::ServerOptions m_Options;
    std::unique_ptr<TrussTrainer::Server::TrainerServer> m_Server;
};

} // namespace ServerTesting
