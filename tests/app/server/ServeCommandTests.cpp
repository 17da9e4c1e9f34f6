// `truss-trainer serve` as a user runs it: what it prints, what it refuses, and a clean stop.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/server/Certificate.h"
#include "app/server/ServerFixture.h"

namespace
{

using ServerTesting::ScratchFolder;

struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `truss-trainer serve ARGS` to its end, with stdout and stderr in files.
Outcome RunServe(const std::string& args, const ScratchFolder& scratch)
{
    const std::string out = (scratch.path / "stdout").string();
    const std::string err = (scratch.path / "stderr").string();
    const std::string command =
        std::string("'") + TRUSS_TRAINER_EXE + "' serve " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ServerTesting::ReadFile(out),
            ServerTesting::ReadFile(err)};
}

// A running `truss-trainer serve`, its stdout read through a pipe.
class ServeProcess
{
public:
    explicit ServeProcess(const std::vector<std::string>& args)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
        {
            throw std::runtime_error("pipe");
        }
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            std::vector<char*> argv;
            std::string exe = TRUSS_TRAINER_EXE;
            std::string serve = "serve";
            argv.push_back(exe.data());
            argv.push_back(serve.data());
            std::vector<std::string> copies = args;
            for (std::string& arg : copies)
            {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        m_Out = pipeFds[0];
    }
    ~ServeProcess()
    {
        if (m_Pid > 0)
        {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
        }
        ::close(m_Out);
    }
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    // Reads stdout until `text` has appeared or `limit` has passed; returns everything read.
    const std::string& ReadUntil(const std::string& text,
                                 std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_Text.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
        {
            pollfd p{m_Out, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0)
            {
                char buffer[4096];
                const ssize_t n = ::read(m_Out, buffer, sizeof buffer);
                if (n <= 0)
                {
                    break;
                }
                m_Text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return m_Text;
    }

    // Sends `signal` and returns the exit code.
    int Stop(int signal)
    {
        ::kill(m_Pid, signal);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Text;
};

TEST(ServeCommand, PrintsTheAddressAndQrCodeServesAndStopsCleanlyOnASignal)
{
    const ScratchFolder scratch("serve-run");
    ServerTesting::WriteFile(scratch.path / "web" / "index.html", "<title>lesson</title>");
    const std::string data = (scratch.path / "data").string();
    const std::vector<std::string> args = {
        "--bind", "127.0.0.1", "--port", "0", "--data-dir", data, "--web", (scratch.path / "web").string()};
    int port = 0;
    {
        ServeProcess serve(args);
        const std::string& out = serve.ReadUntil("Press Ctrl+C to stop.");
        ASSERT_NE(out.find("Press Ctrl+C to stop."), std::string::npos) << out;
        EXPECT_NE(out.find("Made a self-signed certificate (none yet): " + data + "/server-cert.pem"),
                  std::string::npos)
            << out;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(out, match, std::regex(R"(\n  https://127\.0\.0\.1:(\d+)/\n)"))) << out;
        port = std::stoi(match[1]);
        EXPECT_NE(out.find("\u2588"), std::string::npos) << "no QR code:\n" << out;
        EXPECT_NE(out.find("Trainer's page: https://127.0.0.1:" + std::to_string(port) + "/trainer"),
                  std::string::npos);

        httplib::SSLClient client("127.0.0.1", port);
        client.set_ca_cert_path((data + "/server-cert.pem").c_str());
        client.enable_server_certificate_verification(true);
        const httplib::Result page = client.Get("/");
        ASSERT_TRUE(page) << httplib::to_string(page.error());
        EXPECT_EQ(page->body, "<title>lesson</title>");
        const httplib::Result posted =
            client.Post("/api/results", ServerTesting::PrintedBoard(), "application/json");
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, 201);

        EXPECT_EQ(serve.Stop(SIGTERM), 0);
    }
    struct stat key
    {
    };
    ASSERT_EQ(::stat((data + "/server-key.pem").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    // The second start keeps the certificate and the stored board.
    ServeProcess again(args);
    const std::string& out = again.ReadUntil("Press Ctrl+C to stop.");
    EXPECT_EQ(out.find("Made a self-signed certificate"), std::string::npos) << out;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(out, match, std::regex(R"(https://127\.0\.0\.1:(\d+)/)"))) << out;
    httplib::SSLClient client("127.0.0.1", std::stoi(match[1]));
    client.enable_server_certificate_verification(false);
    const httplib::Result list = client.Get("/api/results");
    ASSERT_TRUE(list);
    EXPECT_EQ(nlohmann::json::parse(list->body).size(), 1u);
    EXPECT_EQ(again.Stop(SIGINT), 0);
}

TEST(ServeCommand, WhatCannotStartIsOneErrorLine)
{
    const ScratchFolder scratch("serve-refused");
    ServerTesting::WriteFile(scratch.path / "web" / "index.html", "<p>");
    const std::string web = "--web '" + (scratch.path / "web").string() + "'";
    const std::string data = "--data-dir '" + (scratch.path / "data").string() + "'";
    const TrussTrainer::Server::CertificateFiles mine =
        TrussTrainer::Server::EnsureSelfSignedCertificate((scratch.path).string(), {}).files;
    const TrussTrainer::Server::CertificateFiles other =
        TrussTrainer::Server::EnsureSelfSignedCertificate(
            (std::filesystem::create_directories(scratch.path / "other"), (scratch.path / "other").string()),
            {})
            .files;
    ServerTesting::WriteFile(scratch.path / "blocker", "a file where the data folder would go");
    ServerTesting::WriteFile(scratch.path / "bad-db" / "results.db", std::string(4096, 'x'));
    // A port that is taken.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    struct Case
    {
        std::string args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {data + " --web '" + (scratch.path / "no-web").string() + "'",
         "there is no web build in \"" + (scratch.path / "no-web").string() +
             "\"; build it with ./scripts/web.sh"},
        {data + " " + web + " --port 70000", "--port"},
        {data + " " + web + " --bind my-laptop", "\"my-laptop\" is not an IPv4 or IPv6 address"},
        {data + " " + web + " --cert '" + mine.certificate + "'", "--key"},
        {data + " " + web + " --cert '" + mine.certificate + "' --key '" + other.key + "'",
         "this private key does not belong"},
        {web + " --data-dir '" + (scratch.path / "blocker" / "data").string() + "'",
         "cannot make the data folder"},
        {web + " --data-dir '" + (scratch.path / "bad-db").string() + "'",
         (scratch.path / "bad-db" / "results.db").string() +
             "\": cannot prepare a statement: file is not a database"},
        {data + " " + web + " --bind 127.0.0.1 --port " + port, "cannot listen on 127.0.0.1:" + port},
    };
    for (const Case& c : cases)
    {
        const Outcome run = RunServe(c.args, scratch);
        EXPECT_NE(run.exitCode, 0) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out.find("Press Ctrl+C"), std::string::npos) << c.args;
    }
    ::close(taken);
}

} // namespace
